// The window as it opens, as Qt shows it: its font, frame, icon, the controls' names and parents,
// the focus, and the keys of the offset field as Qt delivers them.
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

    // The places and captions are held on every backend (FormLayoutTest); here what Qt alone tells.
    void LayoutIsTheDesignedOne() {
        QCOMPARE(Form1->font().pointSize(), 8);
        QVERIFY(Form1->Label2->width() >= Form1->Label2->fontMetrics().horizontalAdvance("Offset"));
        QCOMPARE(Form1->frameGeometry().size(), QSize(260, 285));
        const QSize icon = Form1->windowIcon().availableSizes().value(0);
        QCOMPARE(icon, QSize(437, 407));

        const std::pair<QWidget*, QWidget*> parents[] = {
            {Form1->Label2, Form1},
            {Form1->eAddress, Form1},
            {Form1->GroupBox1, Form1},
            {Form1->Button3, Form1->GroupBox1},
            {Form1->Button4, Form1->GroupBox1},
        };
        const QStringList names = {"Label2", "eAddress", "GroupBox1", "Button3", "Button4"};
        for (std::size_t i = 0; i < std::size(parents); ++i) {
            QCOMPARE(parents[i].first->objectName(), names[static_cast<int>(i)]);
            QCOMPARE(parents[i].first->parentWidget(), parents[i].second);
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

    // The key filter itself is held on every backend (FormLayoutTest); here the keys as Qt sends them.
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
