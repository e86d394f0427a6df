// The window as the system alone tells: where the keyboard focus goes as the window is activated,
// left and activated again.
#include <windows.h>

#include "BackendTestSupport.h"
#include "win32/Win32Handles.h"

namespace {

// Another program's window, which takes the activation from ours while it is shown.
class TOtherWindow {
public:
    TOtherWindow()
        : Handle(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~TOtherWindow() { DestroyWindow(Handle); }
    TOtherWindow(const TOtherWindow&) = delete;
    TOtherWindow& operator=(const TOtherWindow&) = delete;
    const HWND Handle;
};

}  // namespace

using TFormWin32Test = TWindowTest;

TEST_F(TFormWin32Test, TheFocusComesBackToItsControlWhenTheWindowIsActivatedAgain) {
    const HWND form = Win32HandleOf(*Form1);
    const HWND field = Win32HandleOf(*Form1->eAddress);
    ShowWindow(form, SW_SHOWNORMAL);
    SetActiveWindow(form);
    ASSERT_EQ(GetActiveWindow(), form);
    EXPECT_EQ(GetFocus(), field) << "the offset field holds the focus when the window opens";

    TOtherWindow other;
    SetActiveWindow(other.Handle);
    ASSERT_EQ(GetActiveWindow(), other.Handle);
    EXPECT_NE(GetFocus(), field);
    SetActiveWindow(form);
    EXPECT_EQ(GetFocus(), field) << "the field gets the focus back";

    // The control that had the focus when the window was left, whichever it is.
    const HWND button = Win32HandleOf(*Form1->Button4);
    SetFocus(button);
    SetActiveWindow(other.Handle);
    SetActiveWindow(form);
    EXPECT_EQ(GetFocus(), button);
}
