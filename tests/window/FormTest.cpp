// The window as it opens, as Qt shows it: its font, frame, icon, the controls' names and parents,
// the focus, and the keys of the offset field as Qt delivers them.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "Clipboard.h"
#include "Main.h"
#include "Program.h"
#include "StartUp.h"
#include "WindowTestSupport.h"
#include "qt/QtObjects.h"

class TFormTest : public QObject {
    Q_OBJECT

    // The Qt widgets beneath the form and its controls.
    static QWidget* Form() { return &QtWidgetOf(*Form1); }
    static QLabel* Label2() { return QtWidget<QLabel>(Form1->Label2); }
    static QLineEdit* EAddress() { return QtWidget<QLineEdit>(Form1->eAddress); }
    static QGroupBox* GroupBox1() { return QtWidget<QGroupBox>(Form1->GroupBox1); }
    static QPushButton* Button3() { return QtWidget<QPushButton>(Form1->Button3); }
    static QPushButton* Button4() { return QtWidget<QPushButton>(Form1->Button4); }

private slots:
    void init() {
        Form1 = new TForm1;
        Form()->show();
        QVERIFY(QTest::qWaitForWindowActive(Form()));
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    // The places and captions are held on every backend (FormLayoutTest); here what Qt alone tells.
    void LayoutIsTheDesignedOne() {
        QCOMPARE(Form()->font().pointSize(), 8);
        QVERIFY(Label2()->width() >= Label2()->fontMetrics().horizontalAdvance("Offset"));
        QCOMPARE(Form()->frameGeometry().size(), QSize(260, 285));
        const QSize icon = Form()->windowIcon().availableSizes().value(0);
        QCOMPARE(icon, QSize(437, 407));

        const std::pair<QWidget*, QWidget*> parents[] = {
            {Label2(), Form()},       {EAddress(), Form()},     {GroupBox1(), Form()},
            {Button3(), GroupBox1()}, {Button4(), GroupBox1()},
        };
        const QStringList names = {"Label2", "eAddress", "GroupBox1", "Button3", "Button4"};
        for (std::size_t i = 0; i < std::size(parents); ++i) {
            QCOMPARE(parents[i].first->objectName(), names[static_cast<int>(i)]);
            QCOMPARE(parents[i].first->parentWidget(), parents[i].second);
        }
        // Creation order is the table's, and the dialogs and manifest are there without being shown.
        QCOMPARE(Form()->children().indexOf(Label2()), 0);
        QCOMPARE(QtObjectOf(*Form1->OpenDialog1).objectName(), QStringLiteral("OpenDialog1"));
        QCOMPARE(QtObjectOf(*Form1->SaveDialog1).objectName(), QStringLiteral("SaveDialog1"));
        QCOMPARE(QtObjectOf(*Form1->XPManifest1).parent(), Form());

        // No access keys, no default button, and the controls stay where they are on a resize.
        QVERIFY(!Button3()->text().contains('&') && !Button4()->text().contains('&'));
        QVERIFY(!Button3()->isDefault() && !Button4()->isDefault());
        Form()->resize(500, 500);
        QCOMPARE(Button4()->geometry(), QRect(40, 48, 113, 25));
    }

    void FocusStartsInTheOffsetFieldAndTabsThroughTheButtons() {
        QCOMPARE(QApplication::focusWidget(), EAddress());
        QCOMPARE(Label2()->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(EAddress(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button3());
        QTest::keyClick(Button3(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Button4());
    }

    // The offscreen screen (800 x 600) cannot show the window at its stored left of 1089.
    void StaysWhollyVisibleOnASmallScreen() {
        const QRect screen = Form()->screen()->availableGeometry();
        QVERIFY(screen.width() < 1089 + 260);
        QVERIFY(screen.contains(Form()->frameGeometry()));
        QCOMPARE(Form()->frameGeometry().top(), 167);
        QCOMPARE(Form()->frameGeometry().right(), screen.right());
    }

    // The key filter itself is held on every backend (FormLayoutTest); here the keys as Qt sends them.
    void ShortcutsDoNothingButKeysThatTypeNothingWork() {
        QGuiApplication::clipboard()->setText("999");
        EAddress()->setText("$12");
        EAddress()->setFocus();
        EAddress()->end(false);
        // Qt Test sends the shortcuts as letters with the control key; a keyboard sends the control
        // characters themselves. Both must be dropped.
        QTest::keyClick(EAddress(), Qt::Key_V, Qt::ControlModifier);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(EAddress(), &paste);
        EAddress()->selectAll();
        QTest::keyClick(EAddress(), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(EAddress(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(EAddress()->text(), QStringLiteral("$12"));
        QCOMPARE(ClipboardText(), QStringLiteral("999"));

        EAddress()->end(false);
        QTest::keyClick(EAddress(), Qt::Key_3);
        QTest::keyClick(EAddress(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(EAddress()->text(), QStringLiteral("$123"));

        QTest::keyClick(EAddress(), Qt::Key_Home);
        QTest::keyClick(EAddress(), Qt::Key_Delete);
        QCOMPARE(EAddress()->text(), QStringLiteral("123"));
        QTest::keyClick(EAddress(), Qt::Key_Right);
        QTest::keyClick(EAddress(), Qt::Key_Backspace);
        QCOMPARE(EAddress()->text(), QStringLiteral("23"));
        QTest::keyClick(EAddress(), Qt::Key_End);
        QTest::keyClick(EAddress(), Qt::Key_Left);
        QTest::keyClicks(EAddress(), "$");
        QCOMPARE(EAddress()->text(), QStringLiteral("2$3"));
    }

    // Paste from the context menu is not filtered: such text reaches the offset conversion as it is.
    void PastedTextIsNotFiltered() {
        QGuiApplication::clipboard()->setText("x1A2B -");
        EAddress()->clear();
        EAddress()->paste();
        QCOMPARE(EAddress()->text(), QStringLiteral("x1A2B -"));
    }
};

ZEDRIN_WINDOW_TEST_MAIN(TFormTest)
#include "FormTest.moc"
