/*
 * Splits the path at its last slash, then either checks one literal name or reads the directory,
 * filters and sorts its names and returns the first regular file. An unreadable directory gives
 * the same empty text as no match.
 */
#include "Dir.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
bool isRegularFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// '*' any run, '?' any one byte. Backtracks only to the last star, so the
// work stays bounded by name length times pattern length.
bool matches(const QByteArray& pattern, const QByteArray& name) {
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // On a mismatch the last star takes one more byte and matching resumes behind it. With
            // "a*bc" and "abbc", 'c' fails on the second 'b', so the star takes the first 'b' and
            // "bc" then fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

QString Dir(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray native = QFile::encodeName(p);
    if (native.isEmpty() || native.contains('\0')) return QString();
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArrayLiteral(".") : (slash == 0 ? QByteArrayLiteral("/") : native.left(slash));
    const QByteArray pattern = native.mid(slash + 1);
    if (pattern.isEmpty()) return QString();

    if (!pattern.contains('*') && !pattern.contains('?'))
        return isRegularFile(native) ? QFile::decodeName(pattern) : QString();

    DIR* d = ::opendir(dir.constData());
    if (!d) return QString();
    std::vector<QByteArray> found;
    // Handled apart because matches would insist on a dot in the name.
    const bool everything = pattern == "*.*";
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.') && !pattern.startsWith('.')) continue;
        if (everything || matches(pattern, name)) found.push_back(name);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting by bytes makes the result repeatable.
    std::sort(found.begin(), found.end());
    for (const QByteArray& name : found)
        if (isRegularFile(dir + '/' + name)) return QFile::decodeName(name);
    return QString();
}
