#include "ByteArray.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "PackedFormat.h"

using namespace Main;

namespace {

constexpr const char* TooLargeText = "Нельзя сжать файлы больше 4 кБ!";

// The tile count has 8 bits: a file of 4096 bytes holds 256 whole tiles, one more than a stream can
// carry, so it is refused with the larger files rather than coded with tiles silently lost.
constexpr std::int64_t LargestInput =
    PackedFormat::MaxTiles * PackedFormat::TileBytes + PackedFormat::TileBytes - 1;

}  // namespace

// The input is closed and the codec released before the save dialog opens, so the input itself
// may be chosen as the output and is then replaced by the stream.
void TForm1::Button1Click(TObject* /*sender*/) {
    const TCommandScope scope;

    if (!OpenDialog1->Execute()) return;
    InputFile = TFile::OpenRead(OpenDialog1->FileName);

    const std::int64_t size = InputFile->Size();
    if (size > LargestInput) {
        ShowMessageBox(TooLargeText, TMessageKind::Warning);
        InputFile.reset();
        return;
    }

    DataLength = static_cast<std::int32_t>(size);
    ResizeBytes(InputBytes, DataLength);
    InputFile->ReadExactly(InputBytes.data(), DataLength);
    const auto tileCount = static_cast<std::uint32_t>(DataLength) / PackedFormat::TileBytes;
    ResizeBytes(OutputBytes, PackedFormat::MaxPackedBytes(tileCount));

    Codec = std::make_unique<TCODEC>(RowState);
    PackedLength = Codec->Compress(InputBytes, OutputBytes, DataLength);
    Codec.reset();
    InputFile.reset();

    if (SaveDialog1->Execute()) {
        OutputFile = TFile::Create(SaveDialog1->FileName);
        OutputFile->WriteExactly(OutputBytes.data(), PackedLength);
        OutputFile->Close();
        OutputFile.reset();
    }
}
