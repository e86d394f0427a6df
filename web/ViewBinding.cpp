// The picture of a stream's tiles as the command line writes it.
#include <emscripten/emscripten.h>

#include "PngSheet.h"
#include "Result.h"

extern "C" {

// The PNG sheet of planar tiles, as the command line writes it with the same options; palette: the
// four colours as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE int ZedrinSheet(const std::uint8_t* tiles, std::uint32_t size, std::uint32_t columns,
                                     int tall, const std::uint32_t* palette) {
    try {
        TSheetOptions options;
        options.Columns = columns;
        options.Tall = tall != 0;
        for (std::size_t i = 0; i < options.Palette.size(); ++i) options.Palette[i] = palette[i];
        TBytes png = WriteTileSheet(Given(tiles, size), options);
        Result = {};
        Result.Bytes = std::move(png);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
}
