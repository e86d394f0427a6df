// The window's resource script as windres compiles it: the Russian version record, the main icon
// drawn by the Linux build, and the manifest that asks for common controls 6.0.0.0, read back from
// the program they are linked into as Windows reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring ModulePath() {
    wchar_t path[MAX_PATH];
    // GetModuleFileNameW returns the count of characters copied, used here as the length; on
    // failure it returns 0 and the path is empty.
    return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// Looks in this program's own resources (module nullptr); an empty string means the resource was
// not found.
std::string ResourceBytes(const wchar_t* name, const wchar_t* type) {
    const HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

TEST(TResourcesWin32Test, TheVersionRecordIsRussianAndNamesTheProduct) {
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    // The size is 0 when the program has no version record, so the empty vector fails the
    // assertion below.
    std::vector<char> record(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(record.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    // The high word holds the major number and the low word the minor: (1 << 16) | 2 is
    // 0x00010002, read as 1.2; a low part of 0 makes it 1.2.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    ASSERT_GE(size, 4u);
    // 0x419 is the Russian language identifier and 1251 the Cyrillic code page.
    EXPECT_EQ(translation[0], 0x419);
    EXPECT_EQ(translation[1], 1251);

    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"ProductName", L"ZEDRIN RLE CODEC"},
        {L"FileDescription", L"Compressor, Decompressor"},
        {L"FileVersion", L"1.2.0.0"},
    };
    for (const auto& [key, expected] : values) {
        // The block name is the language and code page in hex: 0419 with 04E3, and 0x4E3 is 1251,
        // matching the translation above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\041904E3\\") + key;
        wchar_t* value = nullptr;
        ASSERT_TRUE(VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &size));
        EXPECT_EQ(std::wstring(value), expected);
    }
}

// Windows picks an entry of the icon group by the size it draws: each is square and of 32 bits,
// a bitmap with alpha below 256 pixels and a PNG at 256.
TEST(TResourcesWin32Test, TheMainIconHoldsASquareImageForEachSize) {
    const HRSRC group = FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        // TRUE asks for an icon rather than a cursor; the call returns the ID of the entry that
        // best fits size by size, or 0 when none does.
        const int iconId =
            LookupIconIdFromDirectoryEx(const_cast<BYTE*>(directory), TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(iconId, 0) << size;
        const std::string image = ResourceBytes(MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3));  // RT_ICON
        ASSERT_GT(image.size(), 40u) << size;
        // Reads bytes at offset at, most significant first when bigEndian; e.g. little-endian
        // bytes 28 00 00 00 give 0x28, that is 40.
        const auto number = [&](std::size_t at, int bytes, bool bigEndian) {
            unsigned value = 0;
            for (int i = 0; i < bytes; ++i) {
                const unsigned byte = static_cast<unsigned char>(image[at + (bigEndian ? i : bytes - 1 - i)]);
                value = value << 8 | byte;
            }
            return value;
        };
        if (size == 256) {
            EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1A\n");
            // After the 8-byte signature come the IHDR length and type, 4 bytes each, so width
            // sits at 16 and height at 20; byte 24 is bit depth and byte 25 colour type.
            EXPECT_EQ(number(16, 4, true), 256u);
            EXPECT_EQ(number(20, 4, true), 256u);
            EXPECT_EQ(number(25, 1, true), 6u) << "not RGBA";
        } else {
            // BITMAPINFOHEADER fields: size at 0, width at 4, height at 8, bit count at 14 after
            // the 2-byte planes at 12.
            EXPECT_EQ(number(0, 4, false), sizeof(BITMAPINFOHEADER)) << size;
            EXPECT_EQ(number(4, 4, false), static_cast<unsigned>(size));
            EXPECT_EQ(number(8, 4, false), static_cast<unsigned>(2 * size)) << "colours and mask";
            EXPECT_EQ(number(14, 2, false), 32u) << size;
        }
    }
}

TEST(TResourcesWin32Test, TheManifestAsksForCommonControls6) {
    // Resource ID 1 is the manifest an executable is started with; the search is for the exact
    // text, so attribute order and spacing matter.
    const std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos)
        << manifest;
}

}  // namespace
