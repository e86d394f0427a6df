// The Compress command through the real window and the system's files, with its dialogs and boxes
// answered in place of the user, and both commands in one run of the program.
#include <utility>

#include "BackendTestSupport.h"

namespace {

const std::string TooLarge = "Нельзя сжать файлы больше 4 кБ!";
const std::string OneZeroTile("\x01\x00\x0F\xE0", 4);

}  // namespace

class TCompressTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Tiles = PathOf("tiles.chr");
        Packed = PathOf("packed.bin");
    }

    // Picks Tiles, then output in the save dialog, noting whether the input was still open then;
    // with a box expected after the save, presses its OK.
    void CompressTo(const std::string& output, bool thenBox = false) {
        Answers->Open(Tiles).Save(output, nullptr, [this] { InputHeldAtSave = IsHeldOpen(Tiles); });
        if (thenBox) Answers->PressOk();
        Run();
    }

    void Run() {
        Click(Form1->Button3);
        EXPECT_FALSE(IsHeldOpen(Tiles));
    }

    // The default error report: the full stop it adds after the system's reason.
    void ExpectErrorReport(const std::string& error) {
        ASSERT_EQ(Answers->Boxes.size(), 1u);
        EXPECT_EQ(Answers->Boxes[0].Caption, ProgramTitle);
        EXPECT_EQ(Answers->Boxes[0].Icon, TMessageKind::Error);
        EXPECT_EQ(Answers->Boxes[0].Text, error + ".");
    }

    // Decompresses the file at offset 0 into output, with the report box answered.
    void DecompressAtZero(const std::string& input, const std::string& output) {
        NewAnswers().Open(input).Save(output).PressOk();
        Form1->eAddress->SetText("$0");
        Click(Form1->Button4);
    }

    std::string Tiles;
    std::string Packed;
    bool InputHeldAtSave = true;
};

// Only whole tiles are coded; whatever the offset field holds, even an invalid text, is not used.
TEST_F(TCompressTest, SavesThePackedStreamOfTheWholeTiles) {
    const std::pair<std::string, std::string> cases[] = {
        {"", std::string(1, '\0')},
        {std::string(15, '\x77'), std::string(1, '\0')},
        {std::string(16, '\0'), OneZeroTile},
        {std::string(16, '\0') + '\xFF', OneZeroTile},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input.size());
        NewAnswers();
        WriteText(Tiles, input);
        Form1->eAddress->SetText("1A2B -");
        InputHeldAtSave = true;
        CompressTo(Packed);
        EXPECT_TRUE(Answers->Boxes.empty());
        EXPECT_FALSE(InputHeldAtSave);
        EXPECT_EQ(ReadText(Packed), expected);
    }
}

// 4095 bytes still hold 255 whole tiles; from 4096 on the tiles no longer fit the tile count.
TEST_F(TCompressTest, RefusesFilesOfMoreThan255Tiles) {
    for (const int size : {4080, 4095, 4096, 4097}) {
        SCOPED_TRACE(size);
        NewAnswers();
        WriteText(Tiles, std::string(static_cast<std::size_t>(size), '\0'));
        const bool refused = size >= 4096;
        if (refused)
            Answers->Open(Tiles).PressOk();
        else
            Answers->Open(Tiles).Cancel(TAnswers::TKind::Save);
        Run();
        ASSERT_EQ(Answers->Boxes.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(Answers->Boxes[0].Caption, "Warning");
            EXPECT_EQ(Answers->Boxes[0].Icon, TMessageKind::Warning);
            EXPECT_EQ(Answers->Boxes[0].Text, TooLarge);
        }
        EXPECT_FALSE(fs::exists(Packed));
    }
}

// The input is closed before the save dialog opens, so it can take the stream itself.
TEST_F(TCompressTest, TheInputChosenAsOutputIsReplacedByTheStream) {
    WriteText(Tiles, std::string(16, '\0'));
    CompressTo(Tiles);
    EXPECT_EQ(ReadText(Tiles), OneZeroTile);
}

TEST_F(TCompressTest, CancellingEitherDialogWritesNothing) {
    WriteText(Tiles, std::string(16, '\0'));
    Answers->Cancel(TAnswers::TKind::Open);
    Run();
    NewAnswers().Open(Tiles).Cancel(TAnswers::TKind::Save);
    Run();
    EXPECT_TRUE(Answers->Boxes.empty());
    EXPECT_EQ(FileNames(), std::vector<std::string>{"tiles.chr"});
}

TEST_F(TCompressTest, FailuresShowTheDefaultErrorReport) {
    const std::string missing = PathOf("none.chr");
    Answers->Open(missing).PressOk();
    Run();
    ExpectErrorReport("Cannot open the file \"" + ShownPath(missing) + "\": " + SystemReasons.NoSuchFile);

    WriteText(Tiles, std::string(16, '\0'));
    const std::string folderless = PathOf("no such folder/packed.bin");
    NewAnswers();
    CompressTo(folderless, true);
    ExpectErrorReport("Cannot create the file \"" + ShownPath(folderless) +
                      "\": " + SystemReasons.NoSuchFolder);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"tiles.chr"});
}

// The row that a Compress coded last is the row that the next Decompress starts from: a stream
// whose rows all repeat the row before them decodes to eight copies of it, in every later
// Decompress of the run too.
TEST_F(TCompressTest, ADecompressStartsFromTheRowTheLastCommandLeft) {
    std::string tile(16, '\0');
    tile[7] = '\x5A';   // row 7, low plane
    tile[15] = '\x3C';  // row 7, high plane
    WriteText(Tiles, tile);
    CompressTo(Packed);
    WriteText(PathOf("repeats.pk"), "\x01\xFF\x80");  // one tile that keeps the tables, eight repeated rows
    const std::string expected = std::string(8, '\x5A') + std::string(8, '\x3C');
    for (const char* output : {"first.chr", "second.chr"}) {
        SCOPED_TRACE(output);
        DecompressAtZero(PathOf("repeats.pk"), PathOf(output));
        EXPECT_EQ(ReadText(PathOf(output)), expected);
    }
}

// Both commands in one run: a real bank compressed, then its stream decompressed at offset 0.
TEST_F(TCompressTest, RoundTripsARealBankThroughBothCommands) {
    const std::string bank = (CorpusDir() / "chr" / "nes-homebrew-brainfuck.chr").string();
    if (!fs::exists(bank)) GTEST_SKIP() << "the shared corpus is not here: " << bank;
    const std::string original = ReadText(bank);
    WriteText(Tiles, original);
    CompressTo(Packed);
    const std::string stream = ReadText(Packed);
    ASSERT_GT(stream.size(), 1u);

    DecompressAtZero(Packed, PathOf("back.chr"));
    EXPECT_EQ(ReadText(PathOf("back.chr")), original);
    // 801 bytes of stream, read two at a time.
    ASSERT_EQ(Answers->Boxes.size(), 1u);
    EXPECT_EQ(Answers->Boxes[0].Text,
              "Размер архива - 802 байт\r\nАрхив находятся в интервале - $000000 - $000321");
}
