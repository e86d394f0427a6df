// The modal message boxes of the commands: one OK button, the kind's icon and caption.
#pragma once

#include <functional>
#include <string>

enum class TMessageKind { Warning, Error, Information };

// Shows text (UTF-8; "\r\n" breaks a line) over the active window and waits until it is closed.
void ShowMessageBox(const std::string& text, TMessageKind kind);

// The box itself with a caption of its own and the kind's icon, which the default error report
// shares with the stop icon of an error.
void ShowModalBox(const std::string& caption, const std::string& text, TMessageKind icon);

// The system's own box, one a system.
void ShowSystemBox(const std::string& caption, const std::string& text, TMessageKind icon);

// Lets a test see each box in place of the user, who closes it with its one button at once; no box
// is shown.
inline std::function<void(const std::string& caption, const std::string& text, TMessageKind icon)>
    BoxShownForTesting;
