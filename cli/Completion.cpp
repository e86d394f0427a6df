#include "Completion.h"

#include <CLI/CLI.hpp>

namespace {

// The names an option goes by, "-s --offset", as the command line takes them.
std::string Names(const CLI::Option& option) {
    std::string names;
    for (const std::string& name : option.get_snames()) names += (names.empty() ? "-" : " -") + name;
    for (const std::string& name : option.get_lnames()) names += (names.empty() ? "--" : " --") + name;
    return names;
}

// What the value of an option is completed with, told by the name its help gives the value: a
// choice "a|b" offers its words, a folder or a file the names there are, any other value (a number,
// an offset, colours) nothing. Empty for an option without a value.
std::string ValueCompletion(const CLI::Option& option) {
    if (option.get_expected_max() == 0) return "";
    const std::string type = option.get_type_name();
    std::string value = type.substr(0, type.find(':'));
    if (value.find('|') != std::string::npos) {
        for (char& c : value)
            if (c == '|') c = ' ';
        return "words='" + value + "'";
    }
    if (value == "DIR") return "files=-d";
    if (value == "OUT" || value == "SHEET" || value == "PATCH") return "files=-f";
    return "return";
}

std::string Joined(const std::vector<std::string>& words, const char* between) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : between) + word;
    return joined;
}

// The options of command, one name list each.
std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        if (!option->get_positional()) names.push_back(Names(*option));
    return names;
}

}  // namespace

std::string BashCompletion(const CLI::App& app) {
    std::string script =
        "# bash completion for " + app.get_name() + ", made by '" + app.get_name() +
        " --bash-completion' from its own option table.\n"
        "_" +
        app.get_name() +
        "() {\n"
        "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} words= files=\n"
        "  COMPREPLY=()\n"
        "  if ((COMP_CWORD == 1)); then\n";
    std::vector<std::string> commands;
    for (const CLI::App* command : app.get_subcommands({})) commands.push_back(command->get_name());
    script += "    words='" + Joined(commands, " ") + " " + Joined(OptionNames(app), " ") + "'\n";
    script += "  else\n    case ${COMP_WORDS[1]} in\n";
    for (const CLI::App* command : app.get_subcommands({})) {
        script += "    " + command->get_name() + ")\n      case $prev in\n";
        for (const CLI::Option* option : command->get_options()) {
            const std::string value = option->get_positional() ? "" : ValueCompletion(*option);
            if (value.empty()) continue;
            std::string names = Names(*option);
            for (std::size_t at = 0; (at = names.find(' ', at)) != std::string::npos; at += 3)
                names.replace(at, 1, " | ");
            script += "      " + names + ") " + value + " ;;\n";
        }
        script += "      *)\n        words='" + Joined(OptionNames(*command), " ") + "'\n" +
                  "        [[ $cur == -* ]] || files=-f\n        ;;\n      esac\n      ;;\n";
    }
    script +=
        "    *) return ;;\n"
        "    esac\n"
        "  fi\n"
        "  if [[ -n $files ]]; then\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    mapfile -t COMPREPLY < <(compgen \"$files\" -- \"$cur\")\n"
        "  else\n"
        "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
        "  fi\n"
        "}\n"
        "complete -F _" +
        app.get_name() + " " + app.get_name() + "\n";
    return script;
}
