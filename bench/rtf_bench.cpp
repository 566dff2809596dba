// Loads an RTF file into the rich-text control and saves it again, timing each.
//   rtf_bench IN.rtf OUT.rtf   prints "load_s=... save_s=... chars=..."
#include "RichTextBox.h"
#include "runtime.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rtf_bench IN.rtf OUT.rtf\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RichTextBox box;
    try {
        QElapsedTimer t;
        t.start();
        box.LoadFile(QString::fromLocal8Bit(argv[1]));
        const double load = t.nsecsElapsed() / 1e9;
        t.restart();
        box.SaveFile(QString::fromLocal8Bit(argv[2]));
        const double save = t.nsecsElapsed() / 1e9;
        std::printf("load_s=%.3f save_s=%.3f chars=%d\n", load, save, box.document()->characterCount());
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.Number, qPrintable(e.Description));
        return 1;
    }
    return 0;
}
