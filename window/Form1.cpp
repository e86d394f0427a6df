#include <QFontDatabase>
#include <QIcon>
#include <algorithm>

#include "Main.h"

TForm1* Form1 = nullptr;

namespace {

constexpr const char* FormFont = "MS Sans Serif";

}  // namespace

// The layout is in pixels for 96 dots per inch, as the window was designed; nothing moves when it
// is resized. Controls are created in tab order, so the offset field holds the focus at start.
TForm1::TForm1() {
    setWindowTitle(QStringLiteral("BELMORIANTS CODEC"));
    setWindowIcon(QIcon(QStringLiteral(":/zedrin/icon.png")));
    // 8 points in the designed face where the desktop has it, else in the desktop's own face.
    QFont font = this->font();
    if (QFontDatabase::families().contains(QLatin1String(FormFont))) font.setFamily(QLatin1String(FormFont));
    font.setPointSize(8);
    setFont(font);

    Label2 = new QLabel(QStringLiteral("Offset"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Sized to its caption as the designed font draws it; a wider face widens it rather than cut it.
    Label2->setGeometry(32, 40, std::max(28, Label2->fontMetrics().horizontalAdvance(Label2->text()) + 1),
                        13);

    eAddress = new TEdit(this);
    eAddress->setObjectName(QStringLiteral("eAddress"));
    eAddress->setGeometry(72, 32, 121, 21);
    eAddress->setText(QStringLiteral("$0"));
    eAddress->OnKeyPress = [this](QObject* sender, char& key) { eAddressKeyPress(sender, key); };

    GroupBox1 = new QGroupBox(QStringLiteral("Work with Data"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(30, 79, 185, 89);

    Button3 = new TButton(QStringLiteral("Compress"), GroupBox1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(40, 16, 113, 25);
    Button3->OnClick = [this](QObject* sender) { Button1Click(sender); };

    Button4 = new TButton(QStringLiteral("Decompress"), GroupBox1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(40, 48, 113, 25);
    Button4->OnClick = [this](QObject* sender) { Button2Click(sender); };

    OpenDialog1 = new TFileDialog(TFileDialog::TKind::Open, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    SaveDialog1 = new TFileDialog(TFileDialog::TKind::Save, this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    XPManifest1 = new TThemeManifest(this);
    XPManifest1->setObjectName(QStringLiteral("XPManifest1"));

    setTabOrder(eAddress, Button3);
    setTabOrder(Button3, Button4);
    eAddress->setFocus();
    SetOuterBounds(1089, 167, 260, 285);
}
