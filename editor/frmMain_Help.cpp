/*
 * Shows the about box modally over the main window, creating it when none exists yet.
 */
#include "frmMain.h"

#include "frmAbout.h"

void frmMain::mnuHelpAbout_Click() {
    if (!AboutBox) AboutBox = new frmAbout;
    AboutBox->Show(vbModal, this);
}
