/*
 * Provides the same TFile behaviour through Win32 share modes, with UTF-8 paths widened to UTF-16.
 * An input allows others to read but not to write. Create opens an existing target with no
 * sharing, which fails while any handle, our own input included, holds it. The content goes into a
 * sibling file named by appending a suffix to the target's name. Close flushes the sibling, closes
 * both handles and moves the sibling over the target; the destructor deletes a sibling that was
 * never moved.
 */
#include "FileStream.h"

#include <windows.h>

#include "FileStreamShared.h"

using namespace FileStreamShared;

namespace {

std::wstring Wide(const std::string& utf8) {
    // The first call, with a null buffer, returns the needed length in UTF-16 units; an empty
    // input gives 0 and an empty result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // n counts wide characters in the system text; if there is no system text, the fallback is
    // "error" followed by the code.
    std::wstring wide = n != 0 ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text != nullptr) LocalFree(text);
    // Strips the trailing line break and full stop so the reason reads well after the colon of the
    // error message.
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.'))
        wide.pop_back();
    const int len = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), len, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace

struct TFile::TState {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    HANDLE TargetHandle = INVALID_HANDLE_VALUE;  // the old file, held unshared until it is replaced
    std::wstring TempPath;
    std::wstring TargetPath;

    ~TState() {
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
        if (TargetHandle != INVALID_HANDLE_VALUE) CloseHandle(TargetHandle);
        if (!TempPath.empty()) DeleteFileW(TempPath.c_str());
    }
};

TFile::TFile(std::string fullPath, std::unique_ptr<TState> state)
    : Path(std::move(fullPath)), State(std::move(state)) {}

TFile::~TFile() = default;

std::unique_ptr<TFile> TFile::OpenRead(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    // A share mode of FILE_SHARE_READ alone makes this open fail while someone has the file open
    // for writing, and blocks writers while it is open.
    state->Handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->Handle == INVALID_HANDLE_VALUE) RaiseOpenError(path, Reason(GetLastError()));
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::unique_ptr<TFile> TFile::Create(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    const std::wstring target = Wide(path);
    // Opening the old file unshared fails while anyone, our own input included, holds it open.
    state->TargetHandle = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file is accepted and TargetHandle stays invalid; any other failure, such as a
    // sharing violation, is raised.
    if (state->TargetHandle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        RaiseCreateError(path, Reason(GetLastError()));
    // For example, C:\d\out.txt gives C:\d\out.txt.zedrin-new; CREATE_ALWAYS truncates a leftover
    // file of that name.
    state->TempPath = target + L".zedrin-new";
    state->TargetPath = target;
    state->Handle = CreateFileW(state->TempPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->Handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Cleared before raising, so the destructor does not delete a file that this call failed
        // to create.
        state->TempPath.clear();
        RaiseCreateError(path, Reason(error));
    }
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::int64_t TFile::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(State->Handle, &size)) throw TPlatformError(StreamReadErrorText);
    if (SizeTakenForTesting) SizeTakenForTesting(Path);
    return size.QuadPart;
}

void TFile::SetPosition(std::int64_t position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    // A position past the end is allowed; a negative one fails and is reported as a range check
    // error.
    if (!SetFilePointerEx(State->Handle, to, nullptr, FILE_BEGIN)) throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        // The length passed to ReadFile is a DWORD, so the read goes in chunks of at most
        // 0x40000000 bytes; for example, 0x90000000 bytes take three calls.
        const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        // A successful read of 0 bytes is end of file.
        if (!ReadFile(State->Handle, bytes, want, &got, nullptr) || got == 0)
            throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!WriteFile(State->Handle, bytes, want, &put, nullptr) || put == 0)
            throw TPlatformError(StreamWriteErrorText);
        bytes += put;
        count -= put;
    }
}

void TFile::Close() {
    if (!State) return;
    if (!State->TempPath.empty()) {
        if (!FlushFileBuffers(State->Handle)) throw TPlatformError(StreamWriteErrorText);
        // Both handles are closed before the move, because a file held open without sharing cannot
        // be replaced.
        CloseHandle(State->Handle);
        State->Handle = INVALID_HANDLE_VALUE;
        if (State->TargetHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(State->TargetHandle);
            State->TargetHandle = INVALID_HANDLE_VALUE;
        }
        // With MOVEFILE_WRITE_THROUGH the call returns only after the move reaches the disk; on
        // failure TempPath is kept, so the destructor deletes the sibling.
        if (!MoveFileExW(State->TempPath.c_str(), State->TargetPath.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw TPlatformError(StreamWriteErrorText);
        State->TempPath.clear();
    }
    State.reset();
}

