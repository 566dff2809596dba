// libFuzzer target for the RTF reader: any bytes must read without a crash,
// hang or leak, and what the writer then writes must read back to the same text.
#include "rtf_reader.h"
#include "rtf_writer.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // fonts need one
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf(bytes, c);

    QTextDocument back;
    QTextCursor b(&back);
    ReadRtf(WriteRtf(doc), b);
    if (back.toRawText() != doc.toRawText()) {
        std::fprintf(stderr, "written RTF reads back differently\n");
        std::abort();
    }
    return 0;
}
