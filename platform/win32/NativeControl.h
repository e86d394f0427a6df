// The Win32 windows beneath the program's controls (Controls.h): each control is a window of the
// system's own class (EDIT, STATIC, BUTTON), so that the desktop draws, focuses and themes it. The
// backend's own header: the program never includes it, nor sees the Win32 macros.
#pragma once

#include <windows.h>

#include <string>

#include "Controls.h"

// A window of ours; it is destroyed with its control, after the controls made in it.
class TNativeControl {
public:
    virtual ~TNativeControl();
    TNativeControl(const TNativeControl&) = delete;
    TNativeControl& operator=(const TNativeControl&) = delete;

    HWND Handle() const { return WindowHandle; }
    // The form that the control lies in, or is.
    class TNativeForm* Form();
    // The font that the controls take when they are created: the form's.
    HFONT Font();

    // A message to the window before its class sees it; true when handled, with its result.
    virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A notification (WM_COMMAND) that the control sends its parent about itself.
    virtual void Notified(unsigned code);

protected:
    // parent: null for the form. A control is a child window of its parent's window.
    explicit TNativeControl(TNativeControl* parent) : Parent(parent) {}
    void CreateChild(const wchar_t* windowClass, const std::string& text, DWORD style,
                     DWORD extendedStyle = 0);
    LRESULT CallClass(UINT message, WPARAM wParam, LPARAM lParam);
    void DestroyWindowNow();

    TNativeControl* Parent;
    HWND WindowHandle = nullptr;

private:
    friend LRESULT DispatchToControl(HWND, UINT, WPARAM, LPARAM);
    // Takes over the window's messages, so that Message sees them first.
    void Attach(HWND handle);
    WNDPROC ClassProcedure = nullptr;  // the window procedure of the window's own class
};

// The main window: a window class of our own with a button-face background.
class TNativeForm : public TNativeControl {
public:
    TNativeForm();
    ~TNativeForm() override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The control that takes the keyboard focus whenever the window is activated.
    HWND FocusedControl = nullptr;
    HFONT FormFont = nullptr;
};

class TNativeLabel : public TNativeControl {
public:
    TNativeLabel(TNativeControl* parent, const std::string& caption);
};

// Hands each typed character (WM_CHAR) to the key filter of the edit field that it is beneath.
class TNativeEdit : public TNativeControl {
public:
    TNativeEdit(TNativeControl* parent, TEdit& edit);
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    TEdit& Edit;
};

// A group box is a button to the system, and its buttons tell it, not the form, of their clicks:
// like every window of ours it hands a child's notification on to the child itself.
class TNativeGroupBox : public TNativeControl {
public:
    TNativeGroupBox(TNativeControl* parent, const std::string& caption);
};

class TNativeButton : public TNativeControl {
public:
    TNativeButton(TNativeControl* parent, const std::string& caption, TButton& button);
    void Notified(unsigned code) override;

private:
    TButton& Button;
};

// Something the form owns that has no window.
class TNativeComponent {};

// The character that a WM_CHAR of the edit field passes to the key filter, in code page 1251;
// one that the code page lacks arrives as a question mark, as to a program of 8-bit text.
char TypedCharacter(wchar_t typed);
