// Answers the modal dialogs and message boxes of a command from the test, in order: a timer polls
// the active modal widget and hands each new one to the next step. Whatever the command shows
// beyond the steps is counted and closed, so that a test can never hang on it.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct TShownBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    bool InputHeld = false;  // whether the command's input file was still open while the box showed
};

class TModalDriver : public QObject {
public:
    using TStep = std::function<void(QWidget*)>;

    TModalDriver() {
        connect(&Timer, &QTimer::timeout, this, &TModalDriver::Poll);
        Timer.start(5);
    }

    // A file dialog: the name is typed into its name field, as a user would, then confirmed.
    // before runs while the dialog shows, just before the name is confirmed.
    TModalDriver& Choose(const QString& fileName, QString* proposed = nullptr,
                         std::function<void()> before = {}) {
        Steps.push_back([this, fileName, proposed, before](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr) return Fail("expected a file dialog, got " + widget->windowTitle());
            if (proposed != nullptr) *proposed = dialog->selectedFiles().value(0);
            if (before) before();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        return *this;
    }

    TModalDriver& Cancel(QString* proposed = nullptr) {
        Steps.push_back([this, proposed](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr) return Fail("expected a file dialog to cancel");
            if (proposed != nullptr) *proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        return *this;
    }

    // A message box: what it shows is kept in Boxes, then its OK button is pressed.
    TModalDriver& PressOk() {
        Steps.push_back([this](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr) return Fail("expected a message box, got " + widget->windowTitle());
            TShownBox shown{
                box->windowTitle(), box->text(), box->icon(), {}, InputHeldProbe && InputHeldProbe()};
            for (QAbstractButton* button : box->buttons()) shown.Buttons << button->text();
            Boxes.push_back(shown);
            box->button(QMessageBox::Ok)->click();
        });
        return *this;
    }

    bool Done() const { return Steps.empty() && Unexpected.isEmpty() && Failures.isEmpty(); }
    QString Problems() const {
        return Failures.join("; ") + (Unexpected.isEmpty() ? "" : " unexpected: " + Unexpected.join(", ")) +
               (Steps.empty() ? "" : QString(" %1 steps left").arg(Steps.size()));
    }

    std::vector<TShownBox> Boxes;
    std::function<bool()> InputHeldProbe;

private:
    void Fail(const QString& why) {
        Failures << why;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    }

    void Poll() {
        QWidget* widget = QApplication::activeModalWidget();
        if (widget == nullptr || widget == Last || !widget->isVisible()) return;
        Last = widget;
        if (Steps.empty()) {
            Unexpected << widget->windowTitle() + " (" + widget->metaObject()->className() + ")";
            if (auto* box = qobject_cast<QMessageBox*>(widget)) Unexpected.back() += ": " + box->text();
            QTimer::singleShot(0, widget, [widget] { qobject_cast<QDialog*>(widget)->reject(); });
            return;
        }
        TStep step = Steps.front();
        Steps.pop_front();
        // Posted, so that a step which makes the command open the next modal never runs inside this poll.
        QTimer::singleShot(0, widget, [step, widget] { step(widget); });
    }

    QTimer Timer;
    QPointer<QWidget> Last;
    std::deque<TStep> Steps;
    QStringList Unexpected;
    QStringList Failures;
};
