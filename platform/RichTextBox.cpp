#include "RichTextBox.h"

#include "runtime.h"

#include <QTextBlock>
#include <QTextCursor>

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::Change);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

void RichTextBox::LoadFile(const QString&) { Raise(errPathFileAccess); }
void RichTextBox::SaveFile(const QString&) { Raise(errPathFileAccess); }
QString RichTextBox::SelText() const { return textCursor().selectedText(); }
void RichTextBox::setSelText(const QString& text) { textCursor().insertText(text); }
QString RichTextBox::SelRTF() const { return SelText(); }
void RichTextBox::setSelRTF(const QString& markup) { setSelText(markup); }
int RichTextBox::SelLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }
std::optional<bool> RichTextBox::SelBold() const { return textCursor().charFormat().fontWeight() >= QFont::Bold; }
void RichTextBox::setSelBold(std::optional<bool>) {}
std::optional<bool> RichTextBox::SelItalic() const { return textCursor().charFormat().fontItalic(); }
void RichTextBox::setSelItalic(std::optional<bool>) {}
std::optional<bool> RichTextBox::SelUnderline() const { return textCursor().charFormat().fontUnderline(); }
void RichTextBox::setSelUnderline(std::optional<bool>) {}
std::optional<int> RichTextBox::SelAlignment() const { return 0; }
void RichTextBox::setSelAlignment(std::optional<int>) {}
void RichTextBox::SelPrint(QPrinter*) {}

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
