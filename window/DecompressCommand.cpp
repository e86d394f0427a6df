#include "ByteArray.h"
#include "Clipboard.h"
#include "CodePage1251.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "OffsetText.h"
#include "PackedFormat.h"
#include "PlatformError.h"
#include "Report.h"

using namespace Main;

namespace {

constexpr const char* InvalidOffsetText =
    "Неверное значение адреса!\r\n Поставьте знак $ перед адресом либо введите адрес в десятичном формате";

}  // namespace

// The input stays open, shared for reading only, until the report box is closed.
void TForm1::Button2Click(TObject* /*sender*/) {
    const TCommandScope scope;

    if (!OpenDialog1->Execute()) return;
    InputFile = TFile::OpenRead(OpenDialog1->FileName);

    if (!TryStrToOffset(eAddress->Text(), Offset)) {
        ShowMessageBox(InvalidOffsetText, TMessageKind::Error);
        InputFile.reset();
        return;
    }

    // An offset outside the file has no read window: it is refused as a negative length is, and the
    // input is closed before anything is decoded.
    if (Offset < 0) throw TPlatformError(RangeCheckErrorText);
    InputFile->SetPosition(Offset);
    const std::int64_t remaining = InputFile->Size() - Offset;
    if (remaining <= 0) throw TPlatformError(RangeCheckErrorText);
    DataLength = remaining > PackedFormat::ReadWindowBytes ? PackedFormat::ReadWindowBytes
                                                           : static_cast<std::int32_t>(remaining);

    ResizeBytes(InputBytes, DataLength);
    InputFile->ReadExactly(InputBytes.data(), DataLength);
    ResizeBytes(OutputBytes, PackedFormat::ReadWindowBytes);

    Codec = std::make_unique<TCODEC>(RowState);
    const TDecompressCounts counts = Codec->Decompress(InputBytes, OutputBytes);
    ConsumedCount = counts.Consumed;
    RawLength = counts.Produced;

    if (SaveDialog1->Execute()) {
        OutputFile = TFile::Create(SaveDialog1->FileName);
        OutputFile->WriteExactly(OutputBytes.data(), RawLength);
        OutputFile->Close();
        OutputFile.reset();
    }

    TClipboard::Instance().Clear();
    const std::string report = DecompressReport(Offset, ConsumedCount);
    CopyReport(Utf8ToCp1251(report));
    ShowMessageBox(report, TMessageKind::Information);

    InputFile.reset();
    Codec.reset();
}
