// Saving when the file system refuses the writes, and opening and saving after
// the start directory has gone: nothing of the user's is lost, and no failure
// looks like success or success like failure.
#include "editor_fixture.h"

#include "CommonDialog.h"
#include "RichTextBox.h"
#include "runtime.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A real refusal by the kernel: while it lives, no file of this process may
// grow past a few bytes, and a write beyond that fails with EFBIG (SIGXFSZ is
// ignored, so it does not end the process) as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

class FileFailureTest : public DocumentTest {
protected:
    QStringList fileNames() const {
        return QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void answerFile(const QString& name) { script.push_back(file(name)); }
    void answerButton(int b) { script.push_back(button(b)); }

public:  // the table below points at these
    void menuSave() { main->mnuFileSave->action()->trigger(); }
    void toolbarSave() { main->tbToolBar_ButtonClick(main->tbToolBar->Buttons(QStringLiteral("Save"))); }
    void menuSaveAs() { main->mnuFileSaveAs->action()->trigger(); }
    void closeYes() { main->mnuFileClose->action()->trigger(); }
};

}  // namespace

// Every road that writes a document, with the writes refused part way: the old
// file stays byte for byte, no temporary file is left beside it, and one
// message names the file. The document is far below Qt's 16 KiB write buffer,
// where a buffered write would only fail inside the final rename step.
TEST_F(FileFailureTest, ASaveTheDiskRefusesKeepsTheOldFileAndSaysSo) {
    struct Case {
        const char* name;
        void (FileFailureTest::*run)();
        const char* caption;  // nullptr: the window is captioned with the file
        bool dialog;          // the save dialog answers with the file
        bool yes;             // the close question answers Yes
    };
    const Case cases[] = {
        {"menu Save, titled", &FileFailureTest::menuSave, nullptr, false, false},
        {"toolbar Save, titled", &FileFailureTest::toolbarSave, nullptr, false, false},
        {"menu Save, untitled", &FileFailureTest::menuSave, "Document 1", true, false},
        {"toolbar Save, untitled", &FileFailureTest::toolbarSave, "Document 1", true, false},
        {"Save As", &FileFailureTest::menuSaveAs, "Document 1", true, false},
        {"Close, Yes", &FileFailureTest::closeYes, nullptr, false, true},
    };
    const QString target = path("letter.rtf");
    QString menuMessage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox old;
        old.setPlainText(QStringLiteral("The old letter, kept whole."));
        old.SaveFile(target);
        const QByteArray before = readAll(target);
        ASSERT_GT(before.size(), 64);

        doc()->rtfText->setPlainText(QString(2000, QLatin1Char('n')));
        doc()->saved = false;
        doc()->setCaption(c.caption ? QString::fromLatin1(c.caption) : target);
        asked.clear();
        if (c.dialog) answerFile(target);
        if (c.yes) answerButton(vbYes);
        {
            FileSizeLimit limit(64);
            ASSERT_TRUE(limit.ok());
            (this->*c.run)();
        }
        EXPECT_EQ(readAll(target), before);
        EXPECT_EQ(fileNames(), QStringList({QStringLiteral("letter.rtf")}));
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), c.yes ? 2u : 1u);
        const DialogRequest& failed = boxes.back();
        EXPECT_TRUE(failed.text.contains(target)) << failed.text.toStdString();
        EXPECT_EQ(failed.style, vbCritical);
        EXPECT_EQ(failed.title, QStringLiteral("Quindle"));
        // The toolbar's button says what the menu says.
        if (c.run == &FileFailureTest::menuSave && !c.dialog) menuMessage = failed.text;
        if (c.run == &FileFailureTest::toolbarSave) {
            EXPECT_EQ(failed.text, menuMessage);
        }
        EXPECT_NE(doc(), nullptr) << "the window stays open";
    }

    // Without the limit the same document is written whole.
    doc()->setCaption(target);
    asked.clear();
    menuSave();
    EXPECT_TRUE(MessageBoxes().empty());
    RichTextBox back;
    back.LoadFile(target);
    EXPECT_EQ(back.toPlainText(), QString(2000, QLatin1Char('n')));
}

// The start directory removed while the editor runs: loading and saving still
// work, and say nothing.
TEST_F(FileFailureTest, AVanishedStartDirectoryTurnsNoSuccessIntoAFailure) {
    const QString p = path("kept.rtf");
    RichTextBox written;
    written.setPlainText(QStringLiteral("from disk"));
    written.SaveFile(p);
    QDir::setCurrent(files.path());
    ASSERT_TRUE(QDir(main->dirname).removeRecursively());

    answerFile(p);
    main->mnuFileOpen->action()->trigger();
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(doc()->Caption(), p);
    EXPECT_TRUE(doc()->saved);
    EXPECT_EQ(doc()->rtfText->toPlainText(), QStringLiteral("from disk"));

    doc()->rtfText->setPlainText(QStringLiteral("changed"));
    for (void (FileFailureTest::*save)() : {&FileFailureTest::menuSave, &FileFailureTest::toolbarSave}) {
        asked.clear();
        (this->*save)();
        EXPECT_TRUE(MessageBoxes().empty());
        RichTextBox back;
        back.LoadFile(p);
        EXPECT_EQ(back.toPlainText(), QStringLiteral("changed"));
    }
}
