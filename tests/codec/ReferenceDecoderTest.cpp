// Holds the decoder against a second one written straight from the stream layout: a list of bits,
// a field at a time, with none of the codec's state. The two must agree, tile for tile and in both
// counts, at every offset of real images and on the previous row that one decoding leaves the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <vector>

#include "CodecTestSupport.h"
#include "Corpus.h"
#include "TestFiles.h"

namespace {

struct TReference {
    TBytes Raw;
    std::size_t Bits = 0;  // bits read, padding excluded
};

class TBitList {
public:
    explicit TBitList(const TBytes& bytes) : Bytes(bytes) {}
    int Take(int n) {
        int value = 0;
        for (int i = 0; i < n; ++i, ++Next) {
            const std::size_t byte = Next / 8;
            const int bit = byte < Bytes.size() ? (Bytes[byte] >> (7 - Next % 8)) & 1 : 0;
            value = value * 2 + bit;
        }
        return value;
    }
    std::size_t Next = 0;

private:
    const TBytes& Bytes;
};

// tableFlags, when given, receives the bit position of each tile's table flag.
TReference ReferenceDecode(const TBytes& packed, std::array<int, 8>& previous,
                           std::vector<std::size_t>* tableFlags = nullptr) {
    TBitList bits(packed);
    const int tiles = bits.Take(8);
    int count[4] = {0, 0, 0, 0};
    int slot[4][3] = {};
    TReference result;
    for (int t = 0; t < tiles; ++t) {
        if (tableFlags) tableFlags->push_back(bits.Next);
        if (bits.Take(1) == 0) {
            for (int c = 3; c >= 0; --c) {
                count[c] = bits.Take(2);
                if (count[c] == 0) continue;
                std::vector<int> others;
                for (int o = 0; o < 4; ++o)
                    if (o != c) others.push_back(o);
                const int first = bits.Take(1) ? others[0] : (bits.Take(1) ? others[2] : others[1]);
                std::vector<int> rest;
                for (int o : others)
                    if (o != first) rest.push_back(o);
                slot[c][0] = first;
                if (count[c] == 2) slot[c][1] = rest[bits.Take(1)];
                if (count[c] == 3) slot[c][1] = rest[0], slot[c][2] = rest[1];
            }
        }
        int rows[8][8];
        for (int r = 0; r < 8; ++r) {
            if (bits.Take(1) == 0) {
                int color = bits.Take(2);
                previous[0] = color;
                for (int x = 1; x < 8; ++x) {
                    if (count[color] != 0 && bits.Take(1) == 0) {
                        int pick = 0;
                        if (count[color] == 2) pick = bits.Take(1);
                        if (count[color] == 3) pick = bits.Take(1) ? 0 : 1 + bits.Take(1);
                        color = slot[color][pick];
                    }
                    previous[x] = color;
                }
            }
            for (int x = 0; x < 8; ++x) rows[r][x] = previous[x];
        }
        for (int plane = 0; plane < 2; ++plane) {
            for (int r = 0; r < 8; ++r) {
                int byte = 0;
                for (int x = 0; x < 8; ++x) byte = byte * 2 + ((rows[r][x] >> plane) & 1);
                result.Raw.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }
    result.Bits = bits.Next;
    return result;
}

void ExpectSameDecoding(const TBytes& packed, std::array<int, 8>& previous, const std::string& where) {
    const TReference expected = ReferenceDecode(packed, previous);
    const TDecoded decoded = Decode(packed);
    ASSERT_EQ(decoded.Raw, expected.Raw) << where;
    ASSERT_EQ(decoded.Counts.Consumed, 2 * ((expected.Bits + 15) / 16)) << where;
    ASSERT_EQ(decoded.Counts.Produced, expected.Raw.size()) << where;
}

TEST(ReferenceDecoder, AgreesOnRandomStreamsOneAfterAnother) {
    std::array<int, 8> previous;
    previous.fill(3);  // the no-colour start row is written out as colour 3
    std::mt19937 random(99);
    for (int trial = 0; trial < 3000; ++trial) {
        TBytes packed(random() % 600);
        for (auto& byte : packed) byte = static_cast<std::uint8_t>(random());
        ExpectSameDecoding(packed, previous, "trial " + std::to_string(trial));
    }
}

// 255 tiles of random bits whose table flags are set so that a new header comes about once in
// newTablesOneIn tiles: long segments under tables of every shape, colours without successors and
// successors that never occur among them, as no coder writes them and random bytes seldom give.
TBytes StreamOfLongSegments(std::mt19937& random, unsigned newTablesOneIn) {
    TBytes packed(7000);
    for (auto& byte : packed) byte = static_cast<std::uint8_t>(random());
    packed[0] = 255;
    std::vector<int> flag(255, 1);
    flag[0] = 0;
    for (std::size_t t = 1; t < flag.size(); ++t) flag[t] = random() % newTablesOneIn == 0 ? 0 : 1;
    // Each flag set moves the bits after it, so the flags are set one at a time from the first.
    for (std::size_t t = 0; t < flag.size();) {
        std::array<int, 8> previous{};
        std::vector<std::size_t> positions;
        ReferenceDecode(packed, previous, &positions);
        const std::size_t at = positions[t];
        if (((packed[at / 8] >> (7 - at % 8)) & 1) == flag[t]) {
            ++t;
            continue;
        }
        packed[at / 8] = static_cast<std::uint8_t>(packed[at / 8] ^ (0x80 >> (at % 8)));
    }
    return packed;
}

TEST(ReferenceDecoder, AgreesOnLongSegmentsOfAnyTables) {
    ResetPrevRow();
    std::array<int, 8> previous;
    previous.fill(3);
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        const unsigned oneIn = trial % 3 == 0 ? 1000 : trial % 3 == 1 ? 30 : 8;
        ExpectSameDecoding(StreamOfLongSegments(random, oneIn), previous, "trial " + std::to_string(trial));
    }
}

TEST(ReferenceDecoder, AgreesAtOffsetsOfRealImages) {
    const std::filesystem::path folder = CorpusDir() / "rom";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const TBytes image = ReadFile(entry.path());
        for (std::size_t offset = 0; offset < image.size(); offset += 13) {
            ResetPrevRow();
            std::array<int, 8> previous;
            previous.fill(3);
            const std::size_t end = std::min(image.size(), offset + 16383);
            const TBytes window(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                image.begin() + static_cast<std::ptrdiff_t>(end));
            ExpectSameDecoding(window, previous,
                               entry.path().filename().string() + " at " + std::to_string(offset));
        }
    }
}

}  // namespace
