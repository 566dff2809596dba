// Every dialog the editor shows goes through one seam: the program shows real
// Qt dialogs; a test installs an answerer that records what was asked and
// answers as the test says.
#pragma once

#include <QString>
#include <functional>
#include <optional>

struct DialogRequest {
    enum Kind { MessageBox, InputBox, Open, Save, Printer };
    Kind kind = MessageBox;
    QString text;          // message or prompt
    QString title;
    int style = 0;         // message box: buttons + icon + default button
    int flags = 0;         // common dialog flags
    QString fileName;      // file dialogs: the name proposed; input box: the default text
    QString filter;        // file dialogs
    bool cancelError = false;
    double xTwips = -1;    // input box: upper-left corner on the screen, twips
    double yTwips = -1;
    bool hidden = false;   // input box: typed characters hidden
};

struct DialogAnswer {
    int button = 1;        // message box: the button chosen (vbOK, vbYes, ...)
    QString text;          // input box: the text typed; empty for Cancel
    QString fileName;      // file dialogs: the path chosen; empty for Cancel
    bool cancelled = false;    // printer dialog: cancelled
    QString printToFile;   // printer dialog: a PDF file that the device prints into
};

using DialogAnswerer = std::function<DialogAnswer(const DialogRequest&)>;

// Installs the answerer (tests); an empty one brings the real dialogs back.
void SetDialogAnswerer(DialogAnswerer answerer);
// The scripted answer when an answerer is installed, else nothing.
std::optional<DialogAnswer> ScriptedAnswer(const DialogRequest& request);

// Message box buttons and results.
enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The application's title, under which settings are filed and which titles a
// message box that is given none.
QString AppTitle();

int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// An input box whose upper-left corner lies at (x, y) twips from the screen's
// corner. OK gives the typed text, Cancel the empty text.
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 double xTwips, double yTwips, bool hidden);
