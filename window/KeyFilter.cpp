#include "Main.h"

// Only what an offset is typed with: backspace, the dollar sign and hexadecimal digits. Every other
// character is dropped, control characters included, so the shortcuts for copy, cut, paste and
// undo do nothing here; pasting from the context menu is not filtered.
void TForm1::eAddressKeyPress(TObject* /*sender*/, char& key) {
    const bool kept = key == 8 || key == '$' || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') ||
                      (key >= 'a' && key <= 'f');
    if (!kept) key = 0;
}
