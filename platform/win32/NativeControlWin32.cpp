#include <stdexcept>

#include "CodePage1251.h"
#include "NativeControl.h"
#include "Program.h"
#include "Win32Text.h"

LRESULT DispatchToControl(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr const wchar_t* FormClassName = L"TZedrinForm";
// Child identifiers start above the dialog manager's IDOK and IDCANCEL, which Enter and Escape
// send to a window that has no default or cancel button.
int NextControlId = 100;

LRESULT CALLBACK ControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(handle, message, wParam, lParam);
}

LRESULT CALLBACK FormProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return DispatchToControl(handle, message, wParam, lParam);
}

TNativeControl* ControlOf(HWND handle) {
    return handle == nullptr ? nullptr
                             : reinterpret_cast<TNativeControl*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

}  // namespace

// Every message of our windows passes here. An error must never unwind through the system's
// frames, so one that a handler let escape is shown by the default error report.
LRESULT DispatchToControl(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    TNativeControl* control = ControlOf(handle);
    // The form knows its window from the first message on, before CreateWindowExW returns.
    if (control != nullptr && control->WindowHandle == nullptr) control->WindowHandle = handle;
    if (control == nullptr || control->WindowHandle != handle)
        return DefWindowProcW(handle, message, wParam, lParam);
    LRESULT result = 0;
    bool handled = false;
    RunGuarded([&] { handled = control->Message(message, wParam, lParam, result); });
    if (handled) return result;
    result = control->CallClass(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        control->WindowHandle = nullptr;
    }
    return result;
}

TNativeControl::~TNativeControl() { DestroyWindowNow(); }

void TNativeControl::DestroyWindowNow() {
    if (WindowHandle != nullptr) DestroyWindow(WindowHandle);
}

TNativeForm* TNativeControl::Form() {
    TNativeControl* root = this;
    while (root->Parent != nullptr) root = root->Parent;
    return dynamic_cast<TNativeForm*>(root);
}

HFONT TNativeControl::Font() {
    const TNativeForm* form = Form();
    return form == nullptr ? nullptr : form->FormFont;
}

void TNativeControl::CreateChild(const wchar_t* windowClass, const std::string& text, DWORD style,
                                 DWORD extendedStyle) {
    const HWND handle = CreateWindowExW(
        extendedStyle, windowClass, WideFromUtf8(text).c_str(),
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, Parent->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId++)), GetModuleHandleW(nullptr), nullptr);
    if (handle == nullptr)
        throw std::runtime_error("Cannot create a control: " + Win32Reason(GetLastError()));
    Attach(handle);
    if (HFONT font = Font(); font != nullptr)
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void TNativeControl::Attach(HWND handle) {
    WindowHandle = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ClassProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProcedure)));
}

LRESULT TNativeControl::CallClass(UINT message, WPARAM wParam, LPARAM lParam) {
    if (ClassProcedure == nullptr) return DefWindowProcW(WindowHandle, message, wParam, lParam);
    return CallWindowProcW(ClassProcedure, WindowHandle, message, wParam, lParam);
}

bool TNativeControl::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && lParam != 0) {
        TNativeControl* child = ControlOf(reinterpret_cast<HWND>(lParam));
        if (child != nullptr && child->Parent == this) {
            child->Notified(HIWORD(wParam));
            result = 0;
            return true;
        }
    }
    return false;
}

void TNativeControl::Notified(unsigned /*code*/) {}

TNativeForm::TNativeForm() : TNativeControl(nullptr) {
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &FormProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (registered == 0)
        throw std::runtime_error("Cannot register the window class: " + Win32Reason(GetLastError()));
    // The form's own class: its messages come to FormProcedure from the first one on. It does not clip
    // its children: a group box draws only its frame, and the form's background shows through it.
    WindowHandle = CreateWindowExW(WS_EX_CONTROLPARENT, FormClassName, L"", WS_OVERLAPPEDWINDOW,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), static_cast<TNativeControl*>(this));
    if (WindowHandle == nullptr)
        throw std::runtime_error("Cannot create the window: " + Win32Reason(GetLastError()));
}

TNativeForm::~TNativeForm() {
    if (FormFont != nullptr) {
        // The window goes before the font that its controls drew with.
        DestroyWindowNow();
        DeleteObject(FormFont);
    }
}

bool TNativeForm::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the window is active again.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (const HWND focused = GetFocus(); focused != nullptr && IsChild(WindowHandle, focused))
                    FocusedControl = focused;
            } else if (FocusedControl != nullptr) {
                SetFocus(FocusedControl);
            }
            result = 0;
            return true;
        case WM_DESTROY:
            // The main window: closing it ends the event loop.
            PostQuitMessage(0);
            result = 0;
            return true;
        default:
            return TNativeControl::Message(message, wParam, lParam, result);
    }
}

TNativeLabel::TNativeLabel(TNativeControl* parent, const std::string& caption) : TNativeControl(parent) {
    CreateChild(L"STATIC", caption, SS_LEFT | SS_NOPREFIX);
}

char TypedCharacter(wchar_t typed) {
    if (typed < 0x80) return static_cast<char>(typed);
    return Utf8ToCp1251(Utf8FromWide(std::wstring_view(&typed, 1))).front();
}

TNativeEdit::TNativeEdit(TNativeControl* parent, TEdit& edit) : TNativeControl(parent), Edit(edit) {
    CreateChild(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

bool TNativeEdit::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_CHAR) return TNativeControl::Message(message, wParam, lParam, result);
    char key = TypedCharacter(static_cast<wchar_t>(wParam));
    const char typed = key;
    if (Edit.OnKeyPress) RunGuarded([&] { Edit.OnKeyPress(&Edit, key); });
    if (key == typed) return false;  // the field takes the character as it came
    result = 0;
    if (key != 0) {
        const std::wstring replaced = WideFromUtf8(Cp1251ToUtf8(std::string_view(&key, 1)));
        result = CallClass(WM_CHAR, replaced.front(), lParam);
    }
    return true;
}

TNativeGroupBox::TNativeGroupBox(TNativeControl* parent, const std::string& caption)
    : TNativeControl(parent) {
    // Tab moves on into its buttons: it is a parent of controls to the dialog manager.
    CreateChild(L"BUTTON", caption, BS_GROUPBOX, WS_EX_CONTROLPARENT);
}

TNativeButton::TNativeButton(TNativeControl* parent, const std::string& caption, TButton& button)
    : TNativeControl(parent), Button(button) {
    CreateChild(L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON);
}

void TNativeButton::Notified(unsigned code) {
    if (code != BN_CLICKED) return;
    if (Button.OnClick) RunGuarded([this] { Button.OnClick(&Button); });
}
