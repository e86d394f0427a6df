/*
 * Wraps a name in single quotes, with no escaping of quotes inside it.
 */
#include "Quoting.h"

std::string Quoted(const std::string& name) {
    std::string text = name;
    text.insert(text.begin(), '\'');
    text.push_back('\'');
    return text;
}
