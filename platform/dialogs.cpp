/*
 * Shows message boxes and input boxes, or lets a scripted answer stand in for them. MsgBox and
 * InputBox each pack their arguments into a DialogRequest and pass it to ScriptedAnswer first; a
 * Qt dialog is built only when that returns nothing, and then runs modally until the user ends it.
 * The installed answerer is state shared by the whole process.
 */
#include "dialogs.h"

#include "runtime.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Built on the first call, so an answerer can be installed even during static initialization
// elsewhere.
DialogAnswerer& answerer() {
    static DialogAnswerer a;
    return a;
}
}  // namespace

void SetDialogAnswerer(DialogAnswerer a) { answerer() = std::move(a); }

std::optional<DialogAnswer> ScriptedAnswer(const DialogRequest& request) {
    if (!answerer()) return std::nullopt;
    return answerer()(request);
}

QString AppTitle() { return QStringLiteral("Quindle"); }

// style packs three fields: the low four bits pick the buttons, the next four the icon, and the
// bits for 256 and 512 the default button. For example, 292 = 256 + 32 + 4 gives Yes and No, the
// question icon, and No as the default.
int MsgBox(const QString& prompt, int style, const QString& title) {
    DialogRequest req;
    req.kind = DialogRequest::MessageBox;
    req.text = prompt;
    req.title = title.isEmpty() ? AppTitle() : title;
    req.style = style;
    if (auto a = ScriptedAnswer(req)) return a->button;

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(req.title);
    box.setText(prompt);
    switch (style & 0xF0) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton qt; int result; };
    const std::vector<B> buttons = [style]() -> std::vector<B> {
        switch (style & 0x0F) {
        case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        case vbAbortRetryIgnore:
            return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        default: return {{QMessageBox::Ok, vbOK}};
        }
    }();
    for (const B& b : buttons) box.addButton(b.qt);
    const size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    // A position past the last button, such as the third of a Yes/No box, is ignored here and Qt
    // picks the default.
    if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B& b : buttons)
        if (b.qt == clicked) return b.result;
    // Closed by Esc or the close box: the platform's cancel button, or the only one.
    for (const B& b : buttons)
        if (b.result == vbCancel) return vbCancel;
    // A Yes/No or Abort/Retry/Ignore box that gets here returns vbCancel although it has no such
    // button.
    return buttons.size() == 1 ? buttons[0].result : vbCancel;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 double xTwips, double yTwips, bool hidden) {
    DialogRequest req;
    req.kind = DialogRequest::InputBox;
    req.text = prompt;
    req.title = title.isEmpty() ? AppTitle() : title;
    req.fileName = defaultText;
    req.xTwips = xTwips;
    req.yTwips = yTwips;
    req.hidden = hidden;
    if (auto a = ScriptedAnswer(req)) return a->text;

    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(req.title);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(prompt, &dlg));
    auto* edit = new QLineEdit(defaultText, &dlg);
    if (hidden) edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(bb);
    QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Both coordinates must be zero or more; a single negative one leaves the placement to Qt.
    if (xTwips >= 0 && yTwips >= 0) dlg.move(TwipsToPixelsX(xTwips), TwipsToPixelsY(yTwips));
    edit->setFocus();
    // Cancel and an OK on an empty field both yield a string for which isEmpty() is true.
    if (dlg.exec() != QDialog::Accepted) return QString();
    return edit->text();
}
