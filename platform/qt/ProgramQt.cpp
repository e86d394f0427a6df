#include <QApplication>

#include "Controls.h"
#include "Program.h"
#include "QtObjects.h"

// The last resort: an error must never cross Qt's event loop, even from a handler that forgot the guard.
struct TProgram::TState : QApplication {
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        RunGuarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

TProgram::TProgram(int& argc, char** argv) : State(std::make_unique<TState>(argc, argv)) { Program = this; }

TProgram::~TProgram() {
    if (Program == this) Program = nullptr;
}

int TProgram::Run(TForm& mainWindow) {
    QtWidgetOf(mainWindow).show();
    return QApplication::exec();
}
