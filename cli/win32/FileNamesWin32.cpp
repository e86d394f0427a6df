/*
 * Opens files by UTF-8 name through the wide API and keeps each failed open's errors for
 * OpenFailure.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "FileNames.h"
#include "Win32Text.h"

std::filesystem::path PathOf(const std::string& name) { return WideFromUtf8(name); }

std::string NameOf(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

namespace {

// Per thread, so OpenFailure reports that thread's own last failed open.
thread_local int OpenErrno = 0;
thread_local DWORD OpenError = ERROR_SUCCESS;

}  // namespace

std::FILE* OpenFileByName(const std::string& name, const char* mode) {
    SetLastError(ERROR_SUCCESS);
    std::FILE* file = _wfopen(WideFromUtf8(name).c_str(), WideFromUtf8(mode).c_str());
    if (file == nullptr) {
        OpenError = GetLastError();
        OpenErrno = errno;
    }
    return file;
}

std::string OpenFailure() {
    // A file held open elsewhere gets its own reason rather than the errno text.
    if (OpenError == ERROR_SHARING_VIOLATION || OpenError == ERROR_LOCK_VIOLATION) return HeldOpenReason;
    return std::strerror(OpenErrno);
}
