#include "rtf_reader.h"

#include "cp1252.h"
#include "rtf_codepage.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

// A byte loop over an explicit group stack: nothing here recurses on the
// input's nesting, every read checks the end of the data, and every table the
// input can grow has a fixed cap.

namespace {

constexpr std::size_t kMaxDepth = 512;     // deeper groups share the deepest one's state
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColours = 4096;
constexpr int kMaxWord = 32;               // longer control words are unknown words
constexpr int kMaxFontName = 256;
constexpr int kMaxHalfPoints = 3276;       // 1638 pt, the largest size a rich-edit control takes
constexpr int kNoFont = -2;                // a run's font: none of the table's (Symbol characters read as Unicode)

enum class Dest : std::uint8_t { Text, Skip, UnicodeAlt, FontTable, ColourTable, StyleSheet, Style };
enum Align : std::uint8_t { AlignL, AlignR, AlignC, AlignJ };

// What a group carries: its destination, the character and paragraph
// properties, and \ucN.
struct State {
    Dest dest = Dest::Text;
    bool bold = false, italic = false, underline = false, hidden = false;
    bool listLabel = false;  // in \listtext
    Align align = AlignL;
    int font = -1;    // -1: the default font (\deffN)
    int size = -1;    // half points; -1: not given, the default paragraph style's
    int colour = 0;   // colour table index; 0 is "auto"
    int uc = 1;
};

struct RunKey {
    bool bold, italic, underline;
    int font, size, colour;
    bool operator==(const RunKey& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && font == o.font &&
               size == o.size && colour == o.colour;
    }
};

enum class W : std::uint8_t {
    // destinations
    Fonttbl, Colortbl, Stylesheet, SkipDest, Upr, Ud,
    // text
    Par, Line, Tab, Cell, Row, Page, U, Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote,
    Emspace, Enspace,
    // formatting
    Plain, B, I, Ul, Ulnone, UlVariant, V, F, Fs, Cf, Pard, Ql, Qr, Qc, Qj, Uc, Deff, Bin,
    Red, Green, Blue,
    // code pages and styles
    Ansi, Ansicpg, Mac, Pc, Pca, Fcharset, Cpg, S, OtherStyle, ListText,
};

struct WordEntry {
    std::string_view name;
    W id;
};

// Sorted by name for the binary search.
constexpr WordEntry kWords[] = {
    {"aftnsep", W::SkipDest}, {"aftnsepc", W::SkipDest}, {"annotation", W::SkipDest}, {"ansi", W::Ansi},
    {"ansicpg", W::Ansicpg}, {"atnauthor", W::SkipDest}, {"atnid", W::SkipDest}, {"author", W::SkipDest},
    {"b", W::B}, {"bin", W::Bin},
    {"bkmkend", W::SkipDest}, {"bkmkstart", W::SkipDest}, {"blue", W::Blue}, {"bullet", W::Bullet},
    {"cell", W::Cell}, {"cf", W::Cf}, {"colorschememapping", W::SkipDest}, {"colortbl", W::Colortbl},
    {"comment", W::SkipDest}, {"cpg", W::Cpg}, {"cs", W::OtherStyle},
    {"datastore", W::SkipDest}, {"deff", W::Deff}, {"do", W::SkipDest},
    {"docvar", W::SkipDest}, {"ds", W::OtherStyle}, {"emdash", W::Emdash}, {"emspace", W::Emspace},
    {"endash", W::Endash}, {"enspace", W::Enspace}, {"f", W::F}, {"fcharset", W::Fcharset},
    {"filetbl", W::SkipDest}, {"fldinst", W::SkipDest},
    {"fonttbl", W::Fonttbl}, {"footer", W::SkipDest}, {"footerf", W::SkipDest}, {"footerl", W::SkipDest},
    {"footerr", W::SkipDest}, {"footnote", W::SkipDest}, {"fs", W::Fs}, {"ftncn", W::SkipDest},
    {"ftnsep", W::SkipDest}, {"ftnsepc", W::SkipDest}, {"generator", W::SkipDest}, {"green", W::Green},
    {"header", W::SkipDest}, {"headerf", W::SkipDest}, {"headerl", W::SkipDest}, {"headerr", W::SkipDest},
    {"i", W::I}, {"info", W::SkipDest}, {"keywords", W::SkipDest}, {"latentstyles", W::SkipDest},
    {"ldblquote", W::Ldblquote}, {"line", W::Line}, {"listoverridetable", W::SkipDest},
    {"listtable", W::SkipDest}, {"listtext", W::ListText}, {"lquote", W::Lquote}, {"mac", W::Mac}, {"nestcell", W::Cell},
    {"nestrow", W::Row},
    {"nonshppict", W::SkipDest}, {"object", W::SkipDest}, {"operator", W::SkipDest}, {"page", W::Page},
    {"par", W::Par}, {"pard", W::Pard}, {"pc", W::Pc}, {"pca", W::Pca},
    {"pgdsctbl", W::SkipDest}, {"pict", W::SkipDest}, {"plain", W::Plain},
    {"pnseclvl", W::SkipDest}, {"private", W::SkipDest}, {"qc", W::Qc}, {"qj", W::Qj}, {"ql", W::Ql},
    {"qr", W::Qr}, {"rdblquote", W::Rdblquote}, {"red", W::Red}, {"revtbl", W::SkipDest}, {"row", W::Row},
    {"rquote", W::Rquote}, {"rsidtbl", W::SkipDest}, {"s", W::S}, {"sect", W::Page}, {"shp", W::SkipDest},
    {"shppict", W::SkipDest}, {"stylesheet", W::Stylesheet}, {"subject", W::SkipDest}, {"tab", W::Tab},
    {"tc", W::SkipDest}, {"template", W::SkipDest}, {"themedata", W::SkipDest}, {"title", W::SkipDest},
    {"ts", W::OtherStyle},
    {"txe", W::SkipDest}, {"u", W::U}, {"uc", W::Uc}, {"ud", W::Ud}, {"ul", W::Ul}, {"uld", W::UlVariant},
    {"uldash", W::UlVariant}, {"uldashd", W::UlVariant}, {"uldashdd", W::UlVariant}, {"uldb", W::UlVariant},
    {"ulnone", W::Ulnone}, {"ulth", W::UlVariant}, {"ulw", W::UlVariant}, {"ulwave", W::UlVariant},
    {"upr", W::Upr}, {"userprops", W::SkipDest}, {"v", W::V}, {"xe", W::SkipDest}, {"xmlnstbl", W::SkipDest},
};

constexpr bool Sorted() {
    for (std::size_t i = 1; i < std::size(kWords); ++i)
        if (!(kWords[i - 1].name < kWords[i].name)) return false;
    return true;
}
static_assert(Sorted(), "the binary search needs kWords sorted by name");

bool LookUp(std::string_view name, W& id) {
    const auto* first = std::begin(kWords);
    const auto* last = std::end(kWords);
    const auto* it = std::lower_bound(first, last, name,
                                      [](const WordEntry& e, std::string_view n) { return e.name < n; });
    if (it == last || it->name != name) return false;
    id = it->id;
    return true;
}

inline bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters the text document gives a meaning of its own (frame marks, the
// object placeholder) must not arrive as text.
inline bool IsReservedChar(char16_t u) { return (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFC; }

class Reader {
public:
    Reader(const QByteArray& data, QTextCursor& cursor)
        : p_(reinterpret_cast<const unsigned char*>(data.constData())), end_(p_ + data.size()), cur_(cursor) {
        stack_.reserve(64);
        stack_.push_back(State{});  // outside the document's group
        ownBlock_ = cur_.atBlockStart();
    }

    void Run() {
        while (p_ < end_ && !done_) {
            const unsigned char c = *p_;
            switch (c) {
            // A double-byte character does not reach over a brace or a control word.
            case '{': ++p_; skip_ = 0; DecodeBytes(); Push(); break;
            case '}': ++p_; skip_ = 0; DecodeBytes(); Pop(); break;
            case '\\': ++p_; Control(); break;
            case '\r':
            case '\n': ++p_; break;
            default:
                if (skip_ > 0) { ++p_; --skip_; break; }
                Bytes();
                break;
            }
        }
        Finish();
    }

private:
    State& St() { return stack_.back(); }
    const State& St() const { return stack_.back(); }

    void Push() {
        if (stack_.size() < kMaxDepth) {
            stack_.push_back(stack_.back());
            // Each group of the stylesheet is a style, \s0 unless it says
            // otherwise, with a size only when it states one.
            if (St().dest == Dest::StyleSheet) {
                St().dest = Dest::Style;
                St().size = -1;
                styleNo_ = 0;
            }
        } else {
            ++overflow_;
        }
    }

    void Pop() {
        if (overflow_ > 0) { --overflow_; return; }
        if (stack_.size() <= 1) { done_ = true; return; }  // a stray closing brace: nothing left to read
        if (St().dest == Dest::Style && stack_[stack_.size() - 2].dest == Dest::StyleSheet) EndStyle();
        stack_.pop_back();
        if (stack_.size() == 1) done_ = true;              // the document's group is closed
    }

    // A run of plain bytes in the current destination.
    void Bytes() {
        State& s = St();
        if (s.dest == Dest::Text) {
            if (s.hidden) {
                while (p_ < end_ && !IsSpecial(*p_)) ++p_;
                return;
            }
            const int cp = CodePage();
            if (cp != 1252) {
                while (p_ < end_ && !IsSpecial(*p_)) {
                    const unsigned char b = *p_++;
                    if (b >= 0x20 || b == '\t') PutByte(b, cp);
                    // A raw lead byte takes the next byte, whatever it is:
                    // raw Shift-JIS has "\", "{" and "}" as trail bytes.
                    if (b >= 0x80 && p_ < end_ && *p_ >= 0x20 && decoder_.IsLeadByte(cp, b)) PutByte(*p_++, cp);
                }
                return;
            }
            BeginText();
            while (p_ < end_) {
                const unsigned char* start = p_;
                while (p_ < end_ && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '\\' && *p_ != '{' && *p_ != '}') ++p_;
                if (p_ > start)
                    text_.append(QLatin1String(reinterpret_cast<const char*>(start), p_ - start));
                if (p_ >= end_ || IsSpecial(*p_)) break;
                const unsigned char b = *p_++;
                if (b >= 0x80) text_.append(FromCp1252(b));
                else if (b == '\t') text_.append(QChar(u'\t'));
                // other control bytes carry nothing
            }
            return;
        }
        const unsigned char b = *p_++;
        if (s.dest == Dest::FontTable) FontByte(b);
        else if (s.dest == Dest::ColourTable && b == ';') CommitColour();
    }

    static bool IsSpecial(unsigned char c) { return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n'; }

    void Control() {
        if (p_ >= end_) return;
        const unsigned char c = *p_;
        if (!IsLetter(c)) {
            ++p_;
            Symbol(c);
            return;
        }
        char name[kMaxWord];
        int n = 0;
        bool tooLong = false;
        while (p_ < end_ && IsLetter(*p_)) {
            if (n < kMaxWord) name[n++] = static_cast<char>(*p_);
            else tooLong = true;
            ++p_;
        }
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        if (p_ + 1 < end_ && *p_ == '-' && IsDigit(p_[1])) { negative = true; ++p_; }
        while (p_ < end_ && IsDigit(*p_)) {
            hasParam = true;
            if (value < 100000000000LL) value = value * 10 + (*p_ - '0');  // saturates below
            ++p_;
        }
        if (p_ < end_ && *p_ == ' ') ++p_;
        if (negative) value = -value;
        const int param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));

        W id = W::Par;
        const bool known = !tooLong && LookUp(std::string_view(name, n), id);
        if (skip_ > 0) {  // part of a \u fallback: counts as one character and does nothing
            --skip_;
            if (known && id == W::Bin) SkipBinary(hasParam ? param : 0);
            return;
        }
        DecodeBytes();
        if (!known) return;
        Word(id, hasParam, param);
    }

    void Symbol(unsigned char c) {
        if (c == '\'') {
            int b = -1;
            if (p_ + 1 < end_) {
                const int h = HexValue(p_[0]), l = HexValue(p_[1]);
                if (h >= 0 && l >= 0) { b = h * 16 + l; p_ += 2; }
            }
            if (skip_ > 0) { --skip_; return; }
            if (b < 0) return;  // \' before something that is not hex: the escape says nothing
            const State& s = St();
            if (s.dest == Dest::FontTable) FontByte(static_cast<unsigned char>(b));
            else if (s.dest == Dest::ColourTable) { if (b == ';') CommitColour(); }
            else if ((b >= 0x20 || b == '\t') && Visible()) PutByte(static_cast<unsigned char>(b), CodePage());
            return;
        }
        if (skip_ > 0) { --skip_; return; }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            if (St().dest == Dest::FontTable) FontByte(c);
            else Put(c);
            break;
        case '~': Put(0x00A0); break;
        case '_': Put(0x2011); break;
        case '*': St().dest = Dest::Skip; break;
        case '\r':
        case '\n': Paragraph(); break;
        default: break;  // \- \| \: and the rest carry nothing for us
        }
    }

    void Word(W id, bool hasParam, int param) {
        State& s = St();
        const bool on = !hasParam || param != 0;
        switch (id) {
        case W::Fonttbl:
            // Text read so far takes its fonts as they were.
            Flush();
            haveFormat_ = false;
            s.dest = Dest::FontTable;
            fontEntry_ = -1;
            fontName_.clear();
            fontBytes_.clear();
            fontCp_ = 0;
            break;
        case W::Stylesheet: s.dest = Dest::StyleSheet; break;
        case W::Colortbl:
            s.dest = Dest::ColourTable;
            colours_.clear();
            ResetColour();
            break;
        case W::SkipDest: s.dest = Dest::Skip; break;
        case W::Upr: s.dest = Dest::UnicodeAlt; break;
        case W::Ud:
            // {\upr{ansi text}{\*\ud{unicode text}}}: the Unicode half is the text
            if (stack_.size() >= 2 && stack_[stack_.size() - 2].dest == Dest::UnicodeAlt) s.dest = Dest::Text;
            break;
        case W::Par: Paragraph(); break;
        case W::Page:
            // A page or section break ends the paragraph it falls in; at a
            // paragraph's start there is nothing to end, and we have no pages.
            if (textSinceBreak_) Paragraph();
            break;
        case W::Row: Paragraph(); break;
        case W::Line: Put(0x2028); break;
        case W::Tab:
        case W::Cell: Put(u'\t'); break;
        case W::U: Unicode(param); skip_ = s.uc; break;
        case W::Emdash: Put(0x2014); break;
        case W::Endash: Put(0x2013); break;
        case W::Bullet: Put(0x2022); break;
        case W::Lquote: Put(0x2018); break;
        case W::Rquote: Put(0x2019); break;
        case W::Ldblquote: Put(0x201C); break;
        case W::Rdblquote: Put(0x201D); break;
        case W::Emspace: Put(0x2003); break;
        case W::Enspace: Put(0x2002); break;
        case W::Plain:
            s.bold = s.italic = s.underline = s.hidden = false;
            s.font = -1;
            s.size = -1;
            s.colour = 0;
            break;
        case W::B: s.bold = on; break;
        case W::I: s.italic = on; break;
        case W::Ul:
        case W::UlVariant: s.underline = on; break;
        case W::Ulnone: s.underline = false; break;
        case W::V: s.hidden = on; break;
        case W::F:
            if (s.dest == Dest::FontTable) {
                fontEntry_ = hasParam ? param : -1;
                fontName_.clear();
                fontBytes_.clear();
                fontCp_ = 0;
            }
            else if (hasParam) s.font = param;
            break;
        case W::Fs: s.size = (hasParam && param > 0) ? std::min(param, kMaxHalfPoints) : -1; break;
        case W::Cf: s.colour = hasParam ? param : 0; break;
        case W::Pard: s.align = AlignL; break;
        case W::Ql: s.align = AlignL; break;
        case W::Qr: s.align = AlignR; break;
        case W::Qc: s.align = AlignC; break;
        case W::Qj: s.align = AlignJ; break;
        case W::Uc: s.uc = hasParam ? std::clamp(param, 0, 255) : 1; break;
        case W::Deff: if (hasParam) deff_ = param; break;
        case W::Bin: SkipBinary(hasParam ? param : 0); break;
        case W::Red: red_ = std::clamp(param, 0, 255); colourGiven_ = true; break;
        case W::Green: green_ = std::clamp(param, 0, 255); colourGiven_ = true; break;
        case W::Blue: blue_ = std::clamp(param, 0, 255); colourGiven_ = true; break;
        case W::Ansi: docCp_ = 1252; break;
        case W::Ansicpg: docCp_ = param > 0 ? param : 1252; break;  // one we cannot decode reads as 1252 too
        case W::Mac: docCp_ = 10000; break;
        case W::Pc: docCp_ = 437; break;
        case W::Pca: docCp_ = 850; break;
        case W::Fcharset: if (s.dest == Dest::FontTable && hasParam) fontCp_ = CharsetCodePage(param); break;
        case W::Cpg: if (s.dest == Dest::FontTable && hasParam) fontCp_ = param; break;
        case W::S: if (s.dest == Dest::Style) styleNo_ = hasParam ? param : 0; break;
        case W::OtherStyle: if (s.dest == Dest::Style) styleNo_ = -1; break;
        case W::ListText: s.listLabel = true; break;
        }
    }

    void SkipBinary(int n) {
        const std::ptrdiff_t left = end_ - p_;
        p_ += std::clamp<std::ptrdiff_t>(n, 0, left);
    }

    // \uN: negative N counts from 65536; a surrogate pair arrives as two \u.
    void Unicode(int n) {
        if (n < 0) n += 65536;
        if (n < 0 || n > 0xFFFF) { Put(0xFFFD); return; }
        const char16_t u = static_cast<char16_t>(n);
        if (QChar::isHighSurrogate(u)) {
            if (high_ && Visible()) BeginText();  // the earlier one was alone
            if (!Visible()) return;
            high_ = u;
            return;
        }
        if (QChar::isLowSurrogate(u)) {
            if (!high_ || !Visible()) { Put(0xFFFD); return; }
            const char16_t high = high_;
            high_ = 0;
            BeginText();
            text_.append(QChar(high));
            text_.append(QChar(u));
            return;
        }
        if (u == 0x2029) { Paragraph(); return; }
        if (u < 0x20 && u != '\t') return;
        Put(u);
    }

    bool Visible() { return St().dest == Dest::Text && !St().hidden; }

    // One character of text in the current destination.
    void Put(char16_t u) {
        const State& s = St();
        if (s.dest == Dest::FontTable) { FontChar(QChar(u)); return; }
        if (s.dest != Dest::Text || s.hidden) return;
        if (IsReservedChar(u)) u = 0xFFFD;
        // The Symbol font's codes become the characters they stand for, in
        // no font of their own, so they read the same wherever they go. A
        // list label in no symbol font has lost its Symbol font: LibreOffice
        // writes its bullets so.
        bool symbol = false;
        if (u >= 0xF020 && u <= 0xF0FF) {
            const Font* f = CurrentFont();
            const bool inSymbol = f ? f->symbol || (s.listLabel && f->codePage != kSymbolCodePage) : s.listLabel;
            if (inSymbol) {
                if (const char16_t m = SymbolFontChar(u)) { u = m; symbol = true; }
            }
        }
        BeginText(false, symbol);
        text_.append(QChar(u));
    }

    // One byte of text (\'hh or raw, 0x20 and up or a tab) in code page cp.
    // Bytes above ASCII, and any byte after them, wait in bytes_ until
    // something else comes, so a double-byte character reads whole whether
    // its bytes come as \'hh or raw.
    void PutByte(unsigned char b, int cp) {
        if (cp == kSymbolCodePage) { Put(b == '\t' ? u'\t' : static_cast<char16_t>(0xF000 + b)); return; }
        if (cp == 1252 || b == '\t' || (b < 0x80 && bytes_.isEmpty())) { Put(FromCp1252(b).unicode()); return; }
        if (cp != bytesCp_) DecodeBytes();
        BeginText(true);
        bytesCp_ = cp;
        bytes_.append(static_cast<char>(b));
    }

    void DecodeBytes() {
        if (bytes_.isEmpty()) return;
        decoder_.Decode(bytesCp_, bytes_, text_);
        bytes_.clear();
    }

    struct Font {
        QString name;
        int codePage = 0;  // 0: the document's
        bool symbol = false;
    };

    const Font* CurrentFont() const {
        const auto it = fonts_.find(St().font >= 0 ? St().font : deff_);
        return it == fonts_.end() ? nullptr : &it->second;
    }

    // The code page of the current font's bytes.
    int CodePage() const {
        const Font* f = CurrentFont();
        return f && f->codePage ? f->codePage : docCp_;
    }

    // Before text: a lone surrogate ends, a pending paragraph mark is placed,
    // and the run is cut where the character format changes. Bytes waiting
    // for their decoding go first, unless a byte is what comes.
    void BeginText(bool byte = false, bool symbol = false) {
        if (high_) { high_ = 0; BeginText(); text_.append(QChar(0xFFFD)); }
        if (parPending_) Break();
        const State& s = St();
        const RunKey k{s.bold, s.italic, s.underline, symbol ? kNoFont : s.font, s.size, s.colour};
        if (!(k == textKey_)) Flush();
        if (!byte) DecodeBytes();
        textKey_ = k;
        lastAlign_ = s.align;
        textSinceBreak_ = true;
    }

    void Flush() {
        DecodeBytes();
        if (text_.isEmpty()) return;
        cur_.insertText(text_, FormatFor(textKey_));
        text_.clear();
    }

    const QTextCharFormat& FormatFor(const RunKey& k) {
        if (haveFormat_ && k == formatKey_) return format_;
        QTextCharFormat f;
        f.setFontWeight(k.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(k.italic);
        f.setFontUnderline(k.underline);
        const auto font = k.font == kNoFont ? fonts_.end() : fonts_.find(k.font >= 0 ? k.font : deff_);
        if (font != fonts_.end() && !font->second.name.isEmpty()) f.setFontFamilies({font->second.name});
        f.setFontPointSize((k.size > 0 ? k.size : defaultSize_) / 2.0);
        if (k.colour > 0 && static_cast<std::size_t>(k.colour) < colours_.size() && colours_[k.colour].isValid())
            f.setForeground(colours_[k.colour]);
        format_ = f;
        formatKey_ = k;
        haveFormat_ = true;
        return format_;
    }

    // \par: the paragraph takes the alignment in effect now. The break waits
    // for what follows, so the last mark of the document adds no empty paragraph.
    void Paragraph() {
        if (St().dest != Dest::Text) return;
        if (high_) BeginText();
        if (parPending_) Break();
        Flush();
        pendingAlign_ = St().align;
        parPending_ = true;
        textSinceBreak_ = false;
    }

    void Break() {
        Flush();
        // What follows the break (the rest of a target's line) keeps the
        // paragraph's format as it was.
        const QTextBlockFormat rest = cur_.blockFormat();
        ApplyAlign(pendingAlign_);
        cur_.insertBlock(rest);
        parPending_ = false;
        ownBlock_ = true;
    }

    void ApplyAlign(Align a) {
        static constexpr Qt::Alignment kQt[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
        QTextBlockFormat bf = cur_.blockFormat();
        if ((bf.alignment() & Qt::AlignHorizontal_Mask) == kQt[a]) return;
        bf.setAlignment(kQt[a]);
        cur_.setBlockFormat(bf);
    }

    // A font name's bytes are in the entry's own code page.
    void FontByte(unsigned char b) {
        if (b == ';') { CommitFont(); return; }
        if (b >= 0x20 && fontBytes_.size() < kMaxFontName) fontBytes_.append(static_cast<char>(b));
    }

    void FontChar(QChar c) {
        if (c == QLatin1Char(';')) { CommitFont(); return; }
        DecodeFontBytes();
        if (fontName_.size() < kMaxFontName) fontName_.append(c);
    }

    void DecodeFontBytes() {
        if (fontBytes_.isEmpty()) return;
        const int cp = fontCp_ ? fontCp_ : docCp_;
        decoder_.Decode(cp == kSymbolCodePage ? 1252 : cp, fontBytes_, fontName_);
        fontBytes_.clear();
        if (fontName_.size() > kMaxFontName) fontName_.truncate(kMaxFontName);
    }

    void CommitFont() {
        DecodeFontBytes();
        if (fontEntry_ >= 0 && (fonts_.size() < kMaxFonts || fonts_.count(fontEntry_))) {
            Font& f = fonts_[fontEntry_];
            f.name = fontName_.trimmed();
            f.codePage = fontCp_;
            f.symbol = f.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        }
        fontEntry_ = -1;
        fontName_.clear();
        fontCp_ = 0;
    }

    // The default paragraph style gives the size of text that states none.
    void EndStyle() {
        if (styleNo_ != 0 || St().size <= 0 || St().size == defaultSize_) return;
        Flush();
        haveFormat_ = false;
        defaultSize_ = St().size;
    }

    void ResetColour() { red_ = green_ = blue_ = 0; colourGiven_ = false; }

    void CommitColour() {
        if (colours_.size() < kMaxColours) colours_.push_back(colourGiven_ ? QColor(red_, green_, blue_) : QColor());
        ResetColour();
    }

    void Finish() {
        if (high_) BeginText();
        Flush();
        // The last paragraph, ended by the document's last mark or by nothing,
        // lands in a paragraph of the target. Its alignment is taken only when
        // that paragraph holds nothing else: text pasted into the middle of a
        // line leaves the line's alignment alone.
        if ((parPending_ || textSinceBreak_) && ownBlock_ && cur_.atBlockEnd())
            ApplyAlign(parPending_ ? pendingAlign_ : lastAlign_);
        parPending_ = false;
    }

    const unsigned char* p_;
    const unsigned char* end_;
    QTextCursor& cur_;
    std::vector<State> stack_;
    std::size_t overflow_ = 0;
    bool done_ = false;
    int skip_ = 0;           // \u fallback characters still to pass over
    char16_t high_ = 0;      // a high surrogate waiting for its low half

    QString text_;           // the run not yet inserted
    RunKey textKey_{};
    bool parPending_ = false;
    bool textSinceBreak_ = false;
    bool ownBlock_ = false;    // the cursor's paragraph began with what we inserted
    Align pendingAlign_ = AlignL;
    Align lastAlign_ = AlignL;

    std::unordered_map<int, Font> fonts_;
    int deff_ = 0;
    int fontEntry_ = -1;
    QString fontName_;
    QByteArray fontBytes_;   // of the name, not yet decoded
    int fontCp_ = 0;         // the entry's \fcharset or \cpg; 0: the document's

    int docCp_ = 1252;       // \ansicpgN, \mac, \pc, \pca
    CodePageDecoder decoder_;
    QByteArray bytes_;       // text bytes of code page bytesCp_ not yet decoded
    int bytesCp_ = 1252;
    int defaultSize_ = 24;   // half points: RTF's 12 pt unless the stylesheet says otherwise
    int styleNo_ = 0;        // of the style being read
    std::vector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourGiven_ = false;

    bool haveFormat_ = false;
    RunKey formatKey_{};
    QTextCharFormat format_;
};

}  // namespace

bool LooksLikeRtf(const QByteArray& data) { return data.startsWith("{\\rtf"); }

void ReadRtf(const QByteArray& data, QTextCursor& cursor) {
    // One edit: after each insertion outside one, the cursor lays its whole
    // paragraph out anew to find the line it is on, so a paragraph of n runs
    // of format would cost some n * n (a {\b x}{\i y}... of 256 KiB took 49 s).
    cursor.beginEditBlock();
    Reader reader(data, cursor);
    reader.Run();
    cursor.endEditBlock();
}
