#include "frmMain.h"

void frmMain::mnuHelpAbout_Click() {}
