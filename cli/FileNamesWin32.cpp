/*
 * The Windows versions of the name functions: each UTF-8 name becomes a wide string before it
 * reaches the system.
 */
#include "FileNames.h"
#include "Win32Text.h"

std::filesystem::path PathOf(const std::string& name) { return WideFromUtf8(name); }

std::string NameOf(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

std::FILE* OpenFileByName(const std::string& name, const char* mode) {
    return _wfopen(WideFromUtf8(name).c_str(), WideFromUtf8(mode).c_str());
}
