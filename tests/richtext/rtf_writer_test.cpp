/*
 * Checks the writer's bytes against literals for header, formats and escapes, then sends its
 * output through ReadRtf into a second document. The literals catch mistakes that writer and
 * reader share, which a round trip would hide. The round trip compares Describe of both documents,
 * whole or cut to a range.
 */
#include "helpers.h"
#include "rtf_reader.h"
#include "rtf_writer.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The caller owns the result and wraps it in a unique_ptr. It lives on the heap because a
// QTextDocument cannot be copied.
QTextDocument* Sample() {
    auto* doc = new QTextDocument;
    QTextCursor c(doc);
    FillSample(c);
    return doc;
}

TEST(Writer, WritesWhatARichEditControlWrites) {
    std::unique_ptr<QTextDocument> doc(Sample());
    const QByteArray rtf = WriteRtf(*doc);
    // Stops before the name of \f0, so the check holds whatever font that is.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("}\r\n{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1\\pard"));
    EXPECT_TRUE(rtf.contains("\\fcharset0 DejaVu Serif;}"));
    EXPECT_TRUE(rtf.endsWith("\\par\r\n}"));
    for (const char* part : {"\\b bold\\b0 ", "\\i italic\\i0 ", "\\ul underlined\\ulnone ", "\\pard\\qc", "\\pard\\qr",
                             "\\pard\\qj", "\\fs40 ", "\\fs17", "\\cf1 ", "\\cf2 "})
        EXPECT_TRUE(rtf.contains(part)) << part << "\n" << rtf.toStdString();
    // Where char is signed, a byte such as 0xE9 is negative and would pass the comparison without
    // the cast.
    for (char c : rtf) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "not 7-bit";
}

struct EscapeCase {
    QString text;
    QByteArray rtf;
};

TEST(Writer, EscapesCharactersAsRtfWants) {
    const EscapeCase cases[] = {
        {QString::fromUtf8("\u00e9"), "\\'e9"},
        {QString::fromUtf8("\u20ac"), "\\'80"},
        {QString::fromUtf8("\u03a9"), "\\u937\\'3f"},
        {QString::fromUtf8("\U0001F600"), "\\u-10179\\'3f\\u-8704\\'3f"},
        {QString(QChar(0xD800)), "\\u-3\\'3f"},  // a lone surrogate becomes U+FFFD
        {"{}", "\\{\\}"},
        {"\\", "\\\\"},
        {"a\tb", "a\\tab b"},
        {QString("a") + QChar(QChar::LineSeparator) + "b", "a\\line b"},
    };
    for (const EscapeCase& c : cases) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(c.text);
        const QByteArray rtf = WriteRtf(doc);
        EXPECT_TRUE(rtf.contains(c.rtf)) << c.rtf.toStdString() << " not in " << rtf.toStdString();
    }
}

TEST(Writer, WhatItWritesReadsBackTheSame) {
    std::unique_ptr<QTextDocument> doc(Sample());
    QTextDocument back;
    QTextCursor c(&back);
    ReadRtf(WriteRtf(*doc), c);
    EXPECT_EQ(Describe(back), Describe(*doc));
}

TEST(Writer, RangesReadBackAsThatRange) {
    std::unique_ptr<QTextDocument> doc(Sample());
    // characterCount() includes the final paragraph mark, so n is the last cursor position.
    const int n = doc->characterCount() - 1;
    // Within one run, across runs, across paragraphs and paragraph marks, empty.
    const std::pair<int, int> ranges[] = {{1, 4}, {6, 20}, {30, 70}, {0, n}, {50, n}, {15, 15}, {n, n}};
    for (auto [s, e] : ranges) {
        QTextDocument back;
        QTextCursor c(&back);
        ReadRtf(WriteRtf(*doc, s, e), c);
        EXPECT_EQ(Describe(back), Describe(*doc, s, e)) << s << ".." << e;
    }
}

TEST(Writer, EmptyDocumentIsAnEmptyRtfDocument) {
    QTextDocument doc;
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_TRUE(LooksLikeRtf(rtf));
    EXPECT_TRUE(rtf.contains("\\viewkind4\\uc1\\pard\\f0\\fs"));
    EXPECT_EQ(ReadText(rtf), "");
}

}  // namespace
