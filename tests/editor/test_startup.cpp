// Start-up, the main window's design and texts, placement, document windows.
#include "editor_fixture.h"

#include "RichTextBox.h"
#include "Settings.h"
#include "forms.h"
#include "frmSplash1.h"
#include "runtime.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The default "absent" tells a key that was not stored from one stored with an empty value.
QString setting(const char* key) {
    return GetSetting(QStringLiteral("Quindle"), QStringLiteral("Settings"), QString::fromLatin1(key), QStringLiteral("absent"));
}

// The splash is created inside Main(), so the tests have no pointer to it and search the top-level
// windows. Hidden ones are skipped, which lets a null result mean that no splash is on screen.
frmSplash1* findSplash() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSplash1*>(w); s && s->isVisible()) return s;
    return nullptr;
}

}  // namespace

TEST_F(EditorTest, SplashComesFirstAndTheMainWindowOnlyAfterItClosedItself) {
    // Each default is the opposite of what the test expects. If a timed look does not run, or
    // finds no splash, the checks fail instead of passing on untouched values.
    struct Seen { bool splash = false; bool mainExists = true; bool titleBar = true; bool centred = false; };
    Seen early, late;
    auto look = [](Seen& s) {
        frmSplash1* splash = findSplash();
        s.splash = splash != nullptr;
        s.mainExists = MainForm != nullptr;
        if (splash) {
            s.titleBar = !(splash->windowFlags() & Qt::FramelessWindowHint);
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            s.centred = (splash->geometry().center() - screen.center()).manhattanLength() <= 2;
        }
    };
    // The looks are queued before Main() because Main() does not return until the splash is gone;
    // they run from the event loop while it is up. The second look, at 2700, comes after the click
    // at 400 and before the close at 3000, so it also shows that the click had no effect.
    QTimer::singleShot(200, [&] { look(early); });
    QTimer::singleShot(2700, [&] { look(late); });
    // A click does not close it early.
    QTimer::singleShot(400, [] {
        if (frmSplash1* s = findSplash()) QTest::mouseClick(s, Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    Main();
    const qint64 elapsed = clock.elapsed();
    // This test calls Main() itself instead of Start(), so the fixture's pointer has to be set
    // here.
    main = MainForm;

    EXPECT_TRUE(early.splash);
    EXPECT_FALSE(early.mainExists);
    EXPECT_FALSE(early.titleBar);
    EXPECT_TRUE(early.centred);
    EXPECT_TRUE(late.splash);
    EXPECT_FALSE(late.mainExists);
    EXPECT_GE(elapsed, 3000);  // the splash's own timer closes it, never earlier
    EXPECT_EQ(findSplash(), nullptr);
    ASSERT_NE(MainForm, nullptr);
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_NE(MainForm->ActiveDocument(), nullptr);
    EXPECT_EQ(MainForm->ActiveDocument()->Caption(), QStringLiteral("Document 1"));
}

TEST_F(EditorTest, SplashDesign) {
    frmSplash1 splash;
    EXPECT_EQ(splash.Timer1->Interval(), 3000);
    EXPECT_TRUE(splash.Timer1->Enabled());
    // The 6000 twips go to pixels and back because a window is a whole number of pixels wide. At
    // 15 twips per pixel that gives 400 pixels and 6000 again, but at other scales the way back
    // can differ from the number started with.
    EXPECT_EQ(splash.ScaleWidth(), PixelsToTwipsX(TwipsToPixelsX(6000)));
    EXPECT_EQ(splash.Label1->Caption(), QStringLiteral("Quindle"));
    EXPECT_TRUE(splash.Label1->label()->font().bold());
    EXPECT_EQ(splash.Label3->Caption(), QStringLiteral("Version 1.0"));
    EXPECT_EQ(splash.Label3->label()->pos(), QPoint(TwipsToPixelsX(960), TwipsToPixelsY(2640)));
}

TEST_F(EditorTest, MenuCaptionsComeFromTheStringTable) {
    Start();
    const std::vector<std::pair<Menu*, const char*>> shown = {
        {main->mnuFile, "&File"}, {main->mnuFileNew, "&New"}, {main->mnuFileOpen, "&Open..."},
        {main->mnuFileClose, "&Close"}, {main->mnuFileSave, "&Save"}, {main->mnuFileSaveAs, "Save &As..."},
        {main->mnuFilePageSetup, "Page Set&up..."}, {main->mnuFilePrintPreview, "Print Pre&view"},
        {main->mnuFilePrint, "&Print..."}, {main->mnuFileExit, "E&xit"}, {main->mnuEdit, "&Edit"},
        {main->mnuEditCut, "Cu&t"}, {main->mnuEditCopy, "&Copy"}, {main->mnuEditPaste, "&Paste"},
        {main->mnuView, "&View"}, {main->mnuViewToolbar, "&Toolbar"}, {main->mnuViewStatusBar, "Status &Bar"},
        {main->mnuViewRefresh, "&Refresh"}, {main->mnuWindow, "&Window"},
        {main->mnuWindowNewWindow, "&New Window"}, {main->mnuWindowCascade, "&Cascade"},
        {main->mnuWindowTileHorizontal, "Tile &Horizontal"}, {main->mnuWindowTileVertical, "Tile &Vertical"},
        {main->mnuWindowArrangeIcons, "&Arrange Icons"}, {main->mnuHelp, "&Help"},
        {main->mnuHelpAbout, "&About "},
        // fixed texts
        {main->mnuControl, "&Control"}, {main->mnuEncrypt, "&Encrypt"}, {main->mnuDecrypt, "&Decrypt"},
        {main->mnuFileBar0, "-"}, {main->mnuFileBar1, "-"}, {main->mnuFileBar4, "-"}, {main->mnuFileBar5, "-"},
        {main->mnuViewBar0, "-"}, {main->mnuWindowBar0, "-"},
        {main->mnuFileMRU[0], ""}, {main->mnuFileMRU[1], ""}, {main->mnuFileMRU[2], ""},
    };
    for (const auto& [menu, text] : shown) {
        EXPECT_EQ(menu->Caption(), QString::fromLatin1(text)) << menu->Name.toStdString();
        // The Qt action is what the user sees, so it must carry the same text as the caption,
        // ampersand included.
        EXPECT_EQ(menu->action()->text(), menu->Caption() == "-" ? QString("-") : menu->Caption())
            << menu->Name.toStdString();
    }
    // No item shows a bare number.
    for (Control* c : main->Controls)
        if (c->TypeName == "Menu") {
            // A menu caption can hold the number of a string table entry until ApplyResourceTexts
            // replaces it. A caption that still converts to an integer was not replaced.
            bool isNumber = false;
            c->Caption().toInt(&isNumber);
            EXPECT_FALSE(isNumber) << c->Name.toStdString();
        }
    // With no recent files, the first entry and its separator are both hidden, so no stray line
    // shows in the File menu. Exit must stay visible.
    EXPECT_FALSE(main->mnuFileMRU[0]->Visible());
    EXPECT_FALSE(main->mnuFileBar5->Visible());
    EXPECT_TRUE(main->mnuFileExit->Visible());

    // The menu bar in order.
    QStringList bar;
    for (QAction* a : main->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help", "&Control"}));

    const std::vector<std::pair<Menu*, QKeySequence>> keys = {
        {main->mnuFileNew, QKeySequence("Ctrl+N")}, {main->mnuFileOpen, QKeySequence("Ctrl+O")},
        {main->mnuFileSave, QKeySequence("Ctrl+S")}, {main->mnuEditCut, QKeySequence("Ctrl+X")},
        {main->mnuEditCopy, QKeySequence("Ctrl+C")}, {main->mnuEditPaste, QKeySequence("Ctrl+V")},
        {main->mnuEncrypt, QKeySequence("Ctrl+E")}, {main->mnuDecrypt, QKeySequence("Ctrl+D")},
    };
    for (const auto& [menu, seq] : keys) EXPECT_EQ(menu->action()->shortcut(), seq) << menu->Name.toStdString();
}

TEST_F(EditorTest, ToolbarDesignAndTooltips) {
    Start();
    struct Row { const char* key; const char* tip; int style; };
    const Row rows[19] = {
        {"New", "New", tbrDefault}, {"Open", "Open", tbrDefault}, {"Save", "Save", tbrDefault},
        {"", "", tbrSeparator}, {"Print", "Print", tbrDefault}, {"", "", tbrSeparator},
        {"Cut", "Cut", tbrDefault}, {"Copy", "Copy", tbrDefault}, {"Paste", "Paste", tbrDefault},
        {"", "", tbrSeparator}, {"Bold", "Bold", tbrDefault}, {"Italic", "Italic", tbrDefault},
        {"Underline", "Underline", tbrDefault}, {"", "", tbrSeparator},
        {"Align Left", "Align Left", tbrButtonGroup}, {"Center", "Center", tbrButtonGroup},
        {"Align Right", "Align Right", tbrButtonGroup}, {"Encrypt", "Encrypt", tbrDefault},
        {"Decrypt", "Decrypt", tbrDefault},
    };
    // An assertion rather than an expectation: with fewer buttons, the loop below would ask for
    // ones that do not exist.
    ASSERT_EQ(main->tbToolBar->ButtonCount(), 19);
    for (int i = 0; i < 19; ++i) {
        // Buttons() counts from 1 and the table from 0, so row 0 is checked against button 1 and
        // row 18 against button 19.
        Button& b = main->tbToolBar->Buttons(i + 1);
        EXPECT_EQ(b.Key(), QString::fromLatin1(rows[i].key)) << i;
        EXPECT_EQ(b.ToolTipText(), QString::fromLatin1(rows[i].tip)) << i;
        EXPECT_EQ(b.Style(), rows[i].style) << i;
        EXPECT_EQ(b.Value(), tbrUnpressed) << i;
        // Separators have no key, tip or picture, so only the real buttons are checked for a
        // tooltip and an icon.
        if (b.Style() != tbrSeparator) {
            EXPECT_EQ(b.action()->toolTip(), b.ToolTipText()) << i;
            EXPECT_FALSE(b.action()->icon().isNull()) << i;
        }
    }
    // One picture for each button that is not a separator: 19 less 4.
    EXPECT_EQ(main->imlToolbarIcons->Count(), 15);
    // Keys are matched with regard to case: the button is "Bold", so "bold" finds nothing and
    // raises an error.
    EXPECT_THROW(main->tbToolBar->Buttons(QStringLiteral("bold")), RuntimeError);
}

TEST_F(EditorTest, CaptionBarsAndChecksAtStart) {
    Start();
    EXPECT_EQ(main->Caption(), QStringLiteral("Quindle"));
    EXPECT_TRUE(main->tbToolBar->Visible());
    EXPECT_TRUE(main->sbStatusBar->Visible());
    EXPECT_TRUE(main->mnuViewToolbar->Checked());
    EXPECT_TRUE(main->mnuViewStatusBar->Checked());
    // Checked both on the control and on its Qt action, as the tick in the menu is drawn from the
    // action.
    EXPECT_TRUE(main->mnuViewToolbar->action()->isChecked());
    EXPECT_EQ(main->sbStatusBar->PanelText(1), QStringLiteral("Status"));
    // Panels 2 and 3 are only required to show something; their text is not fixed by this test.
    EXPECT_FALSE(main->sbStatusBar->PanelText(2).isEmpty());
    EXPECT_FALSE(main->sbStatusBar->PanelText(3).isEmpty());
    EXPECT_TRUE(MessageBoxes().empty());
    // The controls that are not menus or the toolbar are listed with their kinds.
    QStringList others;
    for (Control* c : main->Controls)
        if (c->TypeName != "Menu") others << c->Name + ":" + c->TypeName;
    // The comparison includes the order, so adding or moving a control in the main window means
    // changing this list.
    EXPECT_EQ(others, (QStringList{"dlgCommonDialog:CommonDialog", "sbStatusBar:StatusBar",
                                   "imlToolbarIcons:ImageList", "tbToolBar:Toolbar"}));
}

// A small window of our own for the rules of the resource texts.
namespace {
// Every control starts with the caption "design", so a caption that still reads "design" shows
// that its Tag was not used. Each Tag is one kind of input: a plain number, a number without an
// entry, a word, a number followed by text, zero, a negative, text before digits, a large number
// and a fraction.
class Probe : public Form {
public:
    Probe() {
        number = new Label(this, "number", "design", 0, 0);
        number->Tag = "1000";
        missing = new Label(this, "missing", "design", 0, 0);
        missing->Tag = "5000";
        word = new Label(this, "word", "design", 0, 0);
        word->Tag = "ten";
        leading = new CommandButton(this, "leading", "design", 0, 0, 100, 100);
        leading->Tag = "1003 and more";
        zero = new CommandButton(this, "zero", "design", 0, 0, 100, 100);
        zero->Tag = "0";
        negative = new CommandButton(this, "negative", "design", 0, 0, 100, 100);
        negative->Tag = "-1003";
        text = new CommandButton(this, "text", "design", 0, 0, 100, 100);
        text->Tag = "x1003";
        huge = new CommandButton(this, "huge", "design", 0, 0, 100, 100);
        huge->Tag = "99999";
        rounded = new Label(this, "rounded", "design", 0, 0);
        // Rounding half up would look for entry 1001 instead, and the caption would not become
        // "&File".
        rounded->Tag = "1000.5";  // half to even: 1000
    }
    Label *number, *missing, *word, *rounded;
    CommandButton *leading, *zero, *negative, *text, *huge;
};
}  // namespace

TEST_F(EditorTest, ResourceTextsReplaceOnlyNumbersThatHaveEntries) {
    Probe p;
    // The form's own Tag sets its window title, in the same way as the Tags of its controls set
    // their captions.
    p.Tag = "1031";
    ApplyResourceTexts(p);
    EXPECT_EQ(p.Caption(), QStringLiteral("&Help"));
    EXPECT_EQ(p.number->Caption(), QStringLiteral("&File"));
    EXPECT_EQ(p.missing->Caption(), QStringLiteral("design"));
    EXPECT_EQ(p.word->Caption(), QStringLiteral("design"));
    EXPECT_EQ(p.rounded->Caption(), QStringLiteral("&File"));
    // The digits at the start of "1003 and more" are enough to select entry 1003. In "x1003" the
    // text comes first, so no number is read and that button keeps its design.
    EXPECT_EQ(p.leading->Caption(), QStringLiteral("&Close"));
    EXPECT_EQ(p.zero->Caption(), QStringLiteral("design"));
    EXPECT_EQ(p.negative->Caption(), QStringLiteral("design"));
    EXPECT_EQ(p.text->Caption(), QStringLiteral("design"));
    EXPECT_EQ(p.huge->Caption(), QStringLiteral("design"));
    // Entries 20 and 21 do not exist: the font stays.
    EXPECT_EQ(p.font(), QApplication::font());
}

TEST_F(EditorTest, MenuNumberWithoutEntryStaysAsDesigned) {
    Start();
    // For a menu the number is read from the caption, not from Tag as with the labels and buttons
    // above.
    main->mnuFilePrintPreview->setCaption(QStringLiteral("1007"));  // an entry that exists but is never shown
    Menu extra(main, QStringLiteral("mnuExtra"), QStringLiteral("1999"), main->mnuHelp);
    // The second run after the one at start-up: captions that have already become text must come
    // through unchanged.
    ApplyResourceTexts(*main);
    EXPECT_EQ(extra.Caption(), QStringLiteral("1999"));
    EXPECT_EQ(main->mnuFilePrintPreview->Caption(), QStringLiteral("P&roperties"));
    EXPECT_EQ(main->mnuFileOpen->Caption(), QStringLiteral("&Open..."));  // a text is no number: kept
    // extra is a local variable but is listed in main->Controls. It has to leave the list before
    // it is destroyed at the end of the test, or the main window would keep a pointer to a dead
    // object.
    main->Controls.erase(std::find(main->Controls.begin(), main->Controls.end(), &extra));
}

TEST_F(EditorTest, PlacementDefaultsOnFirstStartAndRestoredOnTheNext) {
    Start();
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(TwipsToPixelsX(1000), TwipsToPixelsY(1000)));
    EXPECT_EQ(main->frameGeometry().size(), QSize(TwipsToPixelsX(6500), TwipsToPixelsY(6500)));
    // setGeometry places the inner area, while the placement is compared by the outer frame. The
    // frame is therefore read back here, before Close() takes the window away.
    main->setGeometry(120, 90, 640, 480);
    const QRect placed = main->frameGeometry();
    Close();
    // The expected text is built by the same steps, pixels to twips to float to string, so the
    // comparison does not depend on the screen's scale. At 15 twips per pixel, a left edge at 120
    // would be stored as 1800.
    EXPECT_EQ(setting("MainLeft"), CStr(static_cast<float>(PixelsToTwipsX(placed.x()))));
    EXPECT_EQ(setting("MainWidth"), CStr(static_cast<float>(PixelsToTwipsX(placed.width()))));

    Start();
    // The whole rectangle must survive the way to twips, through the settings and back without
    // drifting by a pixel.
    EXPECT_EQ(main->frameGeometry(), placed);
}

TEST_F(EditorTest, CloseWhileMinimizedStoresNothing) {
    Start();
    main->setGeometry(100, 100, 500, 400);
    Close();
    // Values stored by a normal close, for comparison. The next window gets a different position
    // and size, so anything stored while minimized would show up as a change.
    const QString left = setting("MainLeft"), width = setting("MainWidth");
    Start();
    main->setGeometry(300, 200, 700, 600);
    main->setWindowState(vbMinimized);
    // If the window did not really become minimized, the checks below would say nothing about this
    // case, so the test stops here.
    ASSERT_EQ(main->WindowState(), vbMinimized);
    Close();
    EXPECT_EQ(setting("MainLeft"), left);
    EXPECT_EQ(setting("MainWidth"), width);
}

TEST_F(EditorTest, StoredPlacementThatIsNoNumberIsReportedOnceAndSkipped) {
    SaveSetting("Quindle", "Settings", "MainLeft", "abc");
    // A good value beside the bad one: MainTop must still be applied, which shows that only the
    // unreadable setting is skipped.
    SaveSetting("Quindle", "Settings", "MainTop", "1500");
    Start();
    const auto boxes = MessageBoxes();
    // One box only: the width and height are not stored either, and missing settings are not
    // reported.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Quindle"));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("13"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Type mismatch")));
    EXPECT_EQ(main->frameGeometry().y(), TwipsToPixelsY(1500));
    ASSERT_NE(main->ActiveDocument(), nullptr);
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 1"));
}

TEST_F(EditorTest, DocumentNumbersAreNeverReused) {
    Start();
    frmDocument* first = main->ActiveDocument();
    ASSERT_NE(first, nullptr);
    main->OpenNewDocument();
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));
    // Leaves one window open. Numbering by the count of open windows would now give "Document 2" a
    // second time; the next one must be 3.
    first->Unload();
    QApplication::processEvents();
    main->OpenNewDocument();
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 3"));
    EXPECT_EQ(main->Children().size(), 2u);
    // The window list names the open windows and marks the active one.
    main->mnuWindow->fillWindowList();
    QStringList listed;
    QString checked;
    for (QAction* a : main->mnuWindow->menu()->actions())
        if (a->text().startsWith('&') && a->text().contains("Document")) {
            listed << a->text();
            if (a->isChecked()) checked = a->text();
        }
    // The digit is the place in the list, not the document's number, so Document 2 comes first as
    // 1.
    EXPECT_EQ(listed, (QStringList{"&1 Document 2", "&2 Document 3"}));
    EXPECT_EQ(checked, QStringLiteral("&2 Document 3"));
}

TEST_F(EditorTest, SavedIsFalseOnCreationAndAfterEveryChange) {
    Start();
    frmDocument* doc = main->ActiveDocument();
    EXPECT_FALSE(doc->saved);
    // Set by hand so that the change made by the key press can be seen; saved was already False
    // before.
    doc->saved = true;
    QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
    EXPECT_FALSE(doc->saved);
    EXPECT_EQ(doc->rtfText->toPlainText(), QStringLiteral("x"));
}

TEST_F(EditorTest, ResizeKeepsMarginsAndRightMargin) {
    Start();
    main->OpenNewDocument();
    frmDocument* doc = main->ActiveDocument();
    // Placed by its Load, before it is first shown.
    EXPECT_EQ(doc->rtfText->geometry(),
              QRect(TwipsToPixelsX(100), TwipsToPixelsY(100), TwipsToPixelsX(doc->ScaleWidth() - 200),
                    TwipsToPixelsY(doc->ScaleHeight() - 200)));
    // The second size is narrower but taller than the first, so width and height are each followed
    // in their own direction.
    for (const QSize size : {QSize(400, 300), QSize(250, 420)}) {
        // The frame around the document is resized, as a user would do it, and the events are
        // processed so that the new size reaches the document and its text control.
        doc->SubWindow()->resize(size);
        QApplication::processEvents();
        const QRect r = doc->rtfText->geometry();
        EXPECT_EQ(r.topLeft(), QPoint(TwipsToPixelsX(100), TwipsToPixelsY(100)));
        EXPECT_EQ(r.width(), TwipsToPixelsX(doc->ScaleWidth() - 200));
        EXPECT_EQ(r.height(), TwipsToPixelsY(doc->ScaleHeight() - 200));
        // The right margin lies 400 twips inside the control's width. For a control 3000 twips
        // wide, lines wrap at 2600 twips, which is about 173 pixels at 15 twips per pixel.
        EXPECT_EQ(doc->rtfText->lineWrapColumnOrWidth(), TwipsToPixelsX(doc->rtfText->Width() - 400));
    }
    // An inner area too small to hold the margins: the control stays where it
    // was, and its right margin still follows its width.
    const QRect before = doc->rtfText->geometry();
    // The width will not change in this step, so the old margin would still match. Clearing it
    // first proves that the resize sets it again.
    doc->rtfText->setRightMargin(0);
    // Resizes the document itself, not its frame. At 150 twips, taking off the margins of 200
    // would give a width of -50.
    doc->resize(TwipsToPixelsX(150), TwipsToPixelsY(150));
    // Confirms that the window really became too small; a platform that enforces a larger minimum
    // would make the next checks meaningless.
    EXPECT_LT(doc->ScaleWidth(), 200);
    EXPECT_EQ(doc->rtfText->geometry(), before);
    EXPECT_EQ(doc->rtfText->lineWrapColumnOrWidth(), TwipsToPixelsX(doc->rtfText->Width() - 400));

    // Minimized: left where it was; restored: placed again.
    doc->SubWindow()->resize(400, 300);
    QApplication::processEvents();
    const QRect normal = doc->rtfText->geometry();
    doc->setWindowState(vbMinimized);
    QApplication::processEvents();
    // Minimizing must not squeeze the control into the tiny inner area.
    EXPECT_EQ(doc->rtfText->geometry(), normal);
    doc->setWindowState(vbNormal);
    QApplication::processEvents();
    EXPECT_EQ(doc->rtfText->geometry().topLeft(), QPoint(TwipsToPixelsX(100), TwipsToPixelsY(100)));
    // Compared with the inner width after restoring, not with the rectangle saved before
    // minimizing.
    EXPECT_EQ(doc->rtfText->width(), TwipsToPixelsX(doc->ScaleWidth() - 200));
}
