#include "RichTextBox.h"

#include "cp1252.h"
#include "rtf_reader.h"
#include "rtf_writer.h"
#include "runtime.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QAbstractTextDocumentLayout>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unistd.h>

namespace {

// A larger file is refused. Qt's text layout stops at a document 8,388,607
// pixels tall: past that it loops without end, and a paragraph is laid out
// whole, with some 50 bytes of memory per character. bench/open_bench.sh
// shows a 4 MiB document of one line in seconds; 16 MiB in a narrow window
// passes that height. Many paragraphs pass it at any size (some 600,000 lines
// of the default font), so a document of more is refused as well.
constexpr qint64 kMaxFileSize = qint64(4) << 20;
constexpr int kMaxParagraphs = 400000;

QString TooLarge(const QString& path, qint64 size) {
    return QStringLiteral("%1 is %2 MiB (%3 bytes); the largest file that opens is %4 MiB")
        .arg(path, QString::number(size / 1048576.0, 'f', 1), QString::number(size), QString::number(kMaxFileSize >> 20));
}

// What is laid out past this height may never be shown (see above); the
// rest up to Qt's limit is room for what the estimate below misses.
constexpr double kMaxHeight = 8000000;
// Lines never wrap narrower, so a document that opens stays below that
// height in any window.
constexpr int kMinWrapWidth = 120;

QString TooTall(const QString& path, double height) {
    return QStringLiteral("%1 would be some %2 pixels tall; the most that shows is %3 pixels")
        .arg(path, QString::number(height, 'f', 0), QString::number(kMaxHeight, 'f', 0));
}

// Qt ends a line by measuring on to the next place where a line may break,
// so a word of n characters costs some n for each of its lines: 100,000
// characters without a blank take minutes. A document with a longer word than
// this wraps anywhere instead, at one measure per character, and the rest of
// its lines wrap anywhere too; the text itself is not touched.
constexpr qsizetype kLongestWord = 10000;

// Combining marks on one character: HarfBuzz shapes each of them against all
// the others (a run of a few thousand took some 20 s a MiB, and a MiB of
// characters with 4096 each did not show within minutes). Text as people
// write it carries a few, and Unicode's stream-safe form at most 30.
constexpr qsizetype kMostMarks = 256;

QString TooManyMarks(const QString& path, qsizetype marks) {
    return QStringLiteral("%1 has a character with %2 combining marks; the most that open is %3")
        .arg(path, QString::number(marks), QString::number(kMostMarks));
}

struct Extent {
    double height = 0;           // at the narrowest wrap
    qsizetype longestWord = 0;  // characters from one place a line may break to the next
    qsizetype mostMarks = 0;    // combining marks in a row
};

// At words, or anywhere for a document that holds a word longer than
// kLongestWord.
QTextOption::WrapMode WrapFor(qsizetype longestWord) {
    return longestWord > kLongestWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// The height the document takes at the narrowest wrap, its lines broken as
// Qt breaks them: where the line-breaking rules allow, and a word longer than
// a line where the line ends; blanks at a line's end take no room. Each line
// is taken as tall as the tallest type of its paragraph, each character is
// measured once per type. Cheap beside the layout, so a document that Qt
// could not finish is refused before Qt lays it out. Wrapping anywhere takes
// no more lines than this.
Extent Measure(const QTextDocument& doc) {
    struct Type {
        explicit Type(const QFont& font) : metrics(font), line(std::ceil(metrics.lineSpacing())) { latin.fill(-1); }
        qreal advance(const QString& text, qsizetype at, qsizetype units) {
            const char16_t u = text[at].unicode();
            if (units == 1 && u < 256) {
                if (latin[u] < 0) latin[u] = metrics.horizontalAdvance(QChar(u));
                return latin[u];
            }
            const QString c = text.mid(at, units);
            auto it = other.constFind(c);
            if (it == other.constEnd()) it = other.insert(c, metrics.horizontalAdvance(c));
            return *it;
        }
        QFontMetricsF metrics;
        qreal line;  // Qt lays lines out in whole pixels
        std::array<qreal, 256> latin;
        QHash<QString, qreal> other;
    };
    std::unordered_map<int, Type> types;  // by character format
    const auto typeOf = [&](int formatIndex, const QTextCharFormat& format) -> Type& {
        auto it = types.find(formatIndex);
        if (it == types.end()) it = types.try_emplace(formatIndex, format.font().resolve(doc.defaultFont())).first;
        return it->second;
    };
    const qreal width = kMinWrapWidth - 2 * doc.documentMargin();
    const qreal tab = doc.defaultTextOption().tabStopDistance();
    Extent extent;
    extent.height = 2 * doc.documentMargin();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype lastBreak = 0, nextBreak = breaks.toNextBoundary();
        qreal tallest = typeOf(b.charFormatIndex(), b.charFormat()).line;
        double lines = 1;
        // On the line: what is placed, the blanks after it; then the part up
        // to the next break and the blanks it ends in.
        qreal placed = 0, pending = 0, part = 0, partBlanks = 0;
        qsizetype marks = 0;
        for (QTextBlock::iterator f = b.begin(); !f.atEnd(); ++f) {
            Type& type = typeOf(f.fragment().charFormatIndex(), f.fragment().charFormat());
            tallest = std::max(tallest, type.line);
            const qsizetype end = f.fragment().position() - b.position() + f.fragment().length();
            for (qsizetype i = f.fragment().position() - b.position(); i < end; ++i) {
                if (i == nextBreak) {
                    placed += pending + part;
                    pending = partBlanks;
                    part = partBlanks = 0;
                    extent.longestWord = std::max(extent.longestWord, nextBreak - lastBreak);
                    lastBreak = nextBreak;
                    nextBreak = breaks.toNextBoundary();
                }
                const QChar c = text[i];
                const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
                marks = QChar::isMark(pair ? QChar::surrogateToUcs4(c, text[i + 1]) : char32_t(c.unicode())) ? marks + 1 : 0;
                extent.mostMarks = std::max(extent.mostMarks, marks);
                if (c == QChar::LineSeparator) {
                    ++lines;
                    placed = pending = part = partBlanks = 0;
                    continue;
                }
                if (c == QLatin1Char(' ')) {
                    partBlanks += type.advance(text, i, 1);
                    continue;
                }
                const qsizetype units = c.isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate() ? 2 : 1;
                qreal grown = part + partBlanks + (c == QLatin1Char('\t') ? tab : type.advance(text, i, units));
                i += units - 1;
                if (placed + pending + grown > width) {
                    if (placed + pending > 0) {  // the part starts the next line
                        ++lines;
                        placed = pending = 0;
                    }
                    if (part > 0 && grown > width) {  // and is broken where that one ends
                        ++lines;
                        grown -= part + partBlanks;
                    }
                }
                part = grown;
                partBlanks = 0;
            }
        }
        extent.height += lines * tallest;
        extent.longestWord = std::max(extent.longestWord, text.size() - lastBreak);
    }
    return extent;
}

QString TooLong(const QString& path, int paragraphs) {
    return QStringLiteral("%1 has %2 paragraphs; the most that open is %3")
        .arg(path, QString::number(paragraphs), QString::number(kMaxParagraphs));
}

// A document built apart from the shown one, in the shown one's type, so that
// nothing is laid out and the estimate counts as the shown one would.
std::unique_ptr<QTextDocument> ScratchLike(const QTextDocument& shown) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(shown.defaultFont());
    doc->setDefaultTextOption(shown.defaultTextOption());
    doc->setDocumentMargin(shown.documentMargin());
    doc->setUndoRedoEnabled(false);
    return doc;
}

// What inserting content would do: why the document would then pass the
// limits of loading (nothing when it fits), and the content's longest word.
struct Room {
    QString why;
    qsizetype longestWord = 0;
};

// One pass over each; the selection the content would replace is counted as
// staying, which errs on the large side.
Room NoRoomFor(const QTextDocument& inserted, const QTextDocument& doc) {
    const qint64 paragraphs = qint64(doc.blockCount()) + inserted.blockCount() - 1;
    if (paragraphs > kMaxParagraphs)
        return {QStringLiteral("The text is too large to insert: the document would have %1 paragraphs; the most it holds is %2")
                    .arg(QString::number(paragraphs), QString::number(kMaxParagraphs))};
    const Extent content = Measure(inserted);
    if (content.mostMarks > kMostMarks)
        return {QStringLiteral("The text cannot be inserted: it has a character with %1 combining marks; the most that go in is %2")
                    .arg(QString::number(content.mostMarks), QString::number(kMostMarks))};
    double height = content.height;
    if (height <= kMaxHeight) height += Measure(doc).height;
    if (height > kMaxHeight)
        return {QStringLiteral("The text is too large to insert: the document would be some %1 pixels tall; the most that shows is %2 pixels")
                    .arg(QString::number(height, 'f', 0), QString::number(kMaxHeight, 'f', 0))};
    return {QString(), content.longestWord};
}

// Content as inserting it at the cursor would make it, built apart: whether
// it would fit beside the document.
template <class Insert>
Room NoRoomAt(const QTextCursor& at, Insert insert) {
    const QTextDocument& doc = *at.document();
    const auto scratch = ScratchLike(doc);
    QTextCursor c(scratch.get());
    c.setCharFormat(at.charFormat());  // what text without a format of its own takes
    insert(c);
    return NoRoomFor(*scratch, doc);
}

// Raises error 7 when the content would not fit.
template <class Insert>
Room CheckRoom(const QTextCursor& at, Insert insert) {
    Room room = NoRoomAt(at, insert);
    if (!room.why.isEmpty()) Raise(errOutOfMemory, room.why);
    return room;
}

Room NoRoomAt(const QTextCursor& at, const QTextDocumentFragment& fragment) {
    return NoRoomAt(at, [&](QTextCursor& c) { c.insertFragment(fragment); });
}

// What QTextEdit makes of dropped data: Markdown when it comes first, Qt's
// rich text or HTML when rich text is taken, else the plain text.
QTextDocumentFragment FragmentOf(const QMimeData& data, bool rich, const QTextDocument* doc) {
    const QStringList formats = data.formats();
    if (!formats.isEmpty() && formats.first() == QLatin1String("text/markdown"))
        return QTextDocumentFragment::fromMarkdown(QString::fromUtf8(data.data(QStringLiteral("text/markdown"))));
    if (rich && data.hasFormat(QStringLiteral("application/x-qrichtext")))
        return QTextDocumentFragment::fromHtml(QLatin1String("<meta name=\"qrichtext\" content=\"1\" />") +
                                                   QString::fromUtf8(data.data(QStringLiteral("application/x-qrichtext"))),
                                               doc);
    if (rich && data.hasHtml()) return QTextDocumentFragment::fromHtml(data.html(), doc);
    const QString text = data.text();
    return text.isNull() ? QTextDocumentFragment() : QTextDocumentFragment::fromPlainText(text);
}

// Paragraph and line breaks as the editor's strings write them.
QString FromEditorText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\v'), QChar(QChar::LineSeparator));
    return text;
}

QString ToEditorText(QString text) {
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1String("\r\n"));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\v'));
    return text;
}

// Markup held as a string: ASCII as it is, and every other character as its
// \uN in a group that states its own \uc1, so the "?" after it is skipped
// whatever \ucN the markup has in force, and no code page it names applies.
QByteArray MarkupBytes(const QString& markup) {
    QByteArray out;
    out.reserve(markup.size());
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const char16_t u = markup[i].unicode();
        if (u < 0x80) { out += static_cast<char>(u); continue; }
        const auto escape = [&out](char16_t c) {
            out += "\\u" + QByteArray::number(static_cast<int>(static_cast<short>(c))) + '?';
        };
        out += "{\\uc1";
        escape(u);
        if (QChar::isHighSurrogate(u) && i + 1 < markup.size() && markup[i + 1].isLowSurrogate())
            escape(markup[++i].unicode());  // both halves in one group
        out += '}';
    }
    return out;
}

// The text of a file that is not RTF. Text as Linux writes it is UTF-8: a
// file that is valid UTF-8 and not plain ASCII is read so (a byte order mark
// at its start is no text); anything else is Windows-1252. A vertical tab is a
// line break; characters the text document keeps for its own marks become
// U+FFFD. Paragraph marks ("\r\n", "\r", "\n") are left to the cursor.
QString PlainText(const QByteArray& data) {
    QString text;
    const bool ascii = std::all_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(data);
        if (utf8.hasError()) text.clear();
    }
    if (text.isNull()) text = FromCp1252(data);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\v') c = QChar(QChar::LineSeparator);
        else if ((u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFC) c = QChar(0xFFFD);
    }
    return text;
}

// The whole of a file, or a run-time error naming it.
QByteArray ReadWholeFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) Raise(errFileNotFound, QStringLiteral("File not found: %1").arg(path));
    QFile file(path);
    // Only regular files: a pipe or a device could block the open or never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
    if (info.size() > kMaxFileSize) Raise(errOutOfMemory, TooLarge(path, info.size()));
    QByteArray data;
    data.reserve(info.size());
    // In pieces, so a file that grows while it is read still stops at the cap.
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
        if (n == 0) break;
        if (data.size() + n > kMaxFileSize) Raise(errOutOfMemory, TooLarge(path, data.size() + n));
        data.append(buffer, n);
    }
    return data;
}

// The layout of a document loaded while its control is hidden, until the
// control is first shown. Qt lays a paragraph out whole, and a window placed,
// given its margin and tiled before it shows would lay the text out at each
// of those steps: a one-line file of some MiB for seconds each time.
class NoLayout : public QAbstractTextDocumentLayout {
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }
    void documentChanged(int, int, int) override {}
};

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::Change);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

void RichTextBox::LoadFile(const QString& path) {
    QByteArray data = ReadWholeFile(path);  // fails before anything changes
    // The document is built apart and handed to the control whole: filled in
    // place, the shown document would be laid out again as it grows.
    const QPointer<QTextDocument> old = document();
    auto doc = ScratchLike(*old);  // dropped if refused; with no history, as a loaded document starts
    {
        QTextCursor c(doc.get());
        if (LooksLikeRtf(data)) {
            ReadRtf(data, c);
        } else {
            QString text = PlainText(data);
            data = QByteArray();  // the bytes are not needed any more
            c.insertText(text);
        }
    }
    if (doc->blockCount() > kMaxParagraphs) Raise(errOutOfMemory, TooLong(path, doc->blockCount()));
    const Extent extent = Measure(*doc);
    if (extent.height > kMaxHeight) Raise(errOutOfMemory, TooTall(path, extent.height));
    if (extent.mostMarks > kMostMarks) Raise(errOutOfMemory, TooManyMarks(path, extent.mostMarks));
    doc->setUndoRedoEnabled(old->isUndoRedoEnabled());
    if (!isVisible()) doc->setDocumentLayout(new NoLayout(doc.get()));
    doc->setPageSize(QSizeF(0, 0));  // laid out once, at the control's width (below)
    doc->setParent(this);
    // The control gives each document it is handed its own wrap mode: set
    // that with nothing in it, so that neither document is laid out for it.
    QTextDocument none;
    if (const QTextOption::WrapMode mode = WrapFor(extent.longestWord); mode != wordWrapMode()) {
        setDocument(&none);
        setWordWrapMode(mode);
    }
    setDocument(doc.release());
    if (old && old->parent() == this) delete old;  // the control deletes only a document of its own
    moveCursor(QTextCursor::Start);
    document()->setModified(false);
}

void RichTextBox::showEvent(QShowEvent* e) {
    QTextEdit::showEvent(e);
    // Once the command that showed the window is over, and with it the
    // placing and tiling that change the margin.
    if (dynamic_cast<NoLayout*>(document()->documentLayout()))
        QTimer::singleShot(0, this, [this] { LayOut(); });
}

// The real layout in place of the stand-in: the control is handed its own
// document again, so it follows the new layout, and the text is laid out once.
void RichTextBox::LayOut() {
    QTextDocument* const doc = document();
    if (!dynamic_cast<NoLayout*>(doc->documentLayout())) return;
    const QSignalBlocker quiet(this);  // nothing of the content changes
    const int anchor = textCursor().anchor(), position = textCursor().position();
    QTextDocument none;
    setDocument(&none);
    doc->setDocumentLayout(nullptr);  // the next use makes Qt's own
    // Qt's layout lays nothing out while the page size is null, so the text
    // is laid out once, at the width the control then sets, and not first
    // at the size the document had.
    doc->setPageSize(QSizeF(0, 0));
    setDocument(doc);
    QTextCursor c(doc);
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichTextBox::SaveFile(const QString& path) {
    const QByteArray data = WriteRtf(*document());
    QSaveFile file(path);  // a temporary file beside the target, renamed over it
    // Unbuffered, so that a write the disk refuses fails here and not in a
    // flush inside commit(), which would rename the cut file all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const bool noDir = !QFileInfo(path).absoluteDir().exists();
        Raise(noDir ? errPathNotFound : errPathFileAccess,
              QStringLiteral("%1: %2").arg(noDir ? QStringLiteral("Path not found") : QStringLiteral("Path/File access error"), path));
    }
    bool failed = false;
    QString reason;
    if (file.write(data) != data.size() || !file.flush()) {
        failed = true;
        reason = file.errorString();
    } else if (::fsync(file.handle()) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) {
        failed = true;  // a quota or a disk may refuse only now
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (failed) {
        file.cancelWriting();
        Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason));
    }
    if (!file.commit())
        Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    document()->setModified(false);
}

bool RichTextBox::Modified() const { return document()->isModified(); }

// Paragraph marks read as "\r\n", line breaks as "\v".
QString RichTextBox::SelText() const { return ToEditorText(textCursor().selectedText()); }

void RichTextBox::setSelText(const QString& text) {
    const QString plain = FromEditorText(text);
    QTextCursor c = textCursor();
    if (!plain.isEmpty()) WrapAnywhereFor(CheckRoom(c, [&](QTextCursor& s) { s.insertText(plain); }).longestWord);
    c.insertText(plain);
    setTextCursor(c);
}

QString RichTextBox::SelRTF() const {
    const QTextCursor c = textCursor();
    return QString::fromLatin1(WriteRtf(*document(), c.selectionStart(), c.selectionEnd()));
}

void RichTextBox::setSelRTF(const QString& markup) {
    if (!markup.startsWith(QLatin1String("{\\rtf"))) {
        setSelText(markup);
        return;
    }
    const QByteArray bytes = MarkupBytes(markup);
    QTextCursor c = textCursor();
    WrapAnywhereFor(CheckRoom(c, [&](QTextCursor& s) { ReadRtf(bytes, s); }).longestWord);
    c.beginEditBlock();
    c.removeSelectedText();
    ReadRtf(bytes, c);
    c.endEditBlock();
    setTextCursor(c);
}

// A drop that would not fit is not taken: checked before QTextEdit removes
// a selection dragged within the control, and then inserted as checked.
void RichTextBox::dropEvent(QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    if (isReadOnly() || !data || !canInsertFromMimeData(data)) {
        QTextEdit::dropEvent(e);
        return;
    }
    const QTextDocumentFragment fragment = FragmentOf(*data, acceptRichText(), document());
    const Room room = NoRoomAt(cursorForPosition(e->position().toPoint()), fragment);
    if (!room.why.isEmpty()) {
        QDragLeaveEvent leave;  // the drag ends as if it had left: no caret of it stays
        QTextEdit::dragLeaveEvent(&leave);
        e->ignore();
        return;
    }
    WrapAnywhereFor(room.longestWord);
    dropped_ = &fragment;
    QTextEdit::dropEvent(e);
    dropped_ = nullptr;
}

// A drop, and the X selection a middle click pastes: inserted as QTextEdit
// inserts them, and nothing when they would not fit.
void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source) return;
    QTextCursor c = textCursor();
    QTextDocumentFragment fragment;
    if (dropped_) {
        fragment = *dropped_;
    } else {
        fragment = FragmentOf(*source, acceptRichText(), document());
        const Room room = NoRoomAt(c, fragment);
        if (!room.why.isEmpty()) return;
        WrapAnywhereFor(room.longestWord);
    }
    c.insertFragment(fragment);
    setTextCursor(c);
    ensureCursorVisible();
}

// Content with a long word makes the whole document wrap anywhere; it then
// stays so until a file is loaded.
void RichTextBox::WrapAnywhereFor(qsizetype longestWord) {
    if (WrapFor(longestWord) == QTextOption::WrapAnywhere) setWordWrapMode(QTextOption::WrapAnywhere);
}

int RichTextBox::SelLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }

namespace {

// One reading of a character property over the selection: the value when
// every selected character agrees, nothing when they differ. Paragraph marks
// are not characters here; with nothing but them (or nothing) selected, the
// format at the caret answers.
template <class Test>
std::optional<bool> ReadFlag(const QTextEdit& edit, Test test) {
    const QTextCursor c = edit.textCursor();
    const int start = c.selectionStart(), end = c.selectionEnd();
    bool seenTrue = false, seenFalse = false;
    for (QTextBlock b = edit.document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (std::min(f.position() + f.length(), end) <= std::max(f.position(), start)) continue;
            (test(f.charFormat()) ? seenTrue : seenFalse) = true;
            if (seenTrue && seenFalse) return std::nullopt;
        }
    }
    if (!seenTrue && !seenFalse) return test(c.charFormat());
    return seenTrue;
}

bool IsBold(const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }
bool IsItalic(const QTextCharFormat& f) { return f.fontItalic(); }
bool IsUnderline(const QTextCharFormat& f) { return f.fontUnderline(); }

// 0 left, 1 right, 2 centred; justified paragraphs read as left, the
// nearest of the three.
int AlignmentCode(const QTextBlock& b) {
    const Qt::Alignment a = b.blockFormat().alignment();
    if (a & Qt::AlignRight) return 1;
    if (a & Qt::AlignHCenter) return 2;
    return 0;
}

}  // namespace

std::optional<bool> RichTextBox::SelBold() const { return ReadFlag(*this, IsBold); }
std::optional<bool> RichTextBox::SelItalic() const { return ReadFlag(*this, IsItalic); }
std::optional<bool> RichTextBox::SelUnderline() const { return ReadFlag(*this, IsUnderline); }

// With a selection the format goes onto its characters; without one it is
// the format for what is typed next.
void RichTextBox::setSelBold(std::optional<bool> v) {
    if (!v) return;
    QTextCharFormat f;
    f.setFontWeight(*v ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}

void RichTextBox::setSelItalic(std::optional<bool> v) {
    if (!v) return;
    QTextCharFormat f;
    f.setFontItalic(*v);
    mergeCurrentCharFormat(f);
}

void RichTextBox::setSelUnderline(std::optional<bool> v) {
    if (!v) return;
    QTextCharFormat f;
    f.setFontUnderline(*v);
    mergeCurrentCharFormat(f);
}

// The paragraphs from the one holding the selection's start to the one
// holding its end, as setting the alignment reaches them.
std::optional<int> RichTextBox::SelAlignment() const {
    const QTextCursor c = textCursor();
    QTextBlock b = document()->findBlock(c.selectionStart());
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    const int code = AlignmentCode(b);
    for (; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
        if (AlignmentCode(b) != code) return std::nullopt;
    return code;
}

void RichTextBox::setSelAlignment(std::optional<int> v) {
    if (!v) return;
    switch (*v) {
    case 0: setAlignment(Qt::AlignLeft); break;
    case 1: setAlignment(Qt::AlignRight); break;
    case 2: setAlignment(Qt::AlignHCenter); break;
    default: Raise(errInvalidProperty);
    }
}

void RichTextBox::SelPrint(QPrinter* device) {
    if (!device) Raise(errInvalidCall);
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        document()->print(device);
        return;
    }
    QTextDocument selection;
    selection.setDefaultFont(document()->defaultFont());
    QTextCursor(&selection).insertFragment(c.selection());
    selection.print(device);
}

namespace {
bool IsClipboardKey(QKeyEvent* e) {
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste);
}
}  // namespace

bool RichTextBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && IsClipboardKey(static_cast<QKeyEvent*>(e))) {
        e->ignore();  // let the window's shortcut (the menu command) have it
        return false;
    }
    return QTextEdit::event(e);
}

void RichTextBox::keyPressEvent(QKeyEvent* e) {
    if (IsClipboardKey(e)) {
        e->ignore();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void RichTextBox::Move(double left, double top, double width, double height) {
    if (width < 0 || height < 0) Raise(errInvalidProperty);
    setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

double RichTextBox::Width() const { return PixelsToTwipsX(width()); }

double RichTextBox::RightMargin() const {
    return lineWrapMode() == FixedPixelWidth ? PixelsToTwipsX(lineWrapColumnOrWidth()) : 0.0;
}

void RichTextBox::setRightMargin(double twips) {
    if (twips < 0) Raise(errInvalidProperty);
    // Every change lays the whole text out again: none when the width stays,
    // and the width goes in before the mode, or the text would first be laid
    // out at the width 0, one character to a line. Never narrower than the
    // wrap that the size check on loading counts with.
    const int pixels = std::max(TwipsToPixelsX(twips), kMinWrapWidth);
    if (lineWrapMode() == FixedPixelWidth && lineWrapColumnOrWidth() == pixels) return;
    setLineWrapColumnOrWidth(pixels);
    setLineWrapMode(FixedPixelWidth);
}

void RichTextBox::Refresh() { viewport()->update(); }
