// The system clipboard's plain text. Nothing else is read or written: text
// set here carries no rich-text format, whatever it looks like.
#pragma once

#include <QString>

namespace Clipboard {
// Error 521 when the program has no clipboard (no GUI application).
QString GetText();
void SetText(const QString& text);
}  // namespace Clipboard
