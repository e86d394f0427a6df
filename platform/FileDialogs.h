// The modal file-open and file-save dialogs with their default settings: no title of their own, no
// filter, no default extension. Each proposes the name last chosen in it.
#pragma once

#include <QObject>
#include <string>

class QWidget;

class TFileDialog : public QObject {
public:
    enum class TKind { Open, Save };
    TFileDialog(TKind kind, QObject* owner);

    // True when the user confirmed; FileName is then the full name chosen (UTF-8).
    bool Execute();
    std::string FileName;

private:
    TKind Kind;
};
