// Opens one file in the editor's real windows and reports the time until the
// window is shown and painted, and the peak memory of the process.
//   open_bench open FILE     File, Open into the active document window
//   open_bench result FILE   a result window as Encrypt and Decrypt open it
// prints "shown_s=... settled_s=... longest_s=... peak_rss_kib=... chars=... height_px=...
// width_px=... ok=0|1" (the laid-out height: Qt's layout never finishes past 8,388,607)
#include "Module1.h"
#include "RichTextBox.h"
#include "dialogs.h"
#include "frmDocument.h"
#include "frmMain.h"
#include "runtime.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "result") != 0)) {
        std::fprintf(stderr, "usage: open_bench open|result FILE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString file = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2]));
    const bool result = std::strcmp(argv[1], "result") == 0;

    int messages = 0;
    SetDialogAnswerer([&](const DialogRequest& r) {
        DialogAnswer a;
        if (r.kind == DialogRequest::Open) a.fileName = file;
        if (r.kind == DialogRequest::MessageBox) ++messages;
        return a;
    });
    MainForm = new frmMain;
    MainForm->Load();
    MainForm->Show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    frmDocument* doc = nullptr;
    if (result) {
        // The steps Encrypt takes once the tool has run.
        doc = new frmDocument(MainForm);
        try { doc->rtfText->LoadFile(file); } catch (const RuntimeError&) { ++messages; }
        doc->setCaption(file);
        doc->Show();
        MainForm->Arrange(vbTileVertical);
    } else {
        MainForm->mnuFileOpen->action()->trigger();
        doc = MainForm->ActiveDocument();
    }
    // Shown means painted: every pending event handled and the text drawn.
    QApplication::processEvents();
    doc->rtfText->viewport()->grab();
    QApplication::processEvents();
    const double seconds = t.nsecsElapsed() / 1e9;
    // Then until the editor has nothing left to do (the rest of the layout
    // runs on timers) for a quiet 200 ms, noting the longest turn of the
    // event loop: that is how long the editor stopped answering.
    double longest = seconds;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    qint64 busy = t.nsecsElapsed();
    while (t.nsecsElapsed() - busy < 200000000) {
        const qint64 before = t.nsecsElapsed();
        if (loop->processEvents(QEventLoop::AllEvents)) {
            busy = t.nsecsElapsed();
            longest = std::max(longest, (busy - before) / 1e9);
        } else {
            QThread::msleep(1);
        }
    }
    const double settled = busy / 1e9;

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("shown_s=%.3f settled_s=%.3f longest_s=%.3f peak_rss_kib=%ld chars=%d height_px=%.0f width_px=%d ok=%d\n",
                seconds, settled, longest, ru.ru_maxrss, doc->rtfText->document()->characterCount(),
                doc->rtfText->document()->size().height(), doc->rtfText->viewport()->width(), messages == 0 ? 1 : 0);
    std::fflush(stdout);
    std::_Exit(0);  // the windows' teardown is not what is measured
}
