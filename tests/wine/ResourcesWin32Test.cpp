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
    return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

std::string ResourceBytes(const wchar_t* name, const wchar_t* type) {
    const HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

TEST(TResourcesWin32Test, TheVersionRecordIsRussianAndNamesTheProduct) {
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    std::vector<char> record(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(record.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    ASSERT_GE(size, 4u);
    EXPECT_EQ(translation[0], 0x419);
    EXPECT_EQ(translation[1], 1251);

    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"ProductName", L"ZEDRIN RLE CODEC"},
        {L"FileDescription", L"Compressor, Decompressor"},
        {L"FileVersion", L"1.2.0.0"},
    };
    for (const auto& [key, expected] : values) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\041904E3\\") + key;
        wchar_t* value = nullptr;
        ASSERT_TRUE(VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &size));
        EXPECT_EQ(std::wstring(value), expected);
    }
}

TEST(TResourcesWin32Test, TheMainIconHoldsThePictureAsPng) {
    const HRSRC group = FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    const int iconId = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(directory), TRUE, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(iconId, 0);
    const std::string image = ResourceBytes(MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_GT(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const auto bigEndian = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(image[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(image[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(image[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(image[at + 3]));
    };
    EXPECT_EQ(bigEndian(16), 437u);
    EXPECT_EQ(bigEndian(20), 407u);
}

TEST(TResourcesWin32Test, TheManifestAsksForCommonControls6) {
    const std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos)
        << manifest;
}

}  // namespace
