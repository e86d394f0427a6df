// Both commands on files that only a POSIX system gives them: FIFOs and devices, links, a full
// disk, and a file that another program cuts while the command reads it (Windows lets no one cut
// a file that the command holds open).
#include <sys/stat.h>

#include "BackendTestSupport.h"

class TPosixFilesTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Input = PathOf("input.bin");
        WriteText(Input, FiveHundredByteStream());
    }

    // Runs the command; it ended in the default error report with this text.
    void ExpectErrorReport(TButton* command, const std::string& text) {
        Click(command);
        ASSERT_EQ(Answers->Boxes.size(), 1u);
        EXPECT_EQ(Answers->Boxes[0].Caption, ProgramTitle);
        EXPECT_EQ(Answers->Boxes[0].Icon, TMessageKind::Error);
        EXPECT_EQ(Answers->Boxes[0].Text, text);
        EXPECT_EQ(TClipboard::UnicodeText(), Sentinel);
    }

    std::string Input;
};

// Opening a FIFO for reading would wait for a writer, and a device has no size: read as a file it
// would give a stream of whatever it sent first. The window refuses at once what is not a file.
TEST_F(TPosixFilesTest, OnlyARegularFileIsTakenAsInput) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Answers->Open(fifo).PressOk();
    ExpectErrorReport(Form1->Button4, "Cannot open the file \"" + fifo + "\": it is not a regular file.");

    const std::string device = PathOf("random.chr");
    fs::create_symlink("/dev/urandom", device);
    NewAnswers().Open(device).PressOk();
    ExpectErrorReport(Form1->Button3, "Cannot open the file \"" + device + "\": it is not a regular file.");
}

// A link stays a link: the file it names is replaced, or made when the link dangles.
TEST_F(TPosixFilesTest, AnOutputLinkIsWrittenThrough) {
    const std::string link = PathOf("tiles-link.chr");
    const std::string target = PathOf("made-through-link.chr");
    fs::create_symlink(target, link);
    Answers->Open(Input).Save(link).PressOk();
    Click(Form1->Button4);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(target), std::string(160 * 16, '\0'));
    EXPECT_EQ(FileNames(),
              (std::vector<std::string>{"input.bin", "made-through-link.chr", "tiles-link.chr"}));
}

TEST_F(TPosixFilesTest, ADiskFullWhileWritingIsAStreamWriteError) {
    Answers->Open(Input).Save("/dev/full").PressOk();
    ExpectErrorReport(Form1->Button4, "Stream write error.");

    WriteText(Input, std::string(16, '\0'));
    NewAnswers().Open(Input).Save("/dev/full").PressOk();
    ExpectErrorReport(Form1->Button3, "Stream write error.");
}

// The file shrinks after its size was taken, as another program might cut it.
TEST_F(TPosixFilesTest, AShortReadIsAStreamReadError) {
    TFile::SizeTakenForTesting = [](const std::string& path) { fs::resize_file(path, 100); };
    Answers->Open(Input).PressOk();
    Form1->eAddress->SetText("$10");
    ExpectErrorReport(Form1->Button4, "Stream read error.");

    WriteText(Input, std::string(160, '\x3C'));
    TFile::SizeTakenForTesting = [](const std::string& path) { fs::resize_file(path, 50); };
    NewAnswers().Open(Input).PressOk();
    ExpectErrorReport(Form1->Button3, "Stream read error.");
}
