/*
 * Implements the controls on Qt widgets: each control class also derives from its native Qt class,
 * and the TControl part reaches that widget as NativeWidget. Text crosses as UTF-8 converted to
 * QString. The form keeps a wanted outer rectangle and applies it again when shown, once the
 * desktop's frame can be subtracted. A typed key is turned into one code page 1251 character for
 * the OnKeyPress filter, and the filter's answer decides whether QLineEdit handles the key or a
 * replacement is inserted. Handlers run inside RunGuarded.
 */
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "CodePage1251.h"
#include "Controls.h"
#include "Program.h"

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TControl::SetName(const std::string& name) { NativeWidget.setObjectName(FromUtf8(name)); }

void TControl::SetBounds(int left, int top, int width, int height) {
    NativeWidget.setGeometry(left, top, width, height);
}

// A top-level window's geometry is in screen coordinates, so for the form the client area is
// reported at 0, 0 with its size. A child's geometry is already relative to its parent.
TBounds TControl::Bounds() {
    const QRect bounds =
        NativeWidget.isWindow() ? QRect(QPoint(0, 0), NativeWidget.size()) : NativeWidget.geometry();
    return {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

TForm::TForm() : TControl(this) {}

void TForm::SetCaption(const std::string& caption) { setWindowTitle(FromUtf8(caption)); }

std::string TForm::Caption() const { return windowTitle().toStdString(); }

// The icon is compiled into the program as a Qt resource; dialogs and message boxes take it too.
void TForm::SetMainIcon() {
    const QIcon icon(QStringLiteral(":/zedrin/icon.png"));
    setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
}

void TForm::SetFont(const std::string& face, int points) {
    QFont font = this->font();
    // The face is used only if it is installed; otherwise the current family stays and only the
    // size changes.
    if (QFontDatabase::families().contains(FromUtf8(face))) font.setFamily(FromUtf8(face));
    font.setPointSize(points);
    setFont(font);
}

void TForm::SetOuterBounds(int left, int top, int width, int height) {
    // Kept so that showEvent can apply it again once the frame's size is known.
    OuterBounds = QRect(left, top, width, height);
    ApplyOuterBounds();
}

void TNativeForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyOuterBounds();
    // The frame's size is known only once the desktop has framed the window.
    QTimer::singleShot(0, this, [this] { ApplyOuterBounds(); });
}

void TNativeForm::ApplyOuterBounds() {
    // Null until SetOuterBounds is called: a form never given bounds keeps the size and place Qt
    // chose.
    if (OuterBounds.isNull()) return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // Before the window is shown it has no frame, so the whole outer size goes to the client. Once
    // shown, the frame's extra size is subtracted: with an outer width of 400, a frame 408 wide
    // and a client 400 wide, the client is resized to 392.
    const int frameWidth = isVisible() ? frame.width() - client.width() : 0;
    const int frameHeight = isVisible() ? frame.height() - client.height() : 0;
    resize(OuterBounds.width() - frameWidth, OuterBounds.height() - frameHeight);

    QPoint topLeft = OuterBounds.topLeft();
    // The screen under the wanted top-left corner, else the primary one; with no screen at all the
    // position is not clamped.
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // Keeps the outer rectangle inside the available area: with an area 1920 wide, a width of
        // 400 and x = 1800, min gives 1520. A window wider than the area goes to the area's left
        // edge, because max is applied last.
        topLeft.setX(
            std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - OuterBounds.width())));
        topLeft.setY(
            std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - OuterBounds.height())));
    }
    move(topLeft);
}

TLabel::TLabel(TControl& parent, const std::string& caption)
    : TNativeLabel(FromUtf8(caption), &parent.Native()), TControl(this) {}

std::string TLabel::Caption() const { return text().toStdString(); }

void TLabel::SetBounds(int left, int top, int width, int height) {
    // The width is at least the caption's advance in the current font plus one pixel, so a
    // requested width can only grow.
    TControl::SetBounds(left, top, std::max(width, fontMetrics().horizontalAdvance(text()) + 1), height);
}

// Gives the one character that the filter sees, or false when the key types nothing for it. Alt
// combinations give nothing. Ctrl with a letter gives 1 to 26 ('V' - 'A' + 1 = 22), and Ctrl with
// any other key gives nothing.
bool TypedCharacter(const QKeyEvent& event, char& key) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::AltModifier) return false;
    if (modifiers & Qt::ControlModifier) {
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
            key = static_cast<char>(event.key() - Qt::Key_A + 1);
            return true;
        }
        return false;
    }
    switch (event.key()) {
        case Qt::Key_Backspace:
            key = 8;
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = 13;
            return true;
        case Qt::Key_Escape:
            key = 27;
            return true;
        // Delete goes straight to the field and never reaches the filter.
        case Qt::Key_Delete:
            return false;
        default:
            break;
    }
    const QString text = event.text();
    // A key with no text, or whose text starts with a control character or DEL, types nothing.
    // Only the first character is used, converted to code page 1251, where a character missing
    // from it becomes '?'.
    if (text.isEmpty() || text.front() < QLatin1Char(' ') || text.front() == QChar(0x7F)) return false;
    key = Utf8ToCp1251(text.left(1).toStdString()).front();
    return true;
}

TEdit::TEdit(TControl& parent) : TNativeEdit(&parent.Native()), TControl(this) {}

std::string TEdit::Text() const { return text().toStdString(); }

void TEdit::SetText(const std::string& text) { setText(FromUtf8(text)); }

void TEdit::SetFocus() { setFocus(); }

// Moves the cursor to the end, then sends each UTF-16 unit as a key press down the keyboard's own
// path. 8, 13 and 27 become their keys and 1 to 26 become Ctrl with a letter. Every other unit
// keeps key 0 with the character as its text, so TypedCharacter takes it from the text.
void TEdit::Type(const std::string& characters) {
    end(false);
    for (const QChar typed : FromUtf8(characters)) {
        const char16_t code = typed.unicode();
        int key = 0;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (code == 8) {
            key = Qt::Key_Backspace;
        } else if (code == 13) {
            key = Qt::Key_Return;
        } else if (code == 27) {
            key = Qt::Key_Escape;
        } else if (code >= 1 && code <= 26) {
            key = Qt::Key_A + code - 1;
            modifiers = Qt::ControlModifier;
        }
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(typed));
        QCoreApplication::sendEvent(this, &press);
    }
}

// A key the filter never sees is handled by QLineEdit as usual. If the filter leaves the character
// unchanged, QLineEdit handles the original event. If the filter changed it, the event is consumed
// and the new character, converted back from code page 1251, is inserted instead; 0 drops the key.
void TNativeEdit::keyPressEvent(QKeyEvent* event) {
    char key = 0;
    if (!TypedCharacter(*event, key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Kept to tell afterwards whether the filter changed the key.
    const char typed = key;
    auto& edit = static_cast<TEdit&>(*this);
    if (edit.OnKeyPress) RunGuarded([&] { edit.OnKeyPress(&edit, key); });
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        event->accept();
        if (key != 0) insert(FromUtf8(Cp1251ToUtf8(std::string_view(&key, 1))));
    }
}

TGroupBox::TGroupBox(TControl& parent, const std::string& caption)
    : TNativeGroupBox(FromUtf8(caption), &parent.Native()), TControl(this) {}

std::string TGroupBox::Caption() const { return title().toStdString(); }

TButton::TButton(TControl& parent, const std::string& caption)
    : TNativeButton(FromUtf8(caption), &parent.Native()), TControl(this) {
    // A press by mouse, by keyboard or by Click() all arrive through the clicked signal, so
    // OnClick has this one place to run, inside RunGuarded.
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) RunGuarded([this] { OnClick(this); });
    });
}

std::string TButton::Caption() const { return text().toStdString(); }

void TButton::Click() { click(); }

TComponent::TComponent(TForm& owner) : TNativeComponent(&owner) {}

void TComponent::SetName(const std::string& name) { setObjectName(FromUtf8(name)); }
