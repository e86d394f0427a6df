// The Qt objects beneath the program's controls (Controls.h): each control is the Qt widget of its
// kind, so that the desktop draws, focuses and lays it out as its own. The backend's own header:
// the program never includes it.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QWidget>

#include "Controls.h"

class QKeyEvent;

class TNativeControl {
public:
    explicit TNativeControl(QWidget* widget) : Widget(*widget) {}
    ~TNativeControl() { delete &Widget; }
    TNativeControl(const TNativeControl&) = delete;
    TNativeControl& operator=(const TNativeControl&) = delete;
    QWidget& Widget;
};

class TNativeComponent {
public:
    explicit TNativeComponent(QObject* object) : Object(*object) {}
    ~TNativeComponent() { delete &Object; }
    TNativeComponent(const TNativeComponent&) = delete;
    TNativeComponent& operator=(const TNativeComponent&) = delete;
    QObject& Object;
};

// The form's window: it keeps its outer bounds until the desktop has framed it.
class TQtForm : public QWidget {
public:
    void ApplyOuterBounds();
    QRect OuterBounds;

protected:
    void showEvent(QShowEvent* event) override;
};

// Hands each typed character to the key filter of the edit field that it is beneath.
class TQtEdit : public QLineEdit {
public:
    TQtEdit(TEdit& edit, QWidget* parent) : QLineEdit(parent), Edit(edit) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TEdit& Edit;
};

// The character that a key press types, as a desktop's edit field receives it: control keys with
// a letter give the control characters (Ctrl+V gives 22), whatever text Qt attached. False for a
// key that types nothing.
bool TypedCharacter(const QKeyEvent& event, char& key);
