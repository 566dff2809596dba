/*
 * Turns rich-text documents into plain strings that tests can compare, builds the sample document,
 * and wraps file and process access. Describe walks the paragraphs and their fragments, taking the
 * alignment from AlignLetter and the format of each run from RunKey. FillSample writes through the
 * caller's cursor, while ReadText builds and drops a document of its own.
 */
#include "helpers.h"

#include "rtf_reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {
// The sample's centred run gives "[--- DejaVu Serif 20 auto]". Only the first font family counts.
QString RunKey(const QTextDocument& doc, const QTextCharFormat& f) {
    QString family = f.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) family = doc.defaultFont().family();
    const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    // An unset colour stays "auto", so it differs from an explicit black; QColor(200, 0, 0) gives
    // "#c80000".
    const QString colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "auto";
    return QStringLiteral("[%1%2%3 %4 %5 %6]")
        .arg(f.fontWeight() >= QFont::DemiBold ? "b" : "-", f.fontItalic() ? "i" : "-",
             f.fontUnderline() ? "u" : "-", family, QString::number(size), colour);
}

char AlignLetter(const QTextBlock& b) {
    const Qt::Alignment a = b.blockFormat().alignment();
    if (a & Qt::AlignRight) return 'R';
    if (a & Qt::AlignHCenter) return 'C';
    if (a & Qt::AlignJustify) return 'J';
    return 'L';
}
}  // namespace

QString Describe(const QTextDocument& doc, int start, int end) {
    QString out;
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        out += QLatin1Char(AlignLetter(b));
        out += QLatin1Char('|');
        QString lastKey;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(f.position(), start), to = std::min(f.position() + f.length(), end);
            if (from >= to) continue;
            // Qt may split fragments on properties the key does not hold, so a key is written only
            // when it changes. It starts empty in each paragraph, so the first run there states
            // its format.
            const QString key = RunKey(doc, f.charFormat());
            if (key != lastKey) out += key;
            lastKey = key;
            out += f.text().mid(from - f.position(), to - from);
        }
        // The last position of a block is its separator. For "ab" and "cd", end 2 stops after
        // "ab", while end 3 includes the separator and adds a newline and the second paragraph's
        // alignment without text.
        if (b.position() + b.length() - 1 >= end) break;
        out += QLatin1Char('\n');
    }
    return out;
}

// characterCount includes the final paragraph separator, which is left out here.
QString Describe(const QTextDocument& doc) { return Describe(doc, 0, doc.characterCount() - 1); }

void FillSample(QTextCursor& c) {
    auto run = [&c](const QString& text, auto&& style) {
        QTextCharFormat f;
        style(f);
        c.insertText(text, f);
    };
    auto plain = [](QTextCharFormat&) {};
    auto align = [&c](Qt::Alignment a) {
        QTextBlockFormat bf;
        bf.setAlignment(a);
        c.setBlockFormat(bf);
    };
    run("Plain, ", plain);
    run("bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    run(", ", plain);
    run("italic", [](QTextCharFormat& f) { f.setFontItalic(true); });
    run(", ", plain);
    run("underlined", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    run(" and ", plain);
    run("all three", [](QTextCharFormat& f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
    });
    run(".", plain);
    // A new block inherits the previous block's format, so align comes after insertBlock; before
    // it, the paragraph just finished would change.
    c.insertBlock();
    align(Qt::AlignHCenter);
    run("Centred in Serif 20", [](QTextCharFormat& f) {
        f.setFontFamilies({"DejaVu Serif"});
        f.setFontPointSize(20);
    });
    run(" then mono 8.5 red", [](QTextCharFormat& f) {
        f.setFontFamilies({"DejaVu Sans Mono"});
        f.setFontPointSize(8.5);
        f.setForeground(QColor(200, 0, 0));
    });
    c.insertBlock();
    align(Qt::AlignRight);
    run(QString::fromUtf8("Right: caf\u00e9 \u20ac \u2014 \u03a9 \U0001F600 {braces} \\back\\slash"), [](QTextCharFormat& f) {
        f.setForeground(QColor(0, 0, 255));
    });
    c.insertBlock();
    align(Qt::AlignJustify);
    run(QString::fromUtf8("Justified\twith a tab") + QChar(QChar::LineSeparator) + "and a line break", plain);
    c.insertBlock();
    align(Qt::AlignLeft);
    c.insertBlock();  // an empty paragraph before the last one
    run("Last line", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
}

QString ReadText(const QByteArray& rtf) {
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf(rtf, c);
    // toPlainText would turn no-break spaces into blanks and line separators into newlines; the
    // raw text keeps both distinct.
    QString text = doc.toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

bool HaveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

bool RunProgram(const QString& program, const QStringList& args, QByteArray* out, const QByteArray& input) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted()) return false;
    if (!input.isEmpty()) p.write(input);
    // Signals end of input; a program that reads standard input to its end would otherwise wait
    // until the timeout.
    p.closeWriteChannel();
    // Two minutes at most. The second wait lets the killed process end before p is destroyed.
    if (!p.waitForFinished(120000)) { p.kill(); p.waitForFinished(); return false; }
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT leaves only this function, not the calling test. ReadAll uses EXPECT because ASSERT
    // needs a void function.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

QString Fold(const QString& s) { return s.simplified(); }
