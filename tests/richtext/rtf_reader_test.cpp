/*
 * Feeds RTF byte strings to the reader and checks what comes out, first as bare text, then as
 * character and paragraph formats, last under damaged or oversized input. The text tables go
 * through ReadText, which gives one string per input. The format tests hand ReadRtf a cursor on a
 * QTextDocument and then walk that document's blocks and fragments. No test leans on another,
 * since documents are built anew for each input.
 */
#include "helpers.h"
#include "rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// rtf is a byte array because some inputs hold raw 8-bit bytes such as 0xE9, which are not valid
// UTF-8. text is UTF-16, so a character beyond U+FFFF takes two units in it.
struct TextCase {
    // Reaches the output through PrintTo only. The suite passes no name generator, so test names
    // end in an index and blanks or punctuation are fine here.
    const char* name;
    QByteArray rtf;
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a parameter is shown as raw object bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, ReadsTheText) {
    EXPECT_EQ(ReadText(GetParam().rtf), GetParam().text) << GetParam().rtf.toStdString();
}

const QString kOmega = QString(QChar(0x03A9));
const QString kEuro = QString(QChar(0x20AC));
// Expected where the input names no usable character: half a surrogate pair, a number out of
// range, a byte the code page lacks, or a lead byte without its trail.
const QString kBad = QString(QChar(0xFFFD));

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderText,
    ::testing::Values(
        TextCase{"plain", "{\\rtf1 Hello}", "Hello"},
        TextCase{"delimiter blank is eaten, the next is text", "{\\rtf1\\b Hello\\b0  world}", "Hello world"},
        TextCase{"escaped specials", "{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        TextCase{"hex in windows-1252", "{\\rtf1 caf\\'e9 \\'80\\'E9}", QString::fromUtf8("caf\u00e9 \u20ac\u00e9")},
        TextCase{"hex escape before non-hex says nothing", "{\\rtf1 x\\'zzy}", "xzzy"},
        TextCase{"hex escape cut by the end", "{\\rtf1 x\\'e", "xe"},
        TextCase{"control bytes carry nothing", "{\\rtf1 a\\'00\\'07\x01 b}", "a b"},
        TextCase{"raw 8-bit text in windows-1252", "{\\rtf1 caf\xe9 \x80}", QString::fromUtf8("caf\u00e9 \u20ac")},
        TextCase{"unicode skips one fallback", "{\\rtf1 \\u937?\\u8364?x}", kOmega + kEuro + "x"},
        TextCase{"uc2 skips two", "{\\rtf1\\uc2 \\u937??x}", kOmega + "x"},
        TextCase{"uc0 skips none", "{\\rtf1\\uc0 \\u937 x}", kOmega + "x"},
        TextCase{"hex fallback counts one", "{\\rtf1 \\u8364\\'80x}", kEuro + "x"},
        TextCase{"control word fallback counts one", "{\\rtf1 \\u937\\par x}", kOmega + "x"},
        TextCase{"bin fallback counts one", "{\\rtf1 \\u937\\bin2 ??x}", kOmega + "x"},
        TextCase{"brace ends the skip", "{\\rtf1\\uc3 \\u937{}x}", kOmega + "x"},
        TextCase{"uc belongs to its group", "{\\rtf1{\\uc2 \\u937??}\\u937?x}", kOmega + kOmega + "x"},
        TextCase{"negative unicode and surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUtf8("\U0001F600")},
        TextCase{"lone high surrogate", "{\\rtf1 \\u55357?x}", kBad + "x"},
        TextCase{"lone high surrogate at the end", "{\\rtf1 x\\u55357?}", "x" + kBad},
        TextCase{"lone low surrogate", "{\\rtf1 \\u56832?x}", kBad + "x"},
        TextCase{"unicode out of range", "{\\rtf1 \\u70000?\\u-2147483648?\\u99999999999999?x}", kBad + kBad + kBad + "x"},
        TextCase{"frame marks are not text", "{\\rtf1 \\u64976?\\u65532?x}", kBad + kBad + "x"},
        TextCase{"unicode paragraph separator", "{\\rtf1 a\\u8233?b}", "a\nb"},
        TextCase{"bin skips its bytes", "{\\rtf1 a\\bin3 }{}b}", "ab"},
        TextCase{"bin longer than the data", "{\\rtf1 a\\bin99999999999 xyz", "a"},
        TextCase{"bin negative or bare", "{\\rtf1 a\\bin-5 b\\bin c}", "abc"},
        TextCase{"tables and info are not text",
                 "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                 "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}Body}",
                 "Body"},
        TextCase{"unknown ignorable destination", "{\\rtf1 a{\\*\\unknownthing junk{nested}\\par}b}", "ab"},
        TextCase{"unknown control word", "{\\rtf1 a\\foo b\\bar-12 c}", "abc"},
        TextCase{"over-long control word", "{\\rtf1 a\\" + QByteArray(5000, 'q') + "99 b}", "ab"},
        TextCase{"paragraphs; the last mark ends the text", "{\\rtf1 one\\par two\\par}", "one\ntwo"},
        TextCase{"empty paragraph inside", "{\\rtf1 one\\par\\par two}", "one\n\ntwo"},
        TextCase{"empty paragraph at the end", "{\\rtf1 one\\par\\par}", "one\n"},
        TextCase{"backslash newline is a paragraph", "{\\rtf1 a\\\nb\\\r\nc}", "a\nb\nc"},
        TextCase{"line ends are not text", "{\\rtf1 a\r\nb\nc\rd}", "abcd"},
        TextCase{"breaks and spaces", "{\\rtf1 a\\line b\\tab c\\~d\\_e\\-f\tg}",
                 QString("a") + QChar(0x2028) + "b\tc" + QChar(0xA0) + "d" + QChar(0x2011) + "ef\tg"},
        TextCase{"symbol words", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
                 QString::fromUtf8("\u2014\u2013\u2022\u2018\u2019\u201c\u201d")},
        TextCase{"upr takes the unicode half", "{\\rtf1 {\\upr{ansi}{\\*\\ud{uni}}}}", "uni"},
        TextCase{"field result without instruction", "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt{link}}}}", "link"},
        TextCase{"hidden text", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", "abd"},
        TextCase{"pictures are skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab"},
        TextCase{"table cells and rows", "{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\t\nc"},
        TextCase{"page and section breaks", "{\\rtf1 a\\page b\\sect c}", "a\nb\nc"},
        TextCase{"a break at a paragraph's start adds nothing", "{\\rtf1 \\page a\\par\\page b\\par\\sect\\sect c}",
                 "a\nb\nc"},
        TextCase{"a mark after a break is a paragraph of its own", "{\\rtf1 a\\page\\par b}", "a\n\nb"},
        TextCase{"a break at the end adds nothing", "{\\rtf1 a\\page}", "a"},
        TextCase{"ansicpg1251 hex and raw", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8 \xe2\xe5\xf2}",
                 QString::fromUtf8("\u041f\u0440\u0438 \u0432\u0435\u0442")},
        TextCase{"a font's charset before the document's code page",
                 "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset161 B;}{\\f2 C;}"
                 "{\\f3\\cpg1253 D;}}\\f0\\'e1\\f1\\'e1\\f2\\'e1\\f3\\'e1}",
                 QString::fromUtf8("\u00e1\u03b1\u0431\u03b1")},
        TextCase{"double-byte: hex pair, hex lead and raw trail, raw pair with a special trail",
                 "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83A\x95\\x}",
                 QString::fromUtf8("\u3042\u30a2\u8868x")},
        TextCase{"double-byte: a lead byte cut off", "{\\rtf1\\ansicpg932 a{\\'82}b{\\'82\\b c}\\'82}",
                 "a" + kBad + "b" + kBad + "c" + kBad},
        TextCase{"double-byte: a trail byte that is no trail byte", "{\\rtf1\\ansicpg932 \\'82\\'20x}",
                 kBad + " x"},
        TextCase{"a byte the code page lacks", "{\\rtf1\\ansicpg1251 \\'98x\\'c0}", kBad + QString::fromUtf8("x\u0410")},
        TextCase{"mac, pc and pca", "{\\rtf1\\mac \\'8e{\\pc \\'82}{\\pca \\'9b}}",
                 QString::fromUtf8("\u00e9\u00e9\u00f8")},
        TextCase{"unknown code pages read as windows-1252",
                 "{\\rtf1\\ansicpg9999{\\fonttbl{\\f1\\cpg37 E;}}\\'80{\\f1 A\\'80}\\ansicpg0 \\'80}",
                 kEuro + "A" + kEuro + kEuro},
        TextCase{"a symbol font's bytes; the Symbol font's read as Unicode",
                 "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}}"
                 "{\\f1 a\\'b7\\u61623?}{\\f2 J\\u61623?}}",
                 QString::fromUtf8("\u03b1\u2022\u2022\uf04a\uf0b7")},
        TextCase{"a list label that lost its Symbol font",
                 "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset2 Wingdings;}}{\\listtext\\u61623?\\tab}x\\u61623?"
                 "{\\listtext\\f2\\u61623?}}",
                 QString::fromUtf8("\u2022\tx\uf0b7\uf0b7")},
        TextCase{"stray closing brace ends the document", "{\\rtf1 a}}b", "a"},
        TextCase{"missing closing braces", "{\\rtf1 a{\\b b", "ab"},
        TextCase{"font table text stays there", "{\\rtf1{\\fonttbl{\\f0 Caf\\'e9 \\{x\\};}}ok}", "ok"},
        TextCase{"stylesheet text stays there", "{\\rtf1{\\stylesheet{\\s0\\fs20 Normal;}{\\*\\cs1 C;}}ok}", "ok"},
        TextCase{"empty document", "{\\rtf1}", ""}));

// Formats, read back from the document.
struct TextRun {
    QString text;
    QTextCharFormat format;
};

// Goes block by block, so a run never spans a paragraph mark and an empty paragraph adds none. Qt
// joins neighbouring text of equal format into one fragment, which makes the number of runs a
// check on formats too.
std::vector<TextRun> Runs(const QTextDocument& doc) {
    std::vector<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    return runs;
}

// The group around "both" inherits bold and adds italic, and its closing brace drops only the
// italic. \fs counts half points, so \fs40 is 20 pt. The colour table starts with an empty entry,
// number 0, which makes \cf1 the red one.
TEST(ReaderFormats, CharacterFormatsFollowGroupsAndPlain) {
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf("{\\rtf1\\deff0{\\fonttbl{\\f0 Alpha;}{\\f1\\froman Beta;}}{\\colortbl;\\red255\\green0\\blue0;}"
            "\\f1\\fs40\\cf1\\b bold{\\i both}\\plain plain{\\ul u}{\\ul\\ulnone n}{\\uldb d}\\b\\b0 x}",
            c);
    const auto runs = Runs(doc);
    // Has to stop the test on failure, since the lines below index up to runs[6].
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].text, "bold");
    EXPECT_EQ(runs[0].format.fontWeight(), QFont::Bold);
    EXPECT_FALSE(runs[0].format.fontItalic());
    EXPECT_EQ(runs[0].format.fontFamilies().toStringList(), QStringList{"Beta"});
    EXPECT_EQ(runs[0].format.fontPointSize(), 20.0);
    EXPECT_EQ(runs[0].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(runs[1].text, "both");
    EXPECT_TRUE(runs[1].format.fontItalic());
    EXPECT_EQ(runs[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(runs[2].text, "plain");
    EXPECT_EQ(runs[2].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(runs[2].format.fontFamilies().toStringList(), QStringList{"Alpha"});  // \plain goes back to \deff
    EXPECT_EQ(runs[2].format.fontPointSize(), 12.0);                                 // and to RTF's 12 pt
    // Asks for the property itself because foreground() returns a default brush when none is set,
    // and that brush's colour is black as well.
    EXPECT_FALSE(runs[2].format.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(runs[3].text, "u");
    EXPECT_TRUE(runs[3].format.fontUnderline());
    EXPECT_EQ(runs[4].text, "n");
    EXPECT_FALSE(runs[4].format.fontUnderline());
    EXPECT_EQ(runs[5].text, "d");  // \uldb underlines too
    EXPECT_TRUE(runs[5].format.fontUnderline());
    EXPECT_EQ(runs[6].text, "x");  // the groups' formats have ended; \b\b0 leaves nothing bold
    EXPECT_FALSE(runs[6].format.fontUnderline());
    EXPECT_EQ(runs[6].format.fontWeight(), QFont::Normal);
}

// The font number has no table entry, one colour number overflows 32 bits and the other is
// negative. None of them may leave a family or a brush behind. The last size ends at 1638 pt,
// which is 3276 in half points.
TEST(ReaderFormats, UndeclaredFontsAndColoursFallBack) {
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\f2147483647\\cf99999999999 x\\cf-3 y\\fs0 z\\fs999999999 w}", c);
    const auto runs = Runs(doc);
    // Guards back() below. The number of runs is left open because x and y end with equal families
    // and colours and may be joined.
    ASSERT_FALSE(runs.empty());
    for (const TextRun& r : runs) {
        EXPECT_TRUE(r.format.fontFamilies().toStringList().isEmpty()) << r.text.toStdString();
        EXPECT_FALSE(r.format.hasProperty(QTextFormat::ForegroundBrush)) << r.text.toStdString();
    }
    EXPECT_EQ(runs.back().text, "w");
    EXPECT_EQ(runs.back().format.fontPointSize(), 1638.0);  // saturated to the largest size
}

// Text that states no size reads at the default paragraph style's \fs, else
// at RTF's 12 pt; \plain goes back to it.
TEST(ReaderFormats, TextWithoutASizeTakesTheDefaultStylesSize) {
    // In the second case \s0 sets \fs20, so "a" reads at 10 pt, its own \fs30 makes "b" 15 pt, and
    // \plain returns "c" to 10. In the fourth the sizes belong to \cs10 and \s5, so neither counts
    // and 12 pt remains.
    const struct {
        const char* rtf;
        const char* sizes;  // of the runs
    } cases[] = {
        {"{\\rtf1 a\\fs40 b\\plain c}", "12 20 12"},
        {"{\\rtf1{\\stylesheet{\\s0\\fs20 Normal;}{\\s1\\fs40 H;}}a\\fs30 b\\plain c}", "10 15 10"},
        {"{\\rtf1{\\stylesheet{\\fs28 Normal;}}a}", "14"},  // a style without \s is \s0
        {"{\\rtf1{\\stylesheet{\\*\\cs10\\fs50 C;}{\\s5\\fs60 P;}{\\s0 Normal;}}a}", "12"},
        {"{\\rtf1\\fs40{\\stylesheet{\\s0 Normal;}}a\\plain b}", "20 12"},  // no size leaks into a style
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        ReadRtf(c.rtf, cursor);
        QStringList sizes;
        for (const TextRun& r : Runs(doc)) {
            // fontPointSize() gives 0 for an unset size, so this tells a missing size from a wrong
            // one.
            EXPECT_TRUE(r.format.hasProperty(QTextFormat::FontPointSize)) << c.rtf;
            sizes << QString::number(r.format.fontPointSize());
        }
        EXPECT_EQ(sizes.join(' '), c.sizes) << c.rtf;
    }
}

// A font's name is decoded by its own charset, not by \ansicpg1251: under charset 128 the bytes 82
// 6c and 82 72 are two double-byte characters, U+FF2D and U+FF33. Byte b7 then shows both symbol
// paths. In Symbol it becomes the bullet U+2022 and loses its family; in Wingdings it becomes
// 0xF000 + 0xB7 and keeps it, as the code means nothing without that font.
TEST(ReaderFormats, FontNamesInTheirCharsetAndSymbolCharactersInNoFont) {
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf("{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}"
            "{\\f1\\fcharset128 \\'82\\'6c\\'82\\'72 x;}{\\f2\\fcharset2 Symbol;}{\\f3\\fcharset2 Wingdings;}}"
            "\\f0 a\\f1 b\\f2 \\'b7\\f3 \\'b7}",
            c);
    const auto runs = Runs(doc);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].format.fontFamilies().toStringList(), QStringList{QString::fromUtf8("\u0410\u0440\u0438\u0430\u043b")});
    EXPECT_EQ(runs[1].format.fontFamilies().toStringList(), QStringList{QString::fromUtf8("\uff2d\uff33 x")});
    EXPECT_EQ(runs[2].text, QString::fromUtf8("\u2022"));
    EXPECT_TRUE(runs[2].format.fontFamilies().toStringList().isEmpty());  // not drawn in Symbol any more
    EXPECT_EQ(runs[3].text, QString(QChar(0xF0B7)));
    EXPECT_EQ(runs[3].format.fontFamilies().toStringList(), QStringList{"Wingdings"});
}

// In the grouped paragraphs \par comes before the closing brace, so the group's alignment is still
// in force when the mark is read. "tail" has no mark at all and must still take the \qc in force
// at the end of the data.
TEST(ReaderFormats, ParagraphAlignmentAppliesAtTheParagraphMark) {
    QTextDocument doc;
    QTextCursor c(&doc);
    // \qr after the text still aligns its paragraph; pandoc-style grouped paragraphs too.
    ReadRtf("{\\rtf1\\pard\\qc c\\par\\pard r\\qr\\par{\\pard\\qj j\\par}{\\pard\\ql l\\par}\\qc tail}", c);
    QStringList got;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Bits are tested instead of equality, as an alignment is a set of flags. A block that
        // states no alignment reports left and falls through to ":L".
        const Qt::Alignment a = b.blockFormat().alignment();
        got << b.text() + ((a & Qt::AlignHCenter) ? ":C" : (a & Qt::AlignRight) ? ":R" : (a & Qt::AlignJustify) ? ":J" : ":L");
    }
    EXPECT_EQ(got, (QStringList{"c:C", "r:R", "j:J", "l:L", "tail:C"}));
}

TEST(ReaderFormats, InsertsAtTheCursorInsideExistingText) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("[]");
    c.setPosition(1);
    ReadRtf("{\\rtf1 one\\par two}", c);
    EXPECT_EQ(doc.toPlainText(), "[one\ntwo]");
    // One for "[", three for "one", one for the paragraph mark and three for "two".
    EXPECT_EQ(c.position(), 8);  // after what was inserted
}

// The document is changed once, whatever the number of runs: a change per run
// has Qt lay the paragraph out anew after each, and one paragraph of many
// format changes then took minutes to read.
TEST(ReaderFormats, ReadsInOneChangeOfTheDocument) {
    QByteArray body;
    // Bold and italic alternate, so no two neighbours share a format and Qt cannot join them: 200
    // groups must give 200 runs.
    for (int i = 0; i < 200; ++i) body += i % 2 ? "{\\i y}" : "{\\b x}";
    QTextDocument doc;
    doc.documentLayout();  // Qt tells of changes only to a document with a layout
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
    QTextCursor c(&doc);
    ReadRtf("{\\rtf1 " + body + "}", c);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doc.toPlainText(), QString("xy").repeated(100));
    int runs = 0;
    // The first block is enough, since the body holds no paragraph mark.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_EQ(f.fontWeight() == QFont::Bold, runs % 2 == 0);
        EXPECT_EQ(f.fontItalic(), runs % 2 == 1);
        ++runs;
    }
    EXPECT_EQ(runs, 200);
}

// Hostile input: each loads without a crash or hang and yields no more text
// than the data holds.
struct HostileCase {
    const char* name;
    // Data with NUL bytes needs the constructor that takes a length; from a bare literal a
    // QByteArray stops at the first NUL.
    QByteArray rtf;
    QString text;  // the text expected, or "*" for "anything bounded"
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// n counts repetitions, not bytes: "\red1;" taken 100000 times is 600000 bytes.
QByteArray Repeat(const QByteArray& s, int n) { return s.repeated(n); }

// The seed is fixed, so a failure comes back with the same bytes on the next run. No closing brace
// is added, which leaves the end of the data to fall wherever the noise stops.
QByteArray Noise(int n) {
    QByteArray out("{\\rtf1 ");
    quint32 x = 12345;
    const char alphabet[] = "{}\\'*abcdefu0123456789- ;\r\n\x80\xff";
    for (int i = 0; i < n; ++i) {
        // Wraps modulo 2^32, which is well defined because x is unsigned.
        x = x * 1103515245u + 12345u;
        // Takes the upper half of x, as the low bits of such a generator repeat after short
        // periods. The "- 1" keeps the literal's closing NUL out of the choice.
        out += alphabet[(x >> 16) % (sizeof alphabet - 1)];
    }
    return out;
}

class ReaderHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ReaderHostile, LoadsBounded) {
    const HostileCase& h = GetParam();
    const QString text = ReadText(h.rtf);
    // Compares UTF-16 units with bytes. A plain letter is one for one and \par spends four bytes
    // on one newline, so longer text means something was repeated or made up. The input is not
    // printed, as it can be over a megabyte.
    EXPECT_LE(text.size(), h.rtf.size());
    if (h.text != "*") {
        EXPECT_EQ(text, h.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderHostile,
    ::testing::Values(
        HostileCase{"a million opening braces", "{\\rtf1" + Repeat("{", 1000000) + "x", "x"},
        HostileCase{"deep nesting flattened, closed again",
                    "{\\rtf1" + Repeat("{", 100000) + "deep" + Repeat("}", 100000) + "after}", "deepafter"},
        HostileCase{"only closing braces", Repeat("}", 1000), ""},
        HostileCase{"ends after a backslash", "{\\rtf1 a\\", "a"},
        HostileCase{"ends in a control word", "{\\rtf1 a\\u", "a"},
        HostileCase{"ends in a parameter sign", "{\\rtf1 a\\u-", "a"},  // the sign is the fallback
        HostileCase{"ends in bin", "{\\rtf1 a\\bin", "a"},
        HostileCase{"ends in a hex escape", "{\\rtf1 a\\'", "a"},
        HostileCase{"ends in a skipped destination", "{\\rtf1 a{\\*\\x b", "a"},
        HostileCase{"huge parameter digits", "{\\rtf1\\fs" + Repeat("9", 100000) + " x}", "x"},
        HostileCase{"huge uc skips to the end of the group", "{\\rtf1{\\uc999999999 \\u65 abc}d}", "Ad"},
        HostileCase{"many colours", "{\\rtf1{\\colortbl" + Repeat("\\red1;", 100000) + "}\\cf99999 x}", "x"},
        HostileCase{"many fonts", "{\\rtf1{\\fonttbl" + Repeat("{\\f7 F;}", 50000) + "{\\f8 G;}" + Repeat("\\f9 H;", 50000) + "}x}", "x"},
        HostileCase{"long font name", "{\\rtf1{\\fonttbl{\\f0 " + Repeat("N", 1000000) + ";}}\\f0 x}", "x"},
        HostileCase{"many paragraphs", "{\\rtf1 " + Repeat("\\par", 100000) + "}", QString(99999, QLatin1Char('\n'))},
        HostileCase{"NUL bytes", QByteArray("{\\rtf1 a\0b\0\0c}", 13), "abc"},
        HostileCase{"surrogates in a row", "{\\rtf1 " + Repeat("\\u55357?", 1000) + "}", QString(1000, QChar(0xFFFD))},
        HostileCase{"noise", Noise(1 << 20), "*"}));

}  // namespace
