/*
 * Builds the program's controls on Win32 windows. Each control's native object is created with its
 * parent's native object and is reached through Handle(). Text crosses to the system as UTF-16
 * through WideFromUtf8 and Utf8FromWide. The form keeps the font it created and the handle of the
 * control to focus. Control and component names are ignored.
 */
#include <algorithm>

#include "NativeControl.h"
#include "Win32Handles.h"
#include "Win32Text.h"

namespace {

// The buffer holds the length plus the terminator. It is then cut to the count that GetWindowTextW
// copied, which excludes the terminator, so an empty window gives an empty string.
std::wstring WindowText(HWND handle) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

void TNativeDeleter::operator()(TNativeControl* native) const { delete native; }

void TNativeDeleter::operator()(TNativeComponent* native) const { delete native; }

HWND__* Win32HandleOf(const TControl& control) { return control.Native().Handle(); }

void TControl::SetName(const std::string& /*name*/) {
    // A Win32 window has no name of its own; the program reaches its controls by their fields.
}

void TControl::SetBounds(int left, int top, int width, int height) {
    MoveWindow(NativeControl->Handle(), left, top, width, height, TRUE);
}

// A window without WS_CHILD reports its client area at 0,0. A child has its screen rectangle
// mapped through both corners into its parent's client coordinates.
TBounds TControl::Bounds() {
    const HWND handle = NativeControl->Handle();
    RECT bounds{};
    if ((GetWindowLongPtrW(handle, GWL_STYLE) & WS_CHILD) == 0) {
        GetClientRect(handle, &bounds);
    } else {
        GetWindowRect(handle, &bounds);
        MapWindowPoints(nullptr, GetParent(handle), reinterpret_cast<POINT*>(&bounds), 2);
    }
    return {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

TForm::TForm() : TControl(nullptr, new TNativeForm) {}

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(Native().Handle(), WideFromUtf8(caption).c_str());
}

std::string TForm::Caption() const { return Utf8FromWide(WindowText(Native().Handle())); }

// The main icon is the resource MAINICON of the program; the system scales it for the title bar
// and the task bar.
void TForm::SetMainIcon() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [instance](int size) {
        return reinterpret_cast<LPARAM>(
            LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    // Each icon is loaded at the system's metric for its size, big or small.
    SendMessageW(Native().Handle(), WM_SETICON, ICON_BIG, load(GetSystemMetrics(SM_CXICON)));
    SendMessageW(Native().Handle(), WM_SETICON, ICON_SMALL, load(GetSystemMetrics(SM_CXSMICON)));
}

namespace {

// Returning 0 stops the enumeration at the first matching family.
int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool HasFamily(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The wanted font is zero-filled, so a name cut to LF_FACESIZE-1 keeps its terminator.
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, &FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

// The font starts from the system message font. A negative lfHeight asks for character height in
// pixels: 9 points at 96 dpi gives MulDiv(9, 96, 72) = 12, so -12. If creation fails, the form
// keeps its old font; otherwise the old font is deleted and the new one stays in FormFont while
// the form uses it.
void TForm::SetFont(const std::string& face, int points) {
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    if (const std::wstring wide = WideFromUtf8(face); HasFamily(wide)) {
        // The name is cleared first so that a shorter face leaves no tail of the system font's
        // name.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
        wide.copy(font.lfFaceName, LF_FACESIZE - 1);
    }
    font.lfHeight = -MulDiv(points, dotsPerInch, 72);
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const HFONT created = CreateFontIndirectW(&font);
    if (created == nullptr) return;
    auto& form = static_cast<TNativeForm&>(Native());
    if (form.FormFont != nullptr) DeleteObject(form.FormFont);
    form.FormFont = created;
    SendMessageW(form.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(created), FALSE);
}

void TForm::SetOuterBounds(int left, int top, int width, int height) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The window is clamped to the work area of the nearest monitor. For a right edge of 1920 and
    // a width of 800, left 1500 becomes 1120. If the monitor query fails, the bounds are used as
    // given.
    if (GetMonitorInfoW(MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& area = monitor.rcWork;
        left = std::max<int>(area.left, std::min<int>(left, area.right - width));
        top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
    }
    SetWindowPos(Native().Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TLabel::TLabel(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeLabel(&parent.Native(), caption)) {}

std::string TLabel::Caption() const { return Utf8FromWide(WindowText(Native().Handle())); }

// The caption is measured in the label's font, or in DEFAULT_GUI_FONT when it has none. The width
// grows to that extent plus one, and the previous object is selected back before the context is
// released.
void TLabel::SetBounds(int left, int top, int width, int height) {
    const HWND handle = Native().Handle();
    const HFONT font = Native().Font();
    const std::wstring caption = WindowText(handle);
    const HDC context = GetDC(handle);
    const HGDIOBJ previous = SelectObject(context, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(handle, context);
    TControl::SetBounds(left, top, std::max<int>(width, extent.cx + 1), height);
}

TEdit::TEdit(TControl& parent) : TControl(&parent, new TNativeEdit(&parent.Native(), *this)) {}

std::string TEdit::Text() const { return Utf8FromWide(WindowText(Native().Handle())); }

void TEdit::SetText(const std::string& text) {
    SetWindowTextW(Native().Handle(), WideFromUtf8(text).c_str());
}

// An empty selection at the text's length puts the caret at the end. Each UTF-16 unit is then sent
// as WM_CHAR with a repeat count of 1.
void TEdit::Type(const std::string& characters) {
    const HWND handle = Native().Handle();
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(handle));
    SendMessageW(handle, EM_SETSEL, end, static_cast<LPARAM>(end));
    for (const wchar_t typed : WideFromUtf8(characters)) SendMessageW(handle, WM_CHAR, typed, 1);
}

// Without a form nothing happens. The handle is recorded in the form's FocusedControl, and focus
// moves now only while the form is the active window.
void TEdit::SetFocus() {
    TNativeForm* form = Native().Form();
    if (form == nullptr) return;
    form->FocusedControl = Native().Handle();
    if (GetActiveWindow() == form->Handle()) ::SetFocus(Native().Handle());
}

TGroupBox::TGroupBox(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeGroupBox(&parent.Native(), caption)) {}

std::string TGroupBox::Caption() const { return Utf8FromWide(WindowText(Native().Handle())); }

TButton::TButton(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeButton(&parent.Native(), caption, *this)) {}

std::string TButton::Caption() const { return Utf8FromWide(WindowText(Native().Handle())); }

// BM_CLICK has the system perform the button's click.
void TButton::Click() { SendMessageW(Native().Handle(), BM_CLICK, 0, 0); }

// A component has no window; it is only registered with its form.
TComponent::TComponent(TForm& owner) : NativeComponent(new TNativeComponent) { owner.Own(this); }

void TComponent::SetName(const std::string& /*name*/) {}
