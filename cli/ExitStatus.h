// How a zedrin subcommand ends: the exit statuses, and the error that carries one.
#pragma once

#include <stdexcept>
#include <string>

enum TExitStatus : int {
    ExitDone = 0,
    ExitBadInput = 1,  // an offset or data that cannot be taken
    ExitUsage = 2,
    ExitFileError = 3,  // a file that cannot be opened, created, read or written
};

// Ends a subcommand; its text is printed after "zedrin: " on standard error.
class TCliError : public std::runtime_error {
public:
    TCliError(TExitStatus status, const std::string& message) : std::runtime_error(message), Status(status) {}
    TExitStatus Status;
};
