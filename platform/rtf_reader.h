// Our RTF reader: RTF 1.x bytes into a text document at a cursor position.
#pragma once

#include <QByteArray>

class QTextCursor;

// True when the data begins with "{\rtf": anything else is plain text to us.
bool LooksLikeRtf(const QByteArray& data);

// Inserts what the RTF describes at the cursor (replacing nothing: remove a
// selection first) and leaves the cursor after it. Never fails: broken or
// hostile input gives whatever text could be read, in bounded time and memory.
// A last paragraph mark just before the end of the data ends the text rather
// than starting an empty paragraph, so what WriteRtf writes reads back as it was.
// Each paragraph mark read brings its paragraph's alignment; the last
// paragraph's alignment applies only when nothing else of the target shares
// its line. Every character gets a size: text that states none takes the
// default paragraph style's, else 12 pt. 8-bit text is in the code page its
// font or the document names.
void ReadRtf(const QByteArray& data, QTextCursor& cursor);
