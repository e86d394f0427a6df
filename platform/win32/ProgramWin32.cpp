// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "NativeControl.h"
#include "Program.h"

struct TProgram::TState {};

// Loading the common controls lets the manifest's version 6 give the controls the desktop's
// visual style.
TProgram::TProgram(int& /*argc*/, char** /*argv*/) : State(std::make_unique<TState>()) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    Program = this;
}

TProgram::~TProgram() {
    if (Program == this) Program = nullptr;
}

// The dialog manager moves the focus with Tab and the arrow keys between the window's controls;
// every other message goes to its window as usual. Handlers run inside DispatchMessageW, each
// through RunGuarded.
int TProgram::Run(TForm& mainWindow) {
    const HWND window = mainWindow.Native().Handle();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsWindow(window) && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
