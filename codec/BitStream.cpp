#include "TCODEC.h"

// A byte that the data has no room for is dropped; the position still counts it.
void TCODEC::StoreByte(std::uint8_t value) {
    if (PackedPos < PackedData.size()) PackedData[PackedPos] = value;
    PackedPos += 1;
}

// Bit by bit, each bit shifts BitBuffer left and every eighth stores its low byte. Taking up to 24
// bits at a time gives the same bytes and the same BitBuffer: the byte due is the eight bits above
// the ones still waiting, and nothing above the low byte is ever read.
void TCODEC::WriteBits(std::uint32_t value, std::uint8_t n) {
    while (n > 0) {
        const std::uint8_t take = n > 24 ? 24 : n;
        n = static_cast<std::uint8_t>(n - take);
        BitBuffer = (BitBuffer << take) | ((value >> n) & ((1u << take) - 1));
        BitCount = static_cast<std::uint8_t>(BitCount + take);
        while (BitCount >= 8) {
            BitCount -= 8;
            StoreByte(static_cast<std::uint8_t>(BitBuffer >> BitCount));
        }
    }
}

void TCODEC::FlushBits() {
    if (BitCount != 0) StoreByte(static_cast<std::uint8_t>(BitBuffer << (8 - BitCount)));
    BitBuffer = 0;
}

void TCODEC::ResetTables() {
    for (std::uint8_t c = 0; c < 4; ++c) {
        SuccCount[c] = 0;
        for (std::uint8_t k = 0; k < 4; ++k) Succ[k][c] = TSuccEntry{k, 0, 0, 0};
    }
}

std::uint32_t TCODEC::StreamLength() const {
    const std::uint32_t bitsRead = PackedPos * 8 - BitCount;
    return (bitsRead + 7) / 8;
}

std::uint32_t TCODEC::BytesPastEnd() const {
    const std::uint32_t length = StreamLength();
    return length > PackedData.size() ? length - static_cast<std::uint32_t>(PackedData.size()) : 0;
}
