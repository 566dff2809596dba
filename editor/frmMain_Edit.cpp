// Window, View and Edit commands, and the toolbar.
#include "frmMain.h"

#include "Clipboard.h"
#include "RichTextBox.h"
#include "frmDocument.h"
#include "runtime.h"

namespace {
// The rich-text control of the active document window; error 91 when there is none.
RichTextBox& activeText(const frmMain& main) {
    frmDocument* doc = main.ActiveDocument();
    if (!doc) Raise(errNoObject);
    return *doc->rtfText;
}
}  // namespace

void frmMain::mnuWindowNewWindow_Click() { OpenNewDocument(); }
void frmMain::mnuWindowCascade_Click() { Arrange(vbCascade); }
void frmMain::mnuWindowTileHorizontal_Click() { Arrange(vbTileHorizontal); }
void frmMain::mnuWindowTileVertical_Click() { Arrange(vbTileVertical); }
void frmMain::mnuWindowArrangeIcons_Click() { Arrange(vbArrangeIcons); }

void frmMain::mnuViewToolbar_Click() {
    mnuViewToolbar->setChecked(!mnuViewToolbar->Checked());
    tbToolBar->setVisible(mnuViewToolbar->Checked());
}

void frmMain::mnuViewStatusBar_Click() {
    mnuViewStatusBar->setChecked(!mnuViewStatusBar->Checked());
    sbStatusBar->setVisible(mnuViewStatusBar->Checked());
}

void frmMain::mnuViewRefresh_Click() {
    frmDocument* doc = ActiveDocument();
    if (!doc) return;
    doc->rtfText->Refresh();
}

// The clipboard carries the selection's RTF markup as plain text.
void frmMain::mnuEditCopy_Click() {
    Ignore([this] { Clipboard::SetText(activeText(*this).SelRTF()); });
}

void frmMain::mnuEditCut_Click() {
    Ignore([this] { Clipboard::SetText(activeText(*this).SelRTF()); });
    Ignore([this] { activeText(*this).setSelText(QString()); });
}

void frmMain::mnuEditPaste_Click() {
    Ignore([this] {
        const QString text = Clipboard::GetText();
        activeText(*this).setSelRTF(text);
    });
}

namespace {
// Logical negation that keeps a mixed selection mixed.
std::optional<bool> negated(std::optional<bool> v) {
    if (!v) return std::nullopt;
    return !*v;
}
}  // namespace

void frmMain::tbToolBar_ButtonClick(Button& button) {
    // Every error is ignored: a failing command ends silently.
    Ignore([&] {
        const QString key = button.Key();
        using Get = std::optional<bool> (RichTextBox::*)() const;
        using Set = void (RichTextBox::*)(std::optional<bool>);
        auto toggle = [&](Get get, Set set) {
            Ignore([&] {
                RichTextBox& t = activeText(*this);
                (t.*set)(negated((t.*get)()));
            });
            Ignore([&] {
                const std::optional<bool> now = (activeText(*this).*get)();
                button.setValue(now.value_or(false) ? tbrPressed : tbrUnpressed);
            });
        };
        if (key == QLatin1String("New")) OpenNewDocument();
        else if (key == QLatin1String("Open")) mnuFileOpen_Click();
        else if (key == QLatin1String("Save")) {
            // A document that could not be written is reported as File, Save
            // reports it; with no document window the button stays silent.
            if (ActiveDocument()) RunHandler([this] { mnuFileSave_Click(); });
        }
        else if (key == QLatin1String("Print")) mnuFilePrint_Click();
        else if (key == QLatin1String("Cut")) mnuEditCut_Click();
        else if (key == QLatin1String("Copy")) mnuEditCopy_Click();
        else if (key == QLatin1String("Paste")) mnuEditPaste_Click();
        else if (key == QLatin1String("Bold")) toggle(&RichTextBox::SelBold, &RichTextBox::setSelBold);
        else if (key == QLatin1String("Italic")) toggle(&RichTextBox::SelItalic, &RichTextBox::setSelItalic);
        else if (key == QLatin1String("Underline")) toggle(&RichTextBox::SelUnderline, &RichTextBox::setSelUnderline);
        else if (key == QLatin1String("Align Left")) activeText(*this).setSelAlignment(0);
        else if (key == QLatin1String("Center")) activeText(*this).setSelAlignment(2);
        else if (key == QLatin1String("Align Right")) activeText(*this).setSelAlignment(1);
        else if (key == QLatin1String("Encrypt")) RunEncryptCommand();
        else if (key == QLatin1String("Decrypt")) RunDecryptCommand();
    });
}
