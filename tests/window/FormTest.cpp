// The window as it opens: its caption, icon, controls and their places, the focus, and the key
// filter of the offset field.
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include "Clipboard.h"
#include "Main.h"
#include "Program.h"
#include "StartUp.h"
#include "WindowTestSupport.h"

class TFormTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Form1 = new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    void LayoutIsTheDesignedOne() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("BELMORIANTS CODEC"));
        QCOMPARE(Form1->font().pointSize(), 8);
        // 28 pixels in the designed font; a wider face may widen the label, never cut its caption.
        QVERIFY(Form1->Label2->width() >= 28);
        QVERIFY(Form1->Label2->width() >= Form1->Label2->fontMetrics().horizontalAdvance("Offset"));
        QCOMPARE(Form1->frameGeometry().size(), QSize(260, 285));
        const QSize icon = Form1->windowIcon().availableSizes().value(0);
        QCOMPARE(icon, QSize(437, 407));

        struct TRow {
            QWidget* Control;
            const char* Name;
            QWidget* Parent;
            QRect Bounds;
            QString Caption;
        };
        const std::vector<TRow> rows = {
            {Form1->Label2, "Label2", Form1, {32, 40, Form1->Label2->width(), 13}, Form1->Label2->text()},
            {Form1->eAddress, "eAddress", Form1, {72, 32, 121, 21}, Form1->eAddress->text()},
            {Form1->GroupBox1, "GroupBox1", Form1, {30, 79, 185, 89}, Form1->GroupBox1->title()},
            {Form1->Button3, "Button3", Form1->GroupBox1, {40, 16, 113, 25}, Form1->Button3->text()},
            {Form1->Button4, "Button4", Form1->GroupBox1, {40, 48, 113, 25}, Form1->Button4->text()},
        };
        const QStringList captions = {"Offset", "$0", "Work with Data", "Compress", "Decompress"};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TRow& row = rows[i];
            QCOMPARE(row.Control->objectName(), QString(row.Name));
            QCOMPARE(row.Control->parentWidget(), row.Parent);
            QCOMPARE(row.Control->geometry(), row.Bounds);
            QCOMPARE(row.Caption, captions[static_cast<int>(i)]);
        }
        // Creation order is the table's, and the dialogs and manifest are there without being shown.
        QCOMPARE(Form1->children().indexOf(Form1->Label2), 0);
        QCOMPARE(Form1->OpenDialog1->objectName(), QStringLiteral("OpenDialog1"));
        QCOMPARE(Form1->SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
        QCOMPARE(Form1->XPManifest1->parent(), Form1);

        // No access keys, no default button, and the controls stay where they are on a resize.
        QVERIFY(!Form1->Button3->text().contains('&') && !Form1->Button4->text().contains('&'));
        QVERIFY(!Form1->Button3->isDefault() && !Form1->Button4->isDefault());
        Form1->resize(500, 500);
        QCOMPARE(Form1->Button4->geometry(), QRect(40, 48, 113, 25));
    }

    void FocusStartsInTheOffsetFieldAndTabsThroughTheButtons() {
        QCOMPARE(QApplication::focusWidget(), Form1->eAddress);
        QCOMPARE(Form1->Label2->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(Form1->eAddress, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form1->Button3);
        QTest::keyClick(Form1->Button3, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form1->Button4);
    }

    // The offscreen screen (800 x 600) cannot show the window at its stored left of 1089.
    void StaysWhollyVisibleOnASmallScreen() {
        const QRect screen = Form1->screen()->availableGeometry();
        QVERIFY(screen.width() < 1089 + 260);
        QVERIFY(screen.contains(Form1->frameGeometry()));
        QCOMPARE(Form1->frameGeometry().top(), 167);
        QCOMPARE(Form1->frameGeometry().right(), screen.right());
    }

    void KeyFilterTakesOnlyWhatAnOffsetIsTypedWith() {
        struct TCase {
            const char* Typed;
            const char* Expected;
        };
        const TCase cases[] = {
            {"$1a2B", "$1a2B"},
            {"0123456789abcdefABCDEF", "0123456789abcdefABCDEF"},
            {"g -+xX.Gz\t", ""},
            {"$$1", "$$1"},
        };
        for (const TCase& c : cases) {
            Form1->eAddress->clear();
            QTest::keyClicks(Form1->eAddress, QString::fromLatin1(c.Typed));
            QCOMPARE(Form1->eAddress->text(), QString::fromLatin1(c.Expected));
        }
        // Enter, Escape and a Cyrillic letter type nothing here.
        Form1->eAddress->setText("$12");
        QTest::keyClick(Form1->eAddress, Qt::Key_Return);
        QTest::keyClick(Form1->eAddress, Qt::Key_Escape);
        QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ж"));
        QApplication::sendEvent(Form1->eAddress, &cyrillic);
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("$12"));
    }

    void ShortcutsDoNothingButKeysThatTypeNothingWork() {
        QGuiApplication::clipboard()->setText("999");
        Form1->eAddress->setText("$12");
        Form1->eAddress->setFocus();
        Form1->eAddress->end(false);
        // Qt Test sends the shortcuts as letters with the control key; a keyboard sends the control
        // characters themselves. Both must be dropped.
        QTest::keyClick(Form1->eAddress, Qt::Key_V, Qt::ControlModifier);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(Form1->eAddress, &paste);
        Form1->eAddress->selectAll();
        QTest::keyClick(Form1->eAddress, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(Form1->eAddress, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("$12"));
        QCOMPARE(ClipboardText(), QStringLiteral("999"));

        Form1->eAddress->end(false);
        QTest::keyClick(Form1->eAddress, Qt::Key_3);
        QTest::keyClick(Form1->eAddress, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("$123"));

        QTest::keyClick(Form1->eAddress, Qt::Key_Home);
        QTest::keyClick(Form1->eAddress, Qt::Key_Delete);
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("123"));
        QTest::keyClick(Form1->eAddress, Qt::Key_Right);
        QTest::keyClick(Form1->eAddress, Qt::Key_Backspace);
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("23"));
        QTest::keyClick(Form1->eAddress, Qt::Key_End);
        QTest::keyClick(Form1->eAddress, Qt::Key_Left);
        QTest::keyClicks(Form1->eAddress, "$");
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("2$3"));
    }

    // Paste from the context menu is not filtered: such text reaches the offset conversion as it is.
    void PastedTextIsNotFiltered() {
        QGuiApplication::clipboard()->setText("x1A2B -");
        Form1->eAddress->clear();
        Form1->eAddress->paste();
        QCOMPARE(Form1->eAddress->text(), QStringLiteral("x1A2B -"));
    }
};

ZEDRIN_WINDOW_TEST_MAIN(TFormTest)
#include "FormTest.moc"
