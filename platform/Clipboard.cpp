#include "Clipboard.h"

#include "runtime.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
constexpr int errNoClipboard = 521;

QClipboard* clipboard() {
    // Without a GUI application Qt has no clipboard to give.
    QClipboard* c = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!c) Raise(errNoClipboard, QStringLiteral("Can't open Clipboard"));
    return c;
}
}  // namespace

namespace Clipboard {
QString GetText() { return clipboard()->text(QClipboard::Clipboard); }
void SetText(const QString& text) { clipboard()->setText(text, QClipboard::Clipboard); }
}  // namespace Clipboard
