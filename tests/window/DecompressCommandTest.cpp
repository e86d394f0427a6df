// The Decompress command through the real window and the system's files and clipboard, with its
// dialogs and boxes answered in place of the user: the report, the saved tiles, the clipboard, and
// the ways the command can fail on every system.
#include "BackendTestSupport.h"

namespace {

const std::string InvalidOffset =
    "Неверное значение адреса!\r\n Поставьте знак $ перед адресом либо введите адрес в десятичном формате";
const std::string ExampleReport =
    "Размер архива - 500 байт\r\nАрхив находятся в интервале - $001A2B - $001C1E";
const std::string ZeroTiles(160 * 16, '\0');

}  // namespace

class TDecompressTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Image = PathOf("image.nes");
        std::string image(8000, '\x5A');
        const std::string stream = FiveHundredByteStream();
        image.replace(6699, stream.size(), stream);
        WriteText(Image, image);
    }

    // Runs the command with the offset text given and the dialogs answered as Answers was told.
    void Decompress(const std::string& offsetText) {
        Form1->eAddress->SetText(offsetText);
        Answers->InputHeldProbe = [this] { return IsHeldOpen(Image); };
        Click(Form1->Button4);
    }

    // The command ended in one box with this caption and text, with the input closed by the end (and
    // before the box unless told otherwise), and left neither a report nor a file it was not asked for.
    void ExpectEndedWith(const std::string& caption, const std::string& text, TMessageKind icon,
                         bool inputHeldDuringBox = false) {
        ASSERT_EQ(Answers->Boxes.size(), 1u);
        const TShownBox& box = Answers->Boxes[0];
        EXPECT_EQ(box.Caption, caption);
        EXPECT_EQ(box.Text, text);
        EXPECT_EQ(box.Icon, icon);
        EXPECT_EQ(box.InputHeld, inputHeldDuringBox);
        EXPECT_FALSE(IsHeldOpen(Image));
        EXPECT_EQ(TClipboard::UnicodeText(), Sentinel);
        EXPECT_EQ(FileNames(), std::vector<std::string>{"image.nes"});  // the input alone
    }

    // The default error report of a file that cannot be opened or created: the full stop the
    // report adds after the system's reason.
    void ExpectErrorReport(const std::string& error) {
        ExpectEndedWith(ProgramTitle, error + ".", TMessageKind::Error);
    }

    std::string Image;
};

TEST_F(TDecompressTest, StartsAtTheFirstByteWithTheOffsetTextDollarZero) {
    EXPECT_EQ(Form1->eAddress->Text(), "$0");
    WriteText(Image, std::string(1, '\0'));  // tile count 0: a stream of two fetched bytes
    Answers->Open(Image).Save(PathOf("tiles.chr")).PressOk();
    Decompress(Form1->eAddress->Text());
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Text,
              "Размер архива - 2 байт\r\nАрхив находятся в интервале - $000000 - $000001");
    EXPECT_EQ(ReadText(PathOf("tiles.chr")), "");
}

// The example of the report: offset $1A2B and a stream of 500 bytes.
TEST_F(TDecompressTest, ReportsCopiesAndSavesTheStreamAtTheOffset) {
    WriteText(PathOf("tiles.chr"), "an older file the user chose to replace");
    Answers->Open(Image).Save(PathOf("tiles.chr")).PressOk();
    Decompress("$1A2B");

    ASSERT_EQ(Answers->Boxes.size(), 1u);
    const TShownBox& box = Answers->Boxes[0];
    EXPECT_EQ(box.Caption, "Information");
    EXPECT_EQ(box.Icon, TMessageKind::Information);
    EXPECT_EQ(box.Text, ExampleReport);
    EXPECT_EQ(TClipboard::UnicodeText(), ExampleReport);
    // The input stays open, shared for reading only, until the report box is closed.
    EXPECT_TRUE(box.InputHeld);
    EXPECT_FALSE(IsHeldOpen(Image));
    EXPECT_EQ(ReadText(PathOf("tiles.chr")), ZeroTiles);

    // Each dialog proposes the name last chosen in it; cancelling the save still reports.
    std::string proposedOpen;
    std::string proposedSave;
    NewAnswers().Open(Image, &proposedOpen).Cancel(TAnswers::TKind::Save, &proposedSave).PressOk();
    PutOnClipboard(Sentinel);
    Decompress("$1A2B");
    EXPECT_EQ(proposedOpen, Image);
    EXPECT_EQ(proposedSave, PathOf("tiles.chr"));
    EXPECT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(TClipboard::UnicodeText(), ExampleReport);
    EXPECT_EQ(ReadText(PathOf("tiles.chr")), ZeroTiles);
}

TEST_F(TDecompressTest, OffsetTextsOfOneValueGiveOneReport) {
    // Typed, or pasted from the context menu past the key filter.
    for (const char* text : {"$1a2b", "6699", "x1A2B", "0x1A2B", "+6699", "  $001A2B"}) {
        SCOPED_TRACE(text);
        NewAnswers().Open(Image).Cancel(TAnswers::TKind::Save).PressOk();
        Decompress(text);
        ASSERT_EQ(Answers->Boxes.size(), 1u);
        EXPECT_EQ(Answers->Boxes[0].Text, ExampleReport);
    }
}

// Ten bytes before the end the read window is ten bytes long, and the stream is decoded from them.
TEST_F(TDecompressTest, DecodesAShortReadWindowAtTheEndOfTheFile) {
    Answers->Open(Image).Save(PathOf("tiles.chr")).PressOk();
    Decompress("7990");
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Caption, "Information");
    EXPECT_NE(Answers->Boxes[0].Text.find("$001F36 - $"), std::string::npos) << Answers->Boxes[0].Text;
}

// Hexadecimal never cut: an offset from 16777216 on prints with seven digits.
TEST_F(TDecompressTest, ReportsAnOffsetBeyondSixHexDigits) {
    fs::resize_file(Image, 16777216 + 2);  // zero from the old end on: tile count 0 at the offset
    Answers->Open(Image).Save(PathOf("tiles.chr")).PressOk();
    Decompress("16777216");
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Text,
              "Размер архива - 2 байт\r\nАрхив находятся в интервале - $1000000 - $1000001");
    EXPECT_EQ(ReadText(PathOf("tiles.chr")), "");
}

TEST_F(TDecompressTest, CancellingTheOpenDialogChangesNothing) {
    Answers->Cancel(TAnswers::TKind::Open);
    Decompress("$0");
    EXPECT_TRUE(Answers->Boxes.empty());
    EXPECT_EQ(TClipboard::UnicodeText(), Sentinel);
}

TEST_F(TDecompressTest, InvalidOffsetTextsShowTheOffsetError) {
    for (const char* text : {"1A2B", "", "$", "$$1", "$100000000", "2147483648", "-", "6699 ", "$1A2G"}) {
        SCOPED_TRACE(text);
        NewAnswers().Open(Image).PressOk();
        Decompress(text);
        // The input is closed once the box has been closed.
        ExpectEndedWith("Error", InvalidOffset, TMessageKind::Error, true);
    }
}

// Past the end, at the end, or before the start: no read window, the input closed at once.
TEST_F(TDecompressTest, OffsetsOutsideTheFileAreARangeError) {
    for (const char* text : {"$FFFF", "8000", "-1", "$80000000", "$FFFFFFFF"}) {
        SCOPED_TRACE(text);
        NewAnswers().Open(Image).PressOk();
        Decompress(text);
        ExpectEndedWith(ProgramTitle, "Range check error.", TMessageKind::Error);
    }
}

// Missing at open time: typed in, or deleted between the dialog and the open.
TEST_F(TDecompressTest, AFileThatCannotBeOpenedNamesItsPath) {
    const std::string missing = PathOf("none.nes");
    Answers->Open(missing).PressOk();
    Decompress("$0");
    ExpectErrorReport("Cannot open the file \"" + ShownPath(missing) + "\": " + SystemReasons.NoSuchFile);

    NewAnswers().Open(Image, nullptr, [this] { fs::remove(Image); }).PressOk();
    Decompress("$0");
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Text,
              "Cannot open the file \"" + ShownPath(Image) + "\": " + SystemReasons.NoSuchFile + ".");
}

TEST_F(TDecompressTest, AnOutputThatCannotBeCreatedEndsWithoutAReport) {
    const std::string output = PathOf("no such folder/tiles.chr");
    Answers->Open(Image).Save(output).PressOk();
    Decompress("$1A2B");
    ExpectErrorReport("Cannot create the file \"" + ShownPath(output) + "\": " + SystemReasons.NoSuchFolder);
}

// The input is still open, shared for reading only, when the output is created.
TEST_F(TDecompressTest, TheInputCannotBeItsOwnOutput) {
    const std::string before = ReadText(Image);
    Answers->Open(Image).Save(Image).PressOk();
    Decompress("$1A2B");
    ExpectErrorReport("Cannot create the file \"" + ShownPath(Image) + "\": " + SystemReasons.InUse);
    EXPECT_EQ(ReadText(Image), before);

    // Nor under another name for the same file.
    const std::string hardLink = PathOf("hard.nes");
    fs::create_hard_link(Image, hardLink);
    NewAnswers().Open(Image).Save(hardLink).PressOk();
    Decompress("$1A2B");
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Text,
              "Cannot create the file \"" + ShownPath(hardLink) + "\": " + SystemReasons.InUse + ".");
    EXPECT_EQ(ReadText(Image), before);
}

// The tiles are saved already; no report box follows, and the clipboard keeps what it held.
TEST_F(TDecompressTest, AClipboardThatCannotBeOpenedEndsAfterTheSave) {
    TClipboard::RefuseOpenForTesting = true;
    Answers->Open(Image).Save(PathOf("tiles.chr")).PressOk();
    Decompress("$1A2B");
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Caption, ProgramTitle);
    EXPECT_EQ(Answers->Boxes[0].Text, "Cannot open clipboard.");
    EXPECT_FALSE(Answers->Boxes[0].InputHeld);
    EXPECT_EQ(TClipboard::UnicodeText(), Sentinel);
    EXPECT_EQ(ReadText(PathOf("tiles.chr")), ZeroTiles);
}
