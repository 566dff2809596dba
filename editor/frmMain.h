#pragma once

#include "menus.h"

class CommonDialog;
class frmAbout;
class frmDocument;
class FileSystemObject;

// The main window: menus, toolbar and status bar around the document windows.
class frmMain : public MDIForm {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // The start directory: the current directory when the window loaded.
    QString dirname;

    // Opens a new, empty document window "Document N"; it is shown and active on return.
    void OpenNewDocument();
    // The active document window, or null; asked afresh each time.
    frmDocument* ActiveDocument() const;

    CommonDialog* dlgCommonDialog;
    StatusBar* sbStatusBar;
    ImageList* imlToolbarIcons;
    Toolbar* tbToolBar;

    Menu *mnuFile, *mnuFileNew, *mnuFileOpen, *mnuFileClose, *mnuFileBar0, *mnuFileSave, *mnuFileSaveAs,
        *mnuFileBar1, *mnuFilePageSetup, *mnuFilePrintPreview, *mnuFilePrint, *mnuFileBar4, *mnuFileMRU[3],
        *mnuFileBar5, *mnuFileExit;
    Menu *mnuEdit, *mnuEditCut, *mnuEditCopy, *mnuEditPaste;
    Menu *mnuView, *mnuViewToolbar, *mnuViewStatusBar, *mnuViewBar0, *mnuViewRefresh;
    Menu *mnuWindow, *mnuWindowNewWindow, *mnuWindowBar0, *mnuWindowCascade, *mnuWindowTileHorizontal,
        *mnuWindowTileVertical, *mnuWindowArrangeIcons;
    Menu *mnuHelp, *mnuHelpAbout;
    Menu *mnuControl, *mnuEncrypt, *mnuDecrypt;

    // File
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePageSetup_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    // Edit, View, Window
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewRefresh_Click();
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    // Help
    void mnuHelpAbout_Click();
    // Control
    void mnuEncrypt_Click();
    void mnuDecrypt_Click();
    void RunEncryptCommand();
    void RunDecryptCommand();
    void EncryptWithTool(const QString& source, const QString& destination, const QString& key);
    void DecryptWithTool(const QString& source, const QString& destination, const QString& key);

    void tbToolBar_ButtonClick(Button& button);

    // Made at its first showing and reused.
    frmAbout* AboutBox = nullptr;
    // Made at its first use by Encrypt or Decrypt, kept until the window goes.
    FileSystemObject* FileSystem = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload() override;

private:
    int DocumentCount = 0;
};
