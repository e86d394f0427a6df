// Generated tiles for the coder's and the planner's property tests.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "TCODEC.h"

// A pixel tile from eight rows of digits 0-3, such as "01010101".
inline TPixelTile TileOfRows(const std::vector<std::string>& rows) {
    TPixelTile tile{};
    for (std::size_t r = 0; r < 8; ++r)
        for (std::size_t x = 0; x < 8; ++x) tile[8 * r + x] = static_cast<std::uint8_t>(rows[r][x] - '0');
    return tile;
}

inline TPixelTile TileOfRow(const std::string& row) { return TileOfRows(std::vector<std::string>(8, row)); }

// Tiles of the kinds that real banks hold, so that cuts, repeats and every successor count occur:
// noise, two or three colours in runs, rows that repeat the row above, flat colour, and copies of
// the tile before.
class TTileGenerator {
public:
    explicit TTileGenerator(std::uint32_t seed) : Rng(seed) {}

    TPixelTile Next() {
        TPixelTile tile{};
        const std::uint32_t kind = Below(6);
        if (kind == 5 && HasLast) return Last;
        const std::uint8_t palette[3] = {Color(), Color(), Color()};
        const std::uint32_t colors = kind == 1 ? 2 : 3;
        for (int r = 0; r < 8; ++r) {
            const bool repeat = r > 0 && kind == 2 && Below(3) != 0;
            std::uint8_t current = palette[Below(colors)];
            for (int x = 0; x < 8; ++x) {
                std::uint8_t pixel;
                if (repeat)
                    pixel = tile[8 * (r - 1) + x];
                else if (kind == 0)
                    pixel = Color();
                else if (kind == 3 || kind == 5)
                    pixel = palette[0];
                else {
                    if (Below(4) == 0) current = palette[Below(colors)];
                    pixel = current;
                }
                tile[8 * r + x] = pixel;
            }
        }
        Last = tile;
        HasLast = true;
        return tile;
    }

    // The same tiles as planar bytes, 16 a tile.
    TBytes PlanarTiles(std::uint32_t count) {
        TBytes planar(16 * count);
        for (std::uint32_t t = 0; t < count; ++t) {
            const TPixelTile tile = Next();
            PixelsToPlanes(tile, std::span<std::uint8_t, 16>(planar.data() + 16 * t, 16));
        }
        return planar;
    }

    std::uint32_t Below(std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(Rng);
    }

private:
    std::uint8_t Color() { return static_cast<std::uint8_t>(Below(4)); }

    std::mt19937 Rng;
    TPixelTile Last{};
    bool HasLast = false;
};
