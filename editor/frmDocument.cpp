#include "frmDocument.h"

#include "Module1.h"
#include "RichTextBox.h"
#include "dialogs.h"
#include "frmMain.h"
#include "runtime.h"

#include <QIcon>
#include <QMdiSubWindow>

frmDocument::frmDocument(frmMain* main) : Form(main), rtfText(new RichTextBox(this)) {
    SubWindow()->setWindowIcon(QIcon(QStringLiteral(":/icon16.png")));
    setFocusProxy(rtfText);
    main->routeShortcutsToMenus(rtfText);
    connect(rtfText, &RichTextBox::Change, this, [this] { RunHandler([this] { rtfText_Change(); }); });
    connect(rtfText, &RichTextBox::SelChange, this, [this] { RunHandler([this] { rtfText_SelChange(); }); });
}

// The control outlives this object's own members; no handler may run on the way out.
frmDocument::~frmDocument() { rtfText->disconnect(this); }

void frmDocument::Form_Load() { Form_Resize(); }

// File, Close asks its own question before it unloads the window.
void frmDocument::Form_QueryUnload(int& Cancel, int UnloadMode) {
    if (UnloadMode != vbFormCode && !QuerySaveChanges()) Cancel = 1;
}

bool frmDocument::QuerySaveChanges() {
    if (!rtfText->Modified()) return true;
    Show();  // so the user sees which window is meant
    const int answer = MsgBox(QStringLiteral("Do You want to Save the file?"), vbYesNoCancel + vbExclamation,
                              QStringLiteral("Quindle:Close"));
    if (answer == vbCancel) return false;
    if (answer != vbYes) return true;
    // As File, Save does it, failures reported as there; a failed or
    // cancelled save leaves the text changed, and the text stays.
    RunHandler([] { MainForm->mnuFileSave_Click(); });
    return !rtfText->Modified();
}

void frmDocument::Form_Resize() {
    // A margin of 100 twips all round; lines wrap 400 twips short of the control's width.
    Ignore([this] {
        const float w = static_cast<float>(ScaleWidth()) - 200.0f;
        const float h = static_cast<float>(ScaleHeight()) - 200.0f;
        rtfText->Move(100, 100, w, h);
    });
    Ignore([this] { rtfText->setRightMargin(static_cast<float>(rtfText->Width()) - 400.0f); });
}

void frmDocument::rtfText_Change() { saved = false; }

// The toolbar shows the formatting of the selection in whichever window changed it.
void frmDocument::rtfText_SelChange() {
    Toolbar& bar = *MainForm->tbToolBar;
    bar.Buttons(QStringLiteral("Bold")).setValue(rtfText->SelBold().value_or(false) ? tbrPressed : tbrUnpressed);
    bar.Buttons(QStringLiteral("Italic")).setValue(rtfText->SelItalic().value_or(false) ? tbrPressed : tbrUnpressed);
    bar.Buttons(QStringLiteral("Underline"))
        .setValue(rtfText->SelUnderline().value_or(false) ? tbrPressed : tbrUnpressed);
    bar.Buttons(QStringLiteral("Align Left")).setValue(rtfText->SelAlignment() == 0 ? tbrPressed : tbrUnpressed);
    bar.Buttons(QStringLiteral("Center")).setValue(rtfText->SelAlignment() == 2 ? tbrPressed : tbrUnpressed);
    bar.Buttons(QStringLiteral("Align Right")).setValue(rtfText->SelAlignment() == 1 ? tbrPressed : tbrUnpressed);
}
