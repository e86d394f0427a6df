// The stream rules' own reader against the decoder on arbitrary bytes, as the scan meets them at
// any offset: read whole, it gives the decoder's tiles, exact length, fetched bytes, segments and
// whether the stream ran past the end, and the scan's quick judgement breaks the same rule first.
#include <memory>

#include "Codec.h"
#include "FuzzCheck.h"
#include "StreamRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto rows = std::make_unique<TStreamRows>();
    const TStreamFacts facts = CheckStream(input, 1, TReadDepth::Whole, rows.get());
    const TDecodedStream decoded = DecodeAlone(input);

    ZEDRIN_CHECK(facts.Tiles == decoded.TileCount());
    ZEDRIN_CHECK(facts.Length == decoded.Length);
    ZEDRIN_CHECK(facts.Consumed == decoded.Consumed);
    ZEDRIN_CHECK(facts.PastEnd == (decoded.PastEnd != 0));
    ZEDRIN_CHECK(facts.Segments == decoded.Segments);
    ZEDRIN_CHECK(PlanarTiles(*rows, facts.Tiles) == decoded.Tiles);

    for (const std::uint32_t minTiles : {1u, DefaultMinTiles}) {
        const TStreamFacts whole = minTiles == 1 ? facts : CheckStream(input, minTiles, TReadDepth::Whole);
        ZEDRIN_CHECK(CheckStream(input, minTiles, TReadDepth::UntilBroken).Break.Rule == whole.Break.Rule);
    }
    return 0;
}
