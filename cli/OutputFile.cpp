/*
 * Sends a command's output bytes either to the standard output stream already open or, through a
 * file replacement, to a named file. WriteOutputs first prepares every named file's replacement
 * and writes its content. It commits them only after all those writes succeed, and writes the
 * standard output data last. ReplaceFailure turns a replacement failure into a file-error command
 * error that names the target.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "FileNames.h"
#include "FileReplace.h"
#include "OffsetArgument.h"
#include "StandardStreams.h"

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

void WriteAll(std::FILE* file, const std::uint8_t* data, std::size_t size, const std::string& name) {
    // A zero size skips fwrite but still flushes, so an empty output still reports a flush
    // failure, with errno as the reason.
    if ((size != 0 && std::fwrite(data, 1, size, file) != size) || std::fflush(file) != 0)
        throw TCliError(ExitFileError, "cannot write " + name + ": " + SystemReason(errno));
}

}  // namespace

bool GoesToStandardOutput(const std::string& output) { return output == "-" || IsStandardOutput(output); }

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
    // prepared holds one replacement per non-standard output, in the order of outputs, and the
    // commit loop relies on that order through next.
    std::vector<std::unique_ptr<TFileReplacement>> prepared;
    // current names the file being handled when a replacement throws, so the error names that
    // target and not another.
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
            prepared[next++]->Commit();
        }
    } catch (const TReplaceError& error) {
        throw ReplaceFailure(current, error);
    }
    for (const TOutputData& output : outputs)
        if (toStandardOutput(output)) WriteOutput("-", output.Data.data(), output.Data.size(), stdOut);
}

TCliError ReplaceFailure(const std::string& target, const TReplaceError& error) {
    const char* action = error.Stage == TReplaceError::Creating ? "cannot create " : "cannot write ";
    // The input itself was refused before, so the program that holds it is another one.
    const std::string reason = error.HeldOpen ? HeldOpenReason : error.what();
    return TCliError(ExitFileError, action + Quoted(target) + ": " + reason);
}
