/*
 * Holds the helpers the subcommands share: quoting names, parsing offsets, refusing outputs that
 * collide with inputs or with each other, and writing results. Results go either to standard
 * output in binary mode or through file replacement. Failures become TCliError values that carry
 * an exit code. WriteOutputs writes every file output before committing any of them, and writes
 * standard output only after all files are committed.
 */
#include "CliSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "FileReplace.h"
#include "OffsetErrors.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "StandardStreams.h"

namespace fs = std::filesystem;

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

std::string SystemReason(int error) { return std::strerror(error); }

// The flush makes buffered write failures show up here rather than later. A size of 0 skips fwrite
// but still flushes.
void WriteAll(std::FILE* file, const std::uint8_t* data, std::size_t size, const std::string& name) {
    if ((size != 0 && std::fwrite(data, 1, size, file) != size) || std::fflush(file) != 0)
        throw TCliError(ExitFileError, "cannot write " + name + ": " + SystemReason(errno));
}

}  // namespace

// Adds no escaping: a.bin becomes 'a.bin'.
std::string Quoted(const std::string& name) {
    std::string text = name;
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}

std::int32_t ParseOffsetArgument(const std::string& text) {
    std::int32_t offset;
    if (!TryStrToOffset(text, offset))
        throw TCliError(ExitBadInput, "invalid offset '" + text +
                                          "': give it in decimal, or in hexadecimal after $, x or 0x");
    // A negative result from text with a minus sign is reported as a negative offset. A negative
    // result from text without one is reported as past the largest offset.
    if (offset >= 0) return offset;
    if (text.find('-') != std::string::npos) throw TCliError(ExitBadInput, NegativeOffsetText(text));
    throw TCliError(ExitBadInput, BeyondLargestOffsetText(text));
}

std::vector<TOffsetArgument> ParseOffsetArguments(const std::vector<std::string>& texts) {
    // With no offsets given, a single offset of 0 is used, shown as "$0".
    if (texts.empty()) return {{"$0", 0, ""}};
    std::vector<TOffsetArgument> offsets;
    for (const std::string& text : texts) {
        try {
            offsets.push_back({text, ParseOffsetArgument(text), ""});
        } catch (const TCliError& error) {
            // A lone offset fails the whole command. Among several, a bad one keeps its text and
            // message so the others still run.
            if (texts.size() == 1) throw;
            offsets.push_back({text, std::nullopt, error.what()});
        }
    }
    return offsets;
}

bool GoesToStandardOutput(const std::string& output) { return output == "-" || IsStandardOutput(output); }

void RefuseOutputOntoInput(const std::string& input, const std::string& output) {
    if (input == "-" || output == "-") return;
    std::error_code error;
    // With an error_code, equivalent gives false when either path does not exist yet, such as an
    // output not created. Only an existing output naming the input file is refused.
    if (fs::equivalent(PathOf(input), PathOf(output), error))
        throw TCliError(ExitFileError,
                        "cannot create " + Quoted(output) + ": it is the input file " + Quoted(input));
}

void WriteOutput(const std::string& output, const std::uint8_t* data, std::size_t size, std::FILE* stdOut) {
    // A name of the very file that standard output is must not open it a second time: the two
    // would write at offsets of their own over each other.
    if (output == "-" || IsStandardOutput(output)) {
        UseBinaryMode(stdOut);
        WriteAll(stdOut, data, size, "standard output");
        return;
    }
    try {
        ReplaceFileContent(output, data, size);
    } catch (const TReplaceError& error) {
        throw ReplaceFailure(output, error);
    }
}

void WriteOutputs(const std::vector<TOutputData>& outputs, std::FILE* stdOut) {
    const auto toStandardOutput = [](const TOutputData& output) {
        return output.Output == "-" || IsStandardOutput(output.Output);
    };
    // prepared holds the non-standard-output targets in the order of outputs, so the second loop,
    // which skips the same entries, reaches them by the running index next. current names the file
    // being handled, for the error message.
    std::vector<std::unique_ptr<TFileReplacement>> prepared;
    std::string current;
    try {
        for (const TOutputData& output : outputs) {
            if (toStandardOutput(output)) continue;
            current = output.Output;
            prepared.push_back(std::make_unique<TFileReplacement>(output.Output));
            prepared.back()->Write(output.Data.data(), output.Data.size());
        }
        std::size_t next = 0;
        for (const TOutputData& output : outputs) {
            if (toStandardOutput(output)) continue;
            current = output.Output;
            // Commit is reached only after every Write has succeeded. A failure while writing
            // therefore commits none of the files.
            prepared[next++]->Commit();
        }
    } catch (const TReplaceError& error) {
        throw ReplaceFailure(current, error);
    }
    // Standard output is written only after every file has been committed.
    for (const TOutputData& output : outputs)
        if (toStandardOutput(output)) WriteOutput("-", output.Data.data(), output.Data.size(), stdOut);
}

void RefuseOneFileTwice(const std::string& first, const std::string& second, const char* what) {
    if (first == "-" || second == "-") return;
    std::error_code error;
    // The names count as the same when they are equal strings, when they name one existing file,
    // or when their absolute weakly canonical forms match. That last case catches "out.bin" and
    // "./out.bin" for a file not yet created.
    const bool same = first == second || fs::equivalent(first, second, error) ||
                      fs::weakly_canonical(fs::absolute(first, error), error) ==
                          fs::weakly_canonical(fs::absolute(second, error), error);
    if (same) throw TCliError(ExitUsage, std::string(what) + " cannot both go to " + Quoted(second));
}

TCliError ReplaceFailure(const std::string& target, const TReplaceError& error) {
    // The message says "create" when the failure came at the creating stage and "write" for any
    // other stage.
    const char* action = error.Stage == TReplaceError::Creating ? "cannot create " : "cannot write ";
    // The input itself was refused before, so the program that holds it is another one.
    const std::string reason = error.HeldOpen ? HeldOpenReason : error.what();
    return TCliError(ExitFileError, action + Quoted(target) + ": " + reason);
}

void PrintLine(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}
