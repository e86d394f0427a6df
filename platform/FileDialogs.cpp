#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

TFileDialog::TFileDialog(TKind kind, QObject* owner) : QObject(owner), Kind(kind) {}

bool TFileDialog::Execute() {
    QFileDialog dialog(QApplication::activeWindow());
    // A typed name of a file that does not exist is accepted: opening it then fails with a clear error.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (Kind == TKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (!FileName.empty()) {
        const QFileInfo last(QString::fromStdString(FileName));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
    return true;
}
