/*
 * Splits a subcommand's arguments, in one pass, into operands and a map from each option's key
 * (its last name) to its value. Options without a value map to an empty string. A later occurrence
 * of an option overwrites an earlier one.
 */
#include "CliArgs.h"

#include "CliSupport.h"

namespace {

const std::string& KeyOf(const TCliOption& option) { return option.Names.back(); }

}  // namespace

TCliArgs::TCliArgs(const std::vector<std::string>& args, const std::vector<TCliOption>& options) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument is an operand after "--", or when it is "-", empty, or does not start with
        // '-'.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            OperandList.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> attached;
        // Only arguments that start with "--" split at '='. "--output=a.bin" gives name "--output"
        // and value "a.bin", and "--output=" gives an empty value. "-o=x" is looked up whole.
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            attached = arg.substr(equals + 1);
        }
        const TCliOption* match = nullptr;
        // The search does not stop at a match, so a name given to two options resolves to the
        // later one.
        for (const TCliOption& option : options)
            for (const std::string& known : option.Names)
                if (known == name) match = &option;
        if (!match) throw TCliError(ExitUsage, "unknown option '" + arg + "'");
        if (!match->TakesValue) {
            if (attached) throw TCliError(ExitUsage, "option '" + name + "' takes no value");
            Values[KeyOf(*match)] = "";
            continue;
        }
        if (!attached) {
            if (i + 1 >= args.size()) throw TCliError(ExitUsage, "option '" + name + "' needs a value");
            // The next argument is taken as the value even if it starts with '-', so "-o -" gives
            // "-".
            attached = args[++i];
        }
        Values[KeyOf(*match)] = *attached;
    }
}

std::optional<std::string> TCliArgs::Value(const std::string& key) const {
    const auto found = Values.find(key);
    if (found == Values.end()) return std::nullopt;
    return found->second;
}
