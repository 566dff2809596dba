/*
 * Builds the main window and carries it through loading and unloading. The constructor creates the
 * dialog, status bar, icons, toolbar and menus and ties clicks to handler methods; Form_Load then
 * calls ApplyResourceTexts, restores the stored placement and opens the first document window, and
 * Form_Unload stores the placement again. Order matters in the constructor: the icon list must
 * exist before the toolbar that takes it, and a menu before its entries. Document windows are made
 * here too, with captions that the File commands later read.
 */
#include "frmMain.h"

#include "CommonDialog.h"
#include "FileSystem.h"
#include "Module1.h"
#include "Settings.h"
#include "dialogs.h"
#include "frmDocument.h"
#include "runtime.h"

#include <QDir>
#include <QIcon>
#include <QMdiSubWindow>
#include <QToolBar>

frmMain::frmMain() {
    setCaption(QStringLiteral("Quindle"));
    setWindowIcon(QIcon(QStringLiteral(":/icon16.png")));

    dlgCommonDialog = new CommonDialog(this, QStringLiteral("dlgCommonDialog"));
    sbStatusBar = new StatusBar(this, QStringLiteral("sbStatusBar"), this, 270);

    imlToolbarIcons = new ImageList(this, QStringLiteral("imlToolbarIcons"));
    static const char* const imageKeys[15] = {"New",  "Open",      "Save",       "Print",  "Cut",
                                              "Copy", "Paste",     "Bold",       "Italic", "Underline",
                                              "Align Left", "Center", "Align Right", "Encrypt", "Decrypt"};
    // The picture number is the key's position plus one, padded to two digits: i = 0 pairs "New"
    // with 01.png, i = 14 pairs "Decrypt" with 15.png. Reordering the keys means renumbering the
    // pictures.
    for (int i = 0; i < 15; ++i)
        imlToolbarIcons->Add(QString::fromLatin1(imageKeys[i]),
                             QPixmap(QStringLiteral(":/toolbar/%1.png").arg(i + 1, 2, 10, QLatin1Char('0'))));

    tbToolBar = new Toolbar(this, QStringLiteral("tbToolBar"), this, imlToolbarIcons);
    // tbToolBar_ButtonClick compares the key and frmDocument looks buttons up by it, so a renamed
    // key must change there too. The image counts from 1 in the order the icons were added: 8 for
    // Bold is imageKeys[7]. Separators carry 0.
    struct B { const char* key; const char* tip; int image; int style; };
    static const B buttons[19] = {
        {"New", "1035", 1, tbrDefault},        {"Open", "1036", 2, tbrDefault},
        {"Save", "1037", 3, tbrDefault},       {"", "", 0, tbrSeparator},
        {"Print", "1038", 4, tbrDefault},      {"", "", 0, tbrSeparator},
        {"Cut", "1039", 5, tbrDefault},        {"Copy", "1040", 6, tbrDefault},
        {"Paste", "1041", 7, tbrDefault},      {"", "", 0, tbrSeparator},
        {"Bold", "1042", 8, tbrDefault},       {"Italic", "1043", 9, tbrDefault},
        {"Underline", "1044", 10, tbrDefault}, {"", "", 0, tbrSeparator},
        {"Align Left", "1045", 11, tbrButtonGroup}, {"Center", "1046", 12, tbrButtonGroup},
        {"Align Right", "1047", 13, tbrButtonGroup}, {"Encrypt", "Encrypt", 14, tbrDefault},
        {"Decrypt", "Decrypt", 15, tbrDefault},
    };
    for (const B& b : buttons)
        tbToolBar->AddButton(QString::fromLatin1(b.key), QString::fromLatin1(b.tip), b.image, b.style);
    tbToolBar->bar()->setFixedHeight(TwipsToPixelsY(630));
    tbToolBar->setButtonSize(609, 582);
    tbToolBar->ButtonClick = [this](Button& b) { tbToolBar_ButtonClick(b); };

    // Stores the new entry through the reference m, so a parent must be made before it is passed
    // on; used earlier, its pointer would not be set yet. Without a click method Click stays
    // unassigned, as for the bars. The lambda copies click because the parameter is gone by the
    // time the user picks the entry.
    auto menu = [this](Menu*& m, const char* name, const char* caption, Menu* parent, void (frmMain::*click)() = nullptr) {
        m = new Menu(this, QString::fromLatin1(name), QString::fromLatin1(caption), parent);
        if (click) m->Click = [this, click] { (this->*click)(); };
    };
    menu(mnuFile, "mnuFile", "1000", nullptr);
    menu(mnuFileNew, "mnuFileNew", "1001", mnuFile, &frmMain::mnuFileNew_Click);
    menu(mnuFileOpen, "mnuFileOpen", "1002", mnuFile, &frmMain::mnuFileOpen_Click);
    menu(mnuFileClose, "mnuFileClose", "1003", mnuFile, &frmMain::mnuFileClose_Click);
    menu(mnuFileBar0, "mnuFileBar0", "-", mnuFile);
    menu(mnuFileSave, "mnuFileSave", "1004", mnuFile, &frmMain::mnuFileSave_Click);
    menu(mnuFileSaveAs, "mnuFileSaveAs", "1005", mnuFile, &frmMain::mnuFileSaveAs_Click);
    menu(mnuFileBar1, "mnuFileBar1", "-", mnuFile);
    menu(mnuFilePageSetup, "mnuFilePageSetup", "1008", mnuFile, &frmMain::mnuFilePageSetup_Click);
    menu(mnuFilePrintPreview, "mnuFilePrintPreview", "1009", mnuFile);
    menu(mnuFilePrint, "mnuFilePrint", "1010", mnuFile, &frmMain::mnuFilePrint_Click);
    menu(mnuFileBar4, "mnuFileBar4", "-", mnuFile);
    for (int i = 0; i < 3; ++i) {
        // The array counts from 0 but the names from 1: i = 0 gives mnuFileMRU(1). These entries
        // start hidden, and mnuFileBar5 with them, so that no second bar shows right below
        // mnuFileBar4.
        mnuFileMRU[i] = new Menu(this, QStringLiteral("mnuFileMRU(%1)").arg(i + 1), QString(), mnuFile);
        mnuFileMRU[i]->setVisible(false);
    }
    menu(mnuFileBar5, "mnuFileBar5", "-", mnuFile);
    mnuFileBar5->setVisible(false);
    menu(mnuFileExit, "mnuFileExit", "1012", mnuFile, &frmMain::mnuFileExit_Click);

    menu(mnuEdit, "mnuEdit", "1013", nullptr);
    menu(mnuEditCut, "mnuEditCut", "1015", mnuEdit, &frmMain::mnuEditCut_Click);
    menu(mnuEditCopy, "mnuEditCopy", "1016", mnuEdit, &frmMain::mnuEditCopy_Click);
    menu(mnuEditPaste, "mnuEditPaste", "1017", mnuEdit, &frmMain::mnuEditPaste_Click);

    menu(mnuView, "mnuView", "1019", nullptr);
    menu(mnuViewToolbar, "mnuViewToolbar", "1020", mnuView, &frmMain::mnuViewToolbar_Click);
    menu(mnuViewStatusBar, "mnuViewStatusBar", "1021", mnuView, &frmMain::mnuViewStatusBar_Click);
    menu(mnuViewBar0, "mnuViewBar0", "-", mnuView);
    menu(mnuViewRefresh, "mnuViewRefresh", "1022", mnuView, &frmMain::mnuViewRefresh_Click);
    // The View handlers flip this mark and then show or hide the bar to match, so the mark has to
    // start out set: the first click clears it and hides the bar.
    mnuViewToolbar->setChecked(true);
    mnuViewStatusBar->setChecked(true);

    menu(mnuWindow, "mnuWindow", "1025", nullptr);
    menu(mnuWindowNewWindow, "mnuWindowNewWindow", "1026", mnuWindow, &frmMain::mnuWindowNewWindow_Click);
    menu(mnuWindowBar0, "mnuWindowBar0", "-", mnuWindow);
    menu(mnuWindowCascade, "mnuWindowCascade", "1027", mnuWindow, &frmMain::mnuWindowCascade_Click);
    menu(mnuWindowTileHorizontal, "mnuWindowTileHorizontal", "1028", mnuWindow,
         &frmMain::mnuWindowTileHorizontal_Click);
    menu(mnuWindowTileVertical, "mnuWindowTileVertical", "1029", mnuWindow, &frmMain::mnuWindowTileVertical_Click);
    menu(mnuWindowArrangeIcons, "mnuWindowArrangeIcons", "1030", mnuWindow, &frmMain::mnuWindowArrangeIcons_Click);
    mnuWindow->setWindowList(true);

    menu(mnuHelp, "mnuHelp", "1031", nullptr);
    menu(mnuHelpAbout, "mnuHelpAbout", "1034", mnuHelp, &frmMain::mnuHelpAbout_Click);

    menu(mnuControl, "mnuControl", "&Control", nullptr);
    menu(mnuEncrypt, "mnuEncrypt", "&Encrypt", mnuControl, &frmMain::mnuEncrypt_Click);
    menu(mnuDecrypt, "mnuDecrypt", "&Decrypt", mnuControl, &frmMain::mnuDecrypt_Click);

    mnuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuEditCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEncrypt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuDecrypt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
}

frmMain::~frmMain() {
    // FileSystem comes from a plain new without a parent, so it is freed by hand. It is still null
    // if neither Encrypt nor Decrypt ran a tool, and deleting null does nothing.
    delete FileSystem;
}

namespace {
// One row ties a settings key to its default and to the accessors of one coordinate, so loading
// and saving walk the same table and cannot disagree about a key. The default is text because it
// takes the same route through CSng as a stored value.
struct Placement {
    const char* key;
    const char* byDefault;
    double (MDIForm::*get)() const;
    void (MDIForm::*set)(double);
};
const Placement kPlacement[4] = {
    {"MainLeft", "1000", &MDIForm::Left, &MDIForm::setLeft},
    {"MainTop", "1000", &MDIForm::Top, &MDIForm::setTop},
    {"MainWidth", "6500", &MDIForm::Width, &MDIForm::setWidth},
    {"MainHeight", "6500", &MDIForm::Height, &MDIForm::setHeight},
};
}  // namespace

void frmMain::Form_Load() {
    // Taken before any file dialog can move the current directory; the File and Encrypt commands
    // return to it with ChDir, and the tools are staged from it.
    dirname = QDir::currentPath();
    ApplyResourceTexts(*this);
    // A stored value that is not a number is reported and skipped; the window still opens.
    for (const Placement& p : kPlacement)
        RunHandler([&] {
            // With nothing stored for MainWidth, text is "6500" and setWidth receives 6500. Each
            // row has its own RunHandler, so a bad MainLeft does not keep the other three from
            // being applied.
            const QString text = GetSetting(AppTitle(), QStringLiteral("Settings"), QString::fromLatin1(p.key),
                                            QString::fromLatin1(p.byDefault));
            (this->*p.set)(CSng(text));
        });
    OpenNewDocument();
}

void frmMain::Form_Unload() {
    // A minimized window has no useful placement to keep, so the values stored earlier stay as
    // they are.
    if (WindowState() == vbMinimized) return;
    for (const Placement& p : kPlacement)
        SaveSetting(AppTitle(), QStringLiteral("Settings"), QString::fromLatin1(p.key),
                    CStr(static_cast<float>((this->*p.get)())));
}

// The count is not lowered when a window closes, so a number is not given out twice: after
// Document 2 is closed, the next window is Document 3. The caption must go on beginning with
// "Document", since mnuFileSave_Click takes that as the sign that no file name has been chosen
// yet.
void frmMain::OpenNewDocument() {
    ++DocumentCount;
    auto* doc = new frmDocument(this);
    doc->setCaption(QStringLiteral("Document ") + QString::number(DocumentCount));
    doc->Show();
}

// The cast gives null both when no window is active and when the active form is not a frmDocument.
frmDocument* frmMain::ActiveDocument() const { return qobject_cast<frmDocument*>(ActiveForm()); }
