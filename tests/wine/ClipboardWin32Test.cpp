// The Win32 clipboard as the window's report puts it there: 8-bit text in code page 1251 with the
// Russian locale tag, which any reader of the clipboard gets back as the same Russian text in
// Unicode.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "Clipboard.h"
#include "PlatformError.h"
#include "Report.h"
#include "Win32Text.h"

namespace {

constexpr std::uint32_t RussianLocale = 1049;

std::string Cp1251FromWide(const std::wstring& wide) {
    const int length = WideCharToMultiByte(1251, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(1251, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// What the window does with its report: the 8-bit text and its tag within one opening.
void PutReport(const std::string& text8) {
    TClipboardOpening opening;
    TClipboard& clipboard = TClipboard::Instance();
    clipboard.PutText8(text8);
    const std::uint8_t tag[4] = {static_cast<std::uint8_t>(RussianLocale),
                                 static_cast<std::uint8_t>(RussianLocale >> 8), 0, 0};
    clipboard.PutBlock(ClipboardFormatLocale, tag, sizeof tag);
}

// Reads a format as another program would: a clipboard of its own opening, no window.
std::string ReadBlock(UINT format) {
    if (!OpenClipboard(nullptr)) return "(cannot open the clipboard)";
    std::string bytes = "(no such format)";
    if (const HANDLE data = GetClipboardData(format); data != nullptr) {
        const auto* block = static_cast<const char*>(GlobalLock(data));
        bytes.assign(block, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

std::string UpToZero(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

std::wstring WideUpToZero(const std::string& bytes) {
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    return wide.substr(0, wide.find(L'\0'));
}

TEST(TClipboardWin32Test, TheReportArrivesInCodePage1251WithItsTagAndAsTheSameUnicodeText) {
    const std::wstring report = WideFromUtf8(DecompressReport(0x1A2B, 500));
    const std::string report1251 = Cp1251FromWide(report);
    ASSERT_EQ(report1251.substr(0, 6), "\xD0\xE0\xE7\xEC\xE5\xF0");  // "Размер"

    PutReport(report1251);

    EXPECT_EQ(UpToZero(ReadBlock(CF_TEXT)), report1251);
    const std::string locale = ReadBlock(CF_LOCALE);
    ASSERT_GE(locale.size(), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(locale[0]) | static_cast<std::uint8_t>(locale[1]) << 8, 1049);
    EXPECT_EQ(WideUpToZero(ReadBlock(CF_UNICODETEXT)), report);
}

TEST(TClipboardWin32Test, APutWithinAnOpeningReplacesWhatOthersHadPut) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    PutReport("first");
    PutReport("second");
    EXPECT_EQ(UpToZero(ReadBlock(CF_TEXT)), "second");
    {
        TClipboardOpening outer;
        TClipboard::Instance().PutText8("inner");
        // Nested openings share the outer one: the clipboard is still ours until it closes.
        TClipboardOpening inner;
        TClipboard::Instance().PutText8("inner again");
    }
    EXPECT_EQ(UpToZero(ReadBlock(CF_TEXT)), "inner again");
}

TEST(TClipboardWin32Test, AClipboardHeldByAnotherProgramCannotBeOpened) {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        OpenClipboard(nullptr);
        SetEvent(opened);
        WaitForSingleObject(done, INFINITE);
        CloseClipboard();
    });
    WaitForSingleObject(opened, INFINITE);
    std::string error = "(no error)";
    try {
        TClipboard::Instance().Open();
        TClipboard::Instance().Close();
    } catch (const TPlatformError& raised) {
        error = raised.what();
    }
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    EXPECT_EQ(error, "Cannot open clipboard");
}

}  // namespace
