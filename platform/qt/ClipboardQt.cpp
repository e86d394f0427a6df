#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Clipboard.h"
#include "CodePage1251.h"
#include "PlatformError.h"

// A desktop clipboard without locale tags: the 8-bit text is carried as Unicode, decoded by the
// code page that its tag names, and handed over when the outermost opening closes.
struct TClipboard::TState {
    bool Changed = false;
    std::optional<std::string> Text8;
    std::optional<std::uint32_t> Locale;
};

TClipboard::TClipboard() : State(std::make_unique<TState>()) {}

TClipboard::~TClipboard() = default;

TClipboard& TClipboard::Instance() {
    static TClipboard clipboard;
    return clipboard;
}

std::string TClipboard::UnicodeText() { return QGuiApplication::clipboard()->text().toStdString(); }

void TClipboard::EmptyOnFirstPut() {
    if (!Emptied) Clear();
}

void TClipboard::Open() {
    if (OpenCount == 0) {
        if (RefuseOpenForTesting) throw TPlatformError(CannotOpenClipboardText);
        Emptied = false;
        State->Changed = false;
    }
    ++OpenCount;
}

void TClipboard::Close() {
    if (OpenCount == 0) return;
    if (--OpenCount != 0 || !State->Changed) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!State->Text8) {
        clipboard->clear();
        return;
    }
    // 1049 (Russian) and text with no tag alike: code page 1251 is the only one the program writes.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(Cp1251ToUtf8(*State->Text8)));
    clipboard->setMimeData(data);
}

void TClipboard::Clear() {
    TClipboardOpening opening;
    State->Text8.reset();
    State->Locale.reset();
    Emptied = true;
    State->Changed = true;
}

void TClipboard::PutText8(std::string_view text) {
    TClipboardOpening opening;
    EmptyOnFirstPut();
    State->Text8 = std::string(text);
    State->Changed = true;
}

void TClipboard::PutBlock(unsigned format, const void* data, std::size_t size) {
    TClipboardOpening opening;
    EmptyOnFirstPut();
    if (format == ClipboardFormatLocale && size == 4) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, data, 4);
        State->Locale =
            static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
    } else if (format == ClipboardFormatText) {
        State->Text8 =
            std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
    }
    State->Changed = true;
}
