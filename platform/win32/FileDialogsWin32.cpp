// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <vector>

#include "FileDialogs.h"
#include "Win32Text.h"

// The system's own dialogs with their default settings; a typed name of a file that does not
// exist passes (no OFN_FILEMUSTEXIST), and the save dialog replaces without asking (no
// OFN_OVERWRITEPROMPT).
bool TFileDialog::ExecuteSystemDialog() {
    // Room for the longest name that the wide file API takes.
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring last = WideFromUtf8(FileName);
    last.copy(name.data(), name.size() - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    const BOOL confirmed = Kind == TKind::Save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!confirmed) return false;
    FileName = Utf8FromWide(name.data());
    return true;
}
