// The Compress command through the real window, dialogs and message boxes, and a round trip
// through both commands in one run of the program.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Main.h"
#include "ModalDriver.h"
#include "Program.h"
#include "Report.h"
#include "StartUp.h"
#include "WindowTestSupport.h"

namespace {

const QString TooLarge = QString::fromUtf8("Нельзя сжать файлы больше 4 кБ!");
const QByteArray OneZeroTile("\x01\x00\x0F\xE0", 4);

}  // namespace

class TCompressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TModalDriver> Driver;
    QString Tiles;
    QString Packed;
    bool InputHeldAtSave = true;

    // Picks Tiles, then output in the save dialog, noting whether the input was still open then;
    // with a box expected after the save, presses its OK.
    void CompressTo(const QString& output, bool thenBox = false) {
        Driver->Choose(Tiles).Choose(output, nullptr, [this] { InputHeldAtSave = IsHeldOpen(Tiles); });
        if (thenBox) Driver->PressOk();
        Run();
    }

    void Run() {
        Form1->Button3->click();
        QVERIFY2(Driver->Done(), qPrintable(Driver->Problems()));
        QVERIFY(!IsHeldOpen(Tiles));
    }

    void ExpectErrorReport(const QString& text) {
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        QCOMPARE(Driver->Boxes[0].Caption, QString(ProgramTitle));
        QCOMPARE(Driver->Boxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(Driver->Boxes[0].Text, text);
    }

private slots:
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        Driver = std::make_unique<TModalDriver>();
        Tiles = Dir->filePath("tiles.chr");
        Packed = Dir->filePath("packed.bin");
        InputHeldAtSave = true;
        Form1 = new TForm1;
        Form1->show();
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
        TFile::SizeTakenForTesting = nullptr;
    }

    // Only whole tiles are coded; whatever the offset field holds, even an invalid text, is not used.
    void SavesThePackedStreamOfTheWholeTiles() {
        const std::pair<QByteArray, QByteArray> cases[] = {
            {QByteArray(), QByteArray(1, '\0')},
            {QByteArray(15, '\x77'), QByteArray(1, '\0')},
            {QByteArray(16, '\0'), OneZeroTile},
            {QByteArray(16, '\0') + '\xFF', OneZeroTile},
        };
        for (const auto& [input, expected] : cases) {
            Driver = std::make_unique<TModalDriver>();
            WriteBytes(Tiles, input);
            Form1->eAddress->setText("1A2B -");
            CompressTo(Packed);
            QVERIFY(Driver->Boxes.empty());
            QVERIFY(!InputHeldAtSave);
            QCOMPARE(ReadBytes(Packed), expected);
            if (QTest::currentTestFailed()) return;
        }
    }

    // 4095 bytes still hold 255 whole tiles; from 4096 on the tiles no longer fit the tile count.
    void RefusesFilesOfMoreThan255Tiles() {
        for (const int size : {4080, 4095, 4096, 4097}) {
            Driver = std::make_unique<TModalDriver>();
            WriteBytes(Tiles, QByteArray(size, '\0'));
            const bool refused = size >= 4096;
            if (refused)
                Driver->Choose(Tiles).PressOk();
            else
                Driver->Choose(Tiles).Cancel();
            Run();
            QCOMPARE(Driver->Boxes.size(), std::size_t{refused ? 1u : 0u});
            if (refused) {
                QCOMPARE(Driver->Boxes[0].Caption, QStringLiteral("Warning"));
                QCOMPARE(Driver->Boxes[0].Icon, QMessageBox::Warning);
                QCOMPARE(Driver->Boxes[0].Text, TooLarge);
                QCOMPARE(Driver->Boxes[0].Buttons, QStringList{"OK"});
            }
            QVERIFY(!QFile::exists(Packed));
            if (QTest::currentTestFailed()) return;
        }
    }

    // The input is closed before the save dialog opens, so it can take the stream itself.
    void TheInputChosenAsOutputIsReplacedByTheStream() {
        WriteBytes(Tiles, QByteArray(16, '\0'));
        CompressTo(Tiles);
        QCOMPARE(ReadBytes(Tiles), OneZeroTile);
    }

    void CancellingEitherDialogWritesNothing() {
        WriteBytes(Tiles, QByteArray(16, '\0'));
        Driver->Cancel();
        Run();
        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Tiles).Cancel();
        Run();
        QVERIFY(Driver->Boxes.empty());
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tiles.chr"});
    }

    void FailuresShowTheDefaultErrorReport() {
        Driver->Choose(Dir->filePath("none.chr")).PressOk();
        Run();
        ExpectErrorReport("Cannot open the file \"" + Dir->filePath("none.chr") +
                          "\": No such file or directory.");

        WriteBytes(Tiles, QByteArray(160, '\x3C'));
        TFile::SizeTakenForTesting = [](const std::string& path) {
            QFile(QString::fromStdString(path)).resize(50);
        };
        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Tiles).PressOk();
        Run();
        ExpectErrorReport("Stream read error.");
        TFile::SizeTakenForTesting = nullptr;

        const QString folderless = Dir->filePath("no such folder/packed.bin");
        Driver = std::make_unique<TModalDriver>();
        CompressTo(folderless, true);
        ExpectErrorReport("Cannot create the file \"" + folderless + "\": No such file or directory.");

        Driver = std::make_unique<TModalDriver>();
        CompressTo("/dev/full", true);
        ExpectErrorReport("Stream write error.");
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tiles.chr"});
    }

    // A device has no size: read as a file it would give a stream of whatever it sent first.
    void ADeviceIsNotTakenAsTiles() {
        const QString device = Dir->filePath("random.chr");
        QVERIFY(QFile::link("/dev/urandom", device));
        Driver->Choose(device).PressOk();
        Run();
        ExpectErrorReport("Cannot open the file \"" + device + "\": it is not a regular file.");
        QVERIFY(!QFile::exists(Packed));
    }

    // The row that a Compress coded last is the row that the next Decompress starts from: a stream
    // whose rows all repeat the row before them decodes to eight copies of it, in every later
    // Decompress of the run too.
    void ADecompressStartsFromTheRowTheLastCommandLeft() {
        QByteArray tile(16, '\0');
        tile[7] = '\x5A';   // row 7, low plane
        tile[15] = '\x3C';  // row 7, high plane
        WriteBytes(Tiles, tile);
        CompressTo(Packed);
        const QByteArray repeats("\x01\xFF\x80", 3);  // one tile that keeps the tables, eight repeated rows
        WriteBytes(Dir->filePath("repeats.pk"), repeats);
        const QByteArray expected = QByteArray(8, '\x5A') + QByteArray(8, '\x3C');
        for (const char* output : {"first.chr", "second.chr"}) {
            Driver = std::make_unique<TModalDriver>();
            Driver->Choose(Dir->filePath("repeats.pk")).Choose(Dir->filePath(output)).PressOk();
            Form1->eAddress->setText("$0");
            Form1->Button4->click();
            QVERIFY2(Driver->Done(), qPrintable(Driver->Problems()));
            QCOMPARE(ReadBytes(Dir->filePath(output)), expected);
        }
    }

    // Both commands in one run: a real bank compressed, then its stream decompressed at offset 0.
    void RoundTripsARealBankThroughBothCommands() {
        const QString bank = QStringLiteral(ZEDRIN_CORPUS_DIR "/chr/nes-homebrew-brainfuck.chr");
        if (!QFile::exists(bank)) QSKIP("the shared corpus is not here");
        const QByteArray original = ReadBytes(bank);
        WriteBytes(Tiles, original);
        CompressTo(Packed);
        const QByteArray stream = ReadBytes(Packed);
        QVERIFY(stream.size() > 1);

        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Packed).Choose(Dir->filePath("back.chr")).PressOk();
        Form1->eAddress->setText("$0");
        Form1->Button4->click();
        QVERIFY2(Driver->Done(), qPrintable(Driver->Problems()));
        QCOMPARE(ReadBytes(Dir->filePath("back.chr")), original);
        const auto consumed = static_cast<std::uint32_t>(stream.size() + stream.size() % 2);
        QCOMPARE(Driver->Boxes.at(0).Text,
                 QString::fromStdString(DecompressReport(0, consumed)).replace("\r\n", "\n"));
    }
};

ZEDRIN_WINDOW_TEST_MAIN(TCompressTest)
#include "CompressTest.moc"
