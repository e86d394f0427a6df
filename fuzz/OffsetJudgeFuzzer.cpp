// The scan's quick judge of offsets against CheckStream at every offset on arbitrary bytes: the same
// first rule broken everywhere. The bytes are followed by themselves again until the quick reader
// has room to read every offset of the input, and the offsets judged run a little way past them,
// where the judge leaves the reading to CheckStream.
#include <vector>

#include "FuzzCheck.h"
#include "OffsetJudge.h"
#include "StreamRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> image(size + QuickMarginBytes);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = data[i % size];
    // The tile count decides how far a candidate reads: the least of 1 reads the most, and the
    // first byte lets another least count be tried.
    const std::size_t judged = size + 64;
    for (const std::uint32_t minTiles : {1u, 2u + data[0] % 7}) {
        std::vector<std::uint8_t> rules(judged);
        JudgeOffsets(image, 0, judged, minTiles, rules);
        for (std::size_t x = 0; x < judged; ++x)
            ZEDRIN_CHECK(
                rules[x] ==
                CheckStream(std::span(image).subspan(x), minTiles, TReadDepth::UntilBroken).Break.Rule);
    }
    return 0;
}
