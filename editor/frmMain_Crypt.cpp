#include "frmMain.h"

void frmMain::mnuEncrypt_Click() { RunEncryptCommand(); }
void frmMain::mnuDecrypt_Click() { RunDecryptCommand(); }
void frmMain::RunEncryptCommand() {}
void frmMain::RunDecryptCommand() {}
void frmMain::EncryptWithTool(const QString&, const QString&, const QString&) {}
void frmMain::DecryptWithTool(const QString&, const QString&, const QString&) {}
