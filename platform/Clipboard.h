// The system clipboard as the commands use it: openings nest and only the outermost one opens and
// closes the system clipboard; the first put within an opening empties it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

inline constexpr unsigned ClipboardFormatText = 1;     // 8-bit text with its terminating zero
inline constexpr unsigned ClipboardFormatLocale = 16;  // 4-byte locale tag of the 8-bit text

class TClipboard {
public:
    static TClipboard& Instance();

    void Open();  // "Cannot open clipboard" when the system refuses
    void Close();
    void Clear();
    void PutText8(std::string_view text);
    // A movable block under a format number; the clipboard owns it once handed over.
    void PutBlock(unsigned format, const void* data, std::size_t size);

    // The text on the clipboard (UTF-8) as another program that reads Unicode text gets it; empty
    // when there is none.
    static std::string UnicodeText();

    // Makes Open fail as a clipboard held by another program does.
    static inline bool RefuseOpenForTesting = false;

    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

private:
    TClipboard();
    ~TClipboard();
    void EmptyOnFirstPut();

    int OpenCount = 0;
    bool Emptied = false;
    // What a system keeps of the clipboard between an opening and its close.
    struct TState;
    std::unique_ptr<TState> State;
};

// Closes an opening however the scope is left.
class TClipboardOpening {
public:
    TClipboardOpening() { TClipboard::Instance().Open(); }
    ~TClipboardOpening() { TClipboard::Instance().Close(); }
    TClipboardOpening(const TClipboardOpening&) = delete;
    TClipboardOpening& operator=(const TClipboardOpening&) = delete;
};
