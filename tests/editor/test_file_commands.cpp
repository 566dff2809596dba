// The File menu's commands, through the real windows and the dialog seam.
#include "editor_fixture.h"

#include "CommonDialog.h"
#include "RichTextBox.h"
#include "Settings.h"
#include "runtime.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextCursor>

namespace {

// Each test queues its answers in script before running a command, and each dialog or message box
// the command raises is recorded in asked, which Asked() and MessageBoxes() filter by kind. The
// record grows until a test clears it, so box counts are cumulative within a test unless
// asked.clear() comes first.
class FileTest : public DocumentTest {
protected:
    // A document written by the control itself, holding the text.
    QString document(const QString& name, const QString& text) {
        // The box is separate from any editor window, so making a file leaves the open document,
        // its caption and its saved flag untouched.
        RichTextBox box;
        box.setPlainText(text);
        box.SaveFile(path(name));
        return path(name);
    }
    void type(const QString& text) { QTest::keyClicks(doc()->rtfText, text); }
    // Runs the external pdftotext, whose last argument "-" sends the text to standard output. If
    // the tool is absent the result is an empty string, so the expectations that look for printed
    // text fail.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

}  // namespace

TEST_F(FileTest, OpenWithoutADocumentWindowOpensOneFirstAndLoadsTheFile) {
    const QString p = document("letter.rtf", "Dear reader");
    doc()->Unload();
    QApplication::processEvents();
    // Moves away from the start directory so that the later check on main->dirname proves the
    // command changed it.
    QDir::setCurrent(files.path());
    script.push_back(file(p));
    main->mnuFileOpen->action()->trigger();
    ASSERT_NE(doc(), nullptr);
    EXPECT_EQ(doc()->Caption(), p);
    EXPECT_EQ(doc()->rtfText->toPlainText(), QStringLiteral("Dear reader"));
    EXPECT_TRUE(doc()->saved);
    EXPECT_EQ(QDir::currentPath(), main->dirname);
    const auto opens = Asked(DialogRequest::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].title, QStringLiteral("Open"));
    EXPECT_EQ(opens[0].filter, QStringLiteral("All Files (*.*)|*.*"));
    EXPECT_FALSE(opens[0].cancelError);
    // The file went into the window that the command opened, not into a second one.
    EXPECT_EQ(main->Children().size(), 1u);
}

TEST_F(FileTest, OpenCancelledLeavesTheNewWindowAndItsNumberUsed) {
    doc()->Unload();
    QApplication::processEvents();
    // An empty file name stands for a cancelled file dialog.
    script.push_back(file(QString()));
    main->mnuFileOpen_Click();
    ASSERT_NE(doc(), nullptr);
    // The fixture's own window was "Document 1". The command creates "Document 2" before its
    // dialog is answered, and the cancel neither removes that window nor gives the number back, so
    // the next one is 3.
    EXPECT_EQ(doc()->Caption(), QStringLiteral("Document 2"));
    EXPECT_TRUE(MessageBoxes().empty());
    main->OpenNewDocument();
    EXPECT_EQ(doc()->Caption(), QStringLiteral("Document 3"));
}

TEST_F(FileTest, OpenOfAFileThatCannotBeLoadedSaysSoAndChangesNothing) {
    type("kept");
    QDir::setCurrent(files.path());
    for (const QString& bad : {path("missing.rtf"), files.path()}) {  // no such file; a directory
        // Keeps the count of two boxes per pass: the save question and the failure message.
        asked.clear();
        // Answers are queued in the order they are needed: the save question comes before the file
        // dialog. The second pass needs this answer again because the failed load leaves saved
        // False.
        script.push_back(button(vbNo));  // the typed text may go
        script.push_back(file(bad));
        main->mnuFileOpen->action()->trigger();
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u) << bad.toStdString();
        EXPECT_EQ(boxes[0].text, QStringLiteral("Do You want to Save the file?"));
        EXPECT_EQ(boxes[1].text, QStringLiteral("Cannot Load the File"));
        EXPECT_EQ(boxes[1].style, 16);
        EXPECT_EQ(boxes[1].title, QStringLiteral("Error in Opening"));
        EXPECT_EQ(doc()->Caption(), QStringLiteral("Document 1"));
        EXPECT_FALSE(doc()->saved);
        EXPECT_EQ(doc()->rtfText->toPlainText(), QStringLiteral("kept"));
        // A failed load leaves the current directory alone, whereas a successful one switches to
        // main->dirname.
        EXPECT_EQ(QDir::currentPath(), files.path());
    }
}

TEST_F(FileTest, OpenOfAFileTooLargeSaysWhichAndHowLargeAndChangesNothing) {
    type("kept");
    QFile big(path("big.log"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(100) << 20));  // sparse: real size, no blocks
    big.close();
    script.push_back(button(vbNo));  // the typed text may go
    script.push_back(file(big.fileName()));
    main->mnuFileOpen->action()->trigger();
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Do You want to Save the file?"));
    // The message gives the size both ways: 100 << 20 is 104857600 bytes, which is 100.0 MiB and
    // well over the 4 MiB limit.
    EXPECT_EQ(boxes[1].text, QStringLiteral("Cannot Load the File\n\n") + big.fileName() +
                                 QStringLiteral(" is 100.0 MiB (104857600 bytes); the largest file that opens is 4 MiB."));
    EXPECT_EQ(boxes[1].style, 16);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Error in Opening"));
    EXPECT_EQ(doc()->Caption(), QStringLiteral("Document 1"));
    EXPECT_FALSE(doc()->saved);
    EXPECT_EQ(doc()->rtfText->toPlainText(), QStringLiteral("kept"));
}

TEST_F(FileTest, CloseAsksWhenUnsavedAndFollowsTheAnswer) {
    // A window that was never touched still asks: saved starts False.
    script.push_back(button(vbCancel));
    main->mnuFileClose->action()->trigger();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, QStringLiteral("Do You want to Save the file?"));
    EXPECT_EQ(MessageBoxes()[0].style, 51);
    EXPECT_EQ(MessageBoxes()[0].title, QStringLiteral("Quindle:Close"));
    ASSERT_NE(doc(), nullptr);

    // Yes on an untitled window writes "Document 1" in the current directory and keeps the window.
    type("words");
    script.push_back(button(vbYes));
    main->mnuFileClose_Click();
    ASSERT_NE(doc(), nullptr);
    // The caption itself serves as the file name, with no save dialog.
    EXPECT_TRUE(QFile::exists(start.filePath("Document 1")));
    // The flag stays False even though the file was written, which is why the next close asks once
    // more.
    EXPECT_FALSE(doc()->saved);
    {
        RichTextBox back;
        back.LoadFile(start.filePath("Document 1"));
        EXPECT_EQ(back.toPlainText(), QStringLiteral("words"));
    }
    // It asks again; No closes without saving.
    script.push_back(button(vbNo));
    main->mnuFileClose_Click();
    // The three boxes are the Cancel, the Yes and the No above, as asked is not cleared in this
    // test. The count must stay at three for the rest of it.
    EXPECT_EQ(MessageBoxes().size(), 3u);
    EXPECT_EQ(doc(), nullptr);

    // With nothing to save it closes without a question.
    main->OpenNewDocument();
    // Set by hand because a new window starts with saved False and would ask.
    doc()->saved = true;
    main->mnuFileClose_Click();
    EXPECT_EQ(MessageBoxes().size(), 3u);
    EXPECT_EQ(doc(), nullptr);
    main->mnuFileClose_Click();  // no window: nothing
    EXPECT_EQ(MessageBoxes().size(), 3u);
}

TEST_F(FileTest, SaveOfATitledWindowWritesItsFileAndMakesTheStartDirectoryCurrent) {
    const QString p = document("t.rtf", "old");
    script.push_back(file(p));
    main->mnuFileOpen_Click();
    type(" and new");
    QDir::setCurrent(files.path());
    // Drops the record of the Open dialog, so that an empty list means the save raised no dialog
    // or message at all.
    asked.clear();
    main->mnuFileSave->action()->trigger();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(QDir::currentPath(), main->dirname);
    // Saving under an existing title does not set the flag. Saving an untitled window through the
    // dialog does, as the next test shows.
    EXPECT_FALSE(doc()->saved);
    RichTextBox back;
    back.LoadFile(p);
    // Compared with the window's own text, so the check does not depend on where the typed words
    // were inserted.
    EXPECT_EQ(back.toPlainText(), doc()->rtfText->toPlainText());
}

TEST_F(FileTest, SaveOfAnUntitledWindowAsksEachTimeProposingTheLastName) {
    type("draft");
    // The file commands share this one dialog object, and its FileName is what the next dialog
    // proposes.
    main->dlgCommonDialog->FileName = path("proposed.rtf");
    script.push_back(file(path("first.rtf")));
    main->mnuFileSave_Click();
    auto saves = Asked(DialogRequest::Save);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, QStringLiteral("Save"));
    EXPECT_EQ(saves[0].fileName, path("proposed.rtf"));
    // The caption does not take the chosen name, so the window still counts as untitled and the
    // second Save asks again.
    EXPECT_EQ(doc()->Caption(), QStringLiteral("Document 1"));
    EXPECT_TRUE(doc()->saved);
    EXPECT_TRUE(QFile::exists(path("first.rtf")));

    script.push_back(file(QString()));  // cancelled: nothing written, saved unchanged
    main->mnuFileSave_Click();
    saves = Asked(DialogRequest::Save);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].fileName, path("first.rtf"));
    EXPECT_TRUE(doc()->saved);
    // The empty answer replaces the remembered name, so first.rtf is no longer proposed after a
    // cancel.
    EXPECT_EQ(main->dlgCommonDialog->FileName, QString());
}

TEST_F(FileTest, OnlyACaptionBeginningWithDocumentInThatCaseIsUntitled) {
    struct Row { const char* caption; bool asks; };
    // "Document.rtf" asks although it looks like a file name, because the first eight letters
    // match. "Docu" is too short and the other two differ in case, so these three are written
    // straight to a file named by the caption.
    const Row rows[] = {{"Document.rtf", true}, {"document.rtf", false}, {"Docu", false}, {"DOCUMENT 1", false}};
    QDir::setCurrent(files.path());
    for (const Row& r : rows) {
        asked.clear();
        doc()->setCaption(QString::fromLatin1(r.caption));
        // The cancel matters for the row that asks: nothing is written there, so a file exists
        // exactly when no dialog was shown.
        script.push_back(file(QString()));
        main->mnuFileSave_Click();
        EXPECT_EQ(!Asked(DialogRequest::Save).empty(), r.asks) << r.caption;
        // Save makes the start directory current, so the next row's relative caption would
        // otherwise be written there instead of under files.
        QDir::setCurrent(files.path());
        EXPECT_EQ(QFile::exists(path(QString::fromLatin1(r.caption))), !r.asks) << r.caption;
    }
}

TEST_F(FileTest, SaveAsSetsTheCaptionFirstAndLeavesSavedAlone) {
    type("text");
    script.push_back(file(path("as.rtf")));
    main->mnuFileSaveAs->action()->trigger();
    EXPECT_EQ(doc()->Caption(), path("as.rtf"));
    // The text did reach the file, yet the flag keeps the False that it had before the command.
    EXPECT_FALSE(doc()->saved);
    EXPECT_TRUE(QFile::exists(path("as.rtf")));
    EXPECT_EQ(Asked(DialogRequest::Save).at(0).title, QStringLiteral("Save As"));

    // The next file dialog, of any command, proposes that name.
    script.push_back(file(QString()));
    main->mnuFileOpen_Click();
    EXPECT_EQ(Asked(DialogRequest::Open).at(0).fileName, path("as.rtf"));

    // A name that cannot be written: the caption already shows it, and the failure names the file.
    asked.clear();
    const QString bad = path("no-such-dir/x.rtf");
    script.push_back(file(bad));
    main->mnuFileSaveAs->action()->trigger();
    EXPECT_EQ(doc()->Caption(), bad);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(bad)) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].title, QStringLiteral("Quindle"));
}

TEST_F(FileTest, SaveWithoutADocumentWindowFailsFromTheMenuAndIsSilentFromTheToolbar) {
    doc()->Unload();
    QApplication::processEvents();
    // The toolbar goes first, while asked is still empty, so the single box counted below can come
    // only from the keyboard shortcut.
    main->tbToolBar_ButtonClick(main->tbToolBar->Buttons(QStringLiteral("Save")));
    EXPECT_TRUE(asked.empty());
    QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("91")));
    // Save As, Print and Close do nothing.
    asked.clear();
    main->mnuFileSaveAs_Click();
    main->mnuFilePrint_Click();
    main->mnuFileClose_Click();
    EXPECT_TRUE(asked.empty());
}

TEST_F(FileTest, PrintPrintsTheSelectionOrAllAndACancelPrintsNothing) {
    type("opening line kept apart");
    // textCursor() returns a copy. Edits through it change the document, but the control's own
    // cursor and selection follow only after setTextCursor().
    QTextCursor c = doc()->rtfText->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral("second words"));
    doc()->rtfText->setTextCursor(c);

    DialogAnswer all;
    // Sends the print job to a PDF file whose text can be read back.
    all.printToFile = path("all.pdf");
    script.push_back(all);
    main->mnuFilePrint->action()->trigger();
    DialogAnswer sel;
    sel.printToFile = path("sel.pdf");
    script.push_back(sel);
    // The cursor stands after "second words", and moving it back five characters while the anchor
    // stays selects "words" and leaves out "second".
    c.setPosition(c.position() - 5, QTextCursor::KeepAnchor);  // "words"
    doc()->rtfText->setTextCursor(c);
    main->mnuFilePrint_Click();
    DialogAnswer cancel;
    cancel.cancelled = true;
    // A path is given even here, so the missing file shows that the cancel stopped the printing.
    cancel.printToFile = path("cancel.pdf");
    script.push_back(cancel);
    main->mnuFilePrint_Click();

    const auto printers = Asked(DialogRequest::Printer);
    ASSERT_EQ(printers.size(), 3u);
    EXPECT_EQ(printers[0].title, QStringLiteral("Print"));
    EXPECT_TRUE(printers[0].cancelError);
    EXPECT_EQ(printers[0].flags, 264);
    // The flags follow the selection: 264 when nothing is selected, 265 when there is a selection.
    EXPECT_EQ(printers[1].flags, 265);
    const QString allText = pdfText(path("all.pdf")), selText = pdfText(path("sel.pdf"));
    EXPECT_TRUE(allText.contains(QStringLiteral("opening line kept apart"))) << allText.toStdString();
    EXPECT_TRUE(allText.contains(QStringLiteral("second words")));
    EXPECT_TRUE(selText.contains(QStringLiteral("words")));
    EXPECT_FALSE(selText.contains(QStringLiteral("second"))) << selText.toStdString();
    EXPECT_FALSE(selText.contains(QStringLiteral("opening")));
    EXPECT_FALSE(QFile::exists(path("cancel.pdf")));
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(FileTest, PageSetupWithoutADocumentShowsItsDialogAndNothingFollows) {
    // Puts a recognisable value in the shared dialog, to show that Page Setup passes the flags on
    // unchanged.
    main->dlgCommonDialog->Flags = 265;
    doc()->Unload();
    QApplication::processEvents();
    DialogAnswer cancel;
    cancel.cancelled = true;
    script.push_back(cancel);
    main->mnuFilePageSetup->action()->trigger();
    const auto printers = Asked(DialogRequest::Printer);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].title, QStringLiteral("Page Setup"));
    EXPECT_TRUE(printers[0].cancelError);
    EXPECT_EQ(printers[0].flags, 265);  // what the last Print left
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(FileTest, ExitAnsweredNoDiscardsUnsavedTextAndStoresThePlacement) {
    type("lost");
    main->setGeometry(150, 120, 600, 450);
    // Taken before the exit hides the window. The stored top is that of the frame, which can
    // differ from the y given to setGeometry, since that places the area inside the frame.
    const QRect placed = main->frameGeometry();
    script.push_back(button(vbNo));
    main->mnuFileExit->action()->trigger();
    EXPECT_FALSE(main->isVisible());
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, QStringLiteral("Do You want to Save the file?"));
    // The default "absent" makes a missing setting fail the comparison. The expected value goes
    // through the same twips, float and string conversions as the stored text.
    EXPECT_EQ(GetSetting("Quindle", "Settings", "MainTop", "absent"), CStr(static_cast<float>(PixelsToTwipsY(placed.y()))));
    // A Yes would have written "Document 1" here, so an empty directory shows that the text was
    // discarded.
    EXPECT_TRUE(QDir(start.path()).entryList(QDir::Files).isEmpty());
}
