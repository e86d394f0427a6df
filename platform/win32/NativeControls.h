// The Win32 windows beneath the program's controls (Controls.h): each control is a window of the
// system's own class (EDIT, STATIC, BUTTON), so that the desktop draws, focuses and themes it. No
// system header here: the window's code that includes this must not see the Win32 macros.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HWND__;
struct HFONT__;

// A window of ours: it owns the controls and components created in it and destroys them with itself.
class TNativeWidget {
public:
    virtual ~TNativeWidget();
    TNativeWidget(const TNativeWidget&) = delete;
    TNativeWidget& operator=(const TNativeWidget&) = delete;

    HWND__* Handle() const { return WindowHandle; }
    // The form that the widget lies in, or is.
    class TNativeForm* Form();
    // The font that the controls take when they are created: the form's.
    HFONT__* Font();

    // A message to the window before its class sees it; true when handled, with its result.
    virtual bool Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& result);
    // A notification (WM_COMMAND) that the control sends its parent about itself.
    virtual void Notified(unsigned code);

protected:
    // parent: null for the form. A control is a child window of its parent's window.
    explicit TNativeWidget(TNativeWidget* parent) : Parent(parent) {}
    void CreateChild(const wchar_t* windowClass, const std::string& text, unsigned long style,
                     unsigned long extendedStyle = 0);
    // Takes over the window's messages, so that Message sees them first.
    void Attach(HWND__* handle);
    std::intptr_t CallClass(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Destroys the components, the controls and then the window itself.
    void Destroy();

    TNativeWidget* Parent;
    HWND__* WindowHandle = nullptr;

private:
    friend class TNativeComponent;
    friend std::intptr_t DispatchToWidget(HWND__*, unsigned, std::uintptr_t, std::intptr_t);
    void Own(TNativeWidget* child) { Children.emplace_back(child); }
    std::vector<std::unique_ptr<TNativeWidget>> Children;
    std::vector<std::unique_ptr<class TNativeComponent>> Components;
    void* ClassProcedure = nullptr;  // the WNDPROC of the window's own class
};

// The main window: a window class of our own with a button-face background.
class TNativeForm : public TNativeWidget {
public:
    ~TNativeForm() override;
    bool Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                 std::intptr_t& result) override;
    // The control that takes the keyboard focus whenever the window is activated.
    HWND__* FocusedControl = nullptr;
    HFONT__* FormFont = nullptr;

protected:
    TNativeForm();
};

class TNativeLabel : public TNativeWidget {
protected:
    TNativeLabel(TNativeWidget* parent, const std::string& caption);
};

// Hands each typed character (WM_CHAR) to the key filter of the edit field that it is.
class TNativeEdit : public TNativeWidget {
public:
    bool Message(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                 std::intptr_t& result) override;

protected:
    explicit TNativeEdit(TNativeWidget* parent);
};

// A group box is a button to the system, and its buttons tell it, not the form, of their clicks:
// like every widget of ours it hands a child's notification on to the child itself.
class TNativeGroupBox : public TNativeWidget {
protected:
    TNativeGroupBox(TNativeWidget* parent, const std::string& caption);
};

class TNativeButton : public TNativeWidget {
public:
    void Notified(unsigned code) override;

protected:
    TNativeButton(TNativeWidget* parent, const std::string& caption);
};

// Something the form owns that has no window.
class TNativeComponent {
public:
    virtual ~TNativeComponent() = default;
    TNativeComponent(const TNativeComponent&) = delete;
    TNativeComponent& operator=(const TNativeComponent&) = delete;

protected:
    explicit TNativeComponent(TNativeWidget* owner) { owner->Components.emplace_back(this); }
};

// The character that a WM_CHAR of the edit field passes to the key filter, in code page 1251;
// one that the code page lacks arrives as a question mark, as to a program of 8-bit text.
char TypedCharacter(wchar_t typed);
