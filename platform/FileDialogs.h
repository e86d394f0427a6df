// The modal file-open and file-save dialogs with their default settings: no title of their own, no
// filter, no default extension. Each proposes the name last chosen in it.
#pragma once

#include <functional>
#include <string>

#include "Controls.h"

class TFileDialog : public TComponent {
public:
    enum class TKind { Open, Save };
    TFileDialog(TKind kind, TForm& owner) : TComponent(owner), Kind(kind) {}

    // True when the user confirmed; FileName is then the full name chosen (UTF-8). A typed name of
    // a file that does not exist is accepted: opening it then fails with a clear error. The save
    // dialog does not ask before a file is replaced.
    bool Execute();
    std::string FileName;

    // Lets a test answer in place of the user, and no dialog is shown: given the kind of dialog and
    // the name that it proposes, it sets the name chosen and tells whether it was confirmed.
    static inline std::function<bool(TKind kind, std::string& fileName)> AnsweredForTesting;

private:
    bool ExecuteSystemDialog();  // one a system
    TKind Kind;
};
