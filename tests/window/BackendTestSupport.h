// What the window's tests on every system share: a fresh form for each test, the dialogs and boxes
// of a command answered in place of the user through the platform's test seams, files and the
// clipboard. Written against platform/ alone, so that the same tests run over the Qt backend and
// the Win32 one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "Corpus.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "FileStream.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "PlatformError.h"
#include "Program.h"
#include "StartUp.h"
#include "TempDirTest.h"
#include "TestFiles.h"
#include "WindowFixtures.h"

namespace fs = std::filesystem;

// The label's caption as the system draws it in the label's font, measured by the system apart
// from the label itself: one definition a backend.
int CaptionWidthAsDrawn(const TLabel& label);

// The system's reasons for the failures that the commands' tests bring about, in the system's own
// words: one definition a system (SystemReasonsPosix.cpp, tests/wine/SystemReasonsWin32.cpp).
struct TSystemReasons {
    const char* NoSuchFile;    // an input that is not there
    const char* NoSuchFolder;  // an output in a folder that is not there
    const char* InUse;         // an output that is the open input, under its own name or another link
};
extern const TSystemReasons SystemReasons;

// A path as the system's messages give it, with the system's own separators.
inline std::string ShownPath(const std::string& path) { return fs::path(path).make_preferred().string(); }

inline void PrintTo(const TBounds& bounds, std::ostream* out) {
    *out << bounds.Left << ", " << bounds.Top << ", " << bounds.Width << " x " << bounds.Height;
}

struct TShownBox {
    std::string Caption;
    std::string Text;
    TMessageKind Icon = TMessageKind::Information;
    bool InputHeld = false;  // whether the command's input file was still open while the box showed
};

// Answers the dialogs and boxes of a command, in order. Whatever the command shows beyond the steps
// or out of their order is noted and cancelled, so that a test can never wait on it.
class TAnswers {
public:
    using TKind = TFileDialog::TKind;

    TAnswers() {
        TFileDialog::AnsweredForTesting = [this](TKind kind, std::string& fileName) {
            return AnswerDialog(kind, fileName);
        };
        BoxShownForTesting = [this](const std::string& caption, const std::string& text, TMessageKind icon) {
            SeeBox(caption, text, icon);
        };
    }
    ~TAnswers() {
        TFileDialog::AnsweredForTesting = nullptr;
        BoxShownForTesting = nullptr;
    }
    TAnswers(const TAnswers&) = delete;
    TAnswers& operator=(const TAnswers&) = delete;

    // The dialog of its kind: the name that it proposes is kept in proposed, before runs while the
    // dialog shows, and then the name is chosen and confirmed.
    TAnswers& Open(const std::string& name, std::string* proposed = nullptr,
                   std::function<void()> before = {}) {
        Steps.push_back({false, TKind::Open, name, proposed, std::move(before)});
        return *this;
    }
    TAnswers& Save(const std::string& name, std::string* proposed = nullptr,
                   std::function<void()> before = {}) {
        Steps.push_back({false, TKind::Save, name, proposed, std::move(before)});
        return *this;
    }
    TAnswers& Cancel(TKind kind, std::string* proposed = nullptr) {
        Steps.push_back({false, kind, std::nullopt, proposed, {}});
        return *this;
    }
    // A message box: what it shows is kept in Boxes, and its OK button is pressed.
    TAnswers& PressOk() {
        Steps.push_back({true, TKind::Open, std::nullopt, nullptr, {}});
        return *this;
    }

    bool Done() const { return Steps.empty() && Unexpected.empty(); }
    std::string Problems() const {
        std::string problems;
        for (const std::string& shown : Unexpected) problems += "unexpected " + shown + "; ";
        if (!Steps.empty()) problems += std::to_string(Steps.size()) + " steps left";
        return problems;
    }

    std::vector<TShownBox> Boxes;
    std::function<bool()> InputHeldProbe;

private:
    struct TStep {
        bool Box;
        TKind Kind;
        std::optional<std::string> Name;  // none: cancelled
        std::string* Proposed;
        std::function<void()> Before;
    };

    bool AnswerDialog(TKind kind, std::string& fileName) {
        if (Steps.empty() || Steps.front().Box || Steps.front().Kind != kind) {
            Unexpected.push_back(std::string(kind == TKind::Open ? "open" : "save") + " dialog proposing '" +
                                 fileName + "'");
            return false;
        }
        const TStep step = Steps.front();
        Steps.pop_front();
        if (step.Proposed != nullptr) *step.Proposed = fileName;
        if (step.Before) step.Before();
        if (!step.Name) return false;
        fileName = *step.Name;
        return true;
    }

    void SeeBox(const std::string& caption, const std::string& text, TMessageKind icon) {
        if (Steps.empty() || !Steps.front().Box) {
            Unexpected.push_back("box '" + caption + "': " + text);
            return;
        }
        Steps.pop_front();
        Boxes.push_back({caption, text, icon, InputHeldProbe && InputHeldProbe()});
    }

    std::deque<TStep> Steps;
    std::vector<std::string> Unexpected;
};

// Puts a text on the clipboard as another program would, so that a test sees whether a command
// replaced it.
inline void PutOnClipboard(const std::string& text) {
    TClipboardOpening opening;
    TClipboard::Instance().PutText8(text);
}

// A fresh window in a fresh run of the program for each test, with a folder of its own.
class TWindowTest : public TempDirTest {
protected:
    static constexpr const char* Sentinel = "left by another program";

    void SetUp() override {
        TempDirTest::SetUp();
        NewAnswers();
        Main::RowState = TRowState::NoColorRow();
        PutOnClipboard(Sentinel);
        Form1 = new TForm1;
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        Answers.reset();
        TClipboard::RefuseOpenForTesting = false;
        TFile::SizeTakenForTesting = nullptr;
        TempDirTest::TearDown();
    }

    // The answers of the next command; the last one's hooks go first.
    TAnswers& NewAnswers() {
        Answers.reset();
        Answers = std::make_unique<TAnswers>();
        return *Answers;
    }

    // Clicks the button; the command showed every dialog and box that it was to show, and no other.
    void Click(TButton* button) {
        button->Click();
        EXPECT_TRUE(Answers->Done()) << Answers->Problems();
    }

    std::string PathOf(const std::string& name) const { return (Dir / name).string(); }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TAnswers> Answers;
};
