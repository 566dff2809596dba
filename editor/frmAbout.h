#pragma once

#include "controls.h"

#include <QByteArray>
#include <cstdint>

// The about box; it can start the system information program.
class frmAbout : public Form {
    Q_OBJECT
public:
    frmAbout();

    PictureBox* Picture1;
    Label *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer;
    Label* Label2[4] = {};  // indexes 0, 2 and 3
    Line* Line1[2];
    CommandButton *cmdOK, *cmdSysInfo;

    void StartSysInfo();
    bool GetKeyValue(std::intptr_t& KeyRoot, QString& KeyName, QString& SubKeyRef, QString& KeyVal);

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();
};
