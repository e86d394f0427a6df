/*
 * A test hook, when set, answers in place of the system dialog.
 */
#include "FileDialogs.h"

bool TFileDialog::Execute() {
    if (AnsweredForTesting) return AnsweredForTesting(Kind, FileName);
    return ExecuteSystemDialog();
}
