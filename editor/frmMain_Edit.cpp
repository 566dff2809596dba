#include "frmMain.h"

void frmMain::mnuEditCut_Click() {}
void frmMain::mnuEditCopy_Click() {}
void frmMain::mnuEditPaste_Click() {}
void frmMain::mnuViewToolbar_Click() {}
void frmMain::mnuViewStatusBar_Click() {}
void frmMain::mnuViewRefresh_Click() {}
void frmMain::mnuWindowNewWindow_Click() {}
void frmMain::mnuWindowCascade_Click() {}
void frmMain::mnuWindowTileHorizontal_Click() {}
void frmMain::mnuWindowTileVertical_Click() {}
void frmMain::mnuWindowArrangeIcons_Click() {}
void frmMain::tbToolBar_ButtonClick(Button&) {}
