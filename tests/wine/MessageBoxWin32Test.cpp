// The system's message box as the window shows it: every line of its text drawn whole inside its
// text control, at the font the system gives it, the last glyph of the longest line included.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "Report.h"
#include "Win32Text.h"

namespace {

struct TSeen {
    bool Found = false;
    int ControlWidth = 0;
    int InkRight = 0;  // one past the rightmost column that the text inks
};

TSeen Seen;

HWND BoxOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) {
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (lstrcmpW(className, L"#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// How far to the right the text's ink reaches, drawn on white as a static control draws it but
// without clipping, in the control's font at a quality the desktop may use: aliased, smoothed or
// ClearType, whose glyphs reach a column or two further.
int InkRight(const std::wstring& content, HFONT font, BYTE quality, int wrapWidth, int height) {
    LOGFONTW face{};
    GetObjectW(font, sizeof face, &face);
    face.lfQuality = quality;
    const HFONT drawn = CreateFontIndirectW(&face);
    const int width = wrapWidth + 200;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC context = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(context, bitmap);
    const HGDIOBJ oldFont = SelectObject(context, drawn);
    RECT all = {0, 0, width, height};
    FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(context, RGB(0, 0, 0));
    SetBkMode(context, TRANSPARENT);
    RECT lines = {0, 0, wrapWidth, height};
    DrawTextW(context, content.c_str(), static_cast<int>(content.size()), &lines,
              DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP);
    GdiFlush();
    int inkRight = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF && x + 1 > inkRight) inkRight = x + 1;
    SelectObject(context, oldFont);
    SelectObject(context, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(context);
    DeleteObject(drawn);
    return inkRight;
}

void LookAtTheBox(HWND box) {
    const HWND text = GetDlgItem(box, 0xFFFF);
    if (text == nullptr) return;
    std::wstring content(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    content.resize(
        static_cast<std::size_t>(GetWindowTextW(text, content.data(), static_cast<int>(content.size()))));
    RECT client{};
    GetClientRect(text, &client);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    Seen = {true, client.right, 0};
    for (const BYTE quality : {NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY})
        Seen.InkRight =
            std::max(Seen.InkRight, InkRight(content, font, quality, client.right, client.bottom + 20));
}

void CALLBACK WhenTheBoxIsUp(HWND, UINT, UINT_PTR timer, DWORD) {
    // Looked at as it is shown, not while it is still being made.
    const HWND box = BoxOfThisThread();
    if (box == nullptr || !IsWindowVisible(box)) return;
    KillTimer(nullptr, timer);
    LookAtTheBox(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(TMessageBoxWin32Test, EveryLineOfTheTextIsDrawnWholeInsideTheBox) {
    const std::string texts[] = {
        DecompressReport(0x4400, 1230),  // "... - $004400 - $0048CD"
        DecompressReport(0x7FFFF000, 4094),
        "Нельзя сжать файлы больше 4 кБ!",
        "Неверное значение адреса!\r\n Поставьте знак $ перед адресом либо введите адрес в десятичном "
        "формате",
    };
    for (const std::string& text : texts) {
        Seen = {};
        SetTimer(nullptr, 0, 50, WhenTheBoxIsUp);
        ShowSystemBox("Information", text, TMessageKind::Information);
        ASSERT_TRUE(Seen.Found) << text;
        EXPECT_GT(Seen.InkRight, 0) << text;
        EXPECT_LE(Seen.InkRight, Seen.ControlWidth) << text;
    }
}

}  // namespace
