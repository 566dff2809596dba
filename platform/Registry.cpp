/*
 * Answers registry reads from a text file. RegOpenKeyExA parses the whole file and stores a copy
 * of the key's values under a new handle, RegQueryValueExA looks names up in that copy, and
 * RegCloseKey drops it. A change to the file is therefore seen through a handle only after the key
 * is opened again, while a query on a root reads the file each time. Key and value names are
 * folded to lower case on both sides of a lookup; the data keeps its case.
 */
#include "Registry.h"

#include "cp1252.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxFile = 1024 * 1024;

// The data is held in the byte form a query hands out, so no conversion is left for
// RegQueryValueExA.
struct Value {
    unsigned long type = REG_NONE;
    QByteArray data;
};

// Values by their name folded to lower case.
using Values = std::map<QByteArray, Value>;
// Keys by their full path (root name included) folded to lower case.
using Keys = std::map<QByteArray, Values>;

// A snapshot taken when the key was opened; the path is kept so that the handle can serve as the
// root of a further open.
struct OpenKey {
    QByteArray path;   // folded
    Values values;
};

// Guards openKeys and nextHandle; the file is also read while it is held.
QMutex mutex;
std::map<HKEY, OpenKey> openKeys;
// Goes up by 4 with each opened key and is not wound back on close, so a stale handle does not
// soon come to name another key.
HKEY nextHandle = 0x1000;

// Windows-1252 folding: ASCII and the Latin-1 letters, as the platform compares names.
QByteArray fold(const QByteArray& text) {
    QByteArray out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') c = static_cast<char>(u + 32);
        else if (u >= 0xC0 && u <= 0xDE && u != 0xD7) c = static_cast<char>(u + 32);
        else if (u == 0x8A || u == 0x8C || u == 0x8E) c = static_cast<char>(u + 16);
        else if (u == 0x9F) c = static_cast<char>(0xFF);
    }
    return out;
}

// Drops empty components, so "a\\b\" and "a\b" name the same key.
QByteArray normalizePath(const QByteArray& path) {
    // "\Software\\App\" becomes "software\app"; a path of nothing but backslashes becomes empty.
    QByteArray out;
    for (const QByteArray& component : path.split('\\')) {
        if (component.isEmpty()) continue;
        if (!out.isEmpty()) out += '\\';
        out += component;
    }
    return fold(out);
}

// The names are already lower case to match the folded paths in Keys. An empty result means the
// handle is not a root, which the callers use as their test.
QByteArray rootName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT: return QByteArrayLiteral("hkey_classes_root");
    case HKEY_CURRENT_USER: return QByteArrayLiteral("hkey_current_user");
    case HKEY_LOCAL_MACHINE: return QByteArrayLiteral("hkey_local_machine");
    case HKEY_USERS: return QByteArrayLiteral("hkey_users");
    default: return QByteArray();
    }
}

QString registryPath() {
    // A non-empty environment variable takes the place of the default location. It is looked up at
    // each read.
    const QByteArray env = qgetenv("QUINDLE_REGISTRY");
    if (!env.isEmpty()) return QFile::decodeName(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quindle/registry.ini");
}

// The whole file, or nothing when it is missing, not a regular file or too big.
QByteArray readRegistryFile() {
    const QByteArray path = QFile::encodeName(registryPath());
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the regular-file check then turns
    // away.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return QByteArray();
    QByteArray text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFile) {
        // One byte more than the limit, so that a file which grew after fstat shows up as too long
        // instead of being cut off unnoticed.
        text.resize(kMaxFile + 1);
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, static_cast<size_t>(text.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        text.resize(got > kMaxFile ? 0 : got);  // grew while we read: no keys
    }
    ::close(fd);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseHexNumber(const QByteArray& text, unsigned long& out) {
    // Eight digits are 32 bits, the width of a dword. On failure out is left as it was.
    if (text.isEmpty() || text.size() > 8) return false;
    unsigned long v = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    out = v;
    return true;
}

// "00,ff,1a" (blanks allowed around the pairs; empty gives no bytes).
bool parseHexBytes(const QByteArray& text, QByteArray& out) {
    out.clear();
    if (text.trimmed().isEmpty()) return true;
    for (const QByteArray& raw : text.split(',')) {
        const QByteArray pair = raw.trimmed();
        // Exactly two digits per pair, so "0,ff" is refused, and so is "00,ff," because the last
        // comma leaves an empty piece.
        if (pair.size() != 2 || hexDigit(pair[0]) < 0 || hexDigit(pair[1]) < 0) return false;
        out += static_cast<char>(hexDigit(pair[0]) * 16 + hexDigit(pair[1]));
    }
    return true;
}

// "TYPE:DATA" after the '='.
bool parseData(const QByteArray& text, Value& value) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return false;
    const QByteArray kind = text.left(colon).trimmed().toLower();
    const QByteArray rest = text.mid(colon + 1);
    if (kind == "sz") {
        value.type = REG_SZ;
        // The terminating zero is part of the data and counts in the size: "sz:abc" is stored as 4
        // bytes.
        value.data = ToCp1252(QString::fromUtf8(rest)) + '\0';
        return true;
    }
    if (kind == "dword") {
        unsigned long v = 0;
        if (!parseHexNumber(rest.trimmed(), v)) return false;
        value.type = REG_DWORD;
        value.data.clear();
        // Low byte first: "dword:1a2b" is stored as 2b 1a 00 00.
        for (int i = 0; i < 4; ++i) value.data += static_cast<char>((v >> (8 * i)) & 0xFF);
        return true;
    }
    unsigned long type = REG_BINARY;
    if (kind != "hex") {
        if (!kind.startsWith("hex(") || !kind.endsWith(')')) return false;
        // Takes what stands between the brackets: "hex(7)" has 6 characters, so mid(4, 1) gives
        // "7". Empty brackets fail in parseHexNumber.
        if (!parseHexNumber(kind.mid(4, kind.size() - 5), type)) return false;
    }
    value.type = type;
    return parseHexBytes(rest, value.data);
}

// '"name"' with \" and \\, or '@'; the rest after the '=' in *rest.
bool parseName(const QByteArray& line, QByteArray& name, QByteArray& rest) {
    name.clear();
    qsizetype i = 0;
    if (line.startsWith('@')) {
        i = 1;
    } else {
        if (!line.startsWith('"')) return false;
        for (i = 1;; ++i) {
            if (i >= line.size()) return false;
            const char c = line[i];
            if (c == '"') { ++i; break; }
            // A backslash before any other character is kept as it stands, so "a\b" needs no
            // doubling.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            name += line[i];
        }
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') return false;
    rest = line.mid(i + 1);
    while (!rest.isEmpty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove(0, 1);
    // For '@' the name stays empty, so the default value is found by querying an empty name.
    name = ToCp1252(QString::fromUtf8(name));
    return true;
}

// A line that can't be parsed is skipped by itself; the lines after it still count.
Keys parseRegistry(const QByteArray& text) {
    Keys keys;
    Values* current = nullptr;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) continue;
        if (trimmed.startsWith('[')) {
            // Cleared first, so values below a malformed header are dropped rather than added to
            // the key before it.
            current = nullptr;
            if (!trimmed.endsWith(']')) continue;
            const QByteArray path = normalizePath(ToCp1252(QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2))));
            // Creates the key even if no values follow, so an empty section can be opened. A
            // repeated section adds to the first, and a repeated value name replaces the earlier
            // value.
            if (!path.isEmpty()) current = &keys[path];
            continue;
        }
        if (!current) continue;
        QByteArray name, rest;
        Value value;
        // Leading blanks go, trailing ones belong to a text value.
        qsizetype start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        if (!parseName(line.mid(start), name, rest) || !parseData(rest, value)) continue;
        (*current)[fold(name)] = value;
    }
    return keys;
}

// Whether path is a key of the file: one with a section, or above one.
bool keyExists(const Keys& keys, const QByteArray& path) {
    if (keys.count(path)) return true;
    // The added backslash keeps "a\bc" from passing as a key below "a\b". As the map is sorted,
    // the first entry not less than this prefix settles the question.
    const QByteArray below = path + '\\';
    const auto it = keys.lower_bound(below);
    return it != keys.end() && it->first.startsWith(below);
}

}  // namespace

long RegOpenKeyExA(HKEY root, const QByteArray& subKey, unsigned long /*options*/, unsigned long /*samDesired*/,
                   HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&mutex);
    QByteArray base = rootName(root);
    if (base.isEmpty()) {
        // Not a root, so it must be a handle from an earlier open; the subkey is then taken
        // relative to that key's path.
        const auto it = openKeys.find(root);
        if (it == openKeys.end()) return ERROR_INVALID_HANDLE;
        base = it->second.path;
    }
    const QByteArray sub = normalizePath(subKey);
    const QByteArray path = sub.isEmpty() ? base : base + '\\' + sub;
    const Keys keys = parseRegistry(readRegistryFile());
    // A root always exists, even with an empty file.
    if (path != rootName(root) && !keyExists(keys, path)) return ERROR_FILE_NOT_FOUND;
    OpenKey key;
    key.path = path;
    // A key known only through the sections below it has no entry of its own and opens with no
    // values.
    if (const auto it = keys.find(path); it != keys.end()) key.values = it->second;
    const HKEY handle = nextHandle;
    nextHandle += 4;
    openKeys[handle] = key;
    *result = handle;
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const QByteArray& valueName, unsigned long* reserved, unsigned long* type,
                      unsigned char* data, unsigned long* dataSize) {
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&mutex);
    Values values;
    if (const auto it = openKeys.find(key); it != openKeys.end()) {
        values = it->second.values;
    } else if (!rootName(key).isEmpty()) {
        // A root can be queried without opening it, so there is no snapshot to use.
        const Keys keys = parseRegistry(readRegistryFile());
        if (const auto k = keys.find(rootName(key)); k != keys.end()) values = k->second;
    } else {
        return ERROR_INVALID_HANDLE;
    }
    const auto it = values.find(fold(valueName));
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = it->second;
    // The type is reported even if the buffer turns out too small.
    if (type) *type = value.type;
    const auto size = static_cast<unsigned long>(value.data.size());
    // Without a buffer this is a size query, letting the caller allocate before asking again.
    if (!data) {
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part. A 4-byte value and a 3-byte buffer give ERROR_MORE_DATA with the
    // size set to 4.
    if (size > *dataSize) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(data, value.data.constData(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
    // Roots are not in openKeys, so closing one succeeds and changes nothing.
    if (!rootName(key).isEmpty()) return ERROR_SUCCESS;
    QMutexLocker lock(&mutex);
    // Closing the same handle twice gives ERROR_INVALID_HANDLE the second time.
    return openKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
