// Streams for the tests of the stream rules, the scan and info: coded from generated tiles and
// from the corpus banks, hand-written bit by bit, and random bytes to hide them in.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"
#include "Corpus.h"
#include "PackedFormat.h"
#include "TestFiles.h"
#include "TileGenerators.h"

struct TCodedStream {
    TBytes Tiles;
    TBytes Packed;
    std::uint32_t Segments;
};

inline TCodedStream CodedStream(const TBytes& tiles, bool smallest) {
    TPacked packed = PackAlone(tiles, smallest ? TPacking::Smallest : TPacking::Default);
    return {tiles, std::move(packed.Stream), packed.Segments};
}

inline TBytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    TBytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The corpus banks cut into pieces of at most 255 tiles, named by bank and first tile; empty
// when the corpus is not at hand.
struct TBankPiece {
    std::string Name;
    TBytes Tiles;
};
inline std::vector<TBankPiece> CorpusPieces() {
    std::vector<TBankPiece> pieces;
    const std::filesystem::path dir = CorpusDir() / "chr";
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) return pieces;
    std::vector<std::filesystem::path> banks;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) banks.push_back(entry.path());
    std::sort(banks.begin(), banks.end());
    constexpr std::size_t PieceBytes = PackedFormat::TileBytes * PackedFormat::MaxTiles;
    for (const std::filesystem::path& bank : banks) {
        const TBytes bytes = ReadFile(bank);
        const std::size_t whole = bytes.size() / 16 * 16;
        for (std::size_t at = 0; at < whole; at += PieceBytes) {
            const std::size_t end = std::min(whole, at + PieceBytes);
            pieces.push_back({bank.filename().string() + " tile " + std::to_string(at / 16),
                              TBytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(end))});
        }
    }
    return pieces;
}

// Bits written as '0' and '1', most significant first, blanks ignored; the last byte is filled up
// with 0 bits.
inline TBytes BitsToBytes(std::string_view bits) {
    TBytes bytes;
    std::uint32_t count = 0;
    for (const char bit : bits) {
        if (bit == ' ') continue;
        if (count % 8 == 0) bytes.push_back(0);
        if (bit == '1') bytes.back() = static_cast<std::uint8_t>(bytes.back() | 0x80u >> (count % 8));
        ++count;
    }
    return bytes;
}
