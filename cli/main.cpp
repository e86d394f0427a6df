#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ExitStatus.h"
#include "ProgramArguments.h"
#include "StandardStreams.h"
#include "Zedrin.h"

int main(int argc, char** argv) {
    GuardStandardStreams();
    int status = RunZedrin(ProgramArguments(argc, argv), {stdout, stderr});
    // The last buffered bytes are written only when the stream is closed.
    if (std::fclose(stdout) != 0 && status != ExitFileError) {
        std::fprintf(stderr, "zedrin: cannot write standard output: %s\n", std::strerror(errno));
        status = ExitFileError;
    }
    FinishStandardStreams();
    return status;
}
