/*
 * Routes each box either to the test hook or to the system's box; ShowMessageBox picks the caption
 * from the kind.
 */
#include "MessageBoxes.h"

void ShowModalBox(const std::string& caption, const std::string& text, TMessageKind icon) {
    // While a hook is set, no system box appears.
    if (BoxShownForTesting)
        BoxShownForTesting(caption, text, icon);
    else
        ShowSystemBox(caption, text, icon);
}

void ShowMessageBox(const std::string& text, TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Warning:
            ShowModalBox("Warning", text, kind);
            break;
        case TMessageKind::Error:
            ShowModalBox("Error", text, kind);
            break;
        case TMessageKind::Information:
            ShowModalBox("Information", text, kind);
            break;
    }
}
