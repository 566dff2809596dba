#include "CommonDialog.h"
#include "dialogs.h"
#include "runtime.h"
#include <QPrinter>
CommonDialog::CommonDialog() = default;
CommonDialog::~CommonDialog() = default;
namespace {
void fileDialog(CommonDialog& d, DialogRequest::Kind kind) {
    DialogRequest r; r.kind = kind; r.title = d.DialogTitle; r.filter = d.Filter; r.fileName = d.FileName; r.flags = d.Flags; r.cancelError = d.CancelError;
    auto a = ScriptedAnswer(r);
    d.FileName = a ? a->fileName : QString();
    if (d.FileName.isEmpty() && d.CancelError) Raise(errCancel);
}
}
void CommonDialog::ShowOpen() { fileDialog(*this, DialogRequest::Open); }
void CommonDialog::ShowSave() { fileDialog(*this, DialogRequest::Save); }
void CommonDialog::ShowPrinter() {
    DialogRequest r; r.kind = DialogRequest::Printer; r.title = DialogTitle; r.flags = Flags; r.cancelError = CancelError;
    auto a = ScriptedAnswer(r);
    if (!a || a->cancelled) { if (CancelError) Raise(errCancel); return; }
    printer_ = std::make_unique<QPrinter>();
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(a->printToFile);
}
QPrinter* CommonDialog::hDC() const { if (!printer_) Raise(errNoObject); return printer_.get(); }
