/*
 * Converts between Windows-1252 bytes and Qt strings one character at a time; both directions
 * share kHigh, read by index when decoding and searched by value when encoding.
 */
#include "cp1252.h"

namespace {
// 0x80..0x9F; the rest of the set equals Latin-1. 0 marks the five unassigned codes,
// which map to the C1 control of the same value.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}  // namespace

QChar FromCp1252(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return QChar(kHigh[b - 0x80]);
    return QChar(b);
}

QString FromCp1252(const QByteArray& bytes) {
    // One byte gives one UTF-16 unit, so the loop fills the whole uninitialized buffer.
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (char c : bytes) *out++ = FromCp1252(static_cast<unsigned char>(c));
    return s;
}

QByteArray ToCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { out.append(static_cast<char>(u)); continue; }
        char c = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == u && u != 0) { c = static_cast<char>(0x80 + k); break; }
        // U+0081 has a 0 in its slot and goes back to byte 0x81; U+0080, whose slot holds U+20AC,
        // stays '?'.
        if (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0) c = static_cast<char>(u);
        // Skips the low half, so a surrogate pair gives one '?' instead of two.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        out.append(c);
    }
    return out;
}
