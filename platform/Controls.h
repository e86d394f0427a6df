// The window and the controls that the program's form is built from, placed by pixel as laid out
// for 96 dots per inch. Their events reach the program's handlers through RunGuarded.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <functional>

// A main window placed at a stored screen position with a given outer size, frame included.
class TForm : public QWidget {
public:
    TForm();
    // On a screen too small to show it there, the window is moved so that it is wholly visible.
    void SetOuterBounds(int left, int top, int width, int height);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyOuterBounds();
    QRect OuterBounds;
};

// A one-line edit field whose typed characters pass a key filter first. The filter gets each as
// one 8-bit character; setting it to 0 drops it. Keys that type nothing never reach the filter.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent) : QLineEdit(parent) {}
    std::function<void(QObject* sender, char& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The character that a key press types, as a desktop's edit field receives it: control keys with
// a letter give the control characters (Ctrl+V gives 22), whatever text Qt attached. False for a
// key that types nothing.
bool TypedCharacter(const QKeyEvent& event, char& key);

class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);
    std::function<void(QObject* sender)> OnClick;
};

// Stands in the window so that the manifest asking for the themed common controls belongs to the
// program; it has no behaviour of its own.
class TThemeManifest : public QObject {
public:
    explicit TThemeManifest(QObject* owner) : QObject(owner) {}
};
