// A packed stream as assembler source, as `zedrin compress --asm` writes it and the page offers it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Source that both ca65 and asm6 take: a ';' comment naming the tiles and bytes, then .byte lines
// of 16 bytes each.
std::string AsmSource(std::span<const std::uint8_t> stream, std::uint32_t tileCount);
