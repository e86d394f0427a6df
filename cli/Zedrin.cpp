#include "Zedrin.h"

#include <exception>
#include <new>

namespace {

constexpr const char* Version = "1.2.0.0";

constexpr const char* Usage =
    "Usage: zedrin COMMAND ...\n"
    "Turns the packed tile streams of cartridge-era game images into plain 2-bit planar tiles\n"
    "(16 bytes a tile) and back.\n"
    "\n"
    "Commands:\n"
    "  decompress IMAGE [-s OFFSET] -o OUT   decode the packed stream at OFFSET of IMAGE\n"
    "  compress TILES -o OUT [--verify]      code up to 255 planar tiles as one packed stream\n"
    "\n"
    "Run 'zedrin COMMAND --help' for the options of a command.\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 done; 1 bad input (offset, data); 2 wrong usage;\n"
    "3 a file that cannot be opened, created, read or written.\n";

struct TSubcommand {
    const char* Name;
    int (*Run)(const std::vector<std::string>&, TCliStreams);
};

constexpr TSubcommand Subcommands[] = {
    {"decompress", RunDecompress},
    {"compress", RunCompress},
};

}  // namespace

int RunZedrin(const std::vector<std::string>& args, TCliStreams streams) {
    try {
        if (args.empty()) throw TCliError(ExitUsage, "no command given; try 'zedrin --help'");
        if (args[0] == "--help" || args[0] == "-h") {
            std::fputs(Usage, streams.Out);
            return ExitDone;
        }
        if (args[0] == "--version") {
            std::fprintf(streams.Out, "zedrin %s\n", Version);
            return ExitDone;
        }
        for (const TSubcommand& command : Subcommands) {
            if (args[0] == command.Name) return command.Run({args.begin() + 1, args.end()}, streams);
        }
        throw TCliError(ExitUsage, "unknown command '" + args[0] + "'; try 'zedrin --help'");
    } catch (const TCliError& error) {
        std::fprintf(streams.Err, "zedrin: %s\n", error.what());
        return error.Status;
    } catch (const std::bad_alloc&) {
        std::fputs("zedrin: out of memory\n", streams.Err);
        return ExitFileError;
    }
}
