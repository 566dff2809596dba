// Window, View and Edit commands, and the toolbar.
#include "editor_fixture.h"

#include "Clipboard.h"
#include "RichTextBox.h"
#include "runtime.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace {

std::vector<QRect> childRects(frmMain* main) {
    std::vector<QRect> out;
    for (Form* f : main->Children()) out.push_back(f->SubWindow()->geometry());
    return out;
}

void trigger(Menu* m) { m->action()->trigger(); }

void select(RichTextBox* t, int from, int to) {
    QTextCursor c = t->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    t->setTextCursor(c);
}

Button& button(frmMain* main, const char* key) { return main->tbToolBar->Buttons(QString::fromLatin1(key)); }

}  // namespace

TEST_F(EditorTest, ArrangeCodesMoveTheDocumentWindows) {
    Start();
    main->resize(900, 700);
    trigger(main->mnuWindowNewWindow);
    trigger(main->mnuWindowNewWindow);
    QApplication::processEvents();
    ASSERT_EQ(main->Children().size(), 3u);
    const QRect area = main->mdiArea()->viewport()->rect();

    trigger(main->mnuWindowTileHorizontal);  // one above another
    auto r = childRects(main);
    std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].x(), 0);
        EXPECT_EQ(r[i].width(), area.width());
        if (i) {
            EXPECT_EQ(r[i].y(), r[i - 1].y() + r[i - 1].height());
        }
    }
    EXPECT_EQ(r.back().bottom(), area.bottom());

    trigger(main->mnuWindowTileVertical);  // side by side
    r = childRects(main);
    std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].y(), 0);
        EXPECT_EQ(r[i].height(), area.height());
        if (i) {
            EXPECT_EQ(r[i].x(), r[i - 1].x() + r[i - 1].width());
        }
    }

    trigger(main->mnuWindowCascade);  // each one down and right of the one before
    r = childRects(main);
    std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_GT(r[i].x(), r[i - 1].x());
        EXPECT_GT(r[i].y(), r[i - 1].y());
    }

    // Arrange Icons lines the minimized windows up along the bottom edge.
    std::vector<Form*> kids = main->Children();
    kids[0]->setWindowState(vbMinimized);
    kids[1]->setWindowState(vbMinimized);
    kids[0]->SubWindow()->move(300, 40);
    kids[1]->SubWindow()->move(120, 200);
    const QRect normal = kids[2]->SubWindow()->geometry();
    trigger(main->mnuWindowArrangeIcons);
    const QRect a = kids[0]->SubWindow()->geometry(), b = kids[1]->SubWindow()->geometry();
    EXPECT_EQ(a.bottom(), area.bottom());
    EXPECT_EQ(b.bottom(), area.bottom());
    EXPECT_EQ(a.x(), 0);
    EXPECT_EQ(b.x(), a.width());
    EXPECT_EQ(kids[2]->SubWindow()->geometry(), normal);
}

TEST_F(EditorTest, ToolbarAndStatusBarShowAndHideWithTheirCheckMarks) {
    Start();
    trigger(main->mnuViewToolbar);
    EXPECT_FALSE(main->mnuViewToolbar->Checked());
    EXPECT_FALSE(main->tbToolBar->Visible());
    EXPECT_TRUE(main->sbStatusBar->Visible());
    EXPECT_TRUE(main->mnuViewStatusBar->Checked());
    trigger(main->mnuViewStatusBar);
    EXPECT_FALSE(main->sbStatusBar->Visible());
    EXPECT_FALSE(main->mnuViewStatusBar->action()->isChecked());
    trigger(main->mnuViewToolbar);
    EXPECT_TRUE(main->mnuViewToolbar->action()->isChecked());
    EXPECT_TRUE(main->tbToolBar->Visible());
    EXPECT_FALSE(main->sbStatusBar->Visible());
    trigger(main->mnuViewStatusBar);
    EXPECT_TRUE(main->sbStatusBar->Visible());
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(EditorTest, NewWindowOpensTheNextNumber) {
    Start();
    QTest::keyClicks(main->ActiveDocument()->rtfText, QStringLiteral("kept"));
    trigger(main->mnuWindowNewWindow);
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
    EXPECT_TRUE(main->ActiveDocument()->rtfText->toPlainText().isEmpty());
}

TEST_F(EditorTest, RefreshChangesNoContent) {
    Start();
    frmDocument* doc = main->ActiveDocument();
    QTest::keyClicks(doc->rtfText, QStringLiteral("unsaved text"));
    select(doc->rtfText, 2, 5);
    trigger(main->mnuViewRefresh);
    EXPECT_EQ(doc->rtfText->toPlainText(), QStringLiteral("unsaved text"));
    EXPECT_EQ(doc->rtfText->SelLength(), 3);
    EXPECT_FALSE(doc->saved);
}

TEST_F(EditorTest, WithoutADocumentWindowEditCommandsChangeNothing) {
    Start();
    main->ActiveDocument()->Unload();
    QApplication::processEvents();
    ASSERT_EQ(main->ActiveDocument(), nullptr);
    Clipboard::SetText(QStringLiteral("left alone"));
    for (Menu* m : {main->mnuEditCut, main->mnuEditCopy, main->mnuEditPaste, main->mnuViewRefresh}) trigger(m);
    for (const char* key : {"Cut", "Copy", "Paste", "Bold", "Italic", "Underline", "Align Left", "Save", "Print"})
        main->tbToolBar_ButtonClick(button(main, key));
    EXPECT_EQ(Clipboard::GetText(), QStringLiteral("left alone"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(button(main, "Bold").Value(), tbrUnpressed);
    EXPECT_EQ(main->ActiveDocument(), nullptr);
}

TEST_F(EditorTest, ToolbarNewOpensANumberedWindow) {
    Start();
    main->tbToolBar_ButtonClick(button(main, "New"));
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
}

TEST_F(EditorTest, ClickingAPushButtonDoesNotLeaveItPressed) {
    Start();
    Button& copy = button(main, "Copy");
    copy.action()->trigger();
    EXPECT_EQ(copy.Value(), tbrUnpressed);
    EXPECT_FALSE(copy.action()->isChecked());
    // The alignment group moves its pressed state itself.
    Button& centre = button(main, "Center");
    centre.action()->trigger();
    EXPECT_EQ(centre.Value(), tbrPressed);
    button(main, "Align Right").action()->trigger();
    EXPECT_EQ(centre.Value(), tbrUnpressed);
    EXPECT_EQ(button(main, "Align Right").Value(), tbrPressed);
    EXPECT_EQ(button(main, "Align Left").Value(), tbrUnpressed);
}

namespace {
// Two paragraphs, the first of them selected.
void twoParagraphs(RichTextBox* t) {
    t->setPlainText(QStringLiteral("alpha beta\ngamma delta"));
    select(t, 0, 5);  // "alpha"
}

QTextCharFormat formatAt(RichTextBox* t, int position) {
    QTextCursor c(t->document());
    c.setPosition(position + 1);
    return c.charFormat();
}
}  // namespace

TEST_F(EditorTest, BoldTogglesThePlainSelectionAndTheButtonFollows) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    Button& bold = button(main, "Bold");
    main->tbToolBar_ButtonClick(bold);
    EXPECT_EQ(t->SelBold(), std::optional<bool>(true));
    EXPECT_EQ(bold.Value(), tbrPressed);
    EXPECT_TRUE(bold.action()->isChecked());
    main->tbToolBar_ButtonClick(bold);
    EXPECT_EQ(t->SelBold(), std::optional<bool>(false));
    EXPECT_EQ(bold.Value(), tbrUnpressed);

    // Italic and underline the same way, each on its own.
    main->tbToolBar_ButtonClick(button(main, "Italic"));
    main->tbToolBar_ButtonClick(button(main, "Underline"));
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(true));
    EXPECT_EQ(t->SelUnderline(), std::optional<bool>(true));
    EXPECT_EQ(t->SelBold(), std::optional<bool>(false));
    EXPECT_EQ(button(main, "Italic").Value(), tbrPressed);
    EXPECT_EQ(button(main, "Underline").Value(), tbrPressed);
    EXPECT_FALSE(formatAt(t, 7).fontItalic());  // outside the selection
}

TEST_F(EditorTest, BoldOnAPartlyBoldSelectionStaysMixedAndReleasesTheButton) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(button(main, "Bold"));  // "alpha" bold
    select(t, 0, 10);                                    // "alpha beta": mixed
    EXPECT_EQ(button(main, "Bold").Value(), tbrUnpressed);
    EXPECT_EQ(t->SelBold(), std::nullopt);
    main->tbToolBar_ButtonClick(button(main, "Bold"));
    EXPECT_EQ(t->SelBold(), std::nullopt);  // null stays null: the text is left as it was
    EXPECT_TRUE(formatAt(t, 1).fontWeight() >= QFont::Bold);
    EXPECT_FALSE(formatAt(t, 7).fontWeight() >= QFont::Bold);
    EXPECT_EQ(button(main, "Bold").Value(), tbrUnpressed);
}

TEST_F(EditorTest, AlignmentButtonsWriteTheirCodesAndTheCaretPressesTheMatchingOne) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    struct Row { const char* key; int code; Qt::Alignment qt; };
    const Row rows[] = {{"Center", 2, Qt::AlignHCenter}, {"Align Right", 1, Qt::AlignRight}, {"Align Left", 0, Qt::AlignLeft}};
    for (const Row& r : rows) {
        Button& b = button(main, r.key);
        b.action()->trigger();  // as a click: the group moves itself, the handler writes the code
        EXPECT_EQ(t->SelAlignment(), std::optional<int>(r.code)) << r.key;
        EXPECT_TRUE(t->document()->firstBlock().blockFormat().alignment() & r.qt) << r.key;
        EXPECT_EQ(b.Value(), tbrPressed) << r.key;
        for (const char* other : {"Align Left", "Center", "Align Right"}) {
            if (QString::fromLatin1(other) != r.key) {
                EXPECT_EQ(button(main, other).Value(), tbrUnpressed) << other;
            }
        }
    }
    // First paragraph centred, second left: the caret presses the matching button,
    // a selection over both releases all three.
    button(main, "Center").action()->trigger();
    select(t, 13, 13);
    EXPECT_EQ(button(main, "Align Left").Value(), tbrPressed);
    EXPECT_EQ(button(main, "Center").Value(), tbrUnpressed);
    select(t, 2, 2);
    EXPECT_EQ(button(main, "Center").Value(), tbrPressed);
    select(t, 2, 14);
    for (const char* key : {"Align Left", "Center", "Align Right"}) EXPECT_EQ(button(main, key).Value(), tbrUnpressed);
}

TEST_F(EditorTest, CopyAndPasteCarryTheMarkupBetweenWindows) {
    Start();
    RichTextBox* from = main->ActiveDocument()->rtfText;
    twoParagraphs(from);
    main->tbToolBar_ButtonClick(button(main, "Bold"));
    button(main, "Center").action()->trigger();
    main->mnuEditCopy->action()->trigger();
    const QString clip = Clipboard::GetText();
    EXPECT_TRUE(clip.startsWith(QStringLiteral("{\\rtf"))) << clip.toStdString();
    EXPECT_TRUE(clip.contains(QStringLiteral("alpha")));
    EXPECT_FALSE(clip.contains(QStringLiteral("gamma")));

    trigger(main->mnuWindowNewWindow);
    RichTextBox* to = main->ActiveDocument()->rtfText;
    ASSERT_NE(to, from);
    main->tbToolBar_ButtonClick(button(main, "Paste"));
    EXPECT_EQ(to->toPlainText(), QStringLiteral("alpha"));
    select(to, 0, 5);
    EXPECT_EQ(to->SelBold(), std::optional<bool>(true));
    EXPECT_EQ(to->SelAlignment(), std::optional<int>(2));
}

TEST_F(EditorTest, CutThenPasteRestoresTheTextWithItsFormatting) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(button(main, "Italic"));
    const QString before = t->toPlainText();
    main->mnuEditCut_Click();
    EXPECT_EQ(t->toPlainText(), QStringLiteral(" beta\ngamma delta"));
    main->mnuEditPaste_Click();
    EXPECT_EQ(t->toPlainText(), before);
    select(t, 0, 5);
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(true));
    select(t, 6, 10);
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(false));
}

TEST_F(EditorTest, CopyWithNothingSelectedStillReplacesTheClipboard) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    t->setPlainText(QStringLiteral("text"));
    Clipboard::SetText(QStringLiteral("old"));
    main->mnuEditCopy_Click();
    EXPECT_NE(Clipboard::GetText(), QStringLiteral("old"));
    EXPECT_TRUE(Clipboard::GetText().startsWith(QStringLiteral("{\\rtf")));
    // Pasting text that is no markup inserts it as it is.
    Clipboard::SetText(QStringLiteral("plain words"));
    main->mnuEditPaste_Click();
    EXPECT_TRUE(t->toPlainText().contains(QStringLiteral("plain words")));
}

TEST_F(EditorTest, MenuShortcutsReachTheMenuCommandsFromTheText) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    main->activateWindow();
    t->setFocus();
    twoParagraphs(t);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Clipboard::GetText().startsWith(QStringLiteral("{\\rtf")));
    QTest::keyClick(t, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
}

TEST_F(EditorTest, ToolbarButtonsAskWhatTheirMenuItemsAsk) {
    Start();
    main->ActiveDocument()->rtfText->setPlainText(QStringLiteral("x"));
    const std::vector<std::pair<const char*, Menu*>> pairs = {
        {"Open", main->mnuFileOpen}, {"Print", main->mnuFilePrint}, {"Encrypt", main->mnuEncrypt},
        {"Decrypt", main->mnuDecrypt},
    };
    for (const auto& [key, menu] : pairs) {
        DialogAnswer cancel;
        cancel.cancelled = true;
        asked.clear();
        script = {cancel};
        main->tbToolBar_ButtonClick(button(main, key));
        ASSERT_EQ(asked.size(), 1u) << key;
        const DialogRequest fromButton = asked[0];
        asked.clear();
        script = {cancel};
        trigger(menu);
        ASSERT_EQ(asked.size(), 1u) << key;
        EXPECT_EQ(asked[0].kind, fromButton.kind) << key;
        EXPECT_EQ(asked[0].title, fromButton.title) << key;
        EXPECT_EQ(asked[0].flags, fromButton.flags) << key;
    }
}

TEST_F(EditorTest, EverySelectionChangeSetsTheButtonsWhicheverWindowMadeIt) {
    Start();
    RichTextBox* first = main->ActiveDocument()->rtfText;
    twoParagraphs(first);
    main->tbToolBar_ButtonClick(button(main, "Bold"));
    trigger(main->mnuWindowNewWindow);
    // Switching windows alone changes no button.
    EXPECT_EQ(button(main, "Bold").Value(), tbrPressed);
    RichTextBox* second = main->ActiveDocument()->rtfText;
    second->setPlainText(QStringLiteral("plain"));
    EXPECT_EQ(button(main, "Bold").Value(), tbrUnpressed);
    // A change in the window that is not active sets them too.
    select(first, 1, 3);
    EXPECT_NE(main->ActiveDocument()->rtfText, first);
    EXPECT_EQ(button(main, "Bold").Value(), tbrPressed);
}

TEST_F(EditorTest, WithoutADocumentAPressedButtonKeepsItsStateAndKeysAreExact) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(button(main, "Italic"));
    ASSERT_EQ(button(main, "Italic").Value(), tbrPressed);
    main->ActiveDocument()->Unload();
    QApplication::processEvents();
    main->tbToolBar_ButtonClick(button(main, "Italic"));
    EXPECT_EQ(button(main, "Italic").Value(), tbrPressed);

    // A button whose key differs only in letter case runs nothing.
    main->OpenNewDocument();
    Button& odd = main->tbToolBar->AddButton(QStringLiteral("new"), QString(), 0, tbrDefault);
    main->tbToolBar_ButtonClick(odd);
    EXPECT_EQ(main->Children().size(), 1u);
}
