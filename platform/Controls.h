// The window and the controls that the program's form is built from, placed by pixel as laid out
// for 96 dots per inch. Their events reach the program's handlers through RunGuarded. Each system
// builds them on its own classes in a folder of its own (qt/, win32/); the program sees only these
// types, and the system's object beneath each is opaque to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The system's window beneath a control, and the system's object beneath a component: each
// backend defines them, and how they are destroyed.
class TNativeControl;
class TNativeComponent;
struct TNativeDeleter {
    void operator()(TNativeControl* native) const;
    void operator()(TNativeComponent* native) const;
};

// What an event names as its sender: the control or component that raised it.
class TObject {
public:
    virtual ~TObject() = default;
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds&) const = default;
};

// A control placed in its parent by pixels; the parent owns it and destroys it with itself, with
// the controls and components made in it.
class TControl : public TObject {
public:
    ~TControl() override;
    // The name that the program knows the control by.
    void SetName(const std::string& name);
    virtual void SetBounds(int left, int top, int width, int height);
    // Where the control lies in its parent's client area; a form's is its client area, at 0, 0.
    TBounds Bounds();
    TNativeControl& Native() const { return *NativeControl; }

protected:
    // Takes native over; parent: null for the form, which nothing owns.
    TControl(TControl* parent, TNativeControl* native);

private:
    friend class TComponent;
    void Own(TObject* owned) { Owned.emplace_back(owned); }
    // Destroyed before the control's own window, the last made first.
    std::vector<std::unique_ptr<TObject>> Owned;
    std::unique_ptr<TNativeControl, TNativeDeleter> NativeControl;
};

// The main window, placed at a stored screen position with a given outer size, frame included.
class TForm : public TControl {
public:
    TForm();
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The program's main icon, which the window and the task bar show.
    void SetMainIcon();
    // The face where the desktop has it, else the desktop's own, at a size in points; controls
    // created afterwards take it.
    void SetFont(const std::string& face, int points);
    // On a screen too small to show it there, the window is moved so that it is wholly visible.
    void SetOuterBounds(int left, int top, int width, int height);
};

class TLabel : public TControl {
public:
    TLabel(TControl& parent, const std::string& caption);
    std::string Caption() const;
    // Sized to its caption as the designed font draws it: a wider face widens it rather than cut it.
    void SetBounds(int left, int top, int width, int height) override;
};

// A one-line edit field whose typed characters pass a key filter first. The filter gets each as
// one 8-bit character (code page 1251), control keys with a letter as the control characters
// (Ctrl+V gives 22); setting it to 0 drops it. Keys that type nothing never reach the filter.
class TEdit : public TControl {
public:
    explicit TEdit(TControl& parent);
    std::string Text() const;  // UTF-8
    void SetText(const std::string& text);
    // The control that has the keyboard focus when the window opens.
    void SetFocus();
    std::function<void(TObject* sender, char& key)> OnKeyPress;
    // Types the characters (UTF-8) at the end of the field as the keyboard does, each through the
    // key filter: 8 comes from Backspace, 13 from Enter, 27 from Escape, and any other control
    // character from the control key with its letter (22 is Ctrl+V).
    void Type(const std::string& characters);
};

class TGroupBox : public TControl {
public:
    TGroupBox(TControl& parent, const std::string& caption);
    std::string Caption() const;
};

class TButton : public TControl {
public:
    TButton(TControl& parent, const std::string& caption);
    std::string Caption() const;
    std::function<void(TObject* sender)> OnClick;
    // Presses the button as a click of the mouse does: its click event comes through the system.
    void Click();
};

// Something the form owns that is never shown: dialogs and the like.
class TComponent : public TObject {
public:
    explicit TComponent(TForm& owner);
    void SetName(const std::string& name);
    TNativeComponent& Native() const { return *NativeComponent; }

private:
    std::unique_ptr<TNativeComponent, TNativeDeleter> NativeComponent;
};

// Stands in the window so that the manifest asking for the themed common controls belongs to the
// program; it has no behaviour of its own.
class TThemeManifest : public TComponent {
public:
    using TComponent::TComponent;
};
