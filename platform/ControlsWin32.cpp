/*
 * Implements the controls on Win32 windows. Each control's native part is a TNativeWidget that
 * holds its window handle, its children and its components. CreateChild makes each child window
 * and subclasses it, so that its messages come to WidgetProcedure; the widget is found again from
 * the handle through GWLP_USERDATA. DispatchToWidget offers every message first to the widget's
 * Message override inside RunGuarded, and then, when it is not handled, to the class's own
 * procedure. Parents pass WM_COMMAND on to the child that sent it, which is how button clicks
 * reach OnClick. An edit's WM_CHAR passes through the OnKeyPress filter in code page 1251.
 */
#include <windows.h>

#include <algorithm>

#include "CodePage1251.h"
#include "Controls.h"
#include "Program.h"
#include "Win32Text.h"

std::intptr_t DispatchToWidget(HWND__* handle, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

namespace {

constexpr const wchar_t* FormClassName = L"TZedrinForm";
// Child identifiers start above the dialog manager's IDOK and IDCANCEL, which Enter and Escape
// send to a window that has no default or cancel button.
int NextControlId = 100;

// Replaces the class procedure of every subclassed child; the class's own procedure is kept in
// ClassProcedure and reached through CallClass.
LRESULT CALLBACK WidgetProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToWidget(handle, message, wParam, lParam);
}

// WM_NCCREATE carries the widget pointer given to CreateWindowExW. It is stored in GWLP_USERDATA,
// so this message and all later ones find the widget; any message before it gets default handling,
// because WidgetOf finds null.
LRESULT CALLBACK FormProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return DispatchToWidget(handle, message, wParam, lParam);
}

// The buffer is one longer than the text to hold the terminator, then cut to the count actually
// copied. A failure copies 0 and gives an empty string.
std::wstring WindowText(HWND handle) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Null for a window whose GWLP_USERDATA was never set or was cleared at WM_NCDESTROY.
TNativeWidget* WidgetOf(HWND handle) {
    return handle == nullptr ? nullptr
                             : reinterpret_cast<TNativeWidget*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

}  // namespace

// Every message of our windows passes here. An error must never unwind through the system's
// frames, so one that a handler let escape is shown by the default error report.
std::intptr_t DispatchToWidget(HWND__* handle, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    TNativeWidget* widget = WidgetOf(handle);
    // The form knows its window from the first message on, before CreateWindowExW returns.
    if (widget != nullptr && widget->WindowHandle == nullptr) widget->WindowHandle = handle;
    // A message for a window with no widget, or whose widget holds another handle, gets the
    // system's default handling.
    if (widget == nullptr || widget->WindowHandle != handle)
        return DefWindowProcW(handle, message, wParam, lParam);
    std::intptr_t result = 0;
    bool handled = false;
    // A handler that throws leaves handled false, so the message falls through to the class
    // procedure.
    RunGuarded([&] { handled = widget->Message(message, wParam, lParam, result); });
    if (handled) return result;
    result = widget->CallClass(message, wParam, lParam);
    // After the class has handled the last message of the window, the link is cut both ways. A
    // later Destroy then skips DestroyWindow, and stray messages get default handling.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        widget->WindowHandle = nullptr;
    }
    return result;
}

TNativeWidget::~TNativeWidget() { Destroy(); }

// Components and children go first, then the window itself. A window the system has already
// destroyed has a null handle and is skipped.
void TNativeWidget::Destroy() {
    Components.clear();
    Children.clear();
    if (WindowHandle != nullptr) DestroyWindow(WindowHandle);
}

// Walks Parent up to the root; null when the root is not a form.
TNativeForm* TNativeWidget::Form() {
    TNativeWidget* root = this;
    while (root->Parent != nullptr) root = root->Parent;
    return dynamic_cast<TNativeForm*>(root);
}

HFONT__* TNativeWidget::Font() {
    const TNativeForm* form = Form();
    return form == nullptr ? nullptr : form->FormFont;
}

void TNativeWidget::CreateChild(const wchar_t* windowClass, const std::string& text, unsigned long style,
                                unsigned long extendedStyle) {
    Parent->Own(this);
    // Each child takes the next control identifier as its menu handle. It is created at 0, 0 with
    // no size until SetBounds places it. A child window starts with the system font rather than
    // its parent's, so the form's font is sent to it afterwards.
    const HWND handle = CreateWindowExW(
        extendedStyle, windowClass, WideFromUtf8(text).c_str(),
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, Parent->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId++)), GetModuleHandleW(nullptr), nullptr);
    // Throws with the system's reason for the failure.
    if (handle == nullptr)
        throw std::runtime_error("Cannot create a control: " + Win32Reason(GetLastError()));
    Attach(handle);
    if (HFONT font = Font(); font != nullptr)
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// From here on the window's messages come to WidgetProcedure; the class's procedure is kept so
// that unhandled messages still reach it.
void TNativeWidget::Attach(HWND__* handle) {
    WindowHandle = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ClassProcedure = reinterpret_cast<void*>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WidgetProcedure)));
}

std::intptr_t TNativeWidget::CallClass(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // With no saved procedure the messages get default handling. This is the form's case: it is
    // never attached, since its class procedure is FormProcedure itself.
    if (ClassProcedure == nullptr) return DefWindowProcW(WindowHandle, message, wParam, lParam);
    return CallWindowProcW(reinterpret_cast<WNDPROC>(ClassProcedure), WindowHandle, message, wParam, lParam);
}

bool TNativeWidget::Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                            std::intptr_t& result) {
    // A control reports to its parent through WM_COMMAND, with its own handle in lParam. Menu and
    // accelerator commands have lParam 0 and are not forwarded. Only a child of this very widget
    // is notified, with the notification code from the high word.
    if (message == WM_COMMAND && lParam != 0) {
        TNativeWidget* child = WidgetOf(reinterpret_cast<HWND>(lParam));
        if (child != nullptr && child->Parent == this) {
            child->Notified(HIWORD(wParam));
            result = 0;
            return true;
        }
    }
    return false;
}

void TNativeWidget::Notified(unsigned /*code*/) {}

TNativeForm::TNativeForm() : TNativeWidget(nullptr) {
    // Registered once per process by a static initializer. A failed registration leaves 0, so
    // every form created later throws too.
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
                                   nullptr, GetModuleHandleW(nullptr), static_cast<TNativeWidget*>(this));
    if (WindowHandle == nullptr)
        throw std::runtime_error("Cannot create the window: " + Win32Reason(GetLastError()));
}

// Only a form that was given a font has to order things here. Otherwise the base destructor's
// Destroy removes the window.
TNativeForm::~TNativeForm() {
    if (FormFont != nullptr) {
        // The controls go with the form, before the font that they draw with.
        Destroy();
        DeleteObject(FormFont);
    }
}

bool TNativeForm::Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                          std::intptr_t& result) {
    switch (message) {
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the window is active again.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (const HWND focused = GetFocus(); focused != nullptr && IsChild(WindowHandle, focused))
                    FocusedControl = focused;
            } else if (FocusedControl != nullptr) {
                SetFocus(FocusedControl);
            }
            // Handled here, so the default handling, which would set the focus on the window
            // itself, does not run.
            result = 0;
            return true;
        case WM_DESTROY:
            // The main window: closing it ends the event loop.
            PostQuitMessage(0);
            result = 0;
            return true;
        default:
            return TNativeWidget::Message(message, wParam, lParam, result);
    }
}

void TControl::SetName(const std::string& /*name*/) {
    // A Win32 window has no name of its own; the program reaches its controls by their fields.
}

void TControl::SetBounds(int left, int top, int width, int height) {
    MoveWindow(NativeWidget.Handle(), left, top, width, height, TRUE);
}

TBounds TControl::Bounds() {
    const HWND handle = NativeWidget.Handle();
    RECT bounds{};
    // A window without WS_CHILD is the form, and its client rectangle starts at 0, 0. A child's
    // screen rectangle is mapped into its parent's client coordinates; mapping two points converts
    // the whole RECT.
    if ((GetWindowLongPtrW(handle, GWL_STYLE) & WS_CHILD) == 0) {
        GetClientRect(handle, &bounds);
    } else {
        GetWindowRect(handle, &bounds);
        MapWindowPoints(nullptr, GetParent(handle), reinterpret_cast<POINT*>(&bounds), 2);
    }
    return {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

TForm::TForm() : TControl(this) {}

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(Handle(), WideFromUtf8(caption).c_str());
}

std::string TForm::Caption() const { return Utf8FromWide(WindowText(Handle())); }

// The main icon is the resource MAINICON of the program; the system scales it for the title bar
// and the task bar.
void TForm::SetMainIcon() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Loads MAINICON at the system's large and at its small icon size.
    const auto load = [instance](int size) {
        return reinterpret_cast<LPARAM>(
            LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, load(GetSystemMetrics(SM_CXICON)));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, load(GetSystemMetrics(SM_CXSMICON)));
}

namespace {

// Records the match and returns 0, which stops the enumeration at the first family found.
int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Asks for the face in any character set. A face longer than LF_FACESIZE - 1 characters is cut,
// and the zeroed structure keeps it terminated.
bool HasFamily(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

// Starts from the desktop's message font and replaces only its face, when that face is installed.
// A negative height means character height: 9 points at 96 dots per inch give -MulDiv(9, 96, 72) =
// -12 pixels. A font that cannot be made leaves the old one in place; a new one deletes the old.
// Only the form is sent the font here, and controls created afterwards take it in CreateChild.
void TForm::SetFont(const std::string& face, int points) {
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    if (const std::wstring wide = WideFromUtf8(face); HasFamily(wide)) {
        // Cleared first so that a longer old face leaves no tail after the new one.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
        wide.copy(font.lfFaceName, LF_FACESIZE - 1);
    }
    font.lfHeight = -MulDiv(points, dotsPerInch, 72);
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const HFONT created = CreateFontIndirectW(&font);
    if (created == nullptr) return;
    if (FormFont != nullptr) DeleteObject(FormFont);
    FormFont = created;
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FormFont), FALSE);
}

// Clamps the top-left corner into the work area of the monitor nearest to it, then sets the outer
// size, frame included. With a work area whose right edge is at 1920, a width of 400 and left =
// 1800, min gives 1520; a window wider than the area goes to its left edge.
void TForm::SetOuterBounds(int left, int top, int width, int height) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& area = monitor.rcWork;
        left = std::max<int>(area.left, std::min<int>(left, area.right - width));
        top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
    }
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TNativeLabel::TNativeLabel(TNativeWidget* parent, const std::string& caption) : TNativeWidget(parent) {
    CreateChild(L"STATIC", caption, SS_LEFT | SS_NOPREFIX);
}

TLabel::TLabel(TControl& parent, const std::string& caption)
    : TNativeLabel(&parent.Native(), caption), TControl(this) {}

std::string TLabel::Caption() const { return Utf8FromWide(WindowText(Handle())); }

void TLabel::SetBounds(int left, int top, int width, int height) {
    // Measures the caption in the form's font, or in the stock GUI font when there is none. The
    // font is selected into the device context only for the measuring, and the previous object is
    // put back.
    const std::wstring caption = WindowText(Handle());
    const HDC context = GetDC(Handle());
    const HGDIOBJ previous =
        SelectObject(context, Font() != nullptr ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(Handle(), context);
    TControl::SetBounds(left, top, std::max<int>(width, extent.cx + 1), height);
}

// ASCII passes unchanged. Any other UTF-16 unit goes through UTF-8 to code page 1251, becoming '?'
// when that code page lacks it.
char TypedCharacter(wchar_t typed) {
    if (typed < 0x80) return static_cast<char>(typed);
    return Utf8ToCp1251(Utf8FromWide(std::wstring_view(&typed, 1))).front();
}

TNativeEdit::TNativeEdit(TNativeWidget* parent) : TNativeWidget(parent) {
    CreateChild(L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

bool TNativeEdit::Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                          std::intptr_t& result) {
    // Only WM_CHAR goes through the filter. If the filter replaces the character, the message is
    // handled here: 0 swallows it, and any other character is converted back to UTF-16 and passed
    // to the class procedure in its place, with the same lParam.
    if (message != WM_CHAR) return TNativeWidget::Message(message, wParam, lParam, result);
    char key = TypedCharacter(static_cast<wchar_t>(wParam));
    const char typed = key;
    auto& edit = static_cast<TEdit&>(*this);
    if (edit.OnKeyPress) RunGuarded([&] { edit.OnKeyPress(&edit, key); });
    if (key == typed) return false;  // the field takes the character as it came
    result = 0;
    if (key != 0) {
        const std::wstring replaced = WideFromUtf8(Cp1251ToUtf8(std::string_view(&key, 1)));
        result = CallClass(WM_CHAR, replaced.front(), lParam);
    }
    return true;
}

TEdit::TEdit(TControl& parent) : TNativeEdit(&parent.Native()), TControl(this) {}

std::string TEdit::Text() const { return Utf8FromWide(WindowText(Handle())); }

void TEdit::SetText(const std::string& text) { SetWindowTextW(Handle(), WideFromUtf8(text).c_str()); }

void TEdit::Type(const std::string& characters) {
    // Selects the empty range at the end so that the characters are appended. Each UTF-16 unit is
    // then sent as WM_CHAR with a repeat count of 1, through the same filter as the keyboard.
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Handle()));
    SendMessageW(Handle(), EM_SETSEL, end, static_cast<LPARAM>(end));
    for (const wchar_t typed : WideFromUtf8(characters)) SendMessageW(Handle(), WM_CHAR, typed, 1);
}

void TEdit::SetFocus() {
    TNativeForm* form = Form();
    if (form == nullptr) return;
    // Remembered for WM_ACTIVATE, which restores it when the window becomes active; the focus
    // moves now only if the form is already the active window.
    form->FocusedControl = Handle();
    if (GetActiveWindow() == form->Handle()) ::SetFocus(Handle());
}

TNativeGroupBox::TNativeGroupBox(TNativeWidget* parent, const std::string& caption) : TNativeWidget(parent) {
    // Tab moves on into its buttons: it is a parent of controls to the dialog manager.
    CreateChild(L"BUTTON", caption, BS_GROUPBOX, WS_EX_CONTROLPARENT);
}

TGroupBox::TGroupBox(TControl& parent, const std::string& caption)
    : TNativeGroupBox(&parent.Native(), caption), TControl(this) {}

std::string TGroupBox::Caption() const { return Utf8FromWide(WindowText(Handle())); }

TNativeButton::TNativeButton(TNativeWidget* parent, const std::string& caption) : TNativeWidget(parent) {
    CreateChild(L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON);
}

void TNativeButton::Notified(unsigned code) {
    // Only BN_CLICKED runs OnClick; other notifications are ignored.
    if (code != BN_CLICKED) return;
    auto& button = static_cast<TButton&>(*this);
    if (button.OnClick) RunGuarded([&button] { button.OnClick(&button); });
}

TButton::TButton(TControl& parent, const std::string& caption)
    : TNativeButton(&parent.Native(), caption), TControl(this) {}

std::string TButton::Caption() const { return Utf8FromWide(WindowText(Handle())); }

// BM_CLICK makes the button send BN_CLICKED to its parent, so OnClick runs through Notified, as
// with the mouse.
void TButton::Click() { SendMessageW(Handle(), BM_CLICK, 0, 0); }

TComponent::TComponent(TForm& owner) : TNativeComponent(&owner) {}

// A component has no Win32 window to carry a name, so the name is dropped.
void TComponent::SetName(const std::string& /*name*/) {}
