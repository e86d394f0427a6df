#include "Clipboard.h"
#include "Main.h"

void CopyReport(const std::string& text) {
    TClipboardOpening opening;
    TClipboard& clipboard = TClipboard::Instance();
    clipboard.PutText8(text);
    // The tag tells readers of the clipboard that the 8-bit text is Russian, so that they turn it
    // into Unicode through code page 1251.
    const std::uint32_t tag = Main::RussianLocale;
    const std::uint8_t block[4] = {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                                   static_cast<std::uint8_t>(tag >> 16),
                                   static_cast<std::uint8_t>(tag >> 24)};
    clipboard.PutBlock(ClipboardFormatLocale, block, sizeof block);
}
