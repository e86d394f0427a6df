// The errors that the platform raises while a command runs. A command lets them escape; the
// program's default error report shows their text at the boundary of the event handler.
#pragma once

#include <stdexcept>
#include <string>

inline constexpr const char* RangeCheckErrorText = "Range check error";
inline constexpr const char* StreamReadErrorText = "Stream read error";
inline constexpr const char* StreamWriteErrorText = "Stream write error";
inline constexpr const char* CannotOpenClipboardText = "Cannot open clipboard";

class TPlatformError : public std::runtime_error {
public:
    explicit TPlatformError(const std::string& message) : std::runtime_error(message) {}
};
