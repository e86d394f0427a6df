#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void ShowModalBox(const std::string& caption, const std::string& text, int icon) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QString::fromStdString(caption), shown,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void ShowMessageBox(const std::string& text, TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Warning:
            ShowModalBox("Warning", text, QMessageBox::Warning);
            break;
        case TMessageKind::Error:
            ShowModalBox("Error", text, QMessageBox::Critical);
            break;
        case TMessageKind::Information:
            ShowModalBox("Information", text, QMessageBox::Information);
            break;
    }
}
