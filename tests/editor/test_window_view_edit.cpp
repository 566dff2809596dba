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
