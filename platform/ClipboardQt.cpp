/*
 * Keeps the clipboard's 8-bit text and locale in the object while openings nest. It publishes only
 * when the outermost opening closes after a change. Then the text, turned from code page 1251 to
 * UTF-8, replaces the system clipboard; with no text, the system clipboard is cleared. Each put
 * makes its own nested opening, so a put outside any opening is published at once.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

#include "Clipboard.h"
#include "CodePage1251.h"
#include "PlatformError.h"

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
        // Thrown before the count moves, so a refused Open leaves nothing for Close to undo.
        if (RefuseOpenForTesting) throw TPlatformError(CannotOpenClipboardText);
        Emptied = false;
        Changed = false;
    }
    ++OpenCount;
}

void TClipboard::Close() {
    if (OpenCount == 0) return;
    if (--OpenCount != 0 || !Changed) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // After a Clear, or a put of only a locale, there is no text, and the system clipboard is
    // emptied.
    if (!Text8) {
        clipboard->clear();
        return;
    }
    // 1049 (Russian) and text with no tag alike: code page 1251 is the only one the program writes.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(Cp1251ToUtf8(*Text8)));
    clipboard->setMimeData(data);
}

void TClipboard::Clear() {
    TClipboardOpening opening;
    Text8.reset();
    Locale.reset();
    Emptied = true;
    Changed = true;
}

void TClipboard::PutText8(std::string_view text) {
    TClipboardOpening opening;
    EmptyOnFirstPut();
    Text8 = std::string(text);
    Changed = true;
}

void TClipboard::PutBlock(unsigned format, const void* data, std::size_t size) {
    TClipboardOpening opening;
    EmptyOnFirstPut();
    if (format == ClipboardFormatLocale && size == 4) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, data, 4);
        Locale = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
    } else if (format == ClipboardFormatText) {
        // The text stops at its first zero within size, so a block without a terminator is never
        // read past size.
        Text8 = std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
    }
    Changed = true;
}
