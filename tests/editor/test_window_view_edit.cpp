// Window, View and Edit commands, and the toolbar.
#include "editor_fixture.h"

#include "Clipboard.h"
#include "RichTextBox.h"
#include "runtime.h"

#include <QAccessible>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace {

// The rectangles come in the order of Children(), which need not be the order on screen, so
// callers sort them by x or y before comparing neighbours. Geometry is relative to the MDI
// viewport, which makes 0 the left and top edge in the checks below.
std::vector<QRect> childRects(frmMain* main) {
    std::vector<QRect> out;
    for (Form* f : main->Children()) out.push_back(f->SubWindow()->geometry());
    return out;
}

// Fires the QAction itself, so a checkable item flips its check mark before the command runs, just
// as with a real click. Qt ignores the call when the action is disabled.
void trigger(Menu* m) { m->action()->trigger(); }

// The first setPosition drops any old selection and places the anchor; the second moves only the
// caret. Equal values therefore leave a bare caret, as in select(t, 13, 13).
void select(RichTextBox* t, int from, int to) {
    QTextCursor c = t->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    t->setTextCursor(c);
}

// Hands back a reference to the toolbar's own button, so a test can keep it and read Value() again
// after later clicks.
Button& toolButton(frmMain* main, const char* key) { return main->tbToolBar->Buttons(QString::fromLatin1(key)); }

// What a button looks like on the screen; a pressed one is drawn sunken.
QImage look(Button& b) { return b.widget()->grab().toImage(); }

}  // namespace

// Runs the four arrange commands in turn on the same windows, so each one starts from the layout
// the one before has left. Positions are compared between sorted neighbours, and no pixel sizes
// are written into the test.
TEST_F(EditorTest, ArrangeCodesMoveTheDocumentWindows) {
    Start();
    main->resize(900, 700);
    trigger(main->mnuWindowNewWindow);
    trigger(main->mnuWindowNewWindow);
    // Pending resize and layout events have to run before the viewport is measured, or area would
    // hold the size from before the resize.
    QApplication::processEvents();
    // Start() has already opened one document, and the two New Window commands add the others.
    ASSERT_EQ(main->Children().size(), 3u);
    const QRect area = main->mdiArea()->viewport()->rect();

    trigger(main->mnuWindowTileHorizontal);  // one above another
    auto r = childRects(main);
    std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
    // The tiles must span the full width and meet without gap or overlap. The next y is compared
    // with y + height because QRect::bottom() is one less: a tile at 0 with height 200 has bottom
    // 199, and its neighbour starts at 200.
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].x(), 0);
        EXPECT_EQ(r[i].width(), area.width());
        if (i) {
            EXPECT_EQ(r[i].y(), r[i - 1].y() + r[i - 1].height());
        }
    }
    // Checks that the pixels left over from dividing the height by three are given to some tile
    // and not left as a strip at the bottom.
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
    // Both windows are minimized first and then moved off the bottom edge to different heights, so
    // the command has real work to do for each of them.
    kids[0]->setWindowState(vbMinimized);
    kids[1]->setWindowState(vbMinimized);
    kids[0]->SubWindow()->move(300, 40);
    kids[1]->SubWindow()->move(120, 200);
    // Taken after the cascade and before the arranging, since the window that is not minimized has
    // to stay exactly where it is.
    const QRect normal = kids[2]->SubWindow()->geometry();
    trigger(main->mnuWindowArrangeIcons);
    const QRect a = kids[0]->SubWindow()->geometry(), b = kids[1]->SubWindow()->geometry();
    EXPECT_EQ(a.bottom(), area.bottom());
    EXPECT_EQ(b.bottom(), area.bottom());
    EXPECT_EQ(a.x(), 0);
    // Icons are placed in the order of Children(): the first at x 0, the second directly against
    // its right side.
    EXPECT_EQ(b.x(), a.width());
    EXPECT_EQ(kids[2]->SubWindow()->geometry(), normal);
}

namespace {
QRect areaRect(frmMain* main) { return main->mdiArea()->viewport()->rect(); }
// Three quarters of the area, as a new window gets it.
QSize newWindowSize(frmMain* main) {
    // The three quarters are taken from the whole MDI widget, while the upper bound is its
    // viewport. An 800 by 600 area gives 600 by 450. For 240 by 120 the quarters are 180 and 90,
    // the minimums raise them to 200 and 150, and boundedTo cuts the height back to the
    // viewport's.
    const QSize a = main->mdiArea()->size();
    return QSize(std::max(200, a.width() * 3 / 4), std::max(150, a.height() * 3 / 4)).boundedTo(areaRect(main).size());
}
}  // namespace

// Opens windows until the cascade runs out of room and checks each step against the first one, so
// the size of the step itself is not fixed here.
TEST_F(EditorTest, NewWindowsOpenCascadedInsideTheAreaAndStartAgainAtTheTopLeft) {
    Start();
    main->resize(900, 700);
    QApplication::processEvents();
    const QRect area = areaRect(main);
    std::vector<QRect> r;
    // Fourteen windows have to be enough for at least one restart, which the check on restarts
    // confirms after the loop. Each geometry is read while its window is the active one.
    for (int i = 0; i < 14; ++i) {
        trigger(main->mnuWindowNewWindow);
        r.push_back(main->ActiveDocument()->SubWindow()->geometry());
    }
    int restarts = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        // Even the last window before a restart must lie completely inside the area, so the
        // restart has to come before a window would stick out.
        EXPECT_TRUE(area.contains(r[i])) << i;
        EXPECT_EQ(r[i].size(), newWindowSize(main)) << i;
        if (i == 0) continue;
        const QPoint d = r[i].topLeft() - r[i - 1].topLeft();
        // A window back at the origin counts as a restart. Moving the previous rectangle by the
        // usual step shows whether there was still room for it, in which case the restart came too
        // early.
        if (r[i].topLeft() == QPoint(0, 0)) {
            ++restarts;
            // only when the next step would have left the area
            EXPECT_FALSE(area.contains(r[i - 1].translated(r[1].topLeft() - r[0].topLeft()))) << i;
        } else {
            // Between restarts the offset has to equal the one between the first two recorded
            // windows, going right and down by the same amount.
            EXPECT_EQ(d, r[1].topLeft() - r[0].topLeft()) << i;
            EXPECT_GT(d.x(), 0);
            EXPECT_EQ(d.x(), d.y());
        }
    }
    EXPECT_GE(restarts, 1);

    // In an area smaller than the least size a window gets, a new one is as large as the area.
    main->resize(330, 200);
    QApplication::processEvents();
    trigger(main->mnuWindowNewWindow);
    // Only the height is compared for equality. Three quarters of a width near 330 is about 247,
    // above the minimum of 200, so the width is not capped. The height check needs an area at most
    // 150 high, where the minimum of 150 is cut down to the area.
    const QRect small = main->ActiveDocument()->SubWindow()->geometry();
    EXPECT_TRUE(areaRect(main).contains(small)) << small.width() << "x" << small.height();
    EXPECT_EQ(small.height(), areaRect(main).height());
}

// Starts from windows that were shrunk, maximized and left alone, and expects one uniform cascade
// from all of them.
TEST_F(EditorTest, CascadeGivesEveryWindowTheSizeOfANewOneAndTheActiveOneInFront) {
    Start();
    main->resize(900, 700);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i) trigger(main->mnuWindowNewWindow);
    std::vector<Form*> kids = main->Children();
    // At 60 by 30 this is far below the least size of a new window, so a cascade that only moved
    // windows would fail the size check.
    kids[1]->SubWindow()->setGeometry(500, 400, 60, 30);  // shrunk by the user
    kids[2]->setWindowState(vbMaximized);
    // Activation comes after the maximizing, which could itself change the active window. There
    // are five windows, so kids[3] is not the newest one, and its place at the end of the cascade
    // cannot come from creation order.
    main->mdiArea()->setActiveSubWindow(kids[3]->SubWindow());
    trigger(main->mnuWindowCascade);
    const QRect area = areaRect(main);
    std::vector<QRect> r = childRects(main);
    std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].size(), newWindowSize(main)) << i;
        EXPECT_TRUE(area.contains(r[i])) << i;
        if (i) {
            EXPECT_GT(r[i].x(), r[i - 1].x());
            EXPECT_GT(r[i].y(), r[i - 1].y());
        }
    }
    EXPECT_EQ(r.front().topLeft(), QPoint(0, 0));
    // The maximized window must be back in the normal state, as it could not take a cascade
    // position otherwise.
    EXPECT_EQ(kids[2]->WindowState(), vbNormal);
    EXPECT_EQ(main->ActiveForm(), kids[3]);
    EXPECT_EQ(kids[3]->SubWindow()->geometry(), r.back());  // the active one last, in front
    // Qt lists the topmost sub-window last in StackingOrder.
    EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).back(), kids[3]->SubWindow());
}

TEST_F(EditorTest, IconsGoInRowsFromTheBottomUpAndTilesLeaveThemUncovered) {
    Start();
    // The width is kept small on purpose so that six icons cannot fit in a single row.
    main->resize(420, 700);
    QApplication::processEvents();
    for (int i = 0; i < 7; ++i) trigger(main->mnuWindowNewWindow);
    // One window from Start() and seven more: the first six become icons, and the last two stay
    // normal for the tiling part.
    std::vector<Form*> kids = main->Children();  // eight
    for (int i = 0; i < 6; ++i) {
        kids[i]->setWindowState(vbMinimized);
        kids[i]->SubWindow()->move(10 * i, 10 * i);  // scattered by the user
    }
    trigger(main->mnuWindowArrangeIcons);
    const QRect area = areaRect(main);
    std::vector<QRect> icons;
    for (int i = 0; i < 6; ++i) icons.push_back(kids[i]->SubWindow()->geometry());
    int rows = 0;
    // Each icon either begins a row at x 0 or stands directly right of the one before it, so the
    // whole grid can be checked by comparing neighbours in Children() order.
    for (size_t i = 0; i < icons.size(); ++i) {
        EXPECT_TRUE(area.contains(icons[i])) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(icons[i].intersects(icons[j])) << i << " on " << j;
        if (icons[i].x() == 0) ++rows;
        if (i && icons[i].x() == 0) {
            // QRect::bottom() is the last pixel row inside the rectangle, so touching rows differ
            // by one: if the lower row starts at 560, the upper one ends at 559.
            EXPECT_EQ(icons[i].bottom(), icons[i - 1].top() - 1) << i;  // a row above the last
        }
        if (i && icons[i].x() != 0) {
            EXPECT_EQ(icons[i].y(), icons[i - 1].y()) << i;
            EXPECT_EQ(icons[i].x(), icons[i - 1].right() + 1) << i;
        }
    }
    EXPECT_EQ(icons[0].bottom(), area.bottom());
    EXPECT_EQ(icons[0].x(), 0);
    EXPECT_GE(rows, 2);  // the narrow area holds fewer than six in a row

    // The icons stay where Arrange Icons has put them. In both directions the two normal windows
    // must share the space that is left, without leaving the area or covering an icon.
    for (Menu* tile : {main->mnuWindowTileHorizontal, main->mnuWindowTileVertical}) {
        trigger(tile);
        for (int w = 6; w < 8; ++w) {
            const QRect r = kids[w]->SubWindow()->geometry();
            EXPECT_TRUE(area.contains(r)) << tile->Name.toStdString();
            for (int i = 0; i < 6; ++i)
                EXPECT_FALSE(r.intersects(kids[i]->SubWindow()->geometry())) << tile->Name.toStdString() << " " << i;
        }
    }
}

// Hides and shows the two bars in an interleaved order, so a command that touched the other bar or
// its check mark would be noticed. The mark is read through the Menu wrapper in some places and
// from the QAction in others, as both have to agree with what is visible.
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
    // Showing and hiding the bars must not bring up any message.
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(EditorTest, NewWindowOpensTheNextNumber) {
    Start();
    // Text goes into the first document so that the empty text box expected below can only belong
    // to a new window.
    QTest::keyClicks(main->ActiveDocument()->rtfText, QStringLiteral("kept"));
    trigger(main->mnuWindowNewWindow);
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
    EXPECT_TRUE(main->ActiveDocument()->rtfText->toPlainText().isEmpty());
}

TEST_F(EditorTest, RefreshChangesNoContent) {
    Start();
    frmDocument* doc = main->ActiveDocument();
    // Typed as key presses, as a user would enter it, which leaves the document unsaved. Refresh
    // must not reset that state.
    QTest::keyClicks(doc->rtfText, QStringLiteral("unsaved text"));
    select(doc->rtfText, 2, 5);
    trigger(main->mnuViewRefresh);
    EXPECT_EQ(doc->rtfText->toPlainText(), QStringLiteral("unsaved text"));
    // The selection from 2 to 5 must survive as well, which a refresh that loaded the text again
    // would lose.
    EXPECT_EQ(doc->rtfText->SelLength(), 3);
    EXPECT_FALSE(doc->saved);
}

// Runs menu and toolbar commands with no document open: they may neither touch the clipboard nor
// ask anything nor open a window.
TEST_F(EditorTest, WithoutADocumentWindowEditCommandsChangeNothing) {
    Start();
    main->ActiveDocument()->Unload();
    // Lets closing work that is still queued in the event loop finish before the active document
    // is expected to be null.
    QApplication::processEvents();
    ASSERT_EQ(main->ActiveDocument(), nullptr);
    // A marker text: if Cut or Copy wrote to the clipboard without a document, it would be gone.
    Clipboard::SetText(QStringLiteral("left alone"));
    for (Menu* m : {main->mnuEditCut, main->mnuEditCopy, main->mnuEditPaste, main->mnuViewRefresh}) trigger(m);
    for (const char* key : {"Cut", "Copy", "Paste", "Bold", "Italic", "Underline", "Align Left", "Save", "Print"})
        main->tbToolBar_ButtonClick(toolButton(main, key));
    EXPECT_EQ(Clipboard::GetText(), QStringLiteral("left alone"));
    // Save and Print are among the clicked buttons, so this also proves that neither opens a
    // dialog when there is nothing to save or print.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrUnpressed);
    EXPECT_EQ(main->ActiveDocument(), nullptr);
}

TEST_F(EditorTest, ToolbarNewOpensANumberedWindow) {
    Start();
    // Calls the click handler directly with the button, without going through its widget or
    // action.
    main->tbToolBar_ButtonClick(toolButton(main, "New"));
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
}

TEST_F(EditorTest, ClickingAPushButtonDoesNotLeaveItPressed) {
    Start();
    Button& copy = toolButton(main, "Copy");
    // The released look has to be grabbed before the click, as the reference for the comparison
    // afterwards. Value() alone would not show a button that is still drawn sunken.
    const QImage copyReleased = look(copy);
    copy.action()->trigger();
    EXPECT_EQ(copy.Value(), tbrUnpressed);
    EXPECT_EQ(look(copy), copyReleased);
    // The alignment group moves its pressed state itself.
    Button& centre = toolButton(main, "Center");
    const QImage centreReleased = look(centre);
    centre.action()->trigger();
    EXPECT_EQ(centre.Value(), tbrPressed);
    EXPECT_NE(look(centre), centreReleased);
    // Pressing another member of the group has to release Center in its value and in its drawing.
    toolButton(main, "Align Right").action()->trigger();
    EXPECT_EQ(centre.Value(), tbrUnpressed);
    EXPECT_EQ(look(centre), centreReleased);
    EXPECT_EQ(toolButton(main, "Align Right").Value(), tbrPressed);
    EXPECT_EQ(toolButton(main, "Align Left").Value(), tbrUnpressed);
}

namespace {
// Two paragraphs, the first of them selected.
void twoParagraphs(RichTextBox* t) {
    // The paragraph break takes position 10, so "gamma" begins at 11. Positions 13 and 14 in the
    // tests therefore lie in the second paragraph, and 7 lies in the unselected "beta".
    t->setPlainText(QStringLiteral("alpha beta\ngamma delta"));
    select(t, 0, 5);  // "alpha"
}

QTextCharFormat formatAt(RichTextBox* t, int position) {
    // QTextCursor::charFormat() describes the character before the cursor, hence the step of one:
    // position 7 puts the cursor at 8 and reads the "e" of "beta". The position after the
    // character must exist in the document.
    QTextCursor c(t->document());
    c.setPosition(position + 1);
    return c.charFormat();
}
}  // namespace

TEST_F(EditorTest, BoldTogglesThePlainSelectionAndTheButtonFollows) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    Button& bold = toolButton(main, "Bold");
    const QImage released = look(bold);
    main->tbToolBar_ButtonClick(bold);
    // SelBold() is an optional: true or false for a uniform selection, and empty for a mixed one.
    EXPECT_EQ(t->SelBold(), std::optional<bool>(true));
    EXPECT_EQ(bold.Value(), tbrPressed);
    EXPECT_NE(look(bold), released);
    main->tbToolBar_ButtonClick(bold);
    EXPECT_EQ(t->SelBold(), std::optional<bool>(false));
    EXPECT_EQ(bold.Value(), tbrUnpressed);
    EXPECT_EQ(look(bold), released);

    // Italic and underline the same way, each on its own.
    main->tbToolBar_ButtonClick(toolButton(main, "Italic"));
    main->tbToolBar_ButtonClick(toolButton(main, "Underline"));
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(true));
    EXPECT_EQ(t->SelUnderline(), std::optional<bool>(true));
    // Bold was switched off above and must stay off while the other two are switched on.
    EXPECT_EQ(t->SelBold(), std::optional<bool>(false));
    EXPECT_EQ(toolButton(main, "Italic").Value(), tbrPressed);
    EXPECT_EQ(toolButton(main, "Underline").Value(), tbrPressed);
    EXPECT_FALSE(formatAt(t, 7).fontItalic());  // outside the selection
}

TEST_F(EditorTest, BoldOnAPartlyBoldSelectionStaysMixedAndReleasesTheButton) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(toolButton(main, "Bold"));  // "alpha" bold
    // Five bold characters followed by five plain ones. Changing the selection is enough to
    // release the button, before anything is clicked.
    select(t, 0, 10);                                    // "alpha beta": mixed
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrUnpressed);
    EXPECT_EQ(t->SelBold(), std::nullopt);
    main->tbToolBar_ButtonClick(toolButton(main, "Bold"));
    EXPECT_EQ(t->SelBold(), std::nullopt);  // null stays null: the text is left as it was
    // Reads one character from each half, since a selection that is still mixed could also come
    // from a changed mix.
    EXPECT_TRUE(formatAt(t, 1).fontWeight() >= QFont::Bold);
    EXPECT_FALSE(formatAt(t, 7).fontWeight() >= QFont::Bold);
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrUnpressed);
}

TEST_F(EditorTest, AlignmentButtonsWriteTheirCodesAndTheCaretPressesTheMatchingOne) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    struct Row { const char* key; int code; Qt::Alignment qt; };
    // Left comes last because an untouched paragraph already counts as left-aligned, so clicking
    // it first would prove nothing. Coming after the others, it has to undo a real change.
    const Row rows[] = {{"Center", 2, Qt::AlignHCenter}, {"Align Right", 1, Qt::AlignRight}, {"Align Left", 0, Qt::AlignLeft}};
    for (const Row& r : rows) {
        Button& b = toolButton(main, r.key);
        b.action()->trigger();  // as a click: the group moves itself, the handler writes the code
        EXPECT_EQ(t->SelAlignment(), std::optional<int>(r.code)) << r.key;
        // The alignment is a set of flags, so the wanted one is masked out and not compared with
        // the whole value.
        EXPECT_TRUE(t->document()->firstBlock().blockFormat().alignment() & r.qt) << r.key;
        EXPECT_EQ(b.Value(), tbrPressed) << r.key;
        // The three buttons exclude each other: after every click the two others have to be
        // released.
        for (const char* other : {"Align Left", "Center", "Align Right"}) {
            if (QString::fromLatin1(other) != r.key) {
                EXPECT_EQ(toolButton(main, other).Value(), tbrUnpressed) << other;
            }
        }
    }
    // First paragraph centred, second left: the caret presses the matching button,
    // a selection over both releases all three.
    toolButton(main, "Center").action()->trigger();
    select(t, 13, 13);
    EXPECT_EQ(toolButton(main, "Align Left").Value(), tbrPressed);
    EXPECT_EQ(toolButton(main, "Center").Value(), tbrUnpressed);
    select(t, 2, 2);
    EXPECT_EQ(toolButton(main, "Center").Value(), tbrPressed);
    select(t, 2, 14);
    for (const char* key : {"Align Left", "Center", "Align Right"}) EXPECT_EQ(toolButton(main, key).Value(), tbrUnpressed);
}

// A screen reader sees push buttons named by their tooltips; their one action
// runs the command as a click does, and the pressed look follows the selection.
TEST_F(EditorTest, AssistiveTechnologyPressesTheButtonsAsAClickDoes) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    const QString press = QAccessibleActionInterface::pressAction();
    // Toolbar buttons are counted from 1, so the loop includes ButtonCount() itself.
    for (int i = 1; i <= main->tbToolBar->ButtonCount(); ++i) {
        Button& b = main->tbToolBar->Buttons(i);
        if (b.Style() == tbrSeparator) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b.widget());
        // A fatal check, because the lines below dereference both pointers.
        ASSERT_TRUE(a && a->actionInterface()) << i;
        EXPECT_EQ(a->role(), QAccessible::Button) << b.Key().toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), b.ToolTipText());
        const QStringList actions = a->actionInterface()->actionNames();
        EXPECT_TRUE(actions.contains(press)) << b.Key().toStdString();
        // Bold and its like look pressed or released, yet they must offer a press and no toggle,
        // so that they are announced as push buttons like the rest.
        EXPECT_FALSE(actions.contains(QAccessibleActionInterface::toggleAction())) << b.Key().toStdString();
    }
    // Goes through the accessibility interface as a screen reader would, and calls neither the
    // handler nor the action directly.
    auto pressButton = [&](const char* key) {
        QAccessible::queryAccessibleInterface(toolButton(main, key).widget())->actionInterface()->doAction(press);
    };
    Button& bold = toolButton(main, "Bold");
    const QImage released = look(bold);
    pressButton("Bold");
    // A press made this way may take effect only after doAction has returned, so the result is
    // awaited while events keep running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->SelBold() == std::optional<bool>(true); }));
    EXPECT_EQ(bold.Value(), tbrPressed);
    EXPECT_NE(look(bold), released);
    pressButton("Bold");
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->SelBold() == std::optional<bool>(false); }));
    EXPECT_EQ(look(bold), released);

    pressButton("Center");
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->SelAlignment() == std::optional<int>(2); }));
    EXPECT_EQ(toolButton(main, "Center").Value(), tbrPressed);
    select(t, 13, 13);  // into the left-aligned paragraph
    EXPECT_EQ(toolButton(main, "Center").Value(), tbrUnpressed);
    EXPECT_EQ(toolButton(main, "Align Left").Value(), tbrPressed);

    pressButton("New");
    // Waits for the second window before reading the caption, which would otherwise still belong
    // to the first document.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->Children().size() == 2; }));
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
}

TEST_F(EditorTest, CopyAndPasteCarryTheMarkupBetweenWindows) {
    Start();
    RichTextBox* from = main->ActiveDocument()->rtfText;
    twoParagraphs(from);
    main->tbToolBar_ButtonClick(toolButton(main, "Bold"));
    toolButton(main, "Center").action()->trigger();
    main->mnuEditCopy->action()->trigger();
    const QString clip = Clipboard::GetText();
    // The markup travels as ordinary clipboard text, and it holds the selected word but nothing
    // from the second paragraph.
    EXPECT_TRUE(clip.startsWith(QStringLiteral("{\\rtf"))) << clip.toStdString();
    EXPECT_TRUE(clip.contains(QStringLiteral("alpha")));
    EXPECT_FALSE(clip.contains(QStringLiteral("gamma")));

    trigger(main->mnuWindowNewWindow);
    RichTextBox* to = main->ActiveDocument()->rtfText;
    // Makes sure the paste goes into a different box; pasted into the source, the formatting found
    // below would prove nothing.
    ASSERT_NE(to, from);
    main->tbToolBar_ButtonClick(toolButton(main, "Paste"));
    // An exact match, so the markup may not add a paragraph break behind the word.
    EXPECT_EQ(to->toPlainText(), QStringLiteral("alpha"));
    select(to, 0, 5);
    EXPECT_EQ(to->SelBold(), std::optional<bool>(true));
    // The centring comes along although only one word of the paragraph was copied.
    EXPECT_EQ(to->SelAlignment(), std::optional<int>(2));
}

TEST_F(EditorTest, CutThenPasteRestoresTheTextWithItsFormatting) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(toolButton(main, "Italic"));
    const QString before = t->toPlainText();
    // The cut leaves the caret at 0, where the word began, so the paste that follows puts it back
    // in the same place.
    main->mnuEditCut_Click();
    EXPECT_EQ(t->toPlainText(), QStringLiteral(" beta\ngamma delta"));
    main->mnuEditPaste_Click();
    EXPECT_EQ(t->toPlainText(), before);
    select(t, 0, 5);
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(true));
    // Selects "beta", which was never italic: the pasted format must not spread to the text behind
    // it.
    select(t, 6, 10);
    EXPECT_EQ(t->SelItalic(), std::optional<bool>(false));
}

TEST_F(EditorTest, CopyWithNothingSelectedStillReplacesTheClipboard) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    t->setPlainText(QStringLiteral("text"));
    Clipboard::SetText(QStringLiteral("old"));
    main->mnuEditCopy_Click();
    // With an empty selection the old clipboard text is still lost, replaced by markup without any
    // selected text.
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
    // Qt looks up shortcuts for the active window, so the window is activated and the text box
    // focused before keys are sent.
    main->activateWindow();
    t->setFocus();
    twoParagraphs(t);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    // The markup tells the menu's Copy from the text widget's own Ctrl+C handling, which would
    // leave plain text under this format.
    EXPECT_TRUE(Clipboard::GetText().startsWith(QStringLiteral("{\\rtf")));
    QTest::keyClick(t, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
}

// Runs each command twice, by button and by menu item, and compares the two recorded requests.
TEST_F(EditorTest, ToolbarButtonsAskWhatTheirMenuItemsAsk) {
    Start();
    main->ActiveDocument()->rtfText->setPlainText(QStringLiteral("x"));
    const std::vector<std::pair<const char*, Menu*>> pairs = {
        {"Open", main->mnuFileOpen}, {"Print", main->mnuFilePrint}, {"Encrypt", main->mnuEncrypt},
        {"Decrypt", main->mnuDecrypt},
    };
    for (const auto& [key, menu] : pairs) {
        // A scripted cancel ends the command at its dialog, so nothing is opened, printed or
        // encrypted and the next round starts from the same document.
        DialogAnswer cancel;
        cancel.cancelled = true;
        asked.clear();
        script = {cancel};
        main->tbToolBar_ButtonClick(toolButton(main, key));
        ASSERT_EQ(asked.size(), 1u) << key;
        // Copied and not held by reference, because asked is cleared before the menu run.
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
    main->tbToolBar_ButtonClick(toolButton(main, "Bold"));
    trigger(main->mnuWindowNewWindow);
    // Switching windows alone changes no button.
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrPressed);
    RichTextBox* second = main->ActiveDocument()->rtfText;
    second->setPlainText(QStringLiteral("plain"));
    // Setting text in the new window moves its selection into plain text, and that is what
    // releases the button.
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrUnpressed);
    // A change in the window that is not active sets them too.
    select(first, 1, 3);
    // Confirms that the change above came from a window in the background, not from one that had
    // become active.
    EXPECT_NE(main->ActiveDocument()->rtfText, first);
    EXPECT_EQ(toolButton(main, "Bold").Value(), tbrPressed);
}

TEST_F(EditorTest, WithoutADocumentAPressedButtonKeepsItsStateAndKeysAreExact) {
    Start();
    RichTextBox* t = main->ActiveDocument()->rtfText;
    twoParagraphs(t);
    main->tbToolBar_ButtonClick(toolButton(main, "Italic"));
    ASSERT_EQ(toolButton(main, "Italic").Value(), tbrPressed);
    main->ActiveDocument()->Unload();
    QApplication::processEvents();
    main->tbToolBar_ButtonClick(toolButton(main, "Italic"));
    // With no selection to read, the click must leave the button as the closed document left it,
    // neither toggled nor released.
    EXPECT_EQ(toolButton(main, "Italic").Value(), tbrPressed);

    // A button whose key differs only in letter case runs nothing.
    main->OpenNewDocument();
    Button& odd = main->tbToolBar->AddButton(QStringLiteral("new"), QString(), 0, tbrDefault);
    main->tbToolBar_ButtonClick(odd);
    // The first document was unloaded, so the one just opened is the only window; a "new" treated
    // like "New" would make two.
    EXPECT_EQ(main->Children().size(), 1u);
}

// A clipboard too large for the document is passed over as any paste that
// fails: the document, its selection and its saved state stay, and nothing
// is said.
TEST_F(DocumentTest, PasteOfMoreThanTheDocumentHoldsChangesNothingAndSaysNothing) {
    {
        // A separate box writes the file and is gone before the document opens it, so the test
        // starts from a document that is saved and unmodified.
        RichTextBox box;
        box.setPlainText(QStringLiteral("kept text"));
        box.SaveFile(path(QStringLiteral("kept.rtf")));
    }
    // The answer is queued before the command, since the dialog takes it while trigger() is still
    // running.
    script.push_back(file(path(QStringLiteral("kept.rtf"))));
    trigger(main->mnuFileOpen);
    RichTextBox* t = doc()->rtfText;
    ASSERT_EQ(t->toPlainText(), QStringLiteral("kept text"));
    ASSERT_TRUE(doc()->saved);
    // RTF gives font sizes in half points, so \fs400 means 200 pt.
    QString tall = QStringLiteral("{\\rtf1\\ansi\\fs400 ");  // 200 pt paragraphs, some 9 million pixels tall
    for (int i = 0; i < 30000; ++i) tall += QStringLiteral("a\\par ");
    tall += QLatin1Char('}');
    // Two ways of being too large. The first is plain text of 400000 times 3, or 1.2 million
    // characters. The second has only about 180000 characters of markup, but its large font makes
    // the laid-out page extremely tall.
    const QString clips[] = {QStringLiteral("x\r\n").repeated(400000), tall};
    for (const QString& clip : clips) {
        SCOPED_TRACE(clip.left(20).toStdString());
        select(t, 1, 4);
        Clipboard::SetText(clip);
        asked.clear();
        trigger(main->mnuEditPaste);
        QApplication::processEvents();
        EXPECT_EQ(t->toPlainText(), QStringLiteral("kept text"));
        // Anchor and caret are checked one by one, so a selection that was restored in the
        // opposite direction would fail too.
        EXPECT_EQ(t->textCursor().anchor(), 1);
        EXPECT_EQ(t->textCursor().position(), 4);
        // The document's saved flag and the text box's Modified() are separate states, and the
        // failed paste may disturb neither.
        EXPECT_TRUE(doc()->saved);
        EXPECT_FALSE(t->Modified());
        EXPECT_TRUE(asked.empty());
    }
    // The selection from 1 to 4 is still in place, so "ept" is replaced and "kept text" becomes
    // "kee text".
    Clipboard::SetText(QStringLiteral("ee"));  // what fits still goes in
    trigger(main->mnuEditPaste);
    EXPECT_EQ(t->toPlainText(), QStringLiteral("kee text"));
    EXPECT_FALSE(doc()->saved);
}
