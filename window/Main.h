// Module Main: the program's one window and the working values of its two commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Controls.h"
#include "FileDialogs.h"
#include "FileStream.h"
#include "TCODEC.h"

class TForm1 : public TForm {
public:
    TForm1();

    TFileDialog* OpenDialog1;
    TFileDialog* SaveDialog1;
    TEdit* eAddress;
    TLabel* Label2;
    TThemeManifest* XPManifest1;
    TGroupBox* GroupBox1;
    TButton* Button3;
    TButton* Button4;

    void Button2Click(TObject* sender);  // Decompress, the handler of Button4
    void Button1Click(TObject* sender);  // Compress, the handler of Button3
    void eAddressKeyPress(TObject* sender, char& key);
};

extern TForm1* Form1;

// Puts an 8-bit text (code page 1251) on the clipboard with the locale tag of Russian.
void CopyReport(const std::string& text);

// The working values of the commands. The row state is carried from one command to the next, as
// the codec's previous row lasts the program's run; the two byte arrays keep their memory and live
// until the program ends. No other value is carried.
namespace Main {

inline constexpr std::uint32_t RussianLocale = 1049;

extern std::unique_ptr<TFile> InputFile;   // open only while a command runs
extern std::unique_ptr<TFile> OutputFile;  // open only while it is written
extern TBytes InputBytes;
extern TBytes OutputBytes;
extern std::unique_ptr<TCODEC> Codec;
extern TRowState RowState;  // the row that every codec operation of the run starts from and leaves
extern std::int32_t Offset;
extern std::int32_t DataLength;
extern std::uint32_t ConsumedCount;
extern std::uint32_t RawLength;
extern std::uint32_t PackedLength;

// Whatever ends a command, the files that it opened are closed and its codec is released. An
// output never closed by the command keeps its old content.
class TCommandScope {
public:
    TCommandScope() = default;
    ~TCommandScope();
    TCommandScope(const TCommandScope&) = delete;
    TCommandScope& operator=(const TCommandScope&) = delete;
};

void ReleaseByteArrays();

}  // namespace Main
