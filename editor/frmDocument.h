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

protected:
    void Form_Load() override;
    void Form_Resize() override;

private:
    void rtfText_Change();
    void rtfText_SelChange();
};
