#include "Program.h"

#include <exception>

#include "MessageBoxes.h"

TProgram* Program = nullptr;

void TProgram::ShowErrorReport(const std::string& text) const {
    ShowModalBox(Title, ErrorReportText(text), TMessageKind::Error);
}

// A character beyond ASCII sorts after the full stop, and each byte of its UTF-8 form does too.
std::string ErrorReportText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void RunGuarded(const std::function<void()>& handler) {
    std::string error;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    if (Program != nullptr) Program->ShowErrorReport(error);
}
