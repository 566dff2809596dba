/*
 * The constructor lays out the window from a Design, loading the form enables the timer, and each
 * tick moves the bar until the window unloads itself. The two derived forms differ only in the
 * sizes, caption and interval they pass.
 */
#include "frmProgress.h"

ProgressWindow::ProgressWindow(const Design& d) {
    setBorderless(true);
    setDialogFrame(true);
    setShowInTaskbar(false);
    setFixedInnerSize(d.width, d.height);
    CenterOnScreen = true;
    Label1 = new Label(this, QStringLiteral("Label1"), QString::fromLatin1(d.caption), d.labelLeft, d.labelTop);
    ProgressBar1 = new ProgressBar(this, QStringLiteral("ProgressBar1"), d.barLeft, d.barTop, d.barWidth, d.barHeight);
    ProgressBar1->setMax(10);
    ProgressBar1->setMin(0);
    Timer1 = new Timer(this, QStringLiteral("Timer1"), d.intervalMs, true);
    Timer1->OnTimer = [this] { Timer1_Timer(); };
}

void ProgressWindow::Form_Load() {
    ProgressBar1->setEnabled(true);
    Timer1->setEnabled(true);
}

void ProgressWindow::Timer1_Timer() {
    const float next = ProgressBar1->Value() + 1.0f;
    ProgressBar1->setValue(next);
    ProgressBar1->Refresh();
    // Whole numbers this small are exact in a float, so the equality test is reached. From 0 that
    // takes ten ticks: about 3 seconds at 300 ms, 1 second at 100 ms.
    if (ProgressBar1->Max() == ProgressBar1->Value()) Unload();
}

frmEncrypt::frmEncrypt() : ProgressWindow({5145, 1455, "Encrypting:", 360, 240, 360, 600, 4575, 375, 300}) {}

frmDecrypt::frmDecrypt() : ProgressWindow({5025, 1305, "Decrypting:", 120, 120, 120, 480, 4815, 375, 100}) {}
