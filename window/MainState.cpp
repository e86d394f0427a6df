/*
 * Keeps the codec's state in namespace globals. Leaving a command scope drops both files and the
 * codec, while the byte buffers are released only through ReleaseByteArrays.
 */
#include "Main.h"

namespace Main {

std::unique_ptr<TFile> InputFile;
std::unique_ptr<TFile> OutputFile;
TBytes InputBytes;
TBytes OutputBytes;
std::unique_ptr<TCODEC> Codec;
TRowState RowState = TRowState::NoColorRow();
std::int32_t Offset = 0;
std::int32_t DataLength = 0;
std::uint32_t ConsumedCount = 0;
std::uint32_t RawLength = 0;
std::uint32_t PackedLength = 0;

TCommandScope::~TCommandScope() {
    OutputFile.reset();
    InputFile.reset();
    Codec.reset();
}

void ReleaseByteArrays() {
    // Swapping with a fresh empty buffer gives up the storage itself, not only the contents.
    TBytes().swap(InputBytes);
    TBytes().swap(OutputBytes);
}

}  // namespace Main
