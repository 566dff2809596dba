/*
 * Turns a range of a document into RTF bytes by walking it twice in the same way. The first walk
 * only collects fonts and colours, because their tables must stand before the text; the second
 * writes the text and finds the same index numbers again through Key. Switch compares each run's
 * format with the last one written and emits only the differences. Control words leave a space
 * owed in pendingSpace_, which is paid only when plain text follows.
 */
#include "rtf_writer.h"

#include "cp1252.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace {

constexpr Qt::Alignment kHorizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;

// Windows-1252 byte of a character, or 0 when the set lacks it.
unsigned char Cp1252Byte(char16_t u) {
    // In these two ranges Windows-1252 and Unicode have the same numbers. U+0000 also gives 0, but
    // Text drops control characters before it asks.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    // The 32 places between are searched by decoding them: the euro sign U+20AC is found at 0x80.
    for (int b = 0x80; b < 0xA0; ++b)
        if (FromCp1252(static_cast<unsigned char>(b)).unicode() == u) return static_cast<unsigned char>(b);
    return 0;
}

// A character format cut down to what the writer can express. Formats that differ in anything else
// compare equal, so they cause no control words. The defaults are 12 pt in font 0 and colour 0,
// the automatic colour.
struct CharKey {
    bool bold = false, italic = false, underline = false;
    int font = 0, halfPoints = 24, colour = 0;
    bool operator==(const CharKey& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && font == o.font &&
               halfPoints == o.halfPoints && colour == o.colour;
    }
};

// Serves one Write call: the output and the current format are not reset. The document is held by
// reference and must outlive the object.
class Writer {
public:
    Writer(const QTextDocument& doc, int start, int end) : doc_(doc), start_(start), end_(end) {
        const QFont f = doc.defaultFont();
        defaultFamily_ = f.family();
        // A default font sized in pixels reports a point size of -1, so 12 pt stands in.
        defaultPoints_ = f.pointSizeF() > 0 ? f.pointSizeF() : 12.0;
        FontIndex(defaultFamily_);  // \f0, the \deff0 font
    }

    QByteArray Write() {
        // First pass: the fonts and colours the range uses, for the tables.
        bool first = true;
        // Key is called for its side effect of filling the tables; the result is dropped.
        ForEachRun([this](const QString&, const QTextCharFormat& f) { Key(f); },
                   [this, &first](const QTextBlock& block) {
                       // Only the first paragraph's own format is written later, so those of later
                       // paragraphs must not add unused fonts or colours.
                       if (first) Key(block.charFormat());
                       first = false;
                   },
                   [] {});
        // Only a guess at the size: 1000 characters reserve 1314 bytes, and the array grows if
        // escapes need more.
        out_.reserve(64 + (end_ - start_) * 5 / 4);
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            out_ += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            QString name = fonts_[i];
            // A semicolon ends a font table entry, so it cannot stand in the name.
            name.remove(QLatin1Char(';'));
            // The delimiter after \fcharset0 is already written; a second space would become part
            // of the name.
            pendingSpace_ = false;
            Text(name);
            out_ += ";}";
        }
        // The empty entry before the first semicolon is colour 0, so real colours count from 1.
        out_ += "}\r\n{\\colortbl ;";
        for (QRgb c : colours_)
            out_ += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
                    QByteArray::number(qBlue(c)) + ";";
        out_ += "}\r\n\\viewkind4\\uc1";

        // Second pass: the text.
        bool firstBlock = true;
        ForEachRun(
            [this](const QString& text, const QTextCharFormat& f) {
                Switch(Key(f));
                Text(text);
            },
            [this, &firstBlock](const QTextBlock& block) {
                const Qt::Alignment a = block.blockFormat().alignment() & kHorizontal;
                // Alignment carries over \par, so it is restated only on a change. \pard resets to
                // left, which is why left has no word of its own.
                if (firstBlock || a != align_) {
                    out_ += "\\pard";
                    if (a & Qt::AlignRight) out_ += "\\qr";
                    else if (a & Qt::AlignHCenter) out_ += "\\qc";
                    else if (a & Qt::AlignJustify) out_ += "\\qj";
                    pendingSpace_ = true;
                    align_ = a;
                }
                if (firstBlock) {
                    // The first paragraph states the font and size even when it is empty.
                    Switch(Key(block.charFormat()), true);
                    firstBlock = false;
                }
            },
            [this] {
                // The line break already ends the control word and is not text to a reader, so no
                // space is owed.
                out_ += "\\par\r\n";
                pendingSpace_ = false;
            });
        // The mark of the last paragraph, for which onBreak is not called. Even an empty range
        // therefore gets one \par.
        out_ += "\\par\r\n}";
        return out_;
    }

private:
    // Calls onBlock as each paragraph of the range begins, onRun for each
    // piece of text of one format, onBreak for each paragraph mark inside it.
    template <class Run, class Block, class Break>
    void ForEachRun(Run onRun, Block onBlock, Break onBreak) {
        QTextBlock block = doc_.findBlock(start_);
        // A paragraph that starts exactly at end_ is still visited: for "ab" and "cd" with the
        // range 0 to 3, the mark at 2 is inside, so an empty second paragraph begins at 3.
        while (block.isValid() && block.position() <= end_) {
            onBlock(block);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int from = std::max(frag.position(), start_);
                const int to = std::min(frag.position() + frag.length(), end_);
                // The fragment lies wholly outside the range.
                if (from >= to) continue;
                onRun(frag.text().mid(from - frag.position(), to - from), frag.charFormat());
            }
            // length() counts the paragraph's separator, so this is the separator's position. One
            // at or after end_ is not part of the range.
            const int separator = block.position() + block.length() - 1;
            if (separator >= end_) break;
            onBreak();
            block = block.next();
        }
    }

    // Numbers run in order of first use and match positions in fonts_, so both containers must
    // grow together.
    int FontIndex(const QString& family) {
        const auto it = fontIndex_.constFind(family);
        if (it != fontIndex_.constEnd()) return *it;
        const int i = static_cast<int>(fonts_.size());
        fonts_.append(family);
        fontIndex_.insert(family, i);
        return i;
    }

    // Reduces a format to a CharKey and registers any new font or colour on the way. Without a
    // family or point size the document's defaults apply.
    CharKey Key(const QTextCharFormat& f) {
        CharKey k;
        k.bold = f.fontWeight() >= QFont::DemiBold;
        k.italic = f.fontItalic();
        k.underline = f.fontUnderline();
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty()) family = defaultFamily_;
        k.font = FontIndex(family);
        const double points = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                                  ? f.fontPointSize() : defaultPoints_;
        // \fs counts half points: 10.5 pt gives 21. The limits stand for 1 pt and 1638 pt.
        k.halfPoints = std::clamp(qRound(points * 2), 2, 3276);
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
            // Alpha is masked off, so a translucent colour shares the entry of the opaque one.
            const QRgb rgb = f.foreground().color().rgb() & 0xFFFFFF;
            auto it = colourIndex_.constFind(rgb);
            if (it == colourIndex_.constEnd()) {
                colours_.append(rgb);
                // The size is taken after the append, so the first colour gets 1 and 0 stays free
                // for automatic.
                it = colourIndex_.insert(rgb, static_cast<int>(colours_.size()));
            }
            k.colour = *it;
        }
        return k;
    }

    // The space is only owed here: a following backslash ends the word by itself.
    void Word(const char* w, int n) {
        out_ += w;
        out_ += QByteArray::number(n);
        pendingSpace_ = true;
    }
    void Word(const char* w) {
        out_ += w;
        pendingSpace_ = true;
    }

    // Emits the control words that take the character format from the
    // current one to k (all of them the first time).
    void Switch(const CharKey& k, bool all = false) {
        if (!all && haveKey_ && k == key_) return;
        const bool every = all || !haveKey_;
        // At the start a reader has the styles off, so comparing with a plain key leaves out
        // needless \b0 or \cf0. Later, going from bold 12 pt to plain 14 pt in the same font gives
        // \fs28\b0.
        const CharKey was = every ? CharKey{} : key_;
        if (every || k.font != was.font) Word("\\f", k.font);
        if (every || k.halfPoints != was.halfPoints) Word("\\fs", k.halfPoints);
        if (k.bold != was.bold) Word(k.bold ? "\\b" : "\\b0");
        if (k.italic != was.italic) Word(k.italic ? "\\i" : "\\i0");
        if (k.underline != was.underline) Word(k.underline ? "\\ul" : "\\ulnone");
        if (k.colour != was.colour) Word("\\cf", k.colour);
        key_ = k;
        haveKey_ = true;
    }

    void Raw(char c) {
        // Without the space, a "5" after \fs24 would read as \fs245. The reader swallows this one,
        // so a space in the text still gets its own.
        if (pendingSpace_) { out_ += ' '; pendingSpace_ = false; }
        out_ += c;
    }

    void Unicode(char16_t u) {
        // The fallback "?" spelt \'3f: some readers skip one character too many after a bare "?".
        out_ += "\\u" + QByteArray::number(static_cast<int>(static_cast<short>(u))) + "\\'3f";
        pendingSpace_ = false;
    }

    void Text(const QString& text) {
        static const char hex[] = "0123456789abcdef";
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u >= 0x20 && u < 0x7F) {
                // These three have a meaning in RTF and need a backslash, which also ends any
                // control word before them.
                if (u == '\\' || u == '{' || u == '}') {
                    out_ += '\\';
                    out_ += static_cast<char>(u);
                    pendingSpace_ = false;
                } else {
                    Raw(static_cast<char>(u));
                }
            } else if (u == '\t') {
                Word("\\tab");
            } else if (u == 0x2028) {
                // U+2028 is a line break within a paragraph.
                Word("\\line");
            } else if (u < 0x20 || u == 0x7F || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFC) {
                // control characters, frame marks and object placeholders carry no text
            } else if (const unsigned char b = Cp1252Byte(u)) {
                out_ += "\\'";
                out_ += hex[b >> 4];
                out_ += hex[b & 15];
                pendingSpace_ = false;
            } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                Unicode(u);
                Unicode(text[++i].unicode());
            } else if (QChar::isSurrogate(u)) {
                // Half a pair is no character, so the replacement character takes its place.
                Unicode(0xFFFD);
            } else {
                Unicode(u);
            }
        }
    }

    const QTextDocument& doc_;
    int start_, end_;
    QString defaultFamily_;
    double defaultPoints_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIndex_;  // colour -> its \cf number (1-based)
    QByteArray out_;
    // True while the output ends in a control word that plain text would run into.
    bool pendingSpace_ = false;
    bool haveKey_ = false;
    CharKey key_;
    Qt::Alignment align_;
};

}  // namespace

QByteArray WriteRtf(const QTextDocument& doc, int start, int end) {
    // "abc" has a character count of 4, so the last usable position is 3.
    const int last = std::max(0, doc.characterCount() - 1);  // the document's own final mark is not text
    if (end < 0 || end > last) end = last;
    // Clamped after end is settled, so a start beyond it gives an empty range.
    start = std::clamp(start, 0, end);
    return Writer(doc, start, end).Write();
}
