#include "rtf_codepage.h"

#include "cp1252.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

// The code pages RTF documents name that keep ASCII as it is (so a raw
// ASCII byte after a character means itself), by the names glibc gives them.
// Windows-1252 is not here: cp1252 reads it without a converter.
bool IconvName(int cp, char (&name)[24]) {
    const char* mac = nullptr;
    switch (cp) {
    case 10000: mac = "MACINTOSH"; break;
    case 10007: mac = "MAC-CYRILLIC"; break;
    case 10029: mac = "MAC-CENTRALEUROPE"; break;
    case 10079: mac = "MAC-IS"; break;
    default: break;
    }
    if (mac) {
        std::snprintf(name, sizeof name, "%s", mac);
        return true;
    }
    static constexpr int kPages[] = {437,  737,  775,  850,  852,  855,  857,  860,  861,  862,  863,
                                     865,  866,  869,  874,  932,  936,  949,  950,  1250, 1251, 1253,
                                     1254, 1255, 1256, 1257, 1258, 1361};
    for (int p : kPages) {
        if (p == cp) {
            std::snprintf(name, sizeof name, "CP%d", cp);
            return true;
        }
    }
    return false;
}

const char16_t kSymbol[224] = {
#include "symbol_font.inc"
};

}  // namespace

int CharsetCodePage(int charset) {
    // \fcharsetN as RTF defines it.
    switch (charset) {
    case 0: return 1252;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // 1 (default), 3 and the rest
    }
}

char16_t SymbolFontChar(char16_t u) {
    if (u < 0xF020 || u > 0xF0FF) return 0;
    return kSymbol[u - 0xF020];
}

CodePageDecoder::~CodePageDecoder() {
    for (const Converter& c : open_)
        if (c.cd != kNone) iconv_close(c.cd);
}

const CodePageDecoder::Converter& CodePageDecoder::Open(int codePage) {
    static const Converter kUnknown{0, kNone, {}};
    for (const Converter& c : open_)
        if (c.codePage == codePage) return c;
    char name[24];
    if (codePage == 1252 || !IconvName(codePage, name)) return kUnknown;  // only known ones are kept: a few
    Converter c{codePage, kNone, {}};
    c.cd = iconv_open(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE", name);
    if (c.cd != kNone) {
        // A lead byte is one that iconv finds incomplete on its own.
        for (int b = 0x80; b <= 0xFF; ++b) {
            char byte = static_cast<char>(b);
            char* in = &byte;
            std::size_t inLeft = 1;
            char16_t unit[4];
            char* o = reinterpret_cast<char*>(unit);
            std::size_t oLeft = sizeof unit;
            if (iconv(c.cd, &in, &inLeft, &o, &oLeft) == static_cast<std::size_t>(-1) && errno == EINVAL)
                c.lead.set(b - 0x80);
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    open_.push_back(c);  // also when iconv lacks it: no second try
    return open_.back();
}

bool CodePageDecoder::IsLeadByte(int codePage, unsigned char b) {
    return b >= 0x80 && Open(codePage).lead.test(b - 0x80);
}

void CodePageDecoder::Decode(int codePage, const QByteArray& bytes, QString& out) {
    const iconv_t cd = codePage == 1252 ? kNone : Open(codePage).cd;
    if (cd == kNone) {
        out += FromCp1252(bytes);
        return;
    }
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    char16_t buffer[512];
    for (;;) {
        char* o = reinterpret_cast<char*>(buffer);
        std::size_t oLeft = sizeof buffer;
        // With the input done, one more call writes out what a stateful
        // code page still holds and resets it for the next piece.
        const bool flushing = inLeft == 0;
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &o, &oLeft) : iconv(cd, &in, &inLeft, &o, &oLeft);
        const int error = r == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(reinterpret_cast<const QChar*>(buffer), (o - reinterpret_cast<char*>(buffer)) / 2);
        if (error == E2BIG) continue;
        if (flushing) break;
        if (error == 0) continue;
        out.append(QChar(0xFFFD));
        if (error == EILSEQ) { ++in; --inLeft; }  // one byte the code page lacks
        else inLeft = 0;                          // a lead byte without its trail byte
    }
}
