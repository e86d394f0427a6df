#include <windows.h>

#include <cstring>

#include "Clipboard.h"
#include "PlatformError.h"
#include "Win32Text.h"

namespace {

// The clipboard's data belongs to a window: without one the system refuses every put. The program's
// active window owns it when there is one; otherwise a hidden window of our own, which needs no
// toolkit and lives as long as the program.
HWND OwnerWindow() {
    if (const HWND active = GetActiveWindow(); active != nullptr) return active;
    static const HWND hidden = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                               GetModuleHandleW(nullptr), nullptr);
    return hidden;
}

}  // namespace

// The system keeps the clipboard itself between an opening and its close.
struct TClipboard::TState {};

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() = default;

TClipboard& TClipboard::Instance() {
    static TClipboard clipboard;
    return clipboard;
}

// The system makes the Unicode text from the 8-bit text through the code page of its locale tag.
std::string TClipboard::UnicodeText() {
    if (!OpenClipboard(nullptr)) throw TPlatformError(CannotOpenClipboardText);
    std::string text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        text = Utf8FromWide(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void TClipboard::EmptyOnFirstPut() {
    if (!Emptied) Clear();
}

void TClipboard::Open() {
    if (OpenCount == 0) {
        if (RefuseOpenForTesting || !OpenClipboard(OwnerWindow()))
            throw TPlatformError(CannotOpenClipboardText);
        Emptied = false;
    }
    ++OpenCount;
}

void TClipboard::Close() {
    if (OpenCount == 0) return;
    if (--OpenCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
    TClipboardOpening opening;
    EmptyClipboard();
    Emptied = true;
}

void TClipboard::PutText8(std::string_view text) {
    std::string withZero(text);
    withZero.push_back('\0');
    PutBlock(ClipboardFormatText, withZero.data(), withZero.size());
}

void TClipboard::PutBlock(unsigned format, const void* data, std::size_t size) {
    TClipboardOpening opening;
    EmptyOnFirstPut();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) throw TPlatformError("Out of memory");
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        throw TPlatformError("Cannot put data on the clipboard");
    }
}
