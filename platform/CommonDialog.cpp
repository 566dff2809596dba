#include "CommonDialog.h"

#include "dialogs.h"
#include "runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    if (filter.isEmpty()) return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); i += 2) {
        const bool hasPattern = i + 1 < parts.size();
        if (!hasPattern && parts[i].trimmed().isEmpty()) break;  // a trailing "|"
        QStringList patterns;
        if (hasPattern) {
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString t = p.trimmed();
                if (t.isEmpty()) continue;
                // "*.*" lists every file on the desktop platform; here a name
                // need not have a dot.
                patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
            }
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        const QString joined = patterns.join(QLatin1Char(' '));
        const QString desc = parts[i].trimmed().isEmpty() ? joined : parts[i];
        // The dialog shows the description only (HideNameFilterDetails), so
        // the user sees the caller's text while Qt matches our patterns.
        result << QStringLiteral("%1 (%2)").arg(desc, joined);
    }
    return result;
}

namespace {
// Keeps a widget disabled whatever its dialog does with it later.
class KeepDisabled : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isEnabled()) w->setEnabled(false);
        return false;
    }
};
}  // namespace

CommonDialog::CommonDialog(Window* owner, const QString& name)
    : Control(owner, name, QStringLiteral("CommonDialog")) {}
CommonDialog::~CommonDialog() = default;

void CommonDialog::ShowOpen() { showFile(false); }
void CommonDialog::ShowSave() { showFile(true); }

void CommonDialog::showFile(bool save) {
    DialogRequest req;
    req.kind = save ? DialogRequest::Save : DialogRequest::Open;
    req.title = DialogTitle;
    req.filter = Filter;
    req.fileName = FileName;
    req.flags = Flags;
    req.cancelError = CancelError;

    QString chosen;
    if (auto a = ScriptedAnswer(req)) {
        chosen = a->fileName;
    } else {
        QFileDialog dlg(QApplication::activeWindow());
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A typed name that does not exist is returned as it is; the caller
        // finds out when it loads it.
        dlg.setFileMode(QFileDialog::AnyFile);
        // The save dialog replaces a file without asking, as the caller expects.
        if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.setWindowTitle(!DialogTitle.isEmpty() ? DialogTitle
                           : save ? QCoreApplication::translate("QFileDialog", "Save As")
                                  : QCoreApplication::translate("QFileDialog", "Open"));
        const QStringList filters = QtNameFilters(Filter);
        if (!filters.isEmpty()) {
            dlg.setOption(QFileDialog::HideNameFilterDetails);
            dlg.setNameFilters(filters);
        }
        if (!FileName.isEmpty()) dlg.selectFile(FileName);
        if (dlg.exec() == QDialog::Accepted) chosen = dlg.selectedFiles().value(0);
    }

    FileName = chosen;
    if (chosen.isEmpty() && CancelError) Raise(errCancel);
}

void CommonDialog::ShowPrinter() {
    hasDevice_ = false;

    DialogRequest req;
    req.kind = DialogRequest::Printer;
    req.title = DialogTitle;
    req.flags = Flags;
    req.cancelError = CancelError;

    const QPrinter::PrintRange range = (Flags & cdlPDSelection) ? QPrinter::Selection : QPrinter::AllPages;
    bool cancelled = false;
    if (auto a = ScriptedAnswer(req)) {
        cancelled = a->cancelled;
        if (!cancelled) {
            // A fresh device per answer: an earlier answer's PDF never
            // receives a later print.
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (!a->printToFile.isEmpty()) {
                printer_->setOutputFormat(QPrinter::PdfFormat);
                printer_->setOutputFileName(a->printToFile);
            }
            printer_->setPrintRange(range);
        }
    } else {
        // The same printer from one dialog to the next, so the user's choices stay.
        if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dlg(printer_.get(), QApplication::activeWindow());
        if (!DialogTitle.isEmpty()) dlg.setWindowTitle(DialogTitle);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, !(Flags & cdlPDNoPageNums));
        // With CUPS, Qt offers "Pages from" even without PrintPageRange (the
        // print service would pick the pages); the caller asked for no page
        // range at all, and a PDF would ignore it anyway.
        if (Flags & cdlPDNoPageNums) {
            if (auto* pages = dlg.findChild<QWidget*>(QStringLiteral("printRange"))) {
                pages->setEnabled(false);
                pages->installEventFilter(new KeepDisabled(&dlg));
            }
        }
        dlg.setPrintRange((Flags & cdlPDSelection) ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
        cancelled = dlg.exec() != QDialog::Accepted;
    }

    if (cancelled) {
        if (CancelError) Raise(errCancel);
        return;
    }
    hasDevice_ = (Flags & cdlPDReturnDC) != 0;
}

QPrinter* CommonDialog::hDC() const {
    if (!hasDevice_ || !printer_) Raise(errNoObject);
    return printer_.get();
}
