#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "StandardStreams.h"

void GuardStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1) continue;
        // Write-only for input and read-only for output, so that any use of it fails with EBADF.
        const int opened = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (opened != -1 && opened != descriptor) ::close(opened);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void UseBinaryMode(std::FILE*) {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void FinishStandardStreams() {}
