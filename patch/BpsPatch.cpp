/*
 * Makes BPS patches and applies them. MakeBps walks the target once and greedily picks, at each
 * byte, the action that saves the most bytes: a read from the source at the same place, a copy
 * from the source or from the target made so far, or else a literal. Candidate copies come from
 * two places: the cursor left by the last copy, and a table of 4-byte strings. ApplyBps reads the
 * header and checks the source size and the caller's limit. It then runs actions until the target
 * is full, and checks the three CRC-32s only after that, patch first, then source, then target.
 */
#include "BpsPatch.h"

#include <algorithm>
#include <string>

#include "BpsNumber.h"
#include "Crc32.h"
#include "PatchError.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// An action is coded as (length - 1) << 2 with these two bits below.
enum TAction : std::uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

constexpr std::size_t MagicBytes = 4;
// Three CRC-32s, little-endian: the source's, the target's, then the patch's over every byte
// before it.
constexpr std::size_t FooterBytes = 12;
// The bytes a copy must be long enough to be worth it over reading them from the patch.
constexpr std::size_t LeastGain = 2;
constexpr std::size_t HashedBytes = 4;

void PutLittle(TBytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetLittle(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// From cursor to to, either way: reckoned in 64 bits, as a difference of std::size_t wraps
// where it is 32 bits wide (a WebAssembly build) and would read as a long move forward.
std::int64_t Move(std::size_t cursor, std::size_t to) {
    return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(cursor);
}

// Size shifted up, sign in bit 0: a move of +3 is coded 6, a move of -3 is coded 7.
std::uint64_t SignedMove(std::int64_t move) {
    const std::uint64_t size =
        move < 0 ? 0 - static_cast<std::uint64_t>(move) : static_cast<std::uint64_t>(move);
    return size << 1 | (move < 0 ? 1 : 0);
}

// Positions of the 4-byte strings of an image, one for each hash. A table of at most 2^18 places
// stays in the cache; a larger one made the writer several times slower on a 4 MiB image for a
// patch smaller by a few hundred bytes.
class THashTable {
public:
    explicit THashTable(std::size_t bytes) {
        while (Bits < 18 && (std::size_t{1} << Bits) < bytes) ++Bits;
        Heads.assign(std::size_t{1} << Bits, None);
    }
    static constexpr std::uint32_t None = UINT32_MAX;

    std::uint32_t& At(std::span<const std::uint8_t> bytes, std::size_t at) {
        const std::uint32_t word = GetLittle(bytes, at);
        // The top Bits bits of the product pick the place. A reference is returned, so callers
        // both look up and store through it. The four bytes from at must lie within bytes.
        return Heads[(word * 2654435761u) >> (32 - Bits)];
    }

private:
    int Bits = 10;
    std::vector<std::uint32_t> Heads;
};

// For a target copy from before at, the run may reach into at's own bytes. This agrees with
// ApplyBps copying byte by byte.
std::size_t CommonLength(std::span<const std::uint8_t> a, std::size_t aAt, std::span<const std::uint8_t> b,
                         std::size_t bAt) {
    const std::size_t most = std::min(a.size() - aAt, b.size() - bAt);
    std::size_t length = 0;
    while (length < most && a[aAt + length] == b[bAt + length]) ++length;
    return length;
}

class TBpsWriter {
public:
    TBpsWriter(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
        : Source(source), Target(target), SourceHashes(source.size()), TargetHashes(target.size()) {
        Out.assign({'B', 'P', 'S', '1'});
        WriteBpsNumber(Out, source.size());
        WriteBpsNumber(Out, target.size());
        // The metadata size: a written patch never carries metadata.
        WriteBpsNumber(Out, 0);
        // The earliest place of each string, so that a later one does not push it out.
        for (std::size_t at = source.size() >= HashedBytes ? source.size() - HashedBytes + 1 : 0; at-- > 0;)
            SourceHashes.At(Source, at) = static_cast<std::uint32_t>(at);
    }

    TBytes Write() {
        std::size_t literalFrom = 0;
        for (std::size_t at = 0; at < Target.size();) {
            const TChoice choice = Best(at);
            // The source's equal runs are read from it even where that takes as many bytes.
            const std::size_t gain = choice.Action == SourceRead ? 1 : LeastGain;
            // A run too short to pay for its action stays in the pending literal. A target copy of
            // 3 bytes costing 2 fails 3 < 2 + 2, while a source read of 2 costing 1 is taken.
            if (choice.Length < choice.Cost + gain) {
                Passed(at);
                ++at;
                continue;
            }
            // The pending literal is flushed first, so the actions come in target order.
            Literal(literalFrom, at);
            WriteBpsNumber(Out, (choice.Length - 1) << 2 | choice.Action);
            if (choice.Action == SourceCopy) {
                // The cursor then ends after the copied bytes, just as ApplyBps advances its own,
                // so the next move is counted from the same place.
                WriteBpsNumber(Out, SignedMove(Move(SourceCursor, choice.From)));
                SourceCursor = choice.From + choice.Length;
            } else if (choice.Action == TargetCopy) {
                WriteBpsNumber(Out, SignedMove(Move(TargetCursor, choice.From)));
                TargetCursor = choice.From + choice.Length;
            }
            // Each byte covered is indexed, so later bytes can copy from it.
            for (const std::size_t end = at + choice.Length; at < end; ++at) Passed(at);
            literalFrom = at;
        }
        Literal(literalFrom, Target.size());
        PutLittle(Out, Crc32(Source));
        PutLittle(Out, Crc32(Target));
        PutLittle(Out, Crc32(Out));
        return std::move(Out);
    }

private:
    struct TChoice {
        TAction Action = TargetRead;
        std::size_t From = 0;
        std::size_t Length = 0;
        std::size_t Cost = 0;
    };

    void Consider(TChoice& best, TAction action, std::size_t from, std::size_t length, std::size_t cost) {
        // The net saving, length less cost, must beat the best so far. Ties keep the earlier
        // candidate, so the order in Best decides. min covers the empty starting choice.
        if (length > cost && length - cost > best.Length - std::min(best.Length, best.Cost))
            best = {action, from, length, cost};
    }

    std::size_t CopyCost(std::size_t length, std::size_t from, std::size_t cursor) const {
        // The cost counts the action and the move, not the copied bytes, which come from
        // elsewhere.
        return BpsNumberBytes((length - 1) << 2) + BpsNumberBytes(SignedMove(Move(cursor, from)));
    }

    TChoice Best(std::size_t at) {
        TChoice best;
        if (at < Source.size()) {
            const std::size_t length = CommonLength(Source, at, Target, at);
            // A source read copies from the same position, so it is tried only where the source
            // reaches at.
            if (length != 0) Consider(best, SourceRead, at, length, BpsNumberBytes((length - 1) << 2));
        }
        const auto source = [&](std::size_t from) {
            const std::size_t length = CommonLength(Source, from, Target, at);
            if (length != 0) Consider(best, SourceCopy, from, length, CopyCost(length, from, SourceCursor));
        };
        const auto target = [&](std::size_t from) {
            const std::size_t length = CommonLength(Target, from, Target, at);
            if (length != 0) Consider(best, TargetCopy, from, length, CopyCost(length, from, TargetCursor));
        };
        // The cursors are tried before the table. A small move there often costs a single byte.
        if (SourceCursor < Source.size()) source(SourceCursor);
        // Only a cursor before at points into bytes already made.
        if (TargetCursor < at) target(TargetCursor);
        if (at + HashedBytes <= Target.size()) {
            if (Source.size() >= HashedBytes) {
                // The source table is looked up with the target's bytes. A hash collision gives a
                // place whose bytes differ, and CommonLength then finds 0.
                const std::uint32_t from = SourceHashes.At(Target, at);
                if (from != THashTable::None) source(from);
            }
            const std::uint32_t from = TargetHashes.At(Target, at);
            if (from != THashTable::None) target(from);
        }
        return best;
    }

    // The target's bytes before at are made, so later bytes may be copied from there.
    void Passed(std::size_t at) {
        // Unlike the source table, a later place overwrites an earlier one here, so the most
        // recent place is kept.
        if (at + HashedBytes <= Target.size()) TargetHashes.At(Target, at) = static_cast<std::uint32_t>(at);
    }

    void Literal(std::size_t from, std::size_t to) {
        if (from == to) return;
        WriteBpsNumber(Out, (to - from - 1) << 2 | TargetRead);
        Out.insert(Out.end(), Target.begin() + from, Target.begin() + to);
    }

    std::span<const std::uint8_t> Source;
    std::span<const std::uint8_t> Target;
    THashTable SourceHashes;
    THashTable TargetHashes;
    std::size_t SourceCursor = 0;
    std::size_t TargetCursor = 0;
    TBytes Out;
};

[[noreturn]] void Malformed(std::size_t at, const std::string& what) {
    throw TPatchError(TPatchRefusal::Malformed,
                      "the action at byte " + std::to_string(at) + " of the patch " + what);
}

// cursor moved by the coded move, where length bytes from there lie within [0, end).
std::uint64_t Moved(std::uint64_t cursor, std::uint64_t coded, std::uint64_t length, std::uint64_t end,
                    std::size_t at, const char* image) {
    const std::uint64_t size = coded >> 1;
    const bool back = (coded & 1) != 0;
    const bool outside = back ? size > cursor : size > UINT64_MAX - cursor;
    const std::uint64_t moved = outside ? 0 : back ? cursor - size : cursor + size;
    // A target copy passes length 1 with end = made: only its first byte must already exist. With
    // 5 bytes made and the cursor at 4, a copy of 6 repeats byte 4 six times.
    if (outside || moved > end || length > end - moved)
        Malformed(at, std::string("copies from outside ") + image);
    return moved;
}

}  // namespace

TBytes MakeBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target) {
    return TBpsWriter(source, target).Write();
}

TBytes ApplyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch,
                std::uint64_t limit) {
    static constexpr char Magic[] = "BPS1";
    // Magic has a terminating NUL, but only its first 4 characters are compared.
    if (patch.size() < MagicBytes || !std::equal(patch.begin(), patch.begin() + MagicBytes, Magic))
        throw TPatchError(TPatchRefusal::Magic, "this is no BPS patch: it does not begin with \"BPS1\"");
    std::size_t at = MagicBytes;
    // Each read moves at and may refuse a cut-short or overlong number.
    const std::uint64_t sourceSize = ReadBpsNumber(patch, at);
    const std::uint64_t targetSize = ReadBpsNumber(patch, at);
    const std::uint64_t metadataSize = ReadBpsNumber(patch, at);
    if (sourceSize != source.size())
        throw TPatchError(TPatchRefusal::OtherImage, "this patch was made for another image: its source is " +
                                                         std::to_string(sourceSize) + " bytes, this one " +
                                                         std::to_string(source.size()));
    // Refused before the target is allocated, so the allocation never exceeds the caller's limit.
    if (targetSize > limit)
        throw TPatchError(TPatchRefusal::TooLarge, "the patch makes an image of " +
                                                       std::to_string(targetSize) + " bytes, more than the " +
                                                       std::to_string(limit) + " allowed");
    // Written as a subtraction so that a huge metadata size cannot wrap; the metadata is skipped
    // unread.
    if (metadataSize > patch.size() - at)
        throw TPatchError(TPatchRefusal::CutShort, "the patch is cut short: it ends inside its metadata");
    at += static_cast<std::size_t>(metadataSize);

    TBytes target(static_cast<std::size_t>(targetSize));
    std::uint64_t made = 0, sourceCursor = 0, targetCursor = 0;
    while (made < targetSize) {
        const std::size_t actionAt = at;
        const std::uint64_t action = ReadBpsNumber(patch, at);
        const std::uint64_t length = (action >> 2) + 1;
        // The length is at least 1, so the loop always moves forward.
        if (length > targetSize - made)
            Malformed(actionAt,
                      "reaches past the end of the target (" + std::to_string(targetSize) + " bytes)");
        switch (action & 3) {
            case SourceRead:
                // sourceSize equals source.size() by now, so this keeps the copy inside the
                // source.
                if (made + length > sourceSize) Malformed(actionAt, "reads past the end of the source");
                std::copy_n(source.begin() + made, length, target.begin() + made);
                break;
            case TargetRead:
                if (length > patch.size() - at)
                    throw TPatchError(TPatchRefusal::CutShort,
                                      "the patch is cut short: it ends inside the "
                                      "bytes of the action at byte " +
                                          std::to_string(actionAt));
                std::copy_n(patch.begin() + at, length, target.begin() + made);
                at += static_cast<std::size_t>(length);
                break;
            case SourceCopy:
                sourceCursor =
                    Moved(sourceCursor, ReadBpsNumber(patch, at), length, sourceSize, actionAt, "the source");
                std::copy_n(source.begin() + sourceCursor, length, target.begin() + made);
                sourceCursor += length;
                break;
            case TargetCopy:
                // Byte by byte: a copy that overlaps the bytes it makes repeats them.
                targetCursor = Moved(targetCursor, ReadBpsNumber(patch, at), 1, made, actionAt,
                                     "the target made so far");
                for (std::uint64_t i = 0; i < length; ++i) target[made + i] = target[targetCursor++];
                break;
        }
        made += length;
    }

    // After the last action exactly 12 bytes must remain. Fewer means cut short; more means
    // trailing bytes.
    if (patch.size() - at < FooterBytes)
        throw TPatchError(TPatchRefusal::CutShort, "the patch is cut short: it ends inside its CRC-32s");
    if (patch.size() - at > FooterBytes)
        throw TPatchError(TPatchRefusal::AfterEnd, "the patch goes on for " +
                                                       std::to_string(patch.size() - at - FooterBytes) +
                                                       " bytes after its end");
    const std::uint32_t recordedPatch = GetLittle(patch, patch.size() - 4);
    const std::uint32_t patchCrc = Crc32(patch.first(patch.size() - 4));
    // The patch's own CRC-32 is checked before the image's. A damaged patch is therefore reported
    // as damaged, not as made for another image.
    if (patchCrc != recordedPatch) {
        TPatchError error(TPatchRefusal::PatchCrc, "the patch is damaged: its CRC-32 is " +
                                                       CrcText(patchCrc) + ", not the " +
                                                       CrcText(recordedPatch) + " it records");
        // Found and Recorded carry both values, so a caller can see what the data gave and what
        // the patch holds.
        error.Found = patchCrc;
        error.Recorded = recordedPatch;
        throw error;
    }
    // The source CRC-32 sits at at, the target's 4 bytes after it.
    const std::uint32_t recordedSource = GetLittle(patch, at);
    const std::uint32_t sourceCrc = Crc32(source);
    if (sourceCrc != recordedSource) {
        TPatchError error(TPatchRefusal::OtherImage,
                          "this patch was made for another image: its source has CRC-32 " +
                              CrcText(recordedSource) + ", this one " + CrcText(sourceCrc));
        error.Found = sourceCrc;
        error.Recorded = recordedSource;
        throw error;
    }
    const std::uint32_t recordedTarget = GetLittle(patch, at + 4);
    const std::uint32_t targetCrc = Crc32(target);
    if (targetCrc != recordedTarget) {
        TPatchError error(TPatchRefusal::TargetCrc, "the patched image has CRC-32 " + CrcText(targetCrc) +
                                                        ", not the " + CrcText(recordedTarget) +
                                                        " the patch records for its target");
        error.Found = targetCrc;
        error.Recorded = recordedTarget;
        throw error;
    }
    return target;
}
