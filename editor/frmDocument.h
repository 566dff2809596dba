#pragma once

#include "forms.h"

class RichTextBox;
class frmMain;

// A document window: one rich-text control and the flag File, Close consults.
class frmDocument : public Form {
    Q_OBJECT
public:
    explicit frmDocument(frmMain* main);
    ~frmDocument() override;

    RichTextBox* rtfText;
    bool saved = false;

    // Before text changed since its last load or save is thrown away: asks
    // whether to save it, with this window active. True when the caller may go
    // on (nothing to lose, No, or Yes and saved); False for Cancel or a save
    // that did not happen.
    bool QuerySaveChanges();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Resize() override;

private:
    void rtfText_Change();
    void rtfText_SelChange();
};
