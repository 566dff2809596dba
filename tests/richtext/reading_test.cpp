// Documents as other programs write them (fixtures/reading, made by
// make_reading.py): we read each as LibreOffice does, recorded beside it as
// NAME.lo.txt and, for sizes, NAME.lo.html; and what we read survives a save.
#include "RichTextBox.h"
#include "helpers.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString FixturePath(const QString& name) { return QDir(RICHTEXT_FIXTURES "/reading").filePath(name); }

// Paragraph by paragraph, whitespace folded: LibreOffice's text lays out a
// list label with blanks where we keep its tab.
QStringList Paragraphs(QString text) {
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    QStringList out;
    for (const QString& p : text.split(QLatin1Char('\n'))) out << Fold(p);
    return out;
}

QStringList LibreOfficeReading(const QString& base) {
    return Paragraphs(QString::fromUtf8(ReadAll(FixturePath(base + ".lo.txt"))));
}

// Each paragraph's text with the point sizes of its characters, as
// "12:Body text|16:A line" (an unstated size is the document's default);
// empty paragraphs left out.
QStringList Sizes(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line;
        double last = -1;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const double size = f.charFormat().hasProperty(QTextFormat::FontPointSize)
                                    ? f.charFormat().fontPointSize() : doc.defaultFont().pointSizeF();
            if (size != last) line += QStringLiteral("|%1:").arg(size);
            last = size;
            line += f.text();
        }
        if (!Fold(line).isEmpty()) out << line.mid(1);
    }
    return out;
}

// LibreOffice's HTML as Qt reads it. Text at HTML's default size (its size
// 3) states none there: that is 12 pt.
std::unique_ptr<QTextDocument> LibreOfficeHtml(const QByteArray& html) {
    auto doc = std::make_unique<QTextDocument>();
    QFont f = doc->defaultFont();
    f.setPointSizeF(12);
    doc->setDefaultFont(f);
    doc->setHtml(QString::fromUtf8(html));
    return doc;
}

struct ReadingCase {
    const char* name;  // NAME.rtf
    // Where we read otherwise than LibreOffice: why, what its recording
    // holds, and what we read. nullptr: we read what it reads.
    const char* why = nullptr;
    const char* lo = nullptr;
    const char* ours = nullptr;
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class Reading : public ::testing::TestWithParam<ReadingCase> {
protected:
    QStringList Expected() const {
        const ReadingCase& c = GetParam();
        return c.why ? Paragraphs(QString::fromUtf8(c.ours)) : LibreOfficeReading(c.name);
    }
    QString Path() const { return FixturePath(QString::fromLatin1(GetParam().name) + ".rtf"); }
};

TEST_P(Reading, ReadsWhatLibreOfficeReads) {
    const ReadingCase& c = GetParam();
    RichTextBox box;
    box.LoadFile(Path());
    EXPECT_EQ(Paragraphs(box.toPlainText()), Expected());
    if (c.why) {
        // The recording still says what the note says LibreOffice reads.
        EXPECT_EQ(LibreOfficeReading(c.name), Paragraphs(QString::fromUtf8(c.lo))) << c.why;
        EXPECT_NE(LibreOfficeReading(c.name), Expected()) << c.why;
    }
}

TEST_P(Reading, SaveKeepsWhatWasRead) {
    QTemporaryDir dir;
    RichTextBox box, back;
    box.LoadFile(Path());
    const QString saved = dir.filePath("saved.rtf");
    box.SaveFile(saved);
    back.LoadFile(saved);
    EXPECT_EQ(Describe(*back.document()), Describe(*box.document()));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Reading,
    ::testing::Values(
        ReadingCase{"lo-nofs"}, ReadingCase{"pandoc-nofs"}, ReadingCase{"ansicpg1251"}, ReadingCase{"fcharset161"},
        ReadingCase{"ansicpg932"}, ReadingCase{"mac"}, ReadingCase{"pc"}, ReadingCase{"pca"}, ReadingCase{"page"},
        ReadingCase{"lo-symbol-bullet"}, ReadingCase{"word-symbol-bullet"}, ReadingCase{"uc0-paste"},
        ReadingCase{"unknown-cp", "a code page we do not know reads as Windows-1252; LibreOffice takes Latin-1",
                    "caf\u00e9 \u0080 \u0093x\u0094", "caf\u00e9 \u20ac \u201cx\u201d"},
        ReadingCase{"symbol",
                    "Symbol-font codes outside a list read as the characters they stand for; LibreOffice keeps "
                    "the private-use codes there (and shows nothing without a Symbol font)",
                    "\uf0b7 dot, \uf061\uf0b3\uf0a5", "\u2022 dot, \u03b1\u2265\u221e"}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) {
        return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

// Text that states no size: LibreOffice gives the stylesheet's size, or
// RTF's 12 pt, and so do we, and the saved file states that size for it.
TEST(ReadingSizes, TextWithoutASizeKeepsItsSizeThroughASave) {
    for (const char* name : {"lo-nofs", "pandoc-nofs"}) {
        SCOPED_TRACE(name);
        const auto lo = LibreOfficeHtml(ReadAll(FixturePath(QString::fromLatin1(name) + ".lo.html")));
        const QStringList want = Sizes(*lo);
        ASSERT_FALSE(want.isEmpty());
        EXPECT_TRUE(want[0].startsWith("12:")) << want[0].toStdString();

        QTemporaryDir dir;
        RichTextBox box, back;
        box.LoadFile(FixturePath(QString::fromLatin1(name) + ".rtf"));
        EXPECT_EQ(Sizes(*box.document()), want);
        const QString saved = dir.filePath("saved.rtf");
        box.SaveFile(saved);
        back.LoadFile(saved);
        EXPECT_EQ(Sizes(*back.document()), want);
        // Stated in the file, not left to a reader's default: the last \fsN
        // before each paragraph's text is its size.
        const QByteArray rtf = ReadAll(saved);
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty()) continue;
            const qsizetype at = rtf.indexOf(b.begin().fragment().text().toLatin1());
            ASSERT_GE(at, 0) << b.text().toStdString();
            const QByteArray before = rtf.left(at);
            const QRegularExpressionMatch m =
                QRegularExpression("\\\\fs(\\d+)(?!.*\\\\fs\\d)", QRegularExpression::DotMatchesEverythingOption)
                    .match(QString::fromLatin1(before));
            ASSERT_TRUE(m.hasMatch()) << b.text().toStdString();
            EXPECT_EQ(m.captured(1).toDouble() / 2, b.begin().fragment().charFormat().fontPointSize())
                << b.text().toStdString();
        }
    }
}

// Pasted markup holds characters, not bytes: the uc0-paste fixture, read as
// the Windows-1251 text it is and pasted, shows what LibreOffice reads from
// the file, with no stray "?" after its Cyrillic under \uc0.
TEST(ReadingPaste, RawCharactersUnderUc0PasteAsLibreOfficeReadsThem) {
    QStringDecoder cp1251("windows-1251");
    ASSERT_TRUE(cp1251.isValid());
    const QString markup = cp1251(ReadAll(FixturePath("uc0-paste.rtf")));
    ASSERT_TRUE(markup.contains(QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442")));
    RichTextBox box;
    box.setSelRTF(markup);
    EXPECT_EQ(Paragraphs(box.toPlainText()), LibreOfficeReading("uc0-paste"));
}

// LibreOffice, where it is installed, reads what we save from each fixture as
// we read it, and text that stated no size at 12 pt.
class ReadingLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // Converts the files with LibreOffice into the directory out.
    static bool Convert(const QString& to, const QStringList& files, const QString& profile, const QString& out) {
        return RunProgram("soffice",
                          QStringList{"-env:UserInstallation=file://" + profile, "--headless", "--convert-to", to,
                                      "--outdir", out} + files,
                          nullptr);
    }
};

TEST_F(ReadingLive, LibreOfficeReadsOurSavesAsWeRead) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    d.mkdir("ours");
    d.mkdir("lo");
    const QStringList names = QDir(RICHTEXT_FIXTURES "/reading").entryList({"*.rtf"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    QStringList saved;
    QHash<QString, QStringList> ours;
    QHash<QString, QStringList> oursSizes;
    for (const QString& name : names) {
        RichTextBox box;
        box.LoadFile(FixturePath(name));
        saved << d.filePath("ours/" + name);
        box.SaveFile(saved.back());
        ours.insert(name.chopped(4), Paragraphs(box.toPlainText()));
        oursSizes.insert(name.chopped(4), Sizes(*box.document()));
    }
    const QString profile = d.filePath("profile");
    ASSERT_TRUE(Convert("txt:Text (encoded):UTF8", saved, profile, d.filePath("lo")));
    ASSERT_TRUE(Convert("html", saved, profile, d.filePath("lo")));
    for (auto it = ours.constBegin(); it != ours.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(Paragraphs(QString::fromUtf8(ReadAll(d.filePath("lo/" + it.key() + ".txt")))), it.value());
        if (!it.key().endsWith("-nofs")) continue;
        const auto lo = LibreOfficeHtml(ReadAll(d.filePath("lo/" + it.key() + ".html")));
        EXPECT_EQ(Sizes(*lo), oursSizes.value(it.key()));
        EXPECT_TRUE(Sizes(*lo).value(0).startsWith("12:")) << Sizes(*lo).join('\n').toStdString();
    }
}

}  // namespace
