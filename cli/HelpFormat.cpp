/*
 * A CLI11 help formatter for zedrin's help pages. Options and subcommands are shown as entries:
 * the name indented by two spaces, and the description starting at HelpColumn and wrapped to
 * HelpWidth. Descriptions and footers are reflowed paragraph by paragraph. The option overrides
 * print only the value's name and add required, needs and excludes notes to the description.
 * MakeHelpFormatter hands the formatter out as a shared pointer for a CLI::App to use.
 */
#include "HelpFormat.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <vector>

namespace {

// Words of text in lines of at most width characters, each explicit line break kept.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
    }
    return lines;
}

// "  NAME  description", the description from HelpColumn on, wrapped to HelpWidth; a name too
// wide for its column gets the description on the lines below it.
std::string Entry(const std::string& name, const std::string& description) {
    std::string out = "  " + name;
    const std::vector<std::string> lines = Wrapped(description, HelpWidth - HelpColumn);
    // A description with no words leaves the name alone on its line.
    if (lines.empty()) return out + "\n";
    // The +1 keeps at least one space before the description; a name reaching HelpColumn - 1
    // characters pushes the description to the next line.
    if (out.size() + 1 > HelpColumn)
        out += "\n" + std::string(HelpColumn, ' ');
    else
        out.resize(HelpColumn, ' ');
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : std::string(HelpColumn, ' ')) + lines[i] + "\n";
    return out;
}

// A text of paragraphs parted by blank lines, each one flowed anew to HelpWidth.
std::string Paragraphs(const std::string& text) {
    std::string out;
    std::string paragraph;
    // The two added newlines make sure the last paragraph meets an empty line, which is where a
    // paragraph is flushed.
    std::istringstream lines(text + "\n\n");
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            paragraph += (paragraph.empty() ? "" : " ") + line;
            continue;
        }
        if (paragraph.empty()) continue;
        // A blank line goes between paragraphs but not before the first one.
        if (!out.empty()) out += "\n";
        for (const std::string& flowed : Wrapped(paragraph, HelpWidth)) out += flowed + "\n";
        paragraph.clear();
    }
    return out;
}

// Joins the option names with " or ", as in "-a or --b".
template <typename TOptions>
std::string Names(const TOptions& options) {
    std::string names;
    for (const CLI::Option* option : options) names += (names.empty() ? "" : " or ") + option->get_name();
    return names;
}

class THelpFormatter : public CLI::Formatter {
public:
    // Sets the width of the name column and renames CLI11's section labels.
    THelpFormatter() {
        column_width(HelpColumn);
        label("SUBCOMMAND", "COMMAND");
        label("Positionals", "Operands");
    }

    std::string make_option(const CLI::Option* option, bool isPositional) const override {
        return Entry(make_option_name(option, isPositional) + make_option_opts(option),
                     make_option_desc(option));
    }

    // The value's name only: what a check of the value takes is said in the option's own words.
    std::string make_option_opts(const CLI::Option* option) const override {
        std::string out;
        // Flags have a type size of 0 and take no value; operands show no value name, since their
        // own name already says it.
        if (option->get_type_size() != 0 && !option->get_positional()) {
            const std::string type = option->get_type_name();
            // Anything after a colon in the type name is dropped, and only the value's own name is
            // shown.
            const std::string value = type.substr(0, type.find(':'));
            if (!value.empty()) out += " " + value;
            // A repeatable option is marked by " ...".
            if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
        }
        return out;
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        std::string description = option->get_description();
        // Operands are not marked as required.
        if (option->get_required() && !option->get_positional()) description = "(required) " + description;
        const std::string needs = Names(option->get_needs());
        // The needs note is left out when the description already names those options.
        if (!needs.empty() && description.find(needs) == std::string::npos)
            description += " (with " + needs + ")";
        if (!option->get_excludes().empty())
            description += " (not with " + Names(option->get_excludes()) + ")";
        return description;
    }

    std::string make_subcommand(const CLI::App* command) const override {
        return Entry(command->get_name(), command->get_description());
    }

    std::string make_description(const CLI::App* app) const override {
        // An empty description or footer adds nothing to the page.
        return app->get_description().empty() ? "" : Paragraphs(app->get_description());
    }

    std::string make_footer(const CLI::App* app) const override {
        return app->get_footer().empty() ? "" : Paragraphs(app->get_footer());
    }
};

}  // namespace

std::shared_ptr<CLI::FormatterBase> MakeHelpFormatter() { return std::make_shared<THelpFormatter>(); }
