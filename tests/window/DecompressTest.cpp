// The Decompress command through the real window, dialogs and message boxes: the report, the
// saved tiles, the clipboard, and every way the command can fail.
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Clipboard.h"
#include "Main.h"
#include "ModalDriver.h"
#include "Program.h"
#include "Report.h"
#include "StartUp.h"
#include "WindowTestSupport.h"

namespace {

const QString InvalidOffset = QString::fromUtf8(
    "Неверное значение адреса!\n Поставьте знак $ перед адресом либо введите адрес в десятичном формате");
const QString Sentinel = QStringLiteral("left by another program");

QString Shown(const std::string& report) { return QString::fromStdString(report).replace("\r\n", "\n"); }

}  // namespace

class TDecompressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TModalDriver> Driver;
    QString Image;

    QString PathOf(const char* name) const { return Dir->filePath(name); }

    // Runs the command with the offset text given and the dialogs answered as the driver was told.
    void Decompress(const QString& offsetText) {
        Form1->eAddress->setText(offsetText);
        Driver->InputHeldProbe = [this] { return IsHeldOpen(Image); };
        Form1->Button4->click();
        QVERIFY2(Driver->Done(), qPrintable(Driver->Problems()));
    }

    // The command ended in one box with this caption and text, with the input closed by the end (and
    // before the box unless told otherwise), and left neither a report nor a file it was not asked for.
    void ExpectEndedWith(const QString& caption, const QString& text, QMessageBox::Icon icon,
                         bool inputHeldDuringBox = false) {
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        const TShownBox& box = Driver->Boxes[0];
        QCOMPARE(box.Caption, caption);
        QCOMPARE(box.Text, text);
        QCOMPARE(box.Icon, icon);
        QCOMPARE(box.Buttons, QStringList{"OK"});
        QCOMPARE(box.InputHeld, inputHeldDuringBox);
        QVERIFY(!IsHeldOpen(Image));
        QCOMPARE(ClipboardText(), Sentinel);
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the input alone
    }

private slots:
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        Driver = std::make_unique<TModalDriver>();
        Image = PathOf("image.nes");
        QByteArray image(8000, '\x5A');
        const QByteArray stream = FiveHundredByteStream();
        image.replace(6699, stream.size(), stream);
        WriteBytes(Image, image);
        QGuiApplication::clipboard()->setText(Sentinel);
        Form1 = new TForm1;
        Form1->show();
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
        TClipboard::RefuseOpenForTesting = false;
        TFile::SizeTakenForTesting = nullptr;
    }

    void StartsAtTheFirstByteWithTheOffsetTextDollarZero() {
        WriteBytes(Image, QByteArray(1, '\0'));  // tile count 0: a stream of two fetched bytes
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Decompress(Form1->eAddress->text());
        QCOMPARE(Driver->Boxes[0].Text, Shown(DecompressReport(0, 2)));
        QCOMPARE(ReadBytes(PathOf("tiles.chr")), QByteArray());
    }

    // The example of the report: offset $1A2B and a stream of 500 bytes.
    void ReportsCopiesAndSavesTheStreamAtTheOffset() {
        const QByteArray oldContent("an older file the user chose to replace");
        WriteBytes(PathOf("tiles.chr"), oldContent);
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Decompress("$1A2B");

        const QString report =
            QString::fromUtf8("Размер архива - 500 байт\r\nАрхив находятся в интервале - $001A2B - $001C1E");
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        const TShownBox& box = Driver->Boxes[0];
        QCOMPARE(box.Caption, QStringLiteral("Information"));
        QCOMPARE(box.Icon, QMessageBox::Information);
        QCOMPARE(box.Buttons, QStringList{"OK"});
        QCOMPARE(box.Text, QString(report).replace("\r\n", "\n"));
        QCOMPARE(ClipboardText(), report);
        // The input stays open, shared for reading only, until the report box is closed.
        QVERIFY(box.InputHeld);
        QVERIFY(!IsHeldOpen(Image));
        QCOMPARE(ReadBytes(PathOf("tiles.chr")), QByteArray(160 * 16, '\0'));

        // Each dialog proposes the name last chosen in it; cancelling the save still reports.
        QString proposedOpen;
        QString proposedSave;
        Driver->Choose(Image, &proposedOpen).Cancel(&proposedSave).PressOk();
        QGuiApplication::clipboard()->setText(Sentinel);
        Decompress("$1A2B");
        QCOMPARE(proposedOpen, Image);
        QCOMPARE(proposedSave, PathOf("tiles.chr"));
        QCOMPARE(Driver->Boxes.size(), std::size_t{2});
        QCOMPARE(ClipboardText(), report);
    }

    void OffsetTextsOfOneValueGiveOneReport() {
        // Typed, or pasted from the context menu past the key filter.
        for (const char* text : {"$1a2b", "6699", "x1A2B", "0x1A2B", "+6699", "  $001A2B"}) {
            Driver = std::make_unique<TModalDriver>();
            Driver->Choose(Image).Cancel().PressOk();
            Decompress(text);
            QCOMPARE(Driver->Boxes.at(0).Text, Shown(DecompressReport(6699, 500)));
            if (QTest::currentTestFailed()) return;
        }
    }

    // Ten bytes before the end the read window is ten bytes long, and the stream is decoded from them.
    void DecodesAShortReadWindowAtTheEndOfTheFile() {
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Decompress("7990");
        QCOMPARE(Driver->Boxes.at(0).Caption, QStringLiteral("Information"));
        QVERIFY(Driver->Boxes.at(0).Text.contains("$001F36 - $"));
    }

    // Hexadecimal never cut: an offset from 16777216 on prints with seven digits.
    void ReportsAnOffsetBeyondSixHexDigits() {
        QFile file(Image);
        QVERIFY(file.resize(16777216 + 2));  // sparse: all zero, so tile count 0 at the offset
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Decompress("16777216");
        QCOMPARE(
            Driver->Boxes.at(0).Text,
            QString::fromUtf8("Размер архива - 2 байт\nАрхив находятся в интервале - $1000000 - $1000001"));
        QCOMPARE(ReadBytes(PathOf("tiles.chr")), QByteArray());
    }

    void CancellingTheOpenDialogChangesNothing() {
        Driver->Cancel();
        Decompress("$0");
        QVERIFY(Driver->Boxes.empty());
        QCOMPARE(ClipboardText(), Sentinel);
    }

    void InvalidOffsetTextsShowTheOffsetError() {
        for (const char* text : {"1A2B", "", "$", "$$1", "$100000000", "2147483648", "-", "6699 ", "$1A2G"}) {
            Driver = std::make_unique<TModalDriver>();
            Driver->Choose(Image).PressOk();
            Decompress(text);
            // The input is closed once the box has been closed.
            ExpectEndedWith("Error", InvalidOffset, QMessageBox::Critical, true);
            if (QTest::currentTestFailed()) return;
        }
    }

    // Past the end, at the end, or before the start: no read window, the input closed at once.
    void OffsetsOutsideTheFileAreARangeError() {
        for (const char* text : {"$FFFF", "8000", "-1", "$80000000", "$FFFFFFFF"}) {
            Driver = std::make_unique<TModalDriver>();
            Driver->Choose(Image).PressOk();
            Decompress(text);
            ExpectEndedWith(ProgramTitle, "Range check error.", QMessageBox::Critical);
            if (QTest::currentTestFailed()) return;
        }
    }

    // Missing at open time: typed in, or deleted between the dialog and the open.
    void AFileThatCannotBeOpenedNamesItsPath() {
        Driver->Choose(PathOf("none.nes")).PressOk();
        Decompress("$0");
        ExpectEndedWith(ProgramTitle,
                        "Cannot open the file \"" + PathOf("none.nes") + "\": No such file or directory.",
                        QMessageBox::Critical);

        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Image, nullptr, [this] { QFile::remove(Image); }).PressOk();
        Decompress("$0");
        QCOMPARE(Driver->Boxes.at(0).Text,
                 "Cannot open the file \"" + Image + "\": No such file or directory.");
    }

    // The file shrinks after its size was taken, as another program might cut it.
    void AShortReadIsAStreamReadError() {
        TFile::SizeTakenForTesting = [](const std::string& path) {
            QFile(QString::fromStdString(path)).resize(100);
        };
        Driver->Choose(Image).PressOk();
        Decompress("$10");
        ExpectEndedWith(ProgramTitle, "Stream read error.", QMessageBox::Critical);
    }

    void AnOutputThatCannotBeCreatedEndsWithoutAReport() {
        const QString output = PathOf("no such folder/tiles.chr");
        Driver->Choose(Image).Choose(output).PressOk();
        Decompress("$1A2B");
        ExpectEndedWith(ProgramTitle, "Cannot create the file \"" + output + "\": No such file or directory.",
                        QMessageBox::Critical);
    }

    // Opening a FIFO for reading would wait for a writer; the window refuses at once what is not a file.
    void OnlyARegularFileIsTakenAsInput() {
        const QString fifo = PathOf("fifo");
        QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
        Driver->Choose(fifo).PressOk();
        Decompress("$0");
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        QCOMPARE(Driver->Boxes[0].Text, "Cannot open the file \"" + fifo + "\": it is not a regular file.");
        QCOMPARE(ClipboardText(), Sentinel);
    }

    // A link stays a link: the file it names is replaced, or made when the link dangles.
    void AnOutputLinkIsWrittenThrough() {
        const QString link = PathOf("tiles-link.chr");
        const QString target = PathOf("made-through-link.chr");
        QVERIFY(QFile::link(target, link));
        Driver->Choose(Image).Choose(link).PressOk();
        Decompress("$1A2B");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadBytes(target), QByteArray(160 * 16, '\0'));
        QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

    // The input is still open, shared for reading only, when the output is created.
    void TheInputCannotBeItsOwnOutput() {
        const QByteArray before = ReadBytes(Image);
        Driver->Choose(Image).Choose(Image).PressOk();
        Decompress("$1A2B");
        ExpectEndedWith(ProgramTitle, "Cannot create the file \"" + Image + "\": the file is in use.",
                        QMessageBox::Critical);
        QCOMPARE(ReadBytes(Image), before);

        // Nor under another name for the same file.
        const QString hardLink = PathOf("hard.nes");
        QVERIFY(::link(Image.toLocal8Bit().constData(), hardLink.toLocal8Bit().constData()) == 0);
        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Image).Choose(hardLink).PressOk();
        Decompress("$1A2B");
        QCOMPARE(Driver->Boxes.at(0).Text,
                 "Cannot create the file \"" + hardLink + "\": the file is in use.");
        QCOMPARE(ReadBytes(Image), before);
    }

    void ADiskFullWhileWritingIsAStreamWriteError() {
        Driver->Choose(Image).Choose("/dev/full").PressOk();
        Decompress("$1A2B");
        ExpectEndedWith(ProgramTitle, "Stream write error.", QMessageBox::Critical);
    }

    // The tiles are saved already; no report box follows, and the clipboard keeps what it held.
    void AClipboardThatCannotBeOpenedEndsAfterTheSave() {
        TClipboard::RefuseOpenForTesting = true;
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Decompress("$1A2B");
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        QCOMPARE(Driver->Boxes[0].Caption, QString(ProgramTitle));
        QCOMPARE(Driver->Boxes[0].Text, QStringLiteral("Cannot open clipboard."));
        QVERIFY(!Driver->Boxes[0].InputHeld);
        QCOMPARE(ClipboardText(), Sentinel);
        QCOMPARE(ReadBytes(PathOf("tiles.chr")), QByteArray(160 * 16, '\0'));
    }
};

ZEDRIN_WINDOW_TEST_MAIN(TDecompressTest)
#include "DecompressTest.moc"
