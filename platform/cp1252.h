// Windows-1252, the 8-bit character set of the tools' command line and of RTF's \'hh.
#pragma once

#include <QByteArray>
#include <QString>

QString FromCp1252(const QByteArray& bytes);
QChar FromCp1252(unsigned char byte);
// A character the set lacks becomes "?".
QByteArray ToCp1252(const QString& text);
