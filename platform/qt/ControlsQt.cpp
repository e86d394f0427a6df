/*
 * Builds the program's controls on Qt widgets. Each control's constructor creates the Qt widget of
 * its kind, parents it to the parent control's widget and wraps it in a TNativeControl, and the
 * accessors reach that widget through Native() or WidgetOf. Text crosses between std::string and
 * QString as UTF-8, but key filtering works on single code page 1251 characters. TQtEdit turns a
 * key press into one such character through TypedCharacter, lets OnKeyPress change or drop it, and
 * inserts the result itself. A form keeps its wanted outer bounds and applies them again after it
 * is shown. Handlers run inside RunGuarded.
 */
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "CodePage1251.h"
#include "Controls.h"
#include "NativeControl.h"
#include "Program.h"
#include "QtObjects.h"

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The cast is unchecked, so the caller must name the Qt class the control was built with, such as
// QLabel for a TLabel or QLineEdit for a TEdit.
template <class TWidget>
TWidget& WidgetOf(const TControl& control) {
    return static_cast<TWidget&>(control.Native().Widget);
}

}  // namespace

void TNativeDeleter::operator()(TNativeControl* native) const { delete native; }

void TNativeDeleter::operator()(TNativeComponent* native) const { delete native; }

QWidget& QtWidgetOf(const TControl& control) { return control.Native().Widget; }

QObject& QtObjectOf(const TComponent& component) { return component.Native().Object; }

void TControl::SetName(const std::string& name) { NativeControl->Widget.setObjectName(FromUtf8(name)); }

void TControl::SetBounds(int left, int top, int width, int height) {
    NativeControl->Widget.setGeometry(left, top, width, height);
}

// A top-level window reports its client size at 0,0, while a child reports its geometry relative
// to its parent.
TBounds TControl::Bounds() {
    const QWidget& widget = NativeControl->Widget;
    const QRect bounds = widget.isWindow() ? QRect(QPoint(0, 0), widget.size()) : widget.geometry();
    return {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

// The form has no parent control, so its TQtForm is a top-level window.
TForm::TForm() : TControl(nullptr, new TNativeControl(new TQtForm)) {}

void TForm::SetCaption(const std::string& caption) { Native().Widget.setWindowTitle(FromUtf8(caption)); }

std::string TForm::Caption() const { return Native().Widget.windowTitle().toStdString(); }

// The icon is compiled into the program as a Qt resource; dialogs and message boxes take it too.
void TForm::SetMainIcon() {
    const QIcon icon(QStringLiteral(":/zedrin/icon.png"));
    Native().Widget.setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
}

void TForm::SetFont(const std::string& face, int points) {
    QWidget& widget = Native().Widget;
    QFont font = widget.font();
    // The family changes only when it is installed; otherwise the widget keeps its current family
    // and only the point size changes.
    if (QFontDatabase::families().contains(FromUtf8(face))) font.setFamily(FromUtf8(face));
    font.setPointSize(points);
    widget.setFont(font);
}

// Before the window is shown the frame counts as zero, so the client briefly takes the whole outer
// size until showEvent corrects it.
void TForm::SetOuterBounds(int left, int top, int width, int height) {
    auto& form = WidgetOf<TQtForm>(*this);
    form.OuterBounds = QRect(left, top, width, height);
    form.ApplyOuterBounds();
}

// The bounds are applied at once, and again on the next turn of the event loop.
void TQtForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyOuterBounds();
    // The frame's size is known only once the desktop has framed the window.
    QTimer::singleShot(0, this, [this] { ApplyOuterBounds(); });
}

// The client is resized to the outer size minus the frame. For example, an 816x639 frame around an
// 800x600 client gives a 16x39 frame, so an 800x600 outer size leaves a 784x561 client. The
// top-left is then clamped into the available area of the screen under it.
void TQtForm::ApplyOuterBounds() {
    // A default QRect is null, so nothing moves until SetOuterBounds has stored a size.
    if (OuterBounds.isNull()) return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const int frameWidth = isVisible() ? frame.width() - client.width() : 0;
    const int frameHeight = isVisible() ? frame.height() - client.height() : 0;
    resize(OuterBounds.width() - frameWidth, OuterBounds.height() - frameHeight);

    QPoint topLeft = OuterBounds.topLeft();
    const QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // For a screen 1920 wide with an outer width of 800, x=1500 becomes min(1500, 1120) =
        // 1120. A window wider than the area is pinned to its left edge by the max.
        topLeft.setX(
            std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - OuterBounds.width())));
        topLeft.setY(
            std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - OuterBounds.height())));
    }
    move(topLeft);
}

TLabel::TLabel(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeControl(new QLabel(FromUtf8(caption), &parent.Native().Widget))) {}

std::string TLabel::Caption() const { return WidgetOf<QLabel>(*this).text().toStdString(); }

// The width grows to at least the caption's pixel advance plus one, so the caption is not clipped;
// the height is kept as given.
void TLabel::SetBounds(int left, int top, int width, int height) {
    const QLabel& label = WidgetOf<QLabel>(*this);
    TControl::SetBounds(left, top, std::max(width, label.fontMetrics().horizontalAdvance(label.text()) + 1),
                        height);
}

// Alt and Delete type nothing. Ctrl with a letter gives 1 to 26, and Ctrl with any other key gives
// nothing. Backspace, Return and Enter, and Escape give 8, 13 and 27. Any other key gives the
// first character of its text, unless that character is below space or is DEL.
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
        case Qt::Key_Delete:
            return false;
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty() || text.front() < QLatin1Char(' ') || text.front() == QChar(0x7F)) return false;
    // Only the first UTF-16 unit is converted, and only the first byte of its 1251 form is kept.
    key = Utf8ToCp1251(text.left(1).toStdString()).front();
    return true;
}

TEdit::TEdit(TControl& parent)
    : TControl(&parent, new TNativeControl(new TQtEdit(*this, &parent.Native().Widget))) {}

std::string TEdit::Text() const { return WidgetOf<QLineEdit>(*this).text().toStdString(); }

void TEdit::SetText(const std::string& text) { WidgetOf<QLineEdit>(*this).setText(FromUtf8(text)); }

void TEdit::SetFocus() { WidgetOf<QLineEdit>(*this).setFocus(); }

// The cursor goes to the end with no selection. Each UTF-16 unit is then sent as the key press
// that TypedCharacter maps back to it, so the OnKeyPress filter runs: 8, 13 and 27 are tested
// before the 1 to 26 range, and 22 becomes Ctrl+V.
void TEdit::Type(const std::string& characters) {
    auto& field = WidgetOf<QLineEdit>(*this);
    field.end(false);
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
        QCoreApplication::sendEvent(&field, &press);
    }
}

// A key that types nothing goes straight to QLineEdit. For a typed character, OnKeyPress may
// rewrite it. An unchanged key gets Qt's own handling, so Ctrl+V still pastes. A changed key is
// inserted as its UTF-8 form, and 0 swallows the key.
void TQtEdit::keyPressEvent(QKeyEvent* event) {
    char key = 0;
    if (!TypedCharacter(*event, key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // This copy detects whether the handler rewrote the key.
    const char typed = key;
    if (Edit.OnKeyPress) RunGuarded([&] { Edit.OnKeyPress(&Edit, key); });
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        event->accept();
        if (key != 0) insert(FromUtf8(Cp1251ToUtf8(std::string_view(&key, 1))));
    }
}

TGroupBox::TGroupBox(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeControl(new QGroupBox(FromUtf8(caption), &parent.Native().Widget))) {}

std::string TGroupBox::Caption() const { return WidgetOf<QGroupBox>(*this).title().toStdString(); }

TButton::TButton(TControl& parent, const std::string& caption)
    : TControl(&parent, new TNativeControl(new QPushButton(FromUtf8(caption), &parent.Native().Widget))) {
    auto& button = WidgetOf<QPushButton>(*this);
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(&button, &QPushButton::clicked, &button, [this] {
        if (OnClick) RunGuarded([this] { OnClick(this); });
    });
}

std::string TButton::Caption() const { return WidgetOf<QPushButton>(*this).text().toStdString(); }

// click() emits clicked, so the program's click follows the same path as a user's click.
void TButton::Click() { WidgetOf<QPushButton>(*this).click(); }

// The component's QObject is parented to the form's widget, and the form registers the component.
TComponent::TComponent(TForm& owner)
    : NativeComponent(new TNativeComponent(new QObject(&owner.Native().Widget))) {
    owner.Own(this);
}

void TComponent::SetName(const std::string& name) { NativeComponent->Object.setObjectName(FromUtf8(name)); }
