#pragma once

#include "controls.h"

// The two progress windows of Encrypt and Decrypt are built alike: a label, a
// bar from 0 to 10 and a timer that fills it a tenth a tick and then closes the
// window. They measure time only.
class ProgressWindow : public Form {
    Q_OBJECT
public:
    struct Design {
        double width, height;
        const char* caption;
        double labelLeft, labelTop;
        double barLeft, barTop, barWidth, barHeight;
        int intervalMs;
    };
    explicit ProgressWindow(const Design& design);

    Label* Label1;
    ProgressBar* ProgressBar1;
    Timer* Timer1;

protected:
    void Form_Load() override;

private:
    void Timer1_Timer();
};

class frmEncrypt : public ProgressWindow {
    Q_OBJECT
public:
    frmEncrypt();
};

class frmDecrypt : public ProgressWindow {
    Q_OBJECT
public:
    frmDecrypt();
};
