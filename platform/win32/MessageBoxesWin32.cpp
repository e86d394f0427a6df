#include <windows.h>

#include <string>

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

// The text control of the system's message box.
constexpr int BoxTextId = 0xFFFF;

// The box sizes its text control to the advances of the text's characters, and wine to exactly
// those of the longest line, whose last glyph then loses the columns it draws past its advance
// ("$0048CD" shows half its D). Once the box is laid out, its text control and the box grow by
// what the text needs beyond that: an average character of the control's font, at most.
void GiveTheTextRoom(HWND box) {
    const HWND text = GetDlgItem(box, BoxTextId);
    if (text == nullptr) return;
    std::wstring content(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    content.resize(
        static_cast<std::size_t>(GetWindowTextW(text, content.data(), static_cast<int>(content.size()))));
    RECT client{};
    GetClientRect(text, &client);
    const HDC context = GetDC(text);
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    RECT needed = {0, 0, client.right, 0};
    DrawTextW(context, content.c_str(), static_cast<int>(content.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, previous);
    ReleaseDC(text, context);

    const int extra = needed.right + metrics.tmAveCharWidth - client.right;
    if (extra <= 0) return;
    RECT bounds{};
    GetWindowRect(text, &bounds);
    SetWindowPos(text, nullptr, 0, 0, bounds.right - bounds.left + extra, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The buttons stay centred under the wider box.
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == text || GetDlgCtrlID(child) == BoxTextId) continue;
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"Button") != 0) continue;
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&bounds), 2);
        SetWindowPos(child, nullptr, bounds.left + extra / 2, bounds.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    GetWindowRect(box, &bounds);
    SetWindowPos(box, nullptr, bounds.left - extra / 2, bounds.top, bounds.right - bounds.left + extra,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

thread_local HHOOK BoxHook = nullptr;

// Once the box has laid itself out, as its WM_INITDIALOG returns.
LRESULT CALLBACK WatchBoxes(int code, WPARAM sent, LPARAM details) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(details);
    if (code == HC_ACTION && message->message == WM_INITDIALOG) {
        wchar_t className[16] = {};
        if (GetClassNameW(message->hwnd, className, 16) != 0 && lstrcmpW(className, L"#32770") == 0)
            GiveTheTextRoom(message->hwnd);
    }
    return CallNextHookEx(BoxHook, code, sent, details);
}

}  // namespace

// Over the active window, which it disables while it is open; with none, it is modal to the
// program's every window.
void ShowSystemBox(const std::string& caption, const std::string& text, TMessageKind icon) {
    const HWND owner = GetActiveWindow();
    const HHOOK outer = BoxHook;
    BoxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchBoxes, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                MB_OK | IconOf(icon) | (owner == nullptr ? MB_TASKMODAL : 0));
    if (BoxHook != nullptr) UnhookWindowsHookEx(BoxHook);
    BoxHook = outer;
}
