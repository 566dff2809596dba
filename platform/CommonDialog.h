#pragma once
// Provisional: replaced by the platform's full common dialog.
#include <QString>
#include <memory>
class QPrinter;
constexpr int cdlPDAllPages = 0, cdlPDSelection = 1, cdlPDNoPageNums = 8, cdlPDReturnDC = 256;
class CommonDialog {
public:
    CommonDialog();
    ~CommonDialog();
    QString FileName, DialogTitle, Filter;
    bool CancelError = false;
    int Flags = 0;
    void ShowOpen();
    void ShowSave();
    void ShowPrinter();
    QPrinter* hDC() const;
private:
    std::unique_ptr<QPrinter> printer_;
};
