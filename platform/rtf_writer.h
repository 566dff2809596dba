// Our RTF writer: a document, or a range of it, as complete RTF text.
#pragma once

#include <QByteArray>

class QTextDocument;

// What a rich-edit control writes:
//   {\rtf1\ansi\ansicpg1252\deff0{\fonttbl...}{\colortbl ;...}\viewkind4\uc1\pard...\par}
// with bold, italic, underline, font, size and colour of the characters, the
// alignment of each paragraph, and characters outside ASCII as \'hh
// (Windows-1252) or \uN with the fallback "?". [start, end) is a range of positions;
// end -1 means the end of the document. An empty range gives an empty document.
QByteArray WriteRtf(const QTextDocument& doc, int start = 0, int end = -1);
