// The commands through the real Qt dialogs and message boxes, answered as a user does: the name
// typed into the dialog's name field, the name last chosen proposed by the dialog itself, and each
// kind of box with its icon, caption and one OK button.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Main.h"
#include "ModalDriver.h"
#include "Program.h"
#include "StartUp.h"
#include "WindowTestSupport.h"
#include "qt/QtObjects.h"

class TDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TModalDriver> Driver;
    QString Image;

    QString PathOf(const char* name) const { return Dir->filePath(name); }

    // Through the Qt widgets beneath the controls, as the user's click and typing reach them.
    void Click(TButton* button, const QString& offsetText = QStringLiteral("$1A2B")) {
        QtWidget<QLineEdit>(Form1->eAddress)->setText(offsetText);
        Driver->InputHeldProbe = [this] { return IsHeldOpen(Image.toStdString()); };
        QtWidget<QPushButton>(button)->click();
        QVERIFY2(Driver->Done(), qPrintable(Driver->Problems()));
    }

    void ExpectBox(const QString& caption, const QString& text, QMessageBox::Icon icon) {
        QCOMPARE(Driver->Boxes.size(), std::size_t{1});
        const TShownBox& box = Driver->Boxes[0];
        QCOMPARE(box.Caption, caption);
        QCOMPARE(box.Text, text);
        QCOMPARE(box.Icon, icon);
        QCOMPARE(box.Buttons, QStringList{"OK"});
    }

private slots:
    void init() {
        Dir = std::make_unique<QTemporaryDir>();
        Driver = std::make_unique<TModalDriver>();
        Image = PathOf("image.nes");
        QByteArray image(8000, '\x5A');
        const QByteArray stream = QByteArray::fromStdString(FiveHundredByteStream());
        image.replace(6699, stream.size(), stream);
        WriteBytes(Image, image);
        Form1 = new TForm1;
        QtWidgetOf(*Form1).show();
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    // The example of the report: offset $1A2B and a stream of 500 bytes; the box breaks its line.
    void TheReportGoesThroughTheRealDialogsAndBox() {
        Driver->Choose(Image).Choose(PathOf("tiles.chr")).PressOk();
        Click(Form1->Button4);
        const QString report =
            QString::fromUtf8("Размер архива - 500 байт\r\nАрхив находятся в интервале - $001A2B - $001C1E");
        ExpectBox("Information", QString(report).replace("\r\n", "\n"), QMessageBox::Information);
        QCOMPARE(ClipboardText(), report);
        QVERIFY(Driver->Boxes[0].InputHeld);
        QCOMPARE(ReadBytes(PathOf("tiles.chr")), QByteArray(160 * 16, '\0'));

        // Each dialog shows the name last chosen in it.
        QString proposedOpen;
        QString proposedSave;
        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Image, &proposedOpen).Cancel(&proposedSave).PressOk();
        Click(Form1->Button4);
        QCOMPARE(proposedOpen, Image);
        QCOMPARE(proposedSave, PathOf("tiles.chr"));
    }

    void EachKindOfBoxHasItsIconCaptionAndOneOkButton() {
        Driver->Choose(Image).PressOk();
        Click(Form1->Button4, QStringLiteral("1A2B"));
        ExpectBox("Error",
                  QString::fromUtf8("Неверное значение адреса!\n Поставьте знак $ перед адресом либо введите "
                                    "адрес в десятичном формате"),
                  QMessageBox::Critical);

        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(Image).PressOk();
        Click(Form1->Button4, QStringLiteral("$FFFF"));
        ExpectBox(ProgramTitle, "Range check error.", QMessageBox::Critical);

        WriteBytes(PathOf("large.chr"), QByteArray(4097, '\0'));
        Driver = std::make_unique<TModalDriver>();
        Driver->Choose(PathOf("large.chr")).PressOk();
        Click(Form1->Button3);
        ExpectBox("Warning", QString::fromUtf8("Нельзя сжать файлы больше 4 кБ!"), QMessageBox::Warning);
    }
};

ZEDRIN_WINDOW_TEST_MAIN(TDialogsTest)
#include "DialogsTest.moc"
