// The directory search for normal files.
#pragma once

#include <QString>

// The name (without its directory) of the first regular file that path
// matches, or the empty text. '*' and '?' are wildcards in the last component
// only ("*.*" matches every name); names are compared as the file system
// does, case included; a wildcard search skips names beginning with '.'
// unless the pattern does too, and returns the first match in name order.
// A backslash in path is taken as '/'.
QString Dir(const QString& path);
