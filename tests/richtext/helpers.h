// Shared by the rich-text tests: documents described as text, sample
// content, and running the RTF programs we interoperate with.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

class QTextDocument;
class QTextCursor;
class RichTextBox;

// Paragraph by paragraph: "<alignment>|" then each run of one format as
// "[b i u family size colour]text", with unset family and size read as the
// document's defaults, so two documents that look the same describe the same.
QString Describe(const QTextDocument& doc);

// Characters of [start, end) only, described as above.
QString Describe(const QTextDocument& doc, int start, int end);

// A document using every format the writer emits: bold, italic, underline,
// two fonts, three sizes, two colours, the four alignments, and characters
// that need \'hh, \uN and surrogate pairs, tabs, line breaks and braces.
void FillSample(QTextCursor& c);

// The text of RTF read into an empty document: paragraphs joined by "\n",
// every other character as the document holds it.
QString ReadText(const QByteArray& rtf);

// Runs a program to its end; false when it cannot be started or fails.
bool RunProgram(const QString& program, const QStringList& args, QByteArray* out, const QByteArray& input = {});
bool HaveProgram(const QString& name);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);

// Whitespace runs folded to one blank, ends trimmed.
QString Fold(const QString& s);

// Readable test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
