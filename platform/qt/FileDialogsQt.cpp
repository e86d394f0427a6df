/*
 * Runs Qt's file dialog modally over the active window, for opening or for saving without an
 * overwrite prompt. It starts in the folder and name of the previous FileName. On acceptance it
 * stores the first selected file as an absolute path; cancelling leaves FileName unchanged.
 */
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "FileDialogs.h"

bool TFileDialog::ExecuteSystemDialog() {
    QFileDialog dialog(QApplication::activeWindow());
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
