#include "RichTextBox.h"
#include "helpers.h"
#include "rtf_reader.h"
#include "runtime.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Select(RichTextBox& box, int start, int end) {
    QTextCursor c = box.textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
}

void Caret(RichTextBox& box, int pos) { Select(box, pos, pos); }

// "ab" plain, "cd" bold+italic+underline, "ef" plain, in one paragraph.
void FillMixed(RichTextBox& box) {
    QTextCursor c(box.document());
    c.insertText("ab");
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setFontUnderline(true);
    c.insertText("cd", f);
    c.insertText("ef", QTextCharFormat());
}

int RaisedNumber(const std::function<void()>& f, QString* description = nullptr) {
    try {
        f();
    } catch (const RuntimeError& e) {
        if (description) *description = e.Description;
        return e.Number;
    }
    return 0;
}

class Files : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// --- files

TEST_F(Files, SaveAndLoadKeepTextAndEveryFormat) {
    RichTextBox a;
    QTextCursor c(a.document());
    FillSample(c);
    a.SaveFile(Path("doc.rtf"));
    EXPECT_TRUE(ReadAll(Path("doc.rtf")).startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));

    RichTextBox b;
    QSignalSpy changed(&b, &RichTextBox::Change);
    b.LoadFile(Path("doc.rtf"));
    EXPECT_EQ(Describe(*b.document()), Describe(*a.document()));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(b.textCursor().position(), 0);
    EXPECT_FALSE(b.document()->isUndoAvailable());  // a loaded file starts a fresh history
}

TEST_F(Files, LoadReplacesTheContent) {
    RichTextBox box;
    box.setPlainText("old text");
    WriteAll(Path("n.rtf"), "{\\rtf1 new\\par}");
    box.LoadFile(Path("n.rtf"));
    EXPECT_EQ(box.toPlainText(), "new");
}

TEST_F(Files, PlainTextLoadsAsWindows1252) {
    WriteAll(Path("plain.txt"), "caf\xe9 \x80 \x93quoted\x94\r\nsecond\rthird\nfourth {\\rtf1 not at the start}");
    RichTextBox box;
    box.LoadFile(Path("plain.txt"));
    EXPECT_EQ(box.toPlainText(), QString::fromUtf8("caf\u00e9 \u20ac \u201cquoted\u201d\nsecond\nthird\nfourth {\\rtf1 not at the start}"));
}

// Text as Linux writes it is UTF-8; anything that is not valid UTF-8, or is
// plain ASCII, reads as Windows-1252. What is read is what Save writes.
TEST_F(Files, PlainTextIsUtf8WhenValidElseWindows1252) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"valid UTF-8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\nna\xc3\xafve",
         QString::fromUtf8("caf\u00e9 \u20ac \U0001F600\nna\u00efve")},
        {"ASCII only", "plain words\r\nsecond line", QStringLiteral("plain words\nsecond line")},
        {"Windows-1252 above 127", "caf\xe9 \x80 \x93quoted\x94", QString::fromUtf8("caf\u00e9 \u20ac \u201cquoted\u201d")},
        {"invalid UTF-8: a lone byte after a valid pair", "caf\xc3\xa9 and \xe9",
         QString::fromUtf8("caf\u00c3\u00a9 and \u00e9")},
        {"invalid UTF-8: an encoded surrogate", "x\xed\xa1\x8cy", QString::fromUtf8("x\u00ed\u00a1\u0152y")},
        {"invalid UTF-8: cut in the middle", "caf\xc3", QString::fromUtf8("caf\u00c3")},
        {"byte order mark", "\xef\xbb\xbf" "caf\xc3\xa9", QString::fromUtf8("caf\u00e9")},
        {"a mark the text document keeps for itself", "a\xef\xb7\x90z", QString::fromUtf8("a\ufffdz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path("plain.txt"), c.bytes);
        RichTextBox box;
        box.LoadFile(Path("plain.txt"));
        EXPECT_EQ(box.toPlainText(), c.text);
        box.SaveFile(Path("saved.rtf"));
        RichTextBox back;
        back.LoadFile(Path("saved.rtf"));
        EXPECT_EQ(back.toPlainText(), c.text);
    }
}

// A file larger than the control takes, or of more paragraphs than its
// layout holds, is refused naming the file and what is too much; the content
// stays. The large file is real, of that size (sparse on disk); the other is
// small, of line breaks only.
TEST_F(Files, AFileTooLargeIsRefusedNamingItAndItsSize) {
    struct Case {
        const char* name;
        qint64 size;    // sparse, of zero bytes
        int newlines;   // or a text of this many line breaks
        QString says;
    };
    const Case cases[] = {
        {"big.txt", (qint64(4) << 20) + 1, 0, " is 4.0 MiB (4194305 bytes); the largest file that opens is 4 MiB"},
        {"lines.txt", 0, 400000, " has 400001 paragraphs; the most that open is 400000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        box.setPlainText("kept");
        QFile file(Path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (c.size) ASSERT_TRUE(file.resize(c.size));
        else ASSERT_EQ(file.write(QByteArray(c.newlines, '\n')), c.newlines);
        file.close();
        QString description;
        EXPECT_EQ(RaisedNumber([&] { box.LoadFile(Path(c.name)); }, &description), errOutOfMemory);
        EXPECT_EQ(description, Path(c.name) + c.says);
        EXPECT_EQ(box.toPlainText(), "kept");
    }
    // One paragraph fewer opens.
    RichTextBox box;
    WriteAll(Path("most.txt"), QByteArray(399999, '\n'));
    box.LoadFile(Path("most.txt"));
    EXPECT_EQ(box.document()->blockCount(), 400000);
}

// Few paragraphs in a large type, or one paragraph that wraps to a character a
// line, can pass the height Qt's layout can finish: such a file is refused
// before it is shown; the same in a smaller type opens and shows.
TEST_F(Files, ADocumentTooTallInItsTypeIsRefused) {
    const auto rtf = [](int halfPoints, const QByteArray& body) {
        return "{\\rtf1\\ansi\\fs" + QByteArray::number(halfPoints) + " " + body + "}";
    };
    QByteArray paragraphs, wide(40000, 'W');
    for (int i = 0; i < 30000; ++i) paragraphs += "a\\par ";
    struct Case {
        const char* name;
        QByteArray body;
        int blocks;
    };
    const Case cases[] = {{"paragraphs.rtf", paragraphs, 30000}, {"wide.rtf", wide, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        box.setPlainText("kept");
        WriteAll(Path(c.name), rtf(400, c.body));  // 200 pt: millions of pixels at any width
        QString description;
        EXPECT_EQ(RaisedNumber([&] { box.LoadFile(Path(c.name)); }, &description), errOutOfMemory);
        EXPECT_TRUE(description.startsWith(Path(c.name) + " would be some ")) << description.toStdString();
        EXPECT_TRUE(description.endsWith(" pixels tall; the most that shows is 8000000 pixels"))
            << description.toStdString();
        EXPECT_EQ(box.toPlainText(), "kept");

        WriteAll(Path(c.name), rtf(24, c.body));  // 12 pt opens, and shows at the narrowest wrap
        box.LoadFile(Path(c.name));
        box.setRightMargin(0);
        box.resize(400, 300);
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(box.document()->blockCount(), c.blocks);
        EXPECT_EQ(box.lineWrapColumnOrWidth(), 120);
        EXPECT_GT(box.document()->documentLayout()->documentSize().height(), 10000.0);
    }
}

// Ordinary prose is counted at the height Qt gives it, wrapped where Qt wraps
// it: a document some 6,500,000 pixels tall at the narrowest wrap opens (a
// count of every character at twice its type's width refused it), and the
// same text a third longer, past the limit, is refused.
TEST_F(Files, ProseIsCountedAtTheHeightItTakesWhenWrapped) {
    const auto prose = [](int paragraphs) {
        QByteArray body;
        for (int i = 0; i < paragraphs; ++i) body += "the cat sat on a mat\\par ";
        return "{\\rtf1\\ansi\\fs72 " + body + "}";  // 36 pt: seven lines a paragraph at 120 pixels
    };
    RichTextBox tall;
    tall.setPlainText("kept");
    WriteAll(Path("taller.rtf"), prose(30000));
    QString description;
    EXPECT_EQ(RaisedNumber([&] { tall.LoadFile(Path("taller.rtf")); }, &description), errOutOfMemory);
    EXPECT_TRUE(description.startsWith(Path("taller.rtf") + " would be some ")) << description.toStdString();
    EXPECT_EQ(tall.toPlainText(), "kept");

    RichTextBox box;
    WriteAll(Path("prose.rtf"), prose(23000));
    box.LoadFile(Path("prose.rtf"));
    box.setRightMargin(0);
    box.resize(400, 300);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.document()->blockCount(), 23000);
    EXPECT_EQ(box.lineWrapColumnOrWidth(), 120);
    const double height = box.document()->documentLayout()->documentSize().height();
    EXPECT_GT(height, 6000000.0);
    EXPECT_LT(height, 8000000.0);
}

// Qt measures a line on to the next place where a line may break, so a word
// far longer than a line costs its length for each of its lines (a megabyte
// of letters took over a minute to show). A document holding a word of more
// than 10,000 characters wraps anywhere; its text stays as it is, and the
// next file without such a word wraps at words again. A paste of one does
// the same.
TEST_F(Files, AWordTooLongToWrapAtWordsMakesTheDocumentWrapAnywhere) {
    const QByteArray words = QByteArray("the cat sat on a mat ").repeated(2000);
    const struct {
        const char* name;
        QByteArray file;
        QString text;  // as the control holds it
        QTextOption::WrapMode mode;
    } cases[] = {
        {"words", words, QString::fromLatin1(words), QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"a word of 10,001 letters", QByteArray(10001, 'q'), QString(10001, 'q'), QTextOption::WrapAnywhere},
        {"a word of 10,000 letters and digits", QByteArray("ab12").repeated(2500), QString("ab12").repeated(2500),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"RTF with a long word after words", "{\\rtf1\\ansi short words\\par " + QByteArray(20000, 'z') + "\\par}",
         "short words\n" + QString(20000, 'z'), QTextOption::WrapAnywhere},
        {"words again", words, QString::fromLatin1(words), QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    RichTextBox box;
    box.resize(300, 200);
    box.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path("in.txt"), c.file);
        box.LoadFile(Path("in.txt"));
        QApplication::processEvents();
        EXPECT_EQ(box.wordWrapMode(), c.mode);
        EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), c.mode);
        EXPECT_EQ(box.document()->toPlainText(), c.text);
        EXPECT_GT(box.document()->documentLayout()->documentSize().height(), 0);
    }
    box.setSelText(QString(20000, 'x'));
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_TRUE(box.toPlainText().startsWith(QString(20000, 'x') + "the cat"));
}

// HarfBuzz shapes each combining mark on a character against the others, so
// a file with a character carrying more than 256 is refused before it is laid
// out; up to that it opens as it is, in plain text or RTF, and marks on
// different characters do not add up.
TEST_F(Files, ACharacterWithTooManyCombiningMarksIsRefused) {
    const QString acute(QChar(0x301)), dot(QChar(0x323));
    const QString musical = QString::fromUcs4(U"\U0001D165");  // a mark outside the BMP
    const struct {
        const char* name;
        QString text;
        bool refused;
        int marks;
    } cases[] = {
        {"256 marks", "a" + acute.repeated(200) + dot.repeated(56), false, 0},
        {"257 marks", "a" + acute.repeated(200) + dot.repeated(57), true, 257},
        {"257 marks outside the BMP", "x" + musical.repeated(257), true, 257},
        {"256 marks on each of many characters", ("e" + acute.repeated(256)).repeated(40), false, 0},
        {"marks after a blank", "a" + acute.repeated(200) + " " + acute.repeated(200), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool rtf : {false, true}) {
            SCOPED_TRACE(rtf ? "RTF" : "UTF-8");
            QByteArray file = c.text.toUtf8();
            if (rtf) {
                file = "{\\rtf1\\ansi\\uc0 ";
                for (const QChar u : c.text) file += "\\u" + QByteArray::number(static_cast<short>(u.unicode())) + ' ';
                file += "}";
            }
            WriteAll(Path("marks"), file);
            RichTextBox box;
            box.setPlainText("kept");
            QString description;
            const int raised = RaisedNumber([&] { box.LoadFile(Path("marks")); }, &description);
            if (c.refused) {
                EXPECT_EQ(raised, errOutOfMemory);
                EXPECT_EQ(description, QString("%1 has a character with %2 combining marks; the most that open is 256")
                                           .arg(Path("marks"))
                                           .arg(c.marks));
                EXPECT_EQ(box.toPlainText(), "kept");
            } else {
                EXPECT_EQ(raised, 0) << description.toStdString();
                EXPECT_EQ(box.toPlainText(), c.text);
            }
        }
    }
}

// Loaded while hidden, the text is laid out when the control shows; the
// content, caret and history stay as the load left them.
TEST_F(Files, ADocumentLoadedWhileHiddenIsLaidOutOnceShown) {
    WriteAll(Path("n.rtf"), "{\\rtf1 first\\par second\\par}");
    RichTextBox box;
    box.LoadFile(Path("n.rtf"));
    EXPECT_EQ(box.toPlainText(), "first\nsecond");
    QSignalSpy changed(&box, &RichTextBox::Change);
    box.show();
    QApplication::processEvents();
    EXPECT_GT(box.document()->documentLayout()->documentSize().height(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(box.textCursor().position(), 0);
    EXPECT_FALSE(box.document()->isUndoAvailable());
    QTest::keyClicks(&box, "x");
    EXPECT_EQ(box.toPlainText(), "xfirst\nsecond");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(Files, LoadFailuresRaiseAndKeepTheContent) {
    RichTextBox box;
    box.setPlainText("kept");
    QString description;
    EXPECT_EQ(RaisedNumber([&] { box.LoadFile(Path("missing.rtf")); }, &description), errFileNotFound);
    EXPECT_TRUE(description.contains(Path("missing.rtf"))) << description.toStdString();
    QDir(dir_.path()).mkdir("adir");
    EXPECT_EQ(RaisedNumber([&] { box.LoadFile(Path("adir")); }, &description), errPathFileAccess);
    EXPECT_TRUE(description.contains(Path("adir"))) << description.toStdString();
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    EXPECT_EQ(RaisedNumber([&] { box.LoadFile(Path("fifo")); }), errPathFileAccess);  // refused, not waited on
    EXPECT_EQ(RaisedNumber([&] { box.LoadFile("/dev/zero"); }), errPathFileAccess);
    EXPECT_EQ(box.toPlainText(), "kept");
}

TEST_F(Files, SaveFailuresRaiseNamingTheFile) {
    RichTextBox box;
    box.setPlainText("text");
    WriteAll(Path("plainfile"), "x");
    QDir(dir_.path()).mkdir("adir");
    const QString targets[] = {Path("no/such/dir/doc.rtf"), Path("plainfile/doc.rtf"), Path("adir")};
    for (const QString& target : targets) {
        QString description;
        const int n = RaisedNumber([&] { box.SaveFile(target); }, &description);
        EXPECT_TRUE(n == errPathNotFound || n == errPathFileAccess) << n << " " << target.toStdString();
        EXPECT_TRUE(description.contains(target)) << description.toStdString();
    }
    EXPECT_EQ(ReadAll(Path("plainfile")), "x");
    EXPECT_TRUE(QFileInfo(Path("adir")).isDir());

    // A directory we may not write to (root may write anywhere, so only others see this).
    if (geteuid() != 0) {
        QDir(dir_.path()).mkdir("locked");
        WriteAll(Path("locked/doc.rtf"), "old");
        ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
        EXPECT_EQ(RaisedNumber([&] { box.SaveFile(Path("locked/doc.rtf")); }), errPathFileAccess);
        EXPECT_EQ(ReadAll(Path("locked/doc.rtf")), "old");  // not truncated
        chmod(QFile::encodeName(Path("locked")).constData(), 0755);
    }
}

TEST_F(Files, SaveReplacesTheTargetByRenaming) {
    // The old file is renamed over, not written into: its inode goes, no
    // temporary file stays behind, and a reader holding the old file still
    // sees the old text whole.
    RichTextBox box;
    box.setPlainText("new text");
    const QString target = Path("doc.rtf");
    WriteAll(target, "old text that is longer than the new one");
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &before), 0);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));

    box.SaveFile(target);

    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(old.readAll(), "old text that is longer than the new one");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"doc.rtf"});
    RichTextBox back;
    back.LoadFile(target);
    EXPECT_EQ(back.toPlainText(), "new text");
}

// Modified: changed since the last successful load or save; a failure clears nothing.
TEST_F(Files, ModifiedIsClearedOnlyBySuccessfulLoadAndSave) {
    RichTextBox box;
    EXPECT_FALSE(box.Modified());
    QTest::keyClicks(&box, "typed");
    EXPECT_TRUE(box.Modified());
    EXPECT_NE(RaisedNumber([&] { box.SaveFile(Path("no/such/dir/doc.rtf")); }), 0);
    EXPECT_TRUE(box.Modified());
    box.SaveFile(Path("doc.rtf"));
    EXPECT_FALSE(box.Modified());

    box.setSelBold(true);  // a format for what is typed next changes no text
    EXPECT_FALSE(box.Modified());
    Select(box, 0, 2);
    box.setSelBold(true);
    EXPECT_TRUE(box.Modified());
    EXPECT_NE(RaisedNumber([&] { box.LoadFile(Path("missing.rtf")); }), 0);
    EXPECT_TRUE(box.Modified());
    box.LoadFile(Path("doc.rtf"));
    EXPECT_FALSE(box.Modified());
    Select(box, 0, 2);
    const QString markup = box.SelRTF();
    Caret(box, 0);
    box.setSelRTF(markup);  // as Paste puts it in
    EXPECT_EQ(box.toPlainText(), "tytyped");
    EXPECT_TRUE(box.Modified());
}

// --- text and markup of the selection

TEST(Selection, TextAndLength) {
    RichTextBox box;
    box.setPlainText("one\ntwo");
    Select(box, 2, 5);
    EXPECT_EQ(box.SelLength(), 3);
    EXPECT_EQ(box.SelText(), "e\r\nt");
    box.setSelText("X\r\nY");
    EXPECT_EQ(box.toPlainText(), "onX\nYwo");
    EXPECT_EQ(box.textCursor().position(), 5);  // after what was set
    EXPECT_EQ(box.SelLength(), 0);
    Select(box, 0, 2);
    box.setSelText("");  // Cut's second step
    EXPECT_EQ(box.toPlainText(), "X\nYwo");
}

TEST(Selection, SelRtfCarriesFormattingIntoAnotherControl) {
    RichTextBox a;
    QTextCursor c(a.document());
    FillSample(c);
    const int n = a.document()->characterCount() - 1;
    const std::pair<int, int> ranges[] = {{0, n}, {3, 12}, {20, 80}};
    for (auto [s, e] : ranges) {
        Select(a, s, e);
        const QString markup = a.SelRTF();
        EXPECT_TRUE(markup.startsWith("{\\rtf1\\ansi")) << markup.toStdString();
        RichTextBox b;
        b.setSelRTF(markup);
        EXPECT_EQ(Describe(*b.document()), Describe(*a.document(), s, e)) << s << ".." << e;
    }
}

TEST(Selection, SetSelRtfReplacesTheSelection) {
    RichTextBox a;
    FillMixed(a);
    Select(a, 1, 5);  // "bcde"
    const QString markup = a.SelRTF();
    RichTextBox b;
    b.setPlainText("[xx]");
    Select(b, 1, 3);
    QSignalSpy changed(&b, &RichTextBox::Change);
    b.setSelRTF(markup);
    EXPECT_EQ(b.toPlainText(), "[bcde]");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(b.textCursor().position(), 5);
    Select(b, 2, 4);
    EXPECT_EQ(b.SelBold(), true);
    Select(b, 1, 2);
    EXPECT_EQ(b.SelBold(), false);
}

TEST(Selection, PastedParagraphMarksBringTheirAlignment) {
    RichTextBox a;
    a.setPlainText("centred line\nleft line");
    Caret(a, 0);
    a.setSelAlignment(2);
    Select(a, 0, 8);  // "centred " without the mark
    const QString part = a.SelRTF();
    Select(a, 0, 13);  // the whole first paragraph with its mark
    const QString whole = a.SelRTF();

    RichTextBox b;
    b.setPlainText("target text");
    Caret(b, 7);
    b.setSelRTF(part);  // into the middle of a line: the line keeps its alignment
    EXPECT_EQ(b.toPlainText(), "target centred text");
    EXPECT_EQ(b.SelAlignment(), 0);
    b.setSelRTF(whole);  // a mark comes along: its paragraph is centred
    EXPECT_EQ(b.toPlainText(), "target centred centred line\ntext");
    Caret(b, 0);
    EXPECT_EQ(b.SelAlignment(), 2);
    Caret(b, b.toPlainText().size());
    EXPECT_EQ(b.SelAlignment(), 0);

    RichTextBox empty;
    empty.setSelRTF(part);  // a line of its own takes the alignment
    EXPECT_EQ(empty.SelAlignment(), 2);
}

TEST(Selection, EmptySelectionGivesEmptyMarkupThatPastesNothing) {
    RichTextBox a;
    a.setPlainText("abc");
    Caret(a, 1);
    const QString markup = a.SelRTF();
    EXPECT_TRUE(markup.startsWith("{\\rtf1")) << markup.toStdString();
    EXPECT_TRUE(markup.endsWith("\\par\r\n}"));
    a.setSelRTF(markup);
    EXPECT_EQ(a.toPlainText(), "abc");
}

TEST(Selection, MarkupThatIsNotRtfIsInsertedAsText) {
    RichTextBox box;
    box.setPlainText("ab");
    Caret(box, 1);
    box.setSelRTF("{\\b not rtf}\r\nline");
    EXPECT_EQ(box.toPlainText(), "a{\\b not rtf}\nlineb");
}

// Pasted markup holds characters: one that is not ASCII reads as itself
// whatever \ucN and code page the markup has in force, with no stray "?".
TEST(Selection, RawCharactersInPastedMarkupReadAsThemselves) {
    const struct {
        const char* markup;  // UTF-8
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi\\uc0 \u0416 caf\u00e9}", "\u0416 caf\u00e9"},
        {"{\\rtf1\\ansi\\uc2 \u0416 x\u03a9y}", "\u0416 x\u03a9y"},
        {"{\\rtf1\\ansi\\ansicpg1251 caf\u00e9 \u20ac}", "caf\u00e9 \u20ac"},
        {"{\\rtf1\\uc0 a\U0001F600b}", "a\U0001F600b"},
        {"{\\rtf1{\\fonttbl{\\f0 T\u00efmes;}}\\uc0\\f0 \u00e9}", "\u00e9"},
    };
    for (const auto& c : cases) {
        RichTextBox box;
        box.setSelRTF(QString::fromUtf8(c.markup));
        EXPECT_EQ(box.toPlainText(), QString::fromUtf8(c.text)) << c.markup;
    }
    RichTextBox box;
    box.setSelRTF(QString::fromUtf8(cases[4].markup));
    EXPECT_EQ(box.document()->begin().begin().fragment().charFormat().fontFamilies().toStringList(),
              QStringList{QString::fromUtf8("T\u00efmes")});
}

// --- what a paste or a drop may add

// Short paragraphs of one letter in a type of the given half-points.
QByteArray RtfParagraphs(int count, int halfPoints) {
    QByteArray rtf = "{\\rtf1\\ansi\\fs" + QByteArray::number(halfPoints) + " ";
    for (int i = 0; i < count; ++i) rtf += "a\\par ";
    return rtf + "}";
}

enum Outcome { Fits, TooLong, TooTall, TooMarked };

// A paste is held to the limits of loading before anything changes: what fits
// goes in as it always did; what would make the document pass 400,000
// paragraphs or the height Qt can lay out raises error 7, and the text,
// selection, Modified flag and history stay as they were.
TEST_F(Files, APasteThatWouldPassTheLimitsOfLoadingIsRefused) {
    WriteAll(Path("small.rtf"), "{\\rtf1\\ansi kept text\\par}");
    WriteAll(Path("huge.rtf"), "{\\rtf1\\ansi\\fs400 kept text\\par}");  // 200 pt at the caret
    WriteAll(Path("most.txt"), QByteArray(399999, '\n'));                // 400,000 paragraphs: the most that open
    WriteAll(Path("tall.rtf"), RtfParagraphs(24000, 400));              // some 7.5 million pixels at the narrowest wrap
    const struct {
        const char* name;
        const char* base;
        QString value;
        Outcome outcome;
        bool fitsAlone;  // would go into an empty control
    } cases[] = {
        {"plain text that fits", "small.rtf", "one\r\ntwo\vthree", Fits, true},
        {"markup that fits", "small.rtf", "{\\rtf1\\ansi a{\\b bold}\\par\\qc centred}", Fits, true},
        {"plain text of 400,001 paragraphs", "small.rtf", QString("x\r\n").repeated(400000), TooLong, false},
        {"markup of 400,001 paragraphs", "small.rtf", "{\\rtf1 " + QString("\\par ").repeated(400001) + "}", TooLong, false},
        {"one long line in the caret's 200 pt", "huge.rtf", QString(40000, 'W'), TooTall, false},
        {"few paragraphs of 200 pt markup", "small.rtf", QString::fromLatin1(RtfParagraphs(30000, 400)), TooTall, false},
        {"two lines into the most paragraphs", "most.txt", "x\r\ny", TooLong, true},
        {"two paragraphs of markup into the most paragraphs", "most.txt", "{\\rtf1 a\\par b}", TooLong, true},
        {"200 pt markup into a document near the height", "tall.rtf", QString::fromLatin1(RtfParagraphs(2000, 400)), TooTall, true},
        {"a character with 256 combining marks", "small.rtf", "a" + QString(256, QChar(0x0301)), Fits, true},
        {"a character with 257 combining marks", "small.rtf", "a" + QString(257, QChar(0x0301)), TooMarked, false},
        {"markup with 257 combining marks", "small.rtf", "{\\rtf1 a" + QString("\\u769?").repeated(257) + "}", TooMarked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool rtf = c.value.startsWith("{\\rtf");
        const auto set = rtf ? &RichTextBox::setSelRTF : &RichTextBox::setSelText;
        RichTextBox box;
        box.LoadFile(Path(c.base));
        Select(box, 1, 2);
        const QString before = box.toPlainText();
        QSignalSpy changed(&box, &RichTextBox::Change);
        QString description;
        const int raised = RaisedNumber([&] { (box.*set)(c.value); }, &description);
        if (c.outcome == Fits) {
            // As the control put it in before it checked: Qt's text at the
            // cursor, or our reader in place of the selection.
            RichTextBox expected;
            expected.LoadFile(Path(c.base));
            Select(expected, 1, 2);
            QTextCursor at = expected.textCursor();
            if (rtf) {
                at.removeSelectedText();
                ReadRtf(c.value.toLatin1(), at);
            } else {
                at.insertText(QString(c.value).replace("\r\n", "\n").replace('\v', QChar(QChar::LineSeparator)));
            }
            EXPECT_EQ(raised, 0) << description.toStdString();
            EXPECT_EQ(Describe(*box.document()), Describe(*expected.document()));
            EXPECT_EQ(box.textCursor().position(), at.position());
            EXPECT_TRUE(box.Modified());
            continue;
        }
        EXPECT_EQ(raised, errOutOfMemory);
        if (c.outcome == TooMarked) {
            EXPECT_EQ(description, "The text cannot be inserted: it has a character with 257 combining marks; "
                                   "the most that go in is 256");
        } else if (c.outcome == TooLong) {
            EXPECT_EQ(description, "The text is too large to insert: the document would have 400001 paragraphs; "
                                   "the most it holds is 400000");
        } else {
            const QString head = "The text is too large to insert: the document would be some ";
            const QString tail = " pixels tall; the most that shows is 8000000 pixels";
            ASSERT_TRUE(description.startsWith(head) && description.endsWith(tail)) << description.toStdString();
            EXPECT_GT(description.mid(head.size(), description.size() - head.size() - tail.size()).toDouble(), 8000000);
        }
        EXPECT_EQ(box.toPlainText(), before);
        EXPECT_EQ(box.textCursor().anchor(), 1);
        EXPECT_EQ(box.textCursor().position(), 2);
        EXPECT_FALSE(box.Modified());
        EXPECT_FALSE(box.document()->isUndoAvailable());
        EXPECT_EQ(changed.count(), 0);
        if (c.fitsAlone) {
            RichTextBox empty;
            EXPECT_EQ(RaisedNumber([&] { (empty.*set)(c.value); }), 0);
            EXPECT_GT(empty.document()->blockCount(), 1);
        }
    }
}

// Something dropped on the control goes in as QTextEdit puts it in; what
// would pass the limits of loading is not taken, and nothing changes.
TEST(Drop, WhatFitsGoesInAsQtPutsItAndTheRestIsNotTaken) {
    QString tall;
    for (int i = 0; i < 30000; ++i) tall += "<p style=\"font-size:200pt\">a</p>";
    const struct {
        const char* name;
        QString text, html;
        bool fits;
    } cases[] = {
        {"plain text", "dropped\nlines", {}, true},
        {"HTML", "bold and italic", "<b>bold</b> and <i>italic</i>", true},
        {"plain text of 400,001 paragraphs", QString("x\n").repeated(400000), {}, false},
        {"HTML of 200 pt paragraphs", "a", tall, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        QTextEdit qt;  // what QTextEdit itself makes of the same drop
        for (QTextEdit* edit : {static_cast<QTextEdit*>(&box), &qt}) {
            edit->setPlainText("kept text");
            edit->document()->setModified(false);
            edit->resize(300, 200);
        }
        QSignalSpy changed(&box, &RichTextBox::Change);
        const auto drop = [&c](QTextEdit& edit) {
            QMimeData data;
            data.setText(c.text);
            if (!c.html.isEmpty()) data.setHtml(c.html);
            const QPoint at(2, 2);  // before the first character
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &drop);
            return drop.isAccepted();
        };
        if (c.fits) {
            EXPECT_TRUE(drop(qt));
            EXPECT_TRUE(drop(box));
            EXPECT_EQ(Describe(*box.document()), Describe(*qt.document()));
            EXPECT_EQ(box.textCursor().position(), qt.textCursor().position());
            EXPECT_TRUE(box.Modified());
            continue;
        }
        EXPECT_FALSE(drop(box));
        EXPECT_EQ(box.toPlainText(), "kept text");
        EXPECT_FALSE(box.Modified());
        EXPECT_EQ(changed.count(), 0);
    }
}

// --- character formats

struct FlagProperty {
    const char* name;
    std::optional<bool> (RichTextBox::*get)() const;
    void (RichTextBox::*set)(std::optional<bool>);
};

void PrintTo(const FlagProperty& p, std::ostream* os) { *os << p.name; }

class CharacterFormat : public ::testing::TestWithParam<FlagProperty> {};

TEST_P(CharacterFormat, ReadsWholeMixedAndCaret) {
    const FlagProperty& p = GetParam();
    RichTextBox box;
    FillMixed(box);
    const struct {
        int start, end;
        std::optional<bool> want;
    } cases[] = {
        {2, 4, true},           // all formatted
        {0, 2, false},          // none
        {1, 3, std::nullopt},   // mixed
        {0, 6, std::nullopt},
        {3, 3, true},           // caret after a formatted character
        {1, 1, false},
        {5, 6, false},
    };
    for (const auto& c : cases) {
        Select(box, c.start, c.end);
        EXPECT_EQ((box.*p.get)(), c.want) << c.start << ".." << c.end;
    }
}

TEST_P(CharacterFormat, SettingAppliesToTheSelectionOnly) {
    const FlagProperty& p = GetParam();
    RichTextBox box;
    box.setPlainText("abcdef");
    Select(box, 1, 3);
    (box.*p.set)(true);
    EXPECT_EQ((box.*p.get)(), true);
    Select(box, 0, 6);
    EXPECT_EQ((box.*p.get)(), std::nullopt);
    (box.*p.set)(std::nullopt);  // the toggle of a mixed selection: nothing changes
    Select(box, 1, 3);
    EXPECT_EQ((box.*p.get)(), true);
    Select(box, 0, 1);
    EXPECT_EQ((box.*p.get)(), false);
    Select(box, 0, 6);
    (box.*p.set)(false);
    EXPECT_EQ((box.*p.get)(), false);
    EXPECT_EQ(box.SelLength(), 6);  // the selection stays
}

TEST_P(CharacterFormat, WithoutSelectionItIsTheFormatForTyping) {
    const FlagProperty& p = GetParam();
    RichTextBox box;
    box.setPlainText("ab");
    Caret(box, 1);
    QSignalSpy changed(&box, &RichTextBox::Change);
    (box.*p.set)(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ((box.*p.get)(), true);
    QTest::keyClicks(&box, "XY");
    EXPECT_EQ(box.toPlainText(), "aXYb");
    Select(box, 1, 3);
    EXPECT_EQ((box.*p.get)(), true);
    Select(box, 0, 1);
    EXPECT_EQ((box.*p.get)(), false);
}

INSTANTIATE_TEST_SUITE_P(Flags, CharacterFormat,
                         ::testing::Values(FlagProperty{"Bold", &RichTextBox::SelBold, &RichTextBox::setSelBold},
                                           FlagProperty{"Italic", &RichTextBox::SelItalic, &RichTextBox::setSelItalic},
                                           FlagProperty{"Underline", &RichTextBox::SelUnderline,
                                                        &RichTextBox::setSelUnderline}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterFormatEdge, ParagraphMarksAloneAreNotMixed) {
    RichTextBox box;
    FillMixed(box);
    QTextCursor c(box.document());
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText("gh", QTextCharFormat());
    Select(box, 2, 7);  // "cdef" and the paragraph mark
    EXPECT_EQ(box.SelBold(), std::nullopt);
    Select(box, 4, 7);  // "ef" and the mark: plain
    EXPECT_EQ(box.SelBold(), false);
}

// --- alignment

TEST(Alignment, OverSeveralParagraphs) {
    RichTextBox box;
    box.setPlainText("first\nsecond\nthird\nfourth");
    // Positions: first 0-5, second 6-12, third 13-18, fourth 19-25.
    Select(box, 8, 15);  // second and third
    box.setSelAlignment(2);
    EXPECT_EQ(box.SelAlignment(), 2);
    Caret(box, 2);
    EXPECT_EQ(box.SelAlignment(), 0);
    Caret(box, 14);
    EXPECT_EQ(box.SelAlignment(), 2);
    Select(box, 2, 10);
    EXPECT_EQ(box.SelAlignment(), std::nullopt);
    Caret(box, 20);
    box.setSelAlignment(1);
    EXPECT_EQ(box.SelAlignment(), 1);
    Select(box, 0, 25);
    EXPECT_EQ(box.SelAlignment(), std::nullopt);
    box.setSelAlignment(std::nullopt);  // nothing changes
    const std::optional<int> each[] = {0, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const QTextBlock b = box.document()->findBlockByNumber(i);
        Caret(box, b.position());
        EXPECT_EQ(box.SelAlignment(), each[i]) << i;
    }
    Select(box, 0, 25);
    box.setSelAlignment(0);
    EXPECT_EQ(box.SelAlignment(), 0);
}

TEST(Alignment, JustifiedReadsAsLeftAndBadCodesRaise) {
    RichTextBox box;
    box.setPlainText("x");
    box.setAlignment(Qt::AlignJustify);
    EXPECT_EQ(box.SelAlignment(), 0);
    EXPECT_EQ(RaisedNumber([&] { box.setSelAlignment(3); }), errInvalidProperty);
    EXPECT_EQ(RaisedNumber([&] { box.setSelAlignment(-1); }), errInvalidProperty);
}

// --- printing

QStringList PrintedLines(const QString& pdf) {
    QByteArray out;
    EXPECT_TRUE(RunProgram("pdftotext", {pdf, "-"}, &out));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(out).split('\n')) {
        const QString t = line.trimmed().remove(QChar('\f'));
        if (!t.isEmpty()) lines << t;
    }
    // The page number Qt prints under each page.
    if (!lines.isEmpty() && lines.last() == "1") lines.removeLast();
    return lines;
}

TEST_F(Files, SelPrintPrintsTheSelectionOrEverything) {
    if (!HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    RichTextBox box;
    box.setPlainText("Alpha line\nBravo line\nCharlie line");
    auto print = [this, &box](const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path(name));
        box.SelPrint(&printer);
        return PrintedLines(Path(name));
    };
    EXPECT_EQ(print("all.pdf"), (QStringList{"Alpha line", "Bravo line", "Charlie line"}));
    Select(box, 6, 16);  // "line\nBravo"
    EXPECT_EQ(print("sel.pdf"), (QStringList{"line", "Bravo"}));
    EXPECT_EQ(box.SelLength(), 10);  // printing leaves the selection
    EXPECT_EQ(RaisedNumber([&] { box.SelPrint(nullptr); }), errInvalidCall);
}

// --- events and the rest

TEST(Events, ChangeAndSelChange) {
    RichTextBox box;
    QSignalSpy change(&box, &RichTextBox::Change);
    QSignalSpy sel(&box, &RichTextBox::SelChange);
    box.setSelText("abc");
    EXPECT_GE(change.count(), 1);
    const int changes = change.count();
    sel.clear();
    Select(box, 0, 2);
    EXPECT_GE(sel.count(), 1);
    EXPECT_EQ(change.count(), changes);  // moving the selection changes nothing
    box.setSelBold(true);
    EXPECT_GT(change.count(), changes);  // a format is a change of the content
    EXPECT_EQ(box.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(Events, ClipboardKeysReachTheMenuCommandsNotTheControl) {
    QWidget window;
    auto* box = new RichTextBox(&window);
    box->setPlainText("some text");
    int cuts = 0, copies = 0, pastes = 0;
    auto add = [&window](QKeySequence::StandardKey key, int& count) {
        auto* a = new QAction(&window);
        a->setShortcuts(key);
        QObject::connect(a, &QAction::triggered, [&count] { ++count; });
        window.addAction(a);
    };
    add(QKeySequence::Cut, cuts);
    add(QKeySequence::Copy, copies);
    add(QKeySequence::Paste, pastes);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QApplication::clipboard()->setText("clipboard before");
    Select(*box, 0, 4);

    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(pastes, 1);
    EXPECT_EQ(box->toPlainText(), "some text");
    EXPECT_EQ(QApplication::clipboard()->text(), "clipboard before");
    QTest::keyClicks(box, "S");  // other keys still type
    EXPECT_EQ(box->toPlainText(), "S text");
}

}  // namespace
