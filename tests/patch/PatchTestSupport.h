// What the patch tests share: bytes written as text or hexadecimal, and the refusal an action meets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PatchError.h"

using TBytes = std::vector<std::uint8_t>;

inline TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// "50 41 54" -> its bytes; blanks between bytes only.
inline TBytes OffsetHex(const std::string& digits) {
    TBytes bytes;
    for (std::size_t at = 0; at < digits.size();) {
        if (digits[at] == ' ') {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

inline TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes joined;
    for (const TBytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

struct TRefusal {
    TPatchRefusal Kind;
    std::string Text;
};

// The refusal that action meets; none where it goes through.
inline std::optional<TRefusal> RefusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TPatchError& error) {
        return TRefusal{error.Kind, error.what()};
    }
    return std::nullopt;
}

// Bytes of no pattern a writer could take for runs or copies by chance alone, the same each run.
inline TBytes NoiseBytes(std::size_t size, std::uint32_t seed) {
    TBytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}
