#include "Clipboard.h"
#include <QClipboard>
#include <QGuiApplication>
namespace Clipboard {
QString GetText() { return QGuiApplication::clipboard()->text(); }
void SetText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
}
