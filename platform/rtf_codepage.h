// 8-bit text in RTF: the code pages a document names (\ansicpgN, \mac, \pc,
// \pca, a font's \fcharsetN or \cpgN) and the Symbol font's characters.
#pragma once

#include <QByteArray>
#include <QString>

#include <iconv.h>

#include <bitset>
#include <vector>

// A symbol font's bytes stand for the private-use codes U+F000 + the byte.
constexpr int kSymbolCodePage = 42;

// The code page of \fcharsetN; 0 for a charset that names none, so that the
// document's code page applies.
int CharsetCodePage(int charset);

// The character that U+F020..U+F0FF stands for in the Symbol font, or 0 when
// it stands for none (the code then stays as it is).
char16_t SymbolFontChar(char16_t u);

// Decodes with glibc's iconv, one converter kept open per code page.
class CodePageDecoder {
public:
    CodePageDecoder() = default;
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;
    ~CodePageDecoder();

    // Appends the text of the bytes. A code page we do not know reads as
    // Windows-1252; a byte the code page lacks, or a double-byte character
    // that the bytes cut off, reads as U+FFFD.
    void Decode(int codePage, const QByteArray& bytes, QString& out);

    // True when the byte begins a character of two bytes in the code page.
    bool IsLeadByte(int codePage, unsigned char b);

private:
    struct Converter {
        int codePage;
        iconv_t cd;               // (iconv_t)-1 where iconv lacks the code page
        std::bitset<128> lead;    // of the bytes 0x80-0xFF
    };
    const Converter& Open(int codePage);
    std::vector<Converter> open_;
};
