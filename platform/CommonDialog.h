// The main window's common dialog: open, save and printer dialogs over Qt's
// file and print dialogs, all asked through the dialog seam. Its settings keep
// their values from one use to the next until the caller sets them again.
#pragma once

#include "forms.h"

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

// Printer dialog flags.
constexpr int cdlPDAllPages = 0, cdlPDSelection = 1, cdlPDNoPageNums = 8, cdlPDReturnDC = 256;

class CommonDialog : public Control {
public:
    // Listed among the owner's controls when it has one.
    explicit CommonDialog(Window* owner = nullptr, const QString& name = QString());
    ~CommonDialog() override;

    QString FileName, DialogTitle, Filter;
    bool CancelError = false;
    int Flags = 0;

    // File dialogs: FileName is proposed and then replaced by the path chosen,
    // or emptied by a cancel (which raises 32755 when CancelError is on).
    void ShowOpen();
    void ShowSave();
    // Printer dialog: a cancel raises 32755 when CancelError is on. With
    // cdlPDReturnDC an OK leaves a device, kept until the next ShowPrinter.
    void ShowPrinter();
    // The printer chosen in the last printer dialog; error 91 when there is none.
    QPrinter* hDC() const;

private:
    void showFile(bool save);

    std::unique_ptr<QPrinter> printer_;
    bool hasDevice_ = false;
};

// A filter of "Description|pattern|Description|pattern..." (patterns joined by
// ";") as Qt name filters: "Description (patterns)", with "*.*" meaning every
// file. A description without a pattern lists every file.
QStringList QtNameFilters(const QString& filter);
