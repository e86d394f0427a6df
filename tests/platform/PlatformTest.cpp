// The platform layer on its own: file streams and their sharing, byte arrays, the default error
// report's text, code page 1251 and the clipboard's openings.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ByteArray.h"
#include "Clipboard.h"
#include "CodePage1251.h"
#include "ErrorText.h"
#include "FileStream.h"
#include "PlatformError.h"
#include "Program.h"
#include "TestFiles.h"

class TPlatformTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    // Names resolve inside the temporary folder, which QTemporaryDir removes when the test object
    // is destroyed.
    std::string PathOf(const char* name) const { return Dir.filePath(name).toStdString(); }

private slots:
    void ReadsAndWritesExactlyOrFails() {
        WriteText(PathOf("in"), "0123456789");
        auto input = TFile::OpenRead(PathOf("in"));
        QCOMPARE(input->Size(), 10);
        char buffer[16] = {};
        input->SetPosition(4);
        // A read of zero bytes succeeds and leaves the position at 4, as the next read shows.
        input->ReadExactly(buffer, 0);
        input->ReadExactly(buffer, 6);
        QCOMPARE(QByteArray(buffer, 6), QByteArray("456789"));
        input->SetPosition(8);
        // Only 2 of the 3 bytes are left at position 8, and a short read is an error, not a
        // partial result.
        QCOMPARE(ErrorOf([&] { input->ReadExactly(buffer, 3); }), std::string("Stream read error"));
        input->SetPosition(1000);  // past the end is allowed; reading there is not
        QCOMPARE(ErrorOf([&] { input->ReadExactly(buffer, 1); }), std::string("Stream read error"));

        auto full = TFile::Create("/dev/full");
        QCOMPARE(ErrorOf([&] { full->WriteExactly(buffer, 1); }), std::string("Stream write error"));
    }

    void OpenAndCreateErrorsNameTheFullPathAndTheReason() {
        // Relative names below resolve against the temporary folder, and the messages show them
        // expanded to full paths.
        QDir::setCurrent(Dir.path());
        QCOMPARE(ErrorOf([] { TFile::OpenRead("missing"); }),
                 "Cannot open the file \"" + PathOf("missing") + "\": No such file or directory");
        QCOMPARE(ErrorOf([&] { TFile::OpenRead(Dir.path().toStdString()); }),
                 "Cannot open the file \"" + Dir.path().toStdString() + "\": Is a directory");
        QCOMPARE(ErrorOf([] { TFile::Create("no/such/folder"); }),
                 "Cannot create the file \"" + PathOf("no/such/folder") + "\": No such file or directory");
        QCOMPARE(ErrorOf([&] { TFile::Create(Dir.path().toStdString()); }),
                 "Cannot create the file \"" + Dir.path().toStdString() + "\": Is a directory");
    }

    // An input shares its file for reading only: creating it under any name fails, other readers
    // and cooperating programs (through flock) see the lock, and it all ends when the input closes.
    void AnOpenInputCannotBeCreatedUnderAnyName() {
        const std::string path = PathOf("shared");
        WriteText(path, "keep");
        // A hard link and a symbolic link give the same file two more names.
        QVERIFY(::link(path.c_str(), PathOf("hard").c_str()) == 0);
        QVERIFY(::symlink(path.c_str(), PathOf("soft").c_str()) == 0);
        {
            auto input = TFile::OpenRead(path);
            auto secondReader = TFile::OpenRead(PathOf("hard"));
            for (const char* name : {"shared", "hard", "soft"}) {
                QCOMPARE(ErrorOf([&] { TFile::Create(PathOf(name)); }),
                         "Cannot create the file \"" + PathOf(name) + "\": the file is in use");
            }
            const int other = ::open(path.c_str(), O_RDONLY);
            // A nonblocking exclusive flock from another descriptor fails, so the open inputs hold
            // a lock on the file.
            QVERIFY(::flock(other, LOCK_EX | LOCK_NB) != 0);
            ::close(other);
        }
        // With both inputs closed the file can be created again, and while the output is open,
        // reading it is refused.
        auto output = TFile::Create(path);
        QCOMPARE(ErrorOf([&] { TFile::OpenRead(path); }),
                 "Cannot open the file \"" + path + "\": the file is in use");
        output->WriteExactly("new", 3);
        output->Close();
        QCOMPARE(ReadText(path), std::string("new"));
        // Through the symbolic link the new content shows too.
        QCOMPARE(ReadText(PathOf("soft")), std::string("new"));
    }

    // The new content replaces the old only when the output is closed: a write that fails part way
    // (here a file size limit, as a full disk would) leaves the user's file as it was.
    void AFailedWriteLeavesTheOldContent() {
        QVERIFY(QDir(Dir.path()).mkdir("replace"));
        const QString path = Dir.filePath("replace/old");
        WriteText(path.toStdString(), "old content");
        ::chmod(path.toLocal8Bit().constData(), 0640);
        {
            auto output = TFile::Create(path.toStdString());
            // The output goes out of scope without Close, so the partial content is dropped.
            output->WriteExactly("partial", 7);
        }
        QCOMPARE(ReadText(path.toStdString()), std::string("old content"));

        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // A 16-byte file size limit makes the 64-byte write fail; ignoring SIGXFSZ turns that
        // signal into an error return from the write instead of ending the process.
        const rlimit small{16, saved.rlim_max};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        {
            auto output = TFile::Create(path.toStdString());
            error = ErrorOf([&] { output->WriteExactly(QByteArray(64, 'x').constData(), 64); });
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(error, std::string("Stream write error"));
        QCOMPARE(ReadText(path.toStdString()), std::string("old content"));
        // Hidden files are listed too, so any temporary file left beside "old" would show here.
        QCOMPARE(QDir(Dir.filePath("replace")).entryList(QDir::Files | QDir::Hidden), QStringList{"old"});

        auto output = TFile::Create(path.toStdString());
        output->Close();  // emptied, and its permissions kept
        QCOMPARE(ReadText(path.toStdString()), std::string());
        QCOMPARE(QFile(path).permissions() & QFile::ReadGroup, QFile::ReadGroup);
    }

    void ResizeZeroesNewBytesAndRefusesANegativeLength() {
        std::vector<std::uint8_t> bytes = {7, 7, 7};
        // Shrinking to 1 then growing to 4 shows that the regrown bytes are zeros, not the old 7s.
        ResizeBytes(bytes, 1);
        ResizeBytes(bytes, 4);
        QCOMPARE(bytes, (std::vector<std::uint8_t>{7, 0, 0, 0}));
        QCOMPARE(ErrorOf([&] { ResizeBytes(bytes, -1); }), std::string("Range check error"));
        QCOMPARE(bytes.size(), std::size_t{4});
        ResizeBytes(bytes, 0);
        QVERIFY(bytes.empty());
    }

    void ErrorReportAddsAFullStopAfterCharactersThatSortAfterIt() {
        // A full stop is added when the last byte sorts after '.', 0x2E: '?', '5' and letters get
        // one, while '"', ')', '-' and the empty text do not; the last UTF-8 byte of the Cyrillic
        // text counts as sorting after it.
        const std::pair<const char*, const char*> cases[] = {
            {"Range check error", "Range check error."},
            {"done.", "done."},
            {"why?", "why?."},
            {"full stop\"", "full stop\""},
            {"(x)", "(x)"},
            {"ends in 5", "ends in 5."},
            {"-", "-"},
            {"", ""},
            {"Файл занят", "Файл занят."},
        };
        for (const auto& [text, expected] : cases) QCOMPARE(ErrorReportText(text), std::string(expected));
    }

    void CodePage1251CarriesTheRussianTexts() {
        const std::string text = "Архив находятся в интервале - $001A2B Ёё №";
        const std::string bytes = Utf8ToCp1251(text);
        // The first five bytes are one byte per letter of the first word.
        QCOMPARE(bytes.substr(0, 5), std::string("\xC0\xF0\xF5\xE8\xE2"));
        // The last four bytes stand for Ё, ё, the blank and №, one byte each.
        QCOMPARE(static_cast<unsigned char>(bytes[bytes.size() - 4]), 0xA8);
        QCOMPARE(static_cast<unsigned char>(bytes.back()), 0xB9);
        QCOMPARE(Cp1251ToUtf8(bytes), text);
        // Each character outside the code page becomes one '?', not one per UTF-8 byte.
        QCOMPARE(Utf8ToCp1251("日本"), std::string("??"));
    }

    // Only the outermost opening reaches the desktop's clipboard; the first put empties it.
    void ClipboardOpeningsNest() {
        QClipboard* system = QGuiApplication::clipboard();
        system->setText("before");
        TClipboard& clipboard = TClipboard::Instance();
        // Two openings: the inner Close below leaves the desktop's clipboard as it was.
        clipboard.Open();
        clipboard.Open();
        clipboard.PutText8(Utf8ToCp1251("Размер"));
        const std::uint8_t tag[4] = {0x19, 0x04, 0, 0};
        clipboard.PutBlock(ClipboardFormatLocale, tag, 4);
        clipboard.Close();
        QCOMPARE(system->text(), QStringLiteral("before"));
        clipboard.Close();
        QCOMPARE(system->text(), QString::fromUtf8("Размер"));

        clipboard.Clear();
        QVERIFY(system->text().isEmpty());

        system->setText("kept");
        // The flag makes Open and Clear fail, and it is reset before the test ends so later
        // openings go through.
        TClipboard::RefuseOpenForTesting = true;
        QCOMPARE(ErrorOf([&] { clipboard.Open(); }), std::string("Cannot open clipboard"));
        QCOMPARE(ErrorOf([&] { clipboard.Clear(); }), std::string("Cannot open clipboard"));
        TClipboard::RefuseOpenForTesting = false;
        QCOMPARE(system->text(), QStringLiteral("kept"));
    }
};

int main(int argc, char** argv) {
    TProgram program(argc, argv);
    TPlatformTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "PlatformTest.moc"
