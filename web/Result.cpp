/*
 * Keeps the single result that every exported call overwrites; the getters hand the page pointers
 * into it, which stay valid only until the next call resets Result.
 */
#include "Result.h"

#include <emscripten/emscripten.h>

TResult Result;

int Refuse(const std::exception& error) {
    // Clearing first means a refusal leaves no stale bytes or numbers, only the error's text.
    Result = {};
    Result.Text = error.what();
    return -1;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* ZedrinResultBytes() { return Result.Bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t ZedrinResultSize() {
    return static_cast<std::uint32_t>(Result.Bytes.size());
}
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ZedrinResultNumbers() { return Result.Numbers.data(); }
EMSCRIPTEN_KEEPALIVE const char* ZedrinResultText() { return Result.Text.c_str(); }
}
