/*
 * Writes and reads IPS patches. MakeIps finds the differing bytes and joins changes with at most
 * four equal bytes between them into spans. It hands each span to a TIpsWriter, which splits it
 * into plain and run records in its buffer, and Finish adds the trailer last. ApplyIps copies the
 * image and applies the records in patch order. It lengthens the copy where a record reaches past
 * its end, then reads the optional size after "EOF".
 */
#include "IpsPatch.h"

#include <algorithm>
#include <string>

#include "PatchError.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The most a record's 2-byte size or count holds; longer stretches are split over several records.
constexpr std::size_t MaxRecordBytes = 0xFFFF;
// A record's offset and size; a run adds its count and byte.
constexpr std::size_t RecordHead = 5;
constexpr std::size_t RunRecordBytes = RecordHead + 3;
// Equal bytes between two changes cost less inside one record than a second record's head.
constexpr std::size_t GapKeptInRecord = RecordHead - 1;

// Appends the low bytes of value, most significant first: PutBig(out, 0x012345, 3) appends 01 23
// 45.
void PutBig(TBytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Callers check beforehand that the count bytes at at lie inside bytes.
std::uint32_t GetBig(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// An image of exactly IpsMaxImageBytes passes, as its last offset, 0xFFFFFF, still fits in 3
// bytes.
void RefuseTooLarge(std::uint64_t size, const char* which) {
    if (size > IpsMaxImageBytes)
        throw TPatchError(TPatchRefusal::IpsTooLarge, std::string(which) + " is " + std::to_string(size) +
                                                          " bytes, and an IPS reaches only " +
                                                          std::to_string(IpsMaxImageBytes) +
                                                          " (16 MiB): make a BPS");
}

// Holds a view of changed, which must outlive the writer. The constructor writes the magic,
// MakeIps calls Span once per change, and Finish comes once at the end, as it moves Out away.
class TIpsWriter {
public:
    explicit TIpsWriter(std::span<const std::uint8_t> changed) : Changed(changed) {
        Out.assign({'P', 'A', 'T', 'C', 'H'});
    }

    // The changed bytes [from, to), which one record or several carry.
    void Span(std::size_t from, std::size_t to) {
        std::size_t plainFrom = from;
        for (std::size_t at = from; at < to;) {
            std::size_t end = at + 1;
            while (end < to && Changed[end] == Changed[at]) ++end;
            // Broken out of the record, a run costs its own record, and the head of the record that
            // resumes after it; left in, its bytes, and the head of a record of its own when it is all.
            const bool before = at != plainFrom, after = end != to;
            // Worked costs: a run of 9 bytes between other changed bytes costs 13 as a run against
            // 9 left in, so it stays. A run of 14 costs 13 against 14 and is broken out. A span
            // that is one run of 20 costs 8 against 25.
            const std::size_t asRun = RunRecordBytes + (before && after ? RecordHead : 0);
            const std::size_t asBytes = end - at + (before || after ? 0 : RecordHead);
            if (asRun < asBytes) {
                // Plain does nothing when the run starts where the previous broken-out run ended.
                Plain(plainFrom, at);
                Run(at, end);
                plainFrom = end;
            }
            at = end;
        }
        Plain(plainFrom, to);
    }

    TBytes Finish(std::uint64_t originalSize) {
        Out.insert(Out.end(), {'E', 'O', 'F'});
        // Only a shorter image needs the size after "EOF". A longer one gets its added bytes as
        // records, because MakeIps counts every byte past the original's end as changed.
        if (Changed.size() < originalSize) PutBig(Out, static_cast<std::uint32_t>(Changed.size()), 3);
        return std::move(Out);
    }

private:
    // A record may not begin at IpsEofOffset; it begins a byte before, with that byte as changed
    // has it, which the image then has whatever it had.
    std::size_t AvoidEof(std::size_t from) {
        // Checked at every record's start, so a 65,535-byte split that lands on this offset is
        // moved too, not only a span that starts there.
        if (from != IpsEofOffset) return from;
        // The byte before is written with changed's own value, so the patched image ends with that
        // byte whether or not it was part of a change.
        Head(from - 1, 2);
        Out.push_back(Changed[from - 1]);
        Out.push_back(Changed[from]);
        return from + 1;
    }

    void Head(std::size_t offset, std::size_t size) {
        PutBig(Out, static_cast<std::uint32_t>(offset), 3);
        PutBig(Out, static_cast<std::uint32_t>(size), 2);
    }

    void Plain(std::size_t from, std::size_t to) {
        while (from < to) {
            from = AvoidEof(from);
            if (from >= to) break;
            const std::size_t size = std::min(MaxRecordBytes, to - from);
            Head(from, size);
            Out.insert(Out.end(), Changed.begin() + from, Changed.begin() + from + size);
            from += size;
        }
    }

    void Run(std::size_t from, std::size_t to) {
        while (from < to) {
            from = AvoidEof(from);
            if (from >= to) break;
            // A run longer than 65,535 becomes several run records of the same byte.
            const std::size_t count = std::min(MaxRecordBytes, to - from);
            Head(from, 0);
            PutBig(Out, static_cast<std::uint32_t>(count), 2);
            Out.push_back(Changed[from]);
            from += count;
        }
    }

    std::span<const std::uint8_t> Changed;
    TBytes Out;
};

}  // namespace

TBytes MakeIps(std::span<const std::uint8_t> original, std::span<const std::uint8_t> changed) {
    RefuseTooLarge(original.size(), "the original");
    RefuseTooLarge(changed.size(), "the changed image");
    // Past the original's end every byte is new, whatever its value.
    const auto differs = [&](std::size_t at) { return at >= original.size() || original[at] != changed[at]; };
    TIpsWriter writer(changed);
    for (std::size_t at = 0; at < changed.size();) {
        if (!differs(at)) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        for (;;) {
            while (end < changed.size() && differs(end)) ++end;
            std::size_t next = end;
            while (next < changed.size() && next - end <= GapKeptInRecord && !differs(next)) ++next;
            // Equal bytes that run on to the image's end are never taken in, so the span stops at
            // its last difference.
            if (next == changed.size() || next - end > GapKeptInRecord) break;
            end = next;
        }
        writer.Span(at, end);
        at = end;
    }
    return writer.Finish(original.size());
}

TBytes ApplyIps(std::span<const std::uint8_t> image, std::span<const std::uint8_t> patch,
                std::uint64_t limit) {
    static constexpr char Magic[] = "PATCH";
    if (patch.size() < 5 || !std::equal(patch.begin(), patch.begin() + 5, Magic))
        throw TPatchError(TPatchRefusal::Magic, "this is no IPS patch: it does not begin with \"PATCH\"");
    const auto cutShort = [&](std::size_t at, const char* inside) {
        return TPatchError(TPatchRefusal::CutShort, "the patch is cut short: it ends inside " +
                                                        std::string(inside) + " at byte " +
                                                        std::to_string(at) + ", before its \"EOF\"");
    };
    // Records overwrite this copy in patch order, so a later record over the same bytes wins.
    TBytes result(image.begin(), image.end());
    // Lengthens the image to end bytes, bytes between set to 0, unless that passes the limit.
    const auto reach = [&](std::uint64_t end) {
        // Only growth is checked: an image already longer than limit is kept when no record
        // reaches past it.
        if (end <= result.size()) return;
        if (end > limit)
            throw TPatchError(TPatchRefusal::TooLarge, "the patch makes an image of at least " +
                                                           std::to_string(end) + " bytes, more than the " +
                                                           std::to_string(limit) + " allowed");
        // resize sets the new bytes to zero, so a record at offset 100 on a 50-byte image leaves
        // bytes 50 to 99 at 0.
        result.resize(static_cast<std::size_t>(end));
    };

    std::size_t at = 5;
    for (;;) {
        // at never passes patch.size(), because each step advances only over bytes already
        // checked, so these subtractions cannot wrap.
        if (patch.size() - at < 3) throw cutShort(at, "a record's offset");
        const std::uint32_t offset = GetBig(patch, at, 3);
        if (offset == IpsEofOffset) break;
        if (patch.size() - at < RecordHead) throw cutShort(at, "the record");
        const std::size_t size = GetBig(patch, at + 3, 2);
        if (size != 0) {
            if (patch.size() - at - RecordHead < size) throw cutShort(at, "the record");
            reach(std::uint64_t{offset} + size);
            std::copy_n(patch.begin() + at + RecordHead, size, result.begin() + offset);
            at += RecordHead + size;
        } else {
            if (patch.size() - at < RunRecordBytes) throw cutShort(at, "the run record");
            const std::size_t count = GetBig(patch, at + RecordHead, 2);
            // A run whose count is 0 writes nothing and lengthens nothing, but its 8 bytes are
            // still consumed.
            if (count != 0) {
                reach(std::uint64_t{offset} + count);
                std::fill_n(result.begin() + offset, count, patch[at + RecordHead + 2]);
            }
            at += RunRecordBytes;
        }
    }

    // The loop's first check has already ensured that the three letters of "EOF" are there.
    const std::size_t rest = patch.size() - at - 3;
    if (rest == 3) {
        const std::uint32_t size = GetBig(patch, at + 3, 3);
        // reach refuses a size past limit; resize then cuts the image to exactly that size, or
        // lengthens it with zeros.
        reach(size);
        result.resize(size);
    } else if (rest != 0) {
        throw TPatchError(TPatchRefusal::AfterEnd, "the patch goes on for " + std::to_string(rest) +
                                                       " bytes after its \"EOF\", where only a size of 3 "
                                                       "bytes may follow");
    }
    return result;
}
