// The application object: its title, the event loop, and the default error report for an error
// that escapes a command.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TForm;

class TProgram {
public:
    TProgram(int& argc, char** argv);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Names the program on the task bar and captions the default error report. Kept here and not
    // handed to the desktop as a display name, which some desktops append to every window title.
    std::string Title;

    // Shows the main window and runs the event loop until it is closed.
    int Run(TForm& mainWindow);

    // A modal box with a stop icon, the title as its caption, the text and one OK button.
    void ShowErrorReport(const std::string& text) const;

private:
    struct TState;
    std::unique_ptr<TState> State;
};

extern TProgram* Program;

// The text of the default error report: a full stop is added when the text ends in a character
// that sorts after it.
std::string ErrorReportText(const std::string& message);

// Runs an event handler; an error that escapes it is shown by the default error report and the
// event loop goes on. Every handler that the controls call passes through here.
void RunGuarded(const std::function<void()>& handler);
