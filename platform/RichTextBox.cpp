#include "RichTextBox.h"

#include "cp1252.h"
#include "rtf_reader.h"
#include "rtf_writer.h"
#include "runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// A file larger than this is refused rather than read into memory.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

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

// The whole of a file, or a run-time error naming it.
QByteArray ReadWholeFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) Raise(errFileNotFound, QStringLiteral("File not found: %1").arg(path));
    QFile file(path);
    // Only regular files: a pipe or a device could block the open or never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
    QByteArray data;
    // In pieces, so a file that grows while it is read still stops at the cap.
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
        if (n == 0) break;
        if (data.size() + n > kMaxFileSize)
            Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1 is too large").arg(path));
        data.append(buffer, n);
    }
    return data;
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::Change);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

void RichTextBox::LoadFile(const QString& path) {
    const QByteArray data = ReadWholeFile(path);  // fails before anything changes
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);  // a loaded document starts a fresh history
    clear();
    QTextCursor c(document());
    c.beginEditBlock();
    if (LooksLikeRtf(data)) ReadRtf(data, c);
    else c.insertText(FromEditorText(FromCp1252(data)));
    c.endEditBlock();
    setUndoRedoEnabled(undo);
    moveCursor(QTextCursor::Start);
}

void RichTextBox::SaveFile(const QString& path) {
    const QByteArray data = WriteRtf(*document());
    QSaveFile file(path);  // a temporary file beside the target, renamed over it
    if (!file.open(QIODevice::WriteOnly)) {
        const bool noDir = !QFileInfo(path).absoluteDir().exists();
        Raise(noDir ? errPathNotFound : errPathFileAccess,
              QStringLiteral("%1: %2").arg(noDir ? QStringLiteral("Path not found") : QStringLiteral("Path/File access error"), path));
    }
    if (file.write(data) != data.size() || !file.commit())
        Raise(errPathFileAccess, QStringLiteral("Path/File access error: %1").arg(path));
}

// Paragraph marks read as "\r\n", line breaks as "\v".
QString RichTextBox::SelText() const { return ToEditorText(textCursor().selectedText()); }

void RichTextBox::setSelText(const QString& text) {
    QTextCursor c = textCursor();
    c.insertText(FromEditorText(text));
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
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    ReadRtf(MarkupBytes(markup), c);
    c.endEditBlock();
    setTextCursor(c);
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
    setLineWrapMode(FixedPixelWidth);
    setLineWrapColumnOrWidth(TwipsToPixelsX(twips));
}

void RichTextBox::Refresh() { viewport()->update(); }
