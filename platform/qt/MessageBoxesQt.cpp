/*
 * Shows a modal message box over the active window with one OK button, plain text and the icon of
 * the message kind. CRLF line breaks become LF first, so each break shows once.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "MessageBoxes.h"

namespace {

// Information breaks out of the switch, so it and any value outside the listed kinds get the
// information icon.
QMessageBox::Icon IconOf(TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Warning:
            return QMessageBox::Warning;
        case TMessageKind::Error:
            return QMessageBox::Critical;
        case TMessageKind::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

void ShowSystemBox(const std::string& caption, const std::string& text, TMessageKind icon) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(IconOf(icon), QString::fromStdString(caption), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
