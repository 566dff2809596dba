// Text changed since its last load or save is never thrown away without the
// question File, Close asks: closing a document window by its close box, File,
// Exit, closing the main window, and File, Open into the window.
#include "editor_fixture.h"

#include "CommonDialog.h"
#include "RichTextBox.h"
#include "Settings.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>

namespace {

enum class Road { CloseBox, Exit, MainWindowClose, Open };

const struct {
    const char* name;
    Road road;
} kRoads[] = {
    {"close box", Road::CloseBox},
    {"File, Exit", Road::Exit},
    {"main window close", Road::MainWindowClose},
    {"File, Open", Road::Open},
};

class UnsavedTextTest : public EditorTest {
protected:
    QTemporaryDir files;
    std::vector<QString> activeAtQuestion;  // the active window's caption at each message box

    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(files.isValid());
        SetDialogAnswerer([this](const DialogRequest& r) {
            asked.push_back(r);
            if (r.kind == DialogRequest::MessageBox) {
                const frmDocument* d = main ? main->ActiveDocument() : nullptr;
                activeAtQuestion.push_back(d ? d->Caption() : QString());
            }
            if (script.empty()) return DialogAnswer{};
            DialogAnswer a = script.front();
            script.pop_front();
            return a;
        });
    }

    // A fresh main window, with nothing stored from an earlier one.
    void Restart() {
        Close();
        QFile::remove(config.filePath("Quindle/Quindle.ini"));
        asked.clear();
        activeAtQuestion.clear();
        script.clear();
        Start();
    }

    QString path(const QString& name) const { return files.filePath(name); }
    QString document(const QString& name, const QString& text) {
        RichTextBox box;
        box.setPlainText(text);
        box.SaveFile(path(name));
        return path(name);
    }
    static QString textOf(const QString& file) {
        RichTextBox box;
        box.LoadFile(file);
        return box.toPlainText();
    }
    static void type(frmDocument* d, const QString& text) { QTest::keyClicks(d->rtfText, text); }

    void run(Road road, frmDocument* target) {
        switch (road) {
        case Road::CloseBox: target->SubWindow()->close(); break;  // what its close button does
        case Road::Exit: main->mnuFileExit->action()->trigger(); break;
        case Road::MainWindowClose: main->windowHandle()->close(); break;  // as the window manager asks
        case Road::Open: main->mnuFileOpen->action()->trigger(); break;
        }
        QApplication::processEvents();
    }

    bool isOpen(frmDocument* target) const {
        const std::vector<Form*> open = main->Children();
        return std::find(open.begin(), open.end(), target) != open.end();
    }
    bool placementStored() const {
        return GetSetting("Quindle", "Settings", "MainTop", "absent") != QStringLiteral("absent");
    }
    std::vector<DialogRequest> Questions() const {
        std::vector<DialogRequest> out;
        for (const DialogRequest& r : MessageBoxes())
            if (r.text == QStringLiteral("Do You want to Save the file?")) out.push_back(r);
        return out;
    }
};

}  // namespace

// Every road by every answer of a window holding changed text; a second,
// untouched window is active (except for Open, which works on the active one).
TEST_F(UnsavedTextTest, EveryRoadAsksOnceAndFollowsTheAnswer) {
    struct Answer {
        const char* name;
        bool titled;                       // the window shows a file loaded by Open
        std::vector<DialogAnswer> replies;  // to the question and what follows it
        const char* writtenTo;             // the file that holds the typed text afterwards, if any
        bool goesOn;
        bool errorShown;
    };
    const Answer answers[] = {
        {"Yes, titled", true, {button(vbYes)}, "t.rtf", true, false},
        {"Yes, untitled", false, {button(vbYes), file(path("u.rtf"))}, "u.rtf", true, false},
        {"Yes, save fails", false, {button(vbYes), file(path("no-such-dir/u.rtf"))}, nullptr, false, true},
        {"Yes, titled save fails", true, {button(vbYes)}, nullptr, false, true},
        {"Yes, Save dialog cancelled", false, {button(vbYes), file(QString())}, nullptr, false, false},
        {"No", false, {button(vbNo)}, nullptr, true, false},
        {"Cancel", true, {button(vbCancel)}, nullptr, false, false},
    };
    const QString fromDisk = document("other.rtf", "from disk");
    for (const auto& road : kRoads) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(road.name) + " / " + a.name);
            Restart();
            QFile::remove(path("u.rtf"));
            frmDocument* target = main->ActiveDocument();
            if (a.titled) {
                // A titled save that fails: its file's directory is gone.
                const bool failing = std::string(a.name) == "Yes, titled save fails";
                const QString dir = failing ? path("gone") : files.path();
                QDir().mkpath(dir);
                const QString p = dir + QStringLiteral("/t.rtf");
                RichTextBox box;
                box.setPlainText(QStringLiteral("old"));
                box.SaveFile(p);
                script.push_back(file(p));
                main->mnuFileOpen_Click();
                ASSERT_EQ(target->Caption(), p);
                if (failing) QDir(dir).removeRecursively();
            }
            QTest::keyClicks(target->rtfText, QStringLiteral("typed words"));
            const QString typed = target->rtfText->toPlainText();
            ASSERT_TRUE(typed.contains(QStringLiteral("typed words")));
            main->OpenNewDocument();  // untouched
            frmDocument* other = main->ActiveDocument();
            if (road.road == Road::Open) target->Show();
            asked.clear();
            activeAtQuestion.clear();
            for (const DialogAnswer& r : a.replies) script.push_back(r);
            if (road.road == Road::Open) script.push_back(file(fromDisk));

            const QString caption = target->Caption();
            run(road.road, target);  // a closed window is gone

            const auto questions = Questions();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].style, 51);
            EXPECT_EQ(questions[0].title, QStringLiteral("Quindle:Close"));
            EXPECT_EQ(MessageBoxes().at(0).text, questions[0].text) << "the question comes first";
            EXPECT_EQ(activeAtQuestion.at(0), caption) << "the window asked about is active";
            EXPECT_EQ(Asked(DialogRequest::Save).size(), !a.titled && a.replies.size() > 1 ? 1u : 0u);
            if (!Asked(DialogRequest::Save).empty()) {
                EXPECT_EQ(Asked(DialogRequest::Save)[0].title, QStringLiteral("Save"));
            }
            EXPECT_EQ(MessageBoxes().size(), a.errorShown ? 2u : 1u);
            if (a.errorShown) {
                EXPECT_EQ(MessageBoxes()[1].title, QStringLiteral("Quindle"));
            }

            if (a.writtenTo) {
                EXPECT_EQ(textOf(path(a.writtenTo)), typed);
            } else {
                EXPECT_FALSE(QFile::exists(path("u.rtf")));
                if (a.titled && !a.errorShown) {
                    EXPECT_EQ(textOf(path("t.rtf")), QStringLiteral("old"));
                }
            }
            EXPECT_TRUE(QDir(start.path()).entryList(QDir::Files).isEmpty());

            switch (road.road) {
            case Road::CloseBox:
                EXPECT_EQ(isOpen(target), !a.goesOn);
                EXPECT_TRUE(isOpen(other));
                break;
            case Road::Exit:
            case Road::MainWindowClose:
                // Stopped: the program goes on with its windows, nothing stored.
                EXPECT_EQ(main->isVisible(), !a.goesOn);
                EXPECT_EQ(placementStored(), a.goesOn);
                EXPECT_EQ(isOpen(target), !a.goesOn);
                EXPECT_EQ(isOpen(other), !a.goesOn);
                break;
            case Road::Open:
                EXPECT_EQ(Asked(DialogRequest::Open).size(), a.goesOn ? 1u : 0u);
                EXPECT_TRUE(isOpen(target));
                EXPECT_EQ(target->rtfText->toPlainText(), a.goesOn ? QStringLiteral("from disk") : typed);
                break;
            }
            if (!a.goesOn) {
                EXPECT_EQ(target->rtfText->toPlainText(), typed);
            }
        }
    }
}

// Nothing to lose: every road goes on without a question.
TEST_F(UnsavedTextTest, UntouchedLoadedAndJustSavedWindowsCloseWithoutAQuestion) {
    const QString loaded = document("loaded.rtf", "on disk");
    const struct {
        const char* name;
        std::function<void(frmDocument*)> prepare;
    } states[] = {
        {"untouched", [](frmDocument*) {}},
        {"just loaded",
         [&](frmDocument*) {
             script.push_back(file(loaded));
             main->mnuFileOpen_Click();
         }},
        {"typed, then Save of the untitled window",
         [this](frmDocument* d) {
             type(d, "words");
             script.push_back(file(path("saved.rtf")));
             main->mnuFileSave_Click();
         }},
        {"loaded, typed, then Save",
         [&](frmDocument* d) {
             script.push_back(file(document("resaved.rtf", "on disk")));
             main->mnuFileOpen_Click();
             type(d, "more ");
             main->mnuFileSave_Click();
         }},
        {"typed, then Save As",
         [this](frmDocument* d) {
             type(d, "words");
             script.push_back(file(path("as.rtf")));
             main->mnuFileSaveAs_Click();
         }},
        {"typed, then File, Close answered Yes",
         [this](frmDocument* d) {
             type(d, "words");
             script.push_back(button(vbYes));
             main->mnuFileClose_Click();
         }},
    };
    for (const auto& road : kRoads) {
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(road.name) + " / " + s.name);
            Restart();
            frmDocument* d = main->ActiveDocument();
            s.prepare(d);
            ASSERT_TRUE(isOpen(d));
            asked.clear();
            if (road.road == Road::Open) script.push_back(file(loaded));
            run(road.road, d);
            EXPECT_TRUE(MessageBoxes().empty());
            switch (road.road) {
            case Road::CloseBox: EXPECT_FALSE(isOpen(d)); break;
            case Road::Exit:
            case Road::MainWindowClose:
                EXPECT_FALSE(main->isVisible());
                EXPECT_TRUE(placementStored());
                break;
            case Road::Open:
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_EQ(asked[0].kind, DialogRequest::Open);
                EXPECT_EQ(d->rtfText->toPlainText(), QStringLiteral("on disk"));
                break;
            }
        }
    }
}

TEST_F(UnsavedTextTest, ExitAsksForEachChangedWindowInTurnAndCancelKeepsTheRest) {
    Start();
    frmDocument* first = main->ActiveDocument();
    type(first, "first text");
    main->OpenNewDocument();
    frmDocument* second = main->ActiveDocument();
    type(second, "second text");
    main->OpenNewDocument();
    frmDocument* third = main->ActiveDocument();  // untouched, active
    asked.clear();
    script = {button(vbNo), button(vbCancel)};
    main->mnuFileExit->action()->trigger();
    QApplication::processEvents();

    ASSERT_EQ(Questions().size(), 2u);
    EXPECT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(activeAtQuestion, (std::vector<QString>{"Document 1", "Document 2"}));
    EXPECT_FALSE(isOpen(first));  // No: discarded, and the road went on
    EXPECT_TRUE(isOpen(second));
    EXPECT_EQ(second->rtfText->toPlainText(), QStringLiteral("second text"));
    EXPECT_TRUE(isOpen(third));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(placementStored());

    // The program goes on: the next Exit asks only about what is left to lose.
    asked.clear();
    activeAtQuestion.clear();
    script = {button(vbNo)};
    main->mnuFileExit_Click();
    EXPECT_EQ(activeAtQuestion, (std::vector<QString>{"Document 2"}));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(placementStored());
}

// The question on losing text and File, Close's own question go by different
// flags; the commands that change no window's text ask nothing.
TEST_F(UnsavedTextTest, FileCloseKeepsItsOwnQuestionAndOtherCommandsAskNothing) {
    Start();
    frmDocument* d = main->ActiveDocument();
    type(d, "words");
    script.push_back(file(path("as.rtf")));
    main->mnuFileSaveAs_Click();
    main->mnuViewRefresh_Click();
    EXPECT_TRUE(MessageBoxes().empty());

    // Saved under a name but saved still False: File, Close asks, and No closes
    // the window without asking a second time.
    script.push_back(button(vbNo));
    main->mnuFileClose_Click();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].title, QStringLiteral("Quindle:Close"));
    EXPECT_FALSE(isOpen(d));

    // A changed window that File, Close closes after No asks only once.
    main->OpenNewDocument();
    d = main->ActiveDocument();
    type(d, "more");
    asked.clear();
    script.push_back(button(vbNo));
    main->mnuFileClose_Click();
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_FALSE(isOpen(d));
}

// A typed-in window closed by the platform's own key for closing a child window.
TEST_F(UnsavedTextTest, CtrlF4OnAChangedWindowAsks) {
    Start();
    frmDocument* d = main->ActiveDocument();
    type(d, "words");
    script.push_back(button(vbCancel));
    QTest::keyClick(d->rtfText, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_TRUE(isOpen(d));
}
