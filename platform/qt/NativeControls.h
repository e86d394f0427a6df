// The Qt classes beneath the program's controls (Controls.h): each control is the Qt widget of its
// kind, so that the desktop draws, focuses and lays it out as its own.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>

class QKeyEvent;

using TNativeWidget = QWidget;
using TNativeLabel = QLabel;
using TNativeGroupBox = QGroupBox;
using TNativeButton = QPushButton;
using TNativeComponent = QObject;

class TNativeForm : public QWidget {
protected:
    void showEvent(QShowEvent* event) override;
    void ApplyOuterBounds();
    QRect OuterBounds;
};

// Hands each typed character to the key filter of the edit field that it is.
class TNativeEdit : public QLineEdit {
protected:
    using QLineEdit::QLineEdit;
    void keyPressEvent(QKeyEvent* event) override;
};

// The character that a key press types, as a desktop's edit field receives it: control keys with
// a letter give the control characters (Ctrl+V gives 22), whatever text Qt attached. False for a
// key that types nothing.
bool TypedCharacter(const QKeyEvent& event, char& key);
