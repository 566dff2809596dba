// The File menu's commands.
#include "frmMain.h"

#include "CommonDialog.h"
#include "RichTextBox.h"
#include "dialogs.h"
#include "frmDocument.h"
#include "runtime.h"

namespace {
const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*");

// The active document window; error 91 when there is none.
frmDocument& active(const frmMain& main) {
    // Looked up anew at each call, so after a dialog the handler works on the window that is
    // active then. Handlers that should do nothing without a window test ActiveDocument first.
    frmDocument* doc = main.ActiveDocument();
    if (!doc) Raise(errNoObject);
    return *doc;
}
}  // namespace

void frmMain::mnuFileNew_Click() { OpenNewDocument(); }

void frmMain::mnuFileOpen_Click() {
    // The file replaces the text of the active window, so one is made if there is none, and
    // unsaved changes are asked about before the dialog appears.
    if (!ActiveDocument()) OpenNewDocument();
    if (!active(*this).QuerySaveChanges()) return;
    dlgCommonDialog->DialogTitle = QStringLiteral("Open");
    dlgCommonDialog->CancelError = false;
    dlgCommonDialog->Filter = kAllFiles;
    dlgCommonDialog->ShowOpen();
    const QString name = dlgCommonDialog->FileName;
    if (name.isEmpty()) return;
    try {
        // The order matters: a Change raised while loading clears saved through rtfText_Change, so
        // the flag is set last. If LoadFile raises, caption and flag keep their old values.
        active(*this).rtfText->LoadFile(name);
        active(*this).setCaption(name);
        active(*this).saved = true;
        Ignore([this] { ChDir(dirname); });  // best effort: the file is loaded
    } catch (const RuntimeError& e) {
        // A file refused for its size says which file and how large it is.
        QString text = QStringLiteral("Cannot Load the File");
        if (e.Number == errOutOfMemory) text += QStringLiteral("\n\n") + e.Description + QLatin1Char('.');
        MsgBox(text, vbCritical, QStringLiteral("Error in Opening"));
    }
}

void frmMain::mnuFileClose_Click() {
    if (!ActiveDocument()) return;
    if (!active(*this).saved) {
        const int answer = MsgBox(QStringLiteral("Do You want to Save the file?"), vbYesNoCancel + vbExclamation,
                                  QStringLiteral("Quindle:Close"));
        if (answer == vbCancel) return;
        if (answer == vbYes) {
            // The window stays open and unsaved: the next Close asks again.
            active(*this).rtfText->SaveFile(active(*this).Caption());
            return;
        }
    }
    // Reached when saved is set or the answer was No. Form_QueryUnload does not ask again for an
    // unload that comes from code.
    active(*this).Unload();
}

void frmMain::mnuFileSave_Click() {
    const QString caption = active(*this).Caption();
    // "Document 3" leads to the dialog, while a caption such as "C:\notes.rtf" is taken as the
    // path and written at once.
    if (caption.left(8) != QLatin1String("Document")) {
        active(*this).rtfText->SaveFile(caption);
        Ignore([this] { ChDir(dirname); });  // best effort: the file is written
        return;
    }
    dlgCommonDialog->DialogTitle = QStringLiteral("Save");
    // All commands share one dialog object and printing sets CancelError to true, so it is reset
    // here; a cancelled dialog then raises no error.
    dlgCommonDialog->CancelError = false;
    dlgCommonDialog->Filter = kAllFiles;
    dlgCommonDialog->ShowSave();
    if (dlgCommonDialog->FileName.isEmpty()) return;
    active(*this).rtfText->SaveFile(dlgCommonDialog->FileName);
    active(*this).saved = true;
}

void frmMain::mnuFileSaveAs_Click() {
    if (!ActiveDocument()) return;
    dlgCommonDialog->DialogTitle = QStringLiteral("Save As");
    dlgCommonDialog->CancelError = false;
    dlgCommonDialog->Filter = kAllFiles;
    dlgCommonDialog->ShowSave();
    if (dlgCommonDialog->FileName.isEmpty()) return;
    // The caption doubles as the file path, so a later Save writes here without asking, unless the
    // name itself begins with "Document".
    active(*this).setCaption(dlgCommonDialog->FileName);
    active(*this).rtfText->SaveFile(dlgCommonDialog->FileName);
}

void frmMain::mnuFilePageSetup_Click() {
    // Each step is ignored on its own, so one failure does not stop the next. The error a
    // cancelled dialog raises is swallowed as well.
    Ignore([this] { dlgCommonDialog->DialogTitle = QStringLiteral("Page Setup"); });
    Ignore([this] { dlgCommonDialog->CancelError = true; });
    Ignore([this] { dlgCommonDialog->ShowPrinter(); });
}

void frmMain::mnuFilePrint_Click() {
    if (!ActiveDocument()) return;
    Ignore([this] { dlgCommonDialog->DialogTitle = QStringLiteral("Print"); });
    Ignore([this] { dlgCommonDialog->CancelError = true; });
    Ignore([this] { dlgCommonDialog->Flags = cdlPDReturnDC + cdlPDNoPageNums; });
    Ignore([this] {
        // Adding works like setting the bit because Flags was assigned afresh just before, without
        // cdlPDSelection.
        if (active(*this).rtfText->SelLength() != 0) dlgCommonDialog->Flags += cdlPDSelection;
    });
    bool cancelled = false;
    Ignore([&] {
        try {
            dlgCommonDialog->ShowPrinter();
        } catch (const RuntimeError& e) {
            // Notes a cancel before the rethrown error is swallowed by the surrounding Ignore;
            // otherwise printing would go ahead after Cancel.
            cancelled = e.Number == errCancel;
            throw;
        }
    });
    if (cancelled) return;
    Ignore([this] { active(*this).rtfText->SelPrint(dlgCommonDialog->hDC()); });
}

// Unloads the form instead of ending the program directly, so that Form_Unload can store the
// placement.
void frmMain::mnuFileExit_Click() { Unload(); }
