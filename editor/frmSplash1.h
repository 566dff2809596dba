#pragma once

#include "controls.h"

// Shown at start for three seconds, before the main window exists.
class frmSplash1 : public Form {
    Q_OBJECT
public:
    frmSplash1();

    Timer* Timer1;
    Label* Label1;
    Label* Label3;
    Label* Label2[4];

private:
    void Timer1_Timer();
};
