// The text of the error that an action raises, as the code under test words it.
#pragma once

#include <exception>
#include <string>

inline constexpr const char* NoErrorText = "(no error)";

template <typename TAction>
std::string ErrorOf(TAction action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return NoErrorText;
}
