#include "Program.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <exception>

#include "MessageBoxes.h"

TProgram* Program = nullptr;

// The last resort: an error must never cross Qt's event loop, even from a handler that forgot the guard.
struct TProgram::TQtApplication : QApplication {
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        RunGuarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

TProgram::TProgram(int& argc, char** argv) : App(std::make_unique<TQtApplication>(argc, argv)) {
    Program = this;
}

TProgram::~TProgram() {
    if (Program == this) Program = nullptr;
}

int TProgram::Run(QWidget& mainWindow) {
    mainWindow.show();
    return QApplication::exec();
}

void TProgram::ShowErrorReport(const std::string& text) const {
    ShowModalBox(Title, ErrorReportText(text), QMessageBox::Critical);
}

std::string ErrorReportText(const std::string& message) {
    const QString text = QString::fromStdString(message);
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) return message + ".";
    return message;
}

void RunGuarded(const std::function<void()>& handler) {
    std::string error;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    if (Program != nullptr) Program->ShowErrorReport(error);
}
