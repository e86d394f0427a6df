#include <windows.h>

#include "MessageBoxes.h"
#include "Win32Text.h"

namespace {

UINT IconOf(TMessageKind kind) {
    switch (kind) {
        case TMessageKind::Warning:
            return MB_ICONWARNING;
        case TMessageKind::Error:
            return MB_ICONERROR;
        case TMessageKind::Information:
            break;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

// Over the active window, which it disables while it is open; with none, it is modal to the
// program's every window.
void ShowSystemBox(const std::string& caption, const std::string& text, TMessageKind icon) {
    const HWND owner = GetActiveWindow();
    MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                MB_OK | IconOf(icon) | (owner == nullptr ? MB_TASKMODAL : 0));
}
