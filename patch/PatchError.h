// The refusals of the patch readers and writers. Each carries its words, which every front end
// shows as they are, and the kind, for a front end that tells them apart.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum class TPatchRefusal {
    CutShort,     // the patch ends inside a record, an action or its checksums
    Magic,        // neither "PATCH" nor "BPS1" at the start
    AfterEnd,     // bytes after the patch's own end
    Malformed,    // an action or number that no writer makes: a copy from outside its image
    OtherImage,   // a BPS made for a source of another size or CRC-32
    TargetCrc,    // the image a BPS makes is not the one it records
    PatchCrc,     // a BPS whose own CRC-32 does not match: the patch was damaged
    IpsTooLarge,  // an image past what an IPS reaches
    TooLarge,     // a patched image past the limit the caller set
};

class TPatchError : public std::runtime_error {
public:
    TPatchError(TPatchRefusal kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    TPatchRefusal Kind;
    // Of a refused checksum: what the bytes give and what the patch records.
    std::uint32_t Found = 0;
    std::uint32_t Recorded = 0;
};

// "$" and eight capital hexadecimal digits, as every CRC-32 is written in messages and reports.
std::string CrcText(std::uint32_t crc);
