#include "Main.h"

TForm1* Form1 = nullptr;

// The layout is in pixels for 96 dots per inch, as the window was designed; nothing moves when it
// is resized. Controls are created in tab order, so the offset field holds the focus at start.
TForm1::TForm1() {
    SetCaption("BELMORIANTS CODEC");
    SetMainIcon();
    SetFont("MS Sans Serif", 8);

    Label2 = new TLabel(*this, "Offset");
    Label2->SetName("Label2");
    Label2->SetBounds(32, 40, 28, 13);

    eAddress = new TEdit(*this);
    eAddress->SetName("eAddress");
    eAddress->SetBounds(72, 32, 121, 21);
    eAddress->SetText("$0");
    eAddress->OnKeyPress = [this](TObject* sender, char& key) { eAddressKeyPress(sender, key); };

    GroupBox1 = new TGroupBox(*this, "Work with Data");
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetBounds(30, 79, 185, 89);

    Button3 = new TButton(*GroupBox1, "Compress");
    Button3->SetName("Button3");
    Button3->SetBounds(40, 16, 113, 25);
    Button3->OnClick = [this](TObject* sender) { Button1Click(sender); };

    Button4 = new TButton(*GroupBox1, "Decompress");
    Button4->SetName("Button4");
    Button4->SetBounds(40, 48, 113, 25);
    Button4->OnClick = [this](TObject* sender) { Button2Click(sender); };

    OpenDialog1 = new TFileDialog(TFileDialog::TKind::Open, *this);
    OpenDialog1->SetName("OpenDialog1");
    SaveDialog1 = new TFileDialog(TFileDialog::TKind::Save, *this);
    SaveDialog1->SetName("SaveDialog1");
    XPManifest1 = new TThemeManifest(*this);
    XPManifest1->SetName("XPManifest1");

    eAddress->SetFocus();
    SetOuterBounds(1089, 167, 260, 285);
}
