/*
 * Writes a CRC-32 for messages by asking IntToHex for eight digits after a "$".
 */
#include "PatchError.h"

#include "OffsetText.h"

std::string CrcText(std::uint32_t crc) { return "$" + IntToHex(crc, 8); }
