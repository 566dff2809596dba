#include "frmMain.h"

void frmMain::mnuFileNew_Click() {}
void frmMain::mnuFileOpen_Click() {}
void frmMain::mnuFileClose_Click() {}
void frmMain::mnuFileSave_Click() {}
void frmMain::mnuFileSaveAs_Click() {}
void frmMain::mnuFilePageSetup_Click() {}
void frmMain::mnuFilePrint_Click() {}
void frmMain::mnuFileExit_Click() {}
