// Other RTF programs read what we write, and we read what they write.
#include "RichTextBox.h"
#include "helpers.h"
#include "rtf_reader.h"
#include "rtf_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// Writes the sample document to an RTF file that each test hands to another program. Texts are
// compared folded: the sample's tab and line break become single blanks and its empty paragraph
// disappears, so the comparison covers characters and their order but not paragraph boundaries.
class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        QTextCursor c(&doc_);
        FillSample(c);
        path_ = dir_.filePath("sample.rtf");
        WriteAll(path_, WriteRtf(doc_));
    }
    // The sample's text as a reader that knows no line breaks or tabs shows it.
    QString SampleText() const { return Fold(doc_.toPlainText()); }

    QTemporaryDir dir_;
    QTextDocument doc_;
    QString path_;
};

TEST_F(Interop, PandocReadsOurTextAndFormats) {
    if (!HaveProgram("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    QByteArray plain, markdown;
    ASSERT_TRUE(RunProgram("pandoc", {"-f", "rtf", "-t", "plain", "--wrap=none", path_}, &plain));
    // pandoc 2.17 reads a surrogate pair (\u-10179\u-8704, one character
    // outside the BMP) as two replacement characters; all else must match.
    QString want = SampleText();
    // The character takes two UTF-16 units in the QString, and the replacement is two characters
    // as well.
    want.replace(QString::fromUtf8("\U0001F600"), QString(2, QChar(0xFFFD)));
    EXPECT_EQ(Fold(QString::fromUtf8(plain)), want);
    // Without --wrap=none pandoc could break a line inside "[all three]", and the search for that
    // text below would miss it.
    ASSERT_TRUE(RunProgram("pandoc", {"-f", "rtf", "-t", "markdown", "--wrap=none", path_}, &markdown));
    const QString md = QString::fromUtf8(markdown);
    EXPECT_TRUE(md.contains("**bold**")) << md.toStdString();
    EXPECT_TRUE(md.contains("*italic*")) << md.toStdString();
    EXPECT_TRUE(md.contains("[underlined]{.underline}")) << md.toStdString();
    EXPECT_TRUE(md.contains("***[all three]{.underline}***")) << md.toStdString();
    EXPECT_TRUE(md.contains("**Last line**")) << md.toStdString();
}

TEST_F(Interop, UnrtfReadsOurText) {
    if (!HaveProgram("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    // Its HTML names every character (its plain text output is 8-bit and
    // shows "?" for the rest), so the HTML is what is compared.
    QByteArray out;
    ASSERT_TRUE(RunProgram("unrtf", {"--html", path_}, &out));
    QTextDocument html;
    // Qt's HTML import decodes the entities and drops the tags, so both sides are compared as
    // document text. Unlike the pandoc test, nothing is replaced first: the character outside the
    // BMP must arrive whole.
    html.setHtml(QString::fromUtf8(out));
    EXPECT_EQ(Fold(html.toPlainText()), SampleText());
}

TEST(InteropRead, WeReadWhatPandocWrites) {
    if (!HaveProgram("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    const QByteArray markdown = QString::fromUtf8(
        "A **bold** and *italic* word, caf\u00e9 \u20ac \u03a9 \U0001F600.\n\n"
        "Second paragraph with `code` and a [link](http://example.org).\n\n"
        "- one\n- two\n").toUtf8();
    QByteArray rtf;
    // The markdown goes in on standard input, as no file is named. With -s pandoc writes a
    // complete document with its RTF header instead of a fragment.
    ASSERT_TRUE(RunProgram("pandoc", {"-f", "markdown", "-t", "rtf", "-s"}, &rtf, markdown));
    ASSERT_TRUE(LooksLikeRtf(rtf));
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf(rtf, c);
    const QStringList paragraphs = doc.toPlainText().split('\n');
    // Two paragraphs and two list items; the blank lines of the markdown add none. This must be an
    // ASSERT because the four entries are indexed below.
    ASSERT_EQ(paragraphs.size(), 4) << doc.toPlainText().toStdString();
    EXPECT_EQ(paragraphs[0], QString::fromUtf8("A bold and italic word, caf\u00e9 \u20ac \u03a9 \U0001F600."));
    EXPECT_EQ(paragraphs[1], "Second paragraph with code and a link.");
    // Folding makes the check independent of whether a tab or blanks follow the bullet.
    EXPECT_EQ(Fold(paragraphs[2]), QString::fromUtf8("\u2022 one"));
    EXPECT_EQ(Fold(paragraphs[3]), QString::fromUtf8("\u2022 two"));
    QStringList bold, italic;
    // Walks the fragments of the first paragraph only. Comparing whole lists also catches a format
    // that spreads to neighbouring text, which would add or lengthen an entry.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().fontWeight() >= QFont::Bold) bold << f.text();
        if (f.charFormat().fontItalic()) italic << f.text();
    }
    EXPECT_EQ(bold, QStringList{"bold"});
    EXPECT_EQ(italic, QStringList{"italic"});
}

// Files LibreOffice Writer wrote from documents of our own; each NAME.rtf has
// NAME.txt beside it, the text it must read as (UTF-8, paragraphs by line).
TEST(InteropRead, CorpusFromAnotherProducer) {
    const QDir dir(RICHTEXT_FIXTURES);
    // Only this directory is listed; entryList does not descend into subdirectories such as
    // reading.
    const QStringList files = dir.entryList({"*.rtf"}, QDir::Files, QDir::Name);
    // With a wrong path the loop would run zero times and the test would pass without checking a
    // file.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QString base = name.chopped(4);
        RichTextBox box;
        box.LoadFile(dir.filePath(name));
        QString want = QString::fromUtf8(ReadAll(dir.filePath(base + ".txt")));
        // Removes just the newline that ends the last line, so an empty last paragraph recorded in
        // the file still counts.
        if (want.endsWith('\n')) want.chop(1);
        EXPECT_EQ(box.toPlainText(), want) << name.toStdString();
    }
}

TEST(InteropRead, CorpusKeepsFormats) {
    RichTextBox box;
    box.LoadFile(QDir(RICHTEXT_FIXTURES).filePath("formats.rtf"));
    const QTextDocument& doc = *box.document();
    QStringList got;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString flags;
            if (f.fontWeight() >= QFont::Bold) flags += 'b';
            if (f.fontItalic()) flags += 'i';
            if (f.fontUnderline()) flags += 'u';
            // Unformatted runs are left out, so the expected list also proves that no other run
            // carries a flag. A run with all three would read "biu:" and its text.
            if (!flags.isEmpty()) got << flags + ":" + it.fragment().text();
        }
    }
    EXPECT_EQ(got, (QStringList{"b:bold", "i:italic", "u:underlined"}));
    box.moveCursor(QTextCursor::Start);
    QStringList aligns;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        box.setTextCursor(c);
        // SelAlignment answers for the box's own cursor, which is why each block's cursor is set
        // on the box first. A missing value appears as "-1" and fails the comparison, which
        // expects one number per paragraph.
        aligns << QString::number(box.SelAlignment().value_or(-1));
    }
    EXPECT_EQ(aligns, (QStringList{"0", "2", "1"}));
}

}  // namespace
