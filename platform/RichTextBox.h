// The rich-text control: a Qt text editor with the members the editor uses.
// Its file format is RTF, read and written by rtf_reader / rtf_writer.
#pragma once

#include <QTextEdit>
#include <optional>

class QPrinter;
class QTextDocumentFragment;

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // Replace the content with the file's (RTF, or plain text when it does not
    // begin with "{\rtf": UTF-8 when it is valid UTF-8 holding other than
    // ASCII, else Windows-1252); raises a run-time error when the file cannot
    // be read, leaving the content as it was: error 7, naming the file and
    // what is too much, for a file larger than 4 MiB, of more than 400,000
    // paragraphs, or too tall for the layout to finish, or for a character
    // carrying more than 256 combining marks (shaping them costs minutes per
    // MiB). A document holding a word of more than 10,000 characters wraps
    // anywhere (Qt takes a time in the square of such a word's length to
    // wrap it at words), any other at words.
    void LoadFile(const QString& path);
    // Write the content as RTF: to a temporary file beside the target, renamed
    // over it, so a failed save never leaves a truncated document. Raises a
    // run-time error naming the file when it cannot be written.
    void SaveFile(const QString& path);
    // The content changed since it was last loaded or saved (or, in a new
    // control, since it was made).
    bool Modified() const;

    // Paragraph marks read as "\r\n" and line breaks as "\v"; either
    // "\r\n", "\r" or "\n" sets a paragraph mark.
    QString SelText() const;
    // Both setters check first what the document would become, the replaced
    // selection still counted: past 400,000 paragraphs or the height that
    // LoadFile refuses, they raise error 7 saying so, and the text, the
    // selection and Modified stay as they were; so does text with a
    // character of more than 256 combining marks. Text with a word of more
    // than 10,000 characters makes the document wrap anywhere.
    void setSelText(const QString& text);
    QString SelRTF() const;                 // the selection as complete RTF markup
    // Its content in place of the selection; a value not beginning with
    // "{\rtf" goes in as plain text.
    void setSelRTF(const QString& markup);
    int SelLength() const;

    // true, false, or nothing for a mixed selection; setting nothing leaves the text as it is.
    // Without a selection: the format at the caret, and setting it sets the
    // format for what is typed next.
    std::optional<bool> SelBold() const;
    void setSelBold(std::optional<bool> v);
    std::optional<bool> SelItalic() const;
    void setSelItalic(std::optional<bool> v);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(std::optional<bool> v);
    // 0 left, 1 right, 2 centred; nothing when the selected paragraphs differ.
    // Justified paragraphs (read from RTF) read as 0; other codes raise error 380.
    std::optional<int> SelAlignment() const;
    void setSelAlignment(std::optional<int> v);

    // Prints the selection, or all of the text when nothing is selected.
    void SelPrint(QPrinter* device);

    // Geometry in twips. Move raises error 380 for a negative width or height.
    void Move(double left, double top, double width, double height);
    double Width() const;
    double RightMargin() const;             // the width at which lines wrap (120 px at least)
    void setRightMargin(double twips);

    void Refresh();

signals:
    void Change();      // any change of the content, whatever made it
    void SelChange();   // the selection or the caret moved

private:
    // The clipboard keys (cut, copy, paste) belong to the menu commands: the
    // control neither claims them as shortcuts nor handles them itself.
    bool event(QEvent* e) override;
    // A document loaded while hidden is laid out once the control shows.
    void showEvent(QShowEvent* e) override;
    void LayOut();
    void keyPressEvent(QKeyEvent* e) override;
    // A drop, or the X selection a middle click pastes, goes in as QTextEdit
    // puts it in; one that would pass the same limits is not taken.
    void dropEvent(QDropEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void WrapAnywhereFor(qsizetype longestWord);
    const QTextDocumentFragment* dropped_ = nullptr;  // a drop's content, checked, while QTextEdit takes it
};
