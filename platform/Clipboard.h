#pragma once
#include <QString>
namespace Clipboard { QString GetText(); void SetText(const QString& text); }
