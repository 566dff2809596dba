/*
 * Builds the splash window entirely in its constructor: background picture, title, version and
 * four credit labels. A 3000 ms timer then unloads it, with no other step needed from the caller.
 */
#include "frmSplash1.h"

frmSplash1::frmSplash1() {
    setBorderless(true);
    setFixedInnerSize(6000, 4710);
    setBackColor(QColor(0, 0, 255));
    setBackPicture(QPixmap(QStringLiteral(":/splash.png")));
    CenterOnScreen = true;

    Timer1 = new Timer(this, QStringLiteral("Timer1"), 3000, true);
    Timer1->OnTimer = [this] { Timer1_Timer(); };

    const QColor black(0, 0, 0), white(255, 255, 255), blue(0, 0, 255);
    Label1 = new Label(this, QStringLiteral("Label1"), QStringLiteral("Quindle"), 1920, 720);
    Label1->setFont(DesignFont(QStringLiteral("PanRoman"), 15.75, true));
    Label1->setColors(black, white);
    Label3 = new Label(this, QStringLiteral("Label3"), QStringLiteral("Version 1.0"), 960, 2640);
    Label3->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    Label3->setColors(black, white);

    struct Credit { const char* text; double left, top; };
    // Two rows of a caption and its value: the captions share left 2760 and the values left 3600,
    // at tops 4080 and 4320.
    const Credit credits[4] = {
        {"Author:", 2760, 4080},
        {"Quindle developers", 3600, 4080},
        {"Mail:", 2760, 4320},
        {"quindle@example.org", 3600, 4320},
    };
    for (int i = 0; i < 4; ++i) {
        // The index goes into the control name, so the four labels are "Label2(0)" to "Label2(3)".
        Label2[i] = new Label(this, QStringLiteral("Label2(%1)").arg(i), QString::fromLatin1(credits[i].text),
                              credits[i].left, credits[i].top);
        // Only the last entry, the mail address, is drawn in blue.
        Label2[i]->setColors(i == 3 ? blue : black, white);
    }
}

void frmSplash1::Timer1_Timer() { Unload(); }
