// Compress, and what puts an edited sheet back into the image.
#include <emscripten/emscripten.h>

#include "Codec.h"
#include "Result.h"

extern "C" {

// The packed stream of planar tiles. Numbers: its segments.
EMSCRIPTEN_KEEPALIVE int ZedrinCompress(const std::uint8_t* tiles, std::uint32_t size, int smallest) {
    try {
        TPacked packed =
            PackFresh(Given(tiles, size), smallest != 0 ? TPacking::Smallest : TPacking::Default);
        Result = {};
        Result.Numbers = {packed.Segments};
        Result.Bytes = std::move(packed.Stream);
        return 0;
    } catch (const std::exception& error) {
        return Refuse(error);
    }
}
}
