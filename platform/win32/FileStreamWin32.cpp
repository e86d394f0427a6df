#include <windows.h>

#include "FileReplace.h"
#include "FileStream.h"
#include "FileStreamShared.h"
#include "Win32Text.h"

using namespace FileStreamShared;

namespace {

constexpr const char* NotRegularReason = "it is not a regular file";

}  // namespace

struct TFile::TState {
    HANDLE Handle = INVALID_HANDLE_VALUE;  // an input
    // An output: its content goes to a new file that replaces the old one at Close. TargetHandle
    // holds the old file unshared, so that nobody opens it meanwhile.
    std::unique_ptr<TFileReplacement> Output;
    HANDLE TargetHandle = INVALID_HANDLE_VALUE;

    ~TState() {
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
        if (TargetHandle != INVALID_HANDLE_VALUE) CloseHandle(TargetHandle);
    }
};

TFile::TFile(std::string fullPath, std::unique_ptr<TState> state)
    : Path(std::move(fullPath)), State(std::move(state)) {}

TFile::~TFile() = default;

std::unique_ptr<TFile> TFile::OpenRead(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    // Others may read it too, but nobody may write it, or make it the output, while it is open.
    state->Handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->Handle == INVALID_HANDLE_VALUE) RaiseOpenError(path, Win32Reason(GetLastError()));
    // A device or a pipe has no size and no offsets: a command reads only files.
    if (GetFileType(state->Handle) != FILE_TYPE_DISK) RaiseOpenError(path, NotRegularReason);
    return std::unique_ptr<TFile>(new TFile(path, std::move(state)));
}

std::unique_ptr<TFile> TFile::Create(const std::string& fileName) {
    const std::string path = FullPathOf(fileName);
    auto state = std::make_unique<TState>();
    try {
        state->Output = std::make_unique<TFileReplacement>(path);
    } catch (const TReplaceError& error) {
        RaiseCreateError(path, error.what());
    }
    if (!state->Output->InPlace()) {
        state->TargetHandle = CreateFileW(WideFromUtf8(state->Output->TargetPath()).c_str(), GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (state->TargetHandle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
            RaiseCreateError(path, Win32Reason(GetLastError()));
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
    if (!SetFilePointerEx(State->Handle, to, nullptr, FILE_BEGIN)) throw TPlatformError(RangeCheckErrorText);
}

void TFile::ReadExactly(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        if (!ReadFile(State->Handle, bytes, want, &got, nullptr) || got == 0)
            throw TPlatformError(StreamReadErrorText);
        bytes += got;
        count -= got;
    }
}

void TFile::WriteExactly(const void* buffer, std::int64_t count) {
    if (count <= 0) return;
    try {
        State->Output->Write(buffer, static_cast<std::size_t>(count));
    } catch (const TReplaceError&) {
        throw TPlatformError(StreamWriteErrorText);
    }
}

void TFile::Close() {
    if (!State) return;
    if (State->Output) {
        // The old file must be let go of before the new one can take its name.
        if (State->TargetHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(State->TargetHandle);
            State->TargetHandle = INVALID_HANDLE_VALUE;
        }
        try {
            State->Output->Commit();
        } catch (const TReplaceError&) {
            throw TPlatformError(StreamWriteErrorText);
        }
    }
    State.reset();
}
