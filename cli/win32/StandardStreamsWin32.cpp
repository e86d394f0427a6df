#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StandardStreams.h"

namespace {

// A console shows bytes in its own code page (866 or 1251 for Russian), so UTF-8 written to it as
// bytes would be garbage. A stream that is a console therefore writes into a pipe, and a thread
// hands what arrives to the console as UTF-16 (WriteConsoleW). A file or a pipe gets the bytes.
struct TConsoleRelay {
    HANDLE Console;
    int ReadEnd;
    std::thread Worker;
};

std::vector<std::unique_ptr<TConsoleRelay>> Relays;

// The bytes up to the last whole UTF-8 character; a character cut by the pipe waits for its rest.
std::size_t WholeCharactersIn(const std::string& bytes) {
    std::size_t end = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) end = bytes.size() - back;
        break;
    }
    return end;
}

void WriteToConsole(HANDLE console, const std::string& utf8) {
    if (utf8.empty()) return;
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written,
                           nullptr) ||
            written == 0)
            return;
        at += written;
    }
}

void Relay(TConsoleRelay& relay) {
    std::string pending;
    char buffer[4096];
    for (int got; (got = _read(relay.ReadEnd, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, static_cast<std::size_t>(got));
        const std::size_t whole = WholeCharactersIn(pending);
        WriteToConsole(relay.Console, pending.substr(0, whole));
        pending.erase(0, whole);
    }
    WriteToConsole(relay.Console, pending);
    _close(relay.ReadEnd);
    CloseHandle(relay.Console);
}

void RelayIfConsole(std::FILE* stream, DWORD which) {
    const HANDLE standard = GetStdHandle(which);
    DWORD mode = 0;
    if (standard == nullptr || standard == INVALID_HANDLE_VALUE || !GetConsoleMode(standard, &mode)) return;
    // A handle of our own: the descriptor's, which _dup2 closes, is the console's handle itself.
    HANDLE console = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &console, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    int ends[2];
    if (_pipe(ends, 4096, _O_BINARY) != 0) {
        CloseHandle(console);
        return;
    }
    if (_dup2(ends[1], _fileno(stream)) != 0) {
        _close(ends[0]);
        _close(ends[1]);
        CloseHandle(console);
        return;
    }
    _close(ends[1]);
    auto relay = std::make_unique<TConsoleRelay>(TConsoleRelay{console, ends[0], {}});
    relay->Worker = std::thread(Relay, std::ref(*relay));
    Relays.push_back(std::move(relay));
}

}  // namespace

// Windows hands a closed standard handle no descriptor number that a later open could take, and
// has no SIGPIPE: a write to a closed pipe fails on its own. Every stream passes bytes as they
// are, so that tiles, streams and reports are the same bytes as on any other system.
void GuardStandardStreams() {
    UseBinaryMode(stdin);
    UseBinaryMode(stdout);
    UseBinaryMode(stderr);
    RelayIfConsole(stdout, STD_OUTPUT_HANDLE);
    RelayIfConsole(stderr, STD_ERROR_HANDLE);
}

// Standard output is closed already. A pipe ends when its write end closes; each relay then
// writes what is left and stops.
void FinishStandardStreams() {
    if (Relays.empty()) return;
    std::fflush(stderr);
    _close(_fileno(stderr));
    for (const auto& relay : Relays) relay->Worker.join();
    Relays.clear();
}

void UseBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
