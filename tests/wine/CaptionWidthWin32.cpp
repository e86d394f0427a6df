// The label's caption measured by GDI in the font that the label draws with.
#include <windows.h>

#include <string>

#include "BackendTestSupport.h"
#include "win32/Win32Handles.h"

// Measures the caption in pixels as GDI lays it out, in the label's own font.
int CaptionWidthAsDrawn(const TLabel& label) {
    const HWND handle = Win32HandleOf(label);
    // One extra character leaves room for the terminating zero that GetWindowTextW writes; the
    // resize then keeps only the count it returned.
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    caption.resize(
        static_cast<std::size_t>(GetWindowTextW(handle, caption.data(), static_cast<int>(caption.size()))));
    // A null font from WM_GETFONT means the system font, so that is selected instead.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0));
    const HDC context = GetDC(handle);
    const HGDIOBJ previous = SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The previous object goes back before the context is released.
    SelectObject(context, previous);
    ReleaseDC(handle, context);
    return extent.cx;
}
