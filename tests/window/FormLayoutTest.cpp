// The window as it opens, on every backend: its caption, its controls' captions and places, the
// offset text, and the key filter as the system hands it the typed characters.
#include "BackendTestSupport.h"

using TFormLayoutTest = TWindowTest;

TEST_F(TFormLayoutTest, LayoutIsTheDesignedOne) {
    EXPECT_EQ(Form1->Caption(), "BELMORIANTS CODEC");
    // 28 pixels in the designed font; a wider face may widen the label, never cut its caption.
    const int labelWidth = Form1->Label2->Bounds().Width;
    EXPECT_GE(labelWidth, 28);
    struct TRow {
        TControl* Control;
        std::string Caption;
        TBounds Bounds;
        const char* Designed;
    };
    // The buttons lie in the group box, placed in its client area.
    const TRow rows[] = {
        {Form1->Label2, Form1->Label2->Caption(), {32, 40, labelWidth, 13}, "Offset"},
        {Form1->eAddress, Form1->eAddress->Text(), {72, 32, 121, 21}, "$0"},
        {Form1->GroupBox1, Form1->GroupBox1->Caption(), {30, 79, 185, 89}, "Work with Data"},
        {Form1->Button3, Form1->Button3->Caption(), {40, 16, 113, 25}, "Compress"},
        {Form1->Button4, Form1->Button4->Caption(), {40, 48, 113, 25}, "Decompress"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Designed);
        EXPECT_EQ(row.Control->Bounds(), row.Bounds);
        EXPECT_EQ(row.Caption, row.Designed);
    }
}

// The designed width is a least width: a caption that the font draws wider widens its label.
TEST_F(TFormLayoutTest, ALabelIsNeverNarrowerThanItsCaption) {
    EXPECT_GE(Form1->Label2->Bounds().Width, CaptionWidthAsDrawn(*Form1->Label2));
    auto* wide = new TLabel(*Form1, "Offset of the packed stream");  // the form owns it
    wide->SetBounds(32, 60, 28, 13);
    ASSERT_GT(CaptionWidthAsDrawn(*wide), 28);
    EXPECT_GE(wide->Bounds().Width, CaptionWidthAsDrawn(*wide));
    EXPECT_EQ(wide->Bounds().Height, 13);
}

TEST_F(TFormLayoutTest, KeyFilterTakesOnlyWhatAnOffsetIsTypedWith) {
    struct TCase {
        const char* Typed;
        const char* Expected;
    };
    const TCase cases[] = {
        {"$1a2B", "$1a2B"},  {"0123456789abcdefABCDEF", "0123456789abcdefABCDEF"},
        {"g -+xX.Gz\t", ""}, {"$$1", "$$1"},
        {"\r\x1bж", ""},  // Enter, Escape and a Cyrillic letter type nothing
        {"$12\b", "$1"},  // Backspace deletes
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Form1->eAddress->SetText("");
        Form1->eAddress->Type(c.Typed);
        EXPECT_EQ(Form1->eAddress->Text(), c.Expected);
    }
}

// The control-key shortcuts reach the field as control characters, and the filter drops them:
// paste, cut, copy and undo do nothing in it.
TEST_F(TFormLayoutTest, ShortcutsDoNothingInTheOffsetField) {
    PutOnClipboard("999");
    Form1->eAddress->SetText("$12");
    Form1->eAddress->Type("\x16\x18\x03");  // Ctrl+V, Ctrl+X, Ctrl+C
    EXPECT_EQ(Form1->eAddress->Text(), "$12");
    EXPECT_EQ(TClipboard::UnicodeText(), "999");
    Form1->eAddress->Type("3\x1a");  // Ctrl+Z
    EXPECT_EQ(Form1->eAddress->Text(), "$123");
}
