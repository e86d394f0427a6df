// The help texts, which fit a terminal, and the bash completion, made from the same definitions.
#include <algorithm>
#include <set>
#include <sstream>

#include "CliTestSupport.h"
#include "Subcommands.h"

namespace {

// "" for the help of zedrin itself, then each command's.
std::vector<std::string> HelpCommands() {
    // The empty name comes first, and HelpOf turns it into a bare --help, so the program's own
    // help is checked alongside each command's.
    std::vector<std::string> commands{""};
    for (const TSubcommand& command : Subcommands()) commands.push_back(command.Name);
    return commands;
}

// Runs the command with --help, or the bare program when command is empty. A nonzero status or any
// error text is recorded as a failure, but the output is still returned so that each caller goes
// on checking it.
std::string HelpOf(const std::string& command) {
    const TRun run = command.empty() ? RunCli({"--help"}) : RunCli({command, "--help"});
    EXPECT_EQ(run.Status, 0) << command;
    EXPECT_EQ(run.Err, "") << command;
    return run.Out;
}

TEST(Help, FitsEightyColumnsInItsOwnWords) {
    // What CLI11 writes by itself: value types and checks after a colon, its labels and texts.
    const std::vector<std::string> marks = {":TEXT",
                                            ":UINT",
                                            ":INT",
                                            ":FLOAT",
                                            " in [",
                                            "REQUIRED",
                                            "Needs:",
                                            "Excludes:",
                                            "SUBCOMMAND",
                                            "Positionals",
                                            "Print this help message",
                                            "Display program version",
                                            "Subcommands:"};
    // Each line must fit 80 characters, and no mark may appear anywhere in the text. getline
    // strips the newline, and line.size() counts bytes, so a line with multibyte characters is
    // held to 80 bytes rather than 80 columns.
    for (const std::string& command : HelpCommands()) {
        const std::string help = HelpOf(command);
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << "zedrin " << command << " --help: " << line;
        for (const std::string& mark : marks)
            EXPECT_EQ(help.find(mark), std::string::npos) << "zedrin " << command << " --help shows " << mark;
    }
}

TEST(Help, KeepsALongDescriptionInItsColumn) {
    const std::string help = HelpOf("decompress");
    // Both lines are matched as one string across the newline, which pins where the description
    // wraps and how its continuation is indented under the first line's description.
    EXPECT_NE(help.find("  -s,--offset OFFSET ...  where a stream begins: decimal, or hexadecimal after\n"
                        "                          $, x or 0x (default $0)"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("(required) the file for the tiles"), std::string::npos) << help;
}

// The option names that a command's --help lists, "-s" and "--offset" alike.
std::set<std::string> HelpOptions(const std::string& command) {
    std::set<std::string> names;
    std::istringstream lines(HelpOf(command));
    for (std::string line; std::getline(lines, line);) {
        // Only option rows start with two spaces and a dash, so headings and wrapped description
        // lines are skipped.
        if (!line.starts_with("  -")) continue;
        // Keeps the name column, from column 2 up to the first double space. For '  -s,--offset
        // OFFSET ...  where' that is '-s,--offset OFFSET ...'. Its words split on commas give -s
        // and --offset, while OFFSET and ... are dropped because they don't start with a dash. A
        // row with no double space gets npos from find, and substr then takes the rest of the
        // line.
        std::istringstream words(line.substr(2, line.find("  ", 2) - 2));
        for (std::string word; std::getline(words, word, ' ');) {
            std::istringstream parts(word);
            for (std::string part; std::getline(parts, part, ',');)
                if (part.starts_with("-")) names.insert(part);
        }
    }
    // A set, so a name listed twice counts once and the result compares directly with the sorted
    // set that Offered returns.
    return names;
}

class Completion : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Before each test, writes the completion script into the test's folder. ASSERT_EQ ends
        // the test here if that fails, so Offered never sources a missing file.
        const TRun made = RunShell("$Z --bash-completion >completion.bash", Dir);
        ASSERT_EQ(made.Status, 0) << made.Err;
    }

    // What bash offers for the last of words, with only the script loaded (no other completion
    // helpers), sorted.
    std::set<std::string> Offered(const std::vector<std::string>& words) {
        // bash -c takes 'bash' as $0 and 'zedrin' plus the words as $@. COMP_WORDS therefore holds
        // the whole command line and COMP_CWORD the index of its last word. For {"compress",
        // "--layout", ""} that gives COMP_WORDS=(zedrin compress --layout "") and COMP_CWORD=3.
        // Each COMPREPLY entry is printed on its own line.
        std::string script =
            "exec bash --norc --noprofile -c '. ./completion.bash; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - "
            "1)); "
            "_zedrin; printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash zedrin";
        // Single quotes keep an empty word as its own argument, and the last argument is the word
        // being completed.
        for (const std::string& word : words) script += " '" + word + "'";
        const TRun run = RunShell(script, Dir);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        std::set<std::string> offered;
        std::istringstream lines(run.Out);
        // With an empty COMPREPLY, printf still prints one empty line; dropping empty lines turns
        // that into an empty set.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) offered.insert(line);
        return offered;
    }
};

TEST_F(Completion, OffersEveryCommandAndEveryOptionTheHelpLists) {
    std::set<std::string> top = HelpOptions("");
    for (const TSubcommand& command : Subcommands()) top.insert(command.Name);
    // An empty word at the top level must be offered exactly the program's own options and every
    // command name.
    EXPECT_EQ(Offered({""}), top);
    for (const TSubcommand& command : Subcommands()) {
        const std::set<std::string> options = HelpOptions(command.Name);
        // Each command must list more than two names, so that the equality below cannot pass on a
        // help text that yields almost no option rows.
        EXPECT_GT(options.size(), 2u) << command.Name;
        EXPECT_EQ(Offered({command.Name, "-"}), options) << command.Name;
    }
}

TEST_F(Completion, OffersAValueItsWordsAndAFileItsName) {
    // A folder and a file that both start with b, so each case shows whether folders, files or
    // both are offered.
    std::filesystem::create_directory(Dir / "banks");
    WriteFile(Dir / "beak.chr", TBytes(16));
    using TWords = std::set<std::string>;
    const struct {
        std::vector<std::string> Words;
        TWords Offered;
    } cases[] = {
        {{"dec"}, {"decompress"}},
        {{"compress", "--layout", ""}, {"8x8", "8x16"}},
        {{"scan", "--layout", "8x1"}, {"8x16"}},
        {{"insert", "--patch-format", ""}, {"ips", "bps"}},
        {{"diff", "--format", "b"}, {"bps"}},
        {{"convert", "--to", ""}, {"chr", "png"}},
        // scan's --to is an offset, which nothing completes.
        {{"scan", "--to", ""}, {}},
        {{"decompress", "-s", ""}, {}},
        {{"info", "--min-tiles", ""}, {}},
        {{"compress", "--ver"}, {"--verify"}},
        {{"insert", "--new"}, {"--new-count"}},
        {{"decompress", "-o", "b"}, {"banks", "beak.chr"}},
        {{"scan", "--extract", "b"}, {"banks"}},
        // After a flag comes an operand, a file.
        {{"compress", "--asm", "be"}, {"beak.chr"}},
        {{"patch", "beak.chr", "b"}, {"banks", "beak.chr"}},
        {{"explode", ""}, {}},
    };
    for (const auto& c : cases) {
        std::string line = "zedrin";
        for (const std::string& word : c.Words) line += " '" + word + "'";
        EXPECT_EQ(Offered(c.Words), c.Offered) << line;
    }
}

}  // namespace
