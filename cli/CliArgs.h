// The command line of one subcommand: its options, by every name they go by, and its operands.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TCliOption {
    std::vector<std::string> Names;  // "-o", "--output"; the last one is the key
    bool TakesValue;
};

class TCliArgs {
public:
    // Throws a usage error for an unknown option or an option that lacks its value. "--" ends the
    // options; "-" alone is an operand.
    TCliArgs(const std::vector<std::string>& args, const std::vector<TCliOption>& options);

    bool Has(const std::string& key) const { return Values.count(key) != 0; }
    std::optional<std::string> Value(const std::string& key) const;
    const std::vector<std::string>& Operands() const { return OperandList; }

private:
    std::map<std::string, std::string> Values;
    std::vector<std::string> OperandList;
};
