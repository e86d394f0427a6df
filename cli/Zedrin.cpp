#include "Zedrin.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "Completion.h"
#include "HelpFormat.h"
#include "Subcommands.h"

namespace {

constexpr const char* Version = "zedrin 1.2.0.0";

constexpr const char* Description =
    "Turns the packed tile streams of cartridge-era game images into plain 2-bit planar\n"
    "tiles (16 bytes a tile) and back.";

constexpr const char* Footer =
    "Run 'zedrin COMMAND --help' for the options of a command.\n"
    "\n"
    "Exit status: 0 done; 1 bad input (offset, data); 2 wrong usage;\n"
    "3 a file that cannot be opened, created, read or written.";

// CLI11 words its errors as sentences; here they follow "zedrin: " as one clause.
std::string AsClause(std::string message) {
    const bool capitalWord = message.size() > 1 && std::isupper(static_cast<unsigned char>(message[1]));
    if (!message.empty() && !capitalWord)
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

std::string UsageFault(const CLI::App& failed, const CLI::ParseError& error) {
    const std::string where = failed.get_parent() ? failed.get_name() + ": " : "";
    // CLI11 keeps an operand given after "--" out of remaining() and names it in its message only.
    const std::string unexpected = "The following argument was not expected: ";
    const std::string message = error.what();
    const std::string unexpectedMany = "The following arguments were not expected: ";
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && failed.remaining().empty()) {
        if (message.starts_with(unexpected))
            return where + "one operand too many: '" + message.substr(unexpected.size()) + "'";
        // The words come in the reversed order in which the parser was given them: the first is last.
        if (message.starts_with(unexpectedMany))
            return where + "one operand too many: '" + message.substr(message.find_last_of(' ') + 1) + "'";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && !failed.remaining().empty()) {
        // After "--" every word is an operand, however it begins.
        std::vector<std::string> extras = failed.remaining();
        const bool afterEnd = extras.front() == "--";
        if (afterEnd && extras.size() > 1) extras.erase(extras.begin());
        const std::string extra = extras.front();
        if (!afterEnd && extra.size() > 1 && extra[0] == '-') return where + "unknown option '" + extra + "'";
        return where + "one operand too many: '" + extra + "'";
    }
    return where + AsClause(error.what());
}

int RunParsed(const std::vector<std::string>& args, TCliStreams streams) {
    if (args.empty()) throw TCliError(ExitUsage, "no command given; try 'zedrin --help'");
    const bool known = std::any_of(Subcommands().begin(), Subcommands().end(),
                                   [&](const TSubcommand& command) { return args[0] == command.Name; });
    if (!known && !args[0].starts_with("-"))
        throw TCliError(ExitUsage, "unknown command '" + args[0] + "'; try 'zedrin --help'");

    CLI::App app(Description, "zedrin");
    // Set before the subcommands are added, which take the help option and the formatter from it.
    app.formatter(MakeHelpFormatter());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", Version, "print the version and exit");
    app.require_subcommand(1);
    app.footer(Footer);
    std::vector<std::pair<CLI::App*, TCommandRun>> runs;
    for (const TSubcommand& subcommand : Subcommands()) {
        CLI::App* command = app.add_subcommand(subcommand.Name, subcommand.Summary)->group("Commands");
        runs.emplace_back(command, subcommand.Define(*command));
    }
    // What the package's bash completion is made of at build time; no help lists it.
    if (args.size() == 1 && args[0] == "--bash-completion") {
        std::fputs(BashCompletion(app).c_str(), streams.Out);
        return ExitDone;
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), streams.Out);
        return ExitDone;
    } catch (const CLI::CallForVersion&) {
        std::fprintf(streams.Out, "%s\n", Version);
        return ExitDone;
    } catch (const CLI::ParseError& error) {
        const auto chosen = app.get_subcommands();
        CLI::App& failed = chosen.empty() ? app : *chosen[0];
        const std::string name = chosen.empty() ? "zedrin" : "zedrin " + failed.get_name();
        throw TCliError(ExitUsage, UsageFault(failed, error) + "; try '" + name + " --help'");
    }
    for (const auto& [command, run] : runs) {
        if (!command->parsed()) continue;
        try {
            return run(streams);
        } catch (const TCliError& error) {
            // Every usage error points at the help that would have prevented it.
            const std::string help = "try 'zedrin " + command->get_name() + " --help'";
            const std::string message = error.what();
            if (error.Status != ExitUsage || message.find(help) != std::string::npos) throw;
            throw TCliError(ExitUsage, message + "; " + help);
        }
    }
    throw TCliError(ExitUsage, "no command given; try 'zedrin --help'");
}

}  // namespace

int RunZedrin(const std::vector<std::string>& args, TCliStreams streams) {
    int status;
    try {
        status = RunParsed(args, streams);
    } catch (const TCliError& error) {
        std::fprintf(streams.Err, "zedrin: %s\n", error.what());
        status = error.Status;
    } catch (const std::bad_alloc&) {
        std::fputs("zedrin: out of memory\n", streams.Err);
        status = ExitFileError;
    }
    // As the GNU tools do at exit: a report or a help text that standard output could not take is
    // an error, or a script would take its silence for success.
    errno = 0;
    const bool flushed = std::fflush(streams.Out) == 0;
    if ((!flushed || std::ferror(streams.Out)) && status != ExitFileError) {
        std::fprintf(streams.Err, "zedrin: cannot write standard output: %s\n",
                     !flushed && errno != 0 ? std::strerror(errno) : "write error");
        status = ExitFileError;
    }
    return status;
}
