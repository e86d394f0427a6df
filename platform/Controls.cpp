#include "Controls.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "CodePage1251.h"
#include "Program.h"

TForm::TForm() : QWidget(nullptr) {}

void TForm::SetOuterBounds(int left, int top, int width, int height) {
    OuterBounds = QRect(left, top, width, height);
    ApplyOuterBounds();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyOuterBounds();
    // The frame's size is known only once the desktop has framed the window.
    QTimer::singleShot(0, this, [this] { ApplyOuterBounds(); });
}

void TForm::ApplyOuterBounds() {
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
        topLeft.setX(
            std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - OuterBounds.width())));
        topLeft.setY(
            std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - OuterBounds.height())));
    }
    move(topLeft);
}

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
    key = UnicodeToCp1251(text.left(1)).front();
    return true;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    char key = 0;
    if (!TypedCharacter(*event, key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char typed = key;
    if (OnKeyPress) RunGuarded([&] { OnKeyPress(this, key); });
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        event->accept();
        if (key != 0) insert(Cp1251ToUnicode(std::string_view(&key, 1)));
    }
}

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) RunGuarded([this] { OnClick(this); });
    });
}
