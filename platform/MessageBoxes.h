// The modal message boxes of the commands: one OK button, the kind's icon and caption.
#pragma once

#include <string>

enum class TMessageKind { Warning, Error, Information };

// Shows text (UTF-8; "\r\n" breaks a line) over the active window and waits until it is closed.
void ShowMessageBox(const std::string& text, TMessageKind kind);

// The box itself with a caption of its own and the kind's icon, which the default error report
// shares with the stop icon of an error.
void ShowModalBox(const std::string& caption, const std::string& text, TMessageKind icon);
