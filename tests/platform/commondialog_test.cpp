/*
 * Drives CommonDialog without showing a window. Answers are queued in a ScriptedDialogs object,
 * handed out in order as dialogs are shown, and every request is recorded in asked. The tests
 * compare the recorded settings with what the caller set, then look at what the answer did to
 * FileName, to the raised error or to the printer device. An answer has to be queued before the
 * dialog that uses it. The printing test also needs the pdftotext program, and the last test
 * covers the conversion of filters alone.
 */
#include "CommonDialog.h"
#include "runtime.h"
#include "seam.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*");

// One row for each file dialog: save selects the method that show() calls, and kind is what the
// recorded request must then say.
struct FileCase {
    const char* name;
    bool save;
    DialogRequest::Kind kind;
};
const FileCase kFileCases[] = {
    {"Open", false, DialogRequest::Open},
    {"Save", true, DialogRequest::Save},
};

// GoogleTest finds this by argument type and prints the case name in messages instead of the raw
// bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

void show(CommonDialog& cd, const FileCase& c) { c.save ? cd.ShowSave() : cd.ShowOpen(); }

// Expects a RuntimeError with this number from f.
template <class F>
void expectError(int number, F&& f) {
    // A call that returns normally counts as a failure too. Both failures are non-fatal, so the
    // checks that follow in the caller still run.
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << number;
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, number) << e.Description.toStdString();
    }
}
}  // namespace

class FileDialogs : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileDialogs, RequestCarriesTheSettingsAndTheAnswerBecomesFileName) {
    const FileCase& c = GetParam();
    ScriptedDialogs seam;
    CommonDialog cd;
    cd.DialogTitle = QStringLiteral("Save As");
    cd.Filter = kAllFiles;
    // The proposed name must appear in the request, and afterwards the chosen one must stand in
    // its place.
    cd.FileName = QStringLiteral("/tmp/proposed.rtf");
    cd.Flags = 264;  // as a Print leaves them
    cd.CancelError = false;
    seam.chooseFile(QStringLiteral("/tmp/chosen.rtf"));

    show(cd, c);

    ASSERT_EQ(seam.asked.size(), 1u);
    const DialogRequest& r = seam.asked[0];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.title, QStringLiteral("Save As"));
    EXPECT_EQ(r.filter, kAllFiles);
    EXPECT_EQ(r.fileName, QStringLiteral("/tmp/proposed.rtf"));
    EXPECT_EQ(r.flags, 264);
    EXPECT_FALSE(r.cancelError);
    EXPECT_EQ(cd.FileName, QStringLiteral("/tmp/chosen.rtf"));
    // What the dialog does not set stays as the caller left it.
    EXPECT_EQ(cd.DialogTitle, QStringLiteral("Save As"));
    EXPECT_EQ(cd.Filter, kAllFiles);
    EXPECT_EQ(cd.Flags, 264);
}

TEST_P(FileDialogs, CancelEmptiesFileNameAndRaises32755OnlyWithCancelError) {
    const FileCase& c = GetParam();
    for (bool cancelError : {false, true}) {
        SCOPED_TRACE(cancelError ? "CancelError on" : "CancelError off");
        ScriptedDialogs seam;
        CommonDialog cd;
        cd.FileName = QStringLiteral("/tmp/earlier.rtf");
        cd.CancelError = cancelError;
        seam.cancelFile();
        if (cancelError) {
            // Written out instead of using expectError because the description is checked along
            // with the number.
            try {
                show(cd, c);
                ADD_FAILURE() << "cancel raised nothing";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.Number, 32755);
                EXPECT_EQ(e.Description, QStringLiteral("Cancel was selected."));
            }
        } else {
            EXPECT_NO_THROW(show(cd, c));
        }
        // The earlier name is emptied in both modes, also when the cancel raises an error.
        EXPECT_TRUE(cd.FileName.isEmpty());
        ASSERT_EQ(seam.asked.size(), 1u);
        EXPECT_EQ(seam.asked[0].cancelError, cancelError);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileDialogs, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One CommonDialog object serves three dialogs, as a form would use it, so values carried over
// from one call to the next become visible.
TEST(CommonDialog, FileNameCarriesFromOneDialogToTheNextUntilACancel) {
    ScriptedDialogs seam;
    CommonDialog cd;
    cd.Filter = kAllFiles;
    seam.chooseFile(QStringLiteral("/home/u/letter.rtf"));  // Save As
    seam.cancelFile();                                      // Open, cancelled
    seam.chooseFile(QStringLiteral("/home/u/other.rtf"));   // Save

    cd.DialogTitle = QStringLiteral("Save As");
    cd.ShowSave();
    cd.DialogTitle = QStringLiteral("Open");
    cd.ShowOpen();
    cd.DialogTitle = QStringLiteral("Save");
    cd.ShowSave();

    ASSERT_EQ(seam.asked.size(), 3u);
    EXPECT_EQ(seam.asked[0].fileName, QString());
    EXPECT_EQ(seam.asked[1].fileName, QStringLiteral("/home/u/letter.rtf"));
    EXPECT_EQ(seam.asked[1].kind, DialogRequest::Open);
    EXPECT_EQ(seam.asked[2].fileName, QString());  // emptied by the cancel
    EXPECT_EQ(seam.asked[2].title, QStringLiteral("Save"));
    EXPECT_EQ(seam.asked[2].filter, kAllFiles);  // set once, kept
    EXPECT_EQ(cd.FileName, QStringLiteral("/home/u/other.rtf"));
}

TEST(CommonDialog, PrinterRequestAndCancel) {
    // Runs with and without CancelError, since the state left after a cancel has to be the same in
    // both.
    for (bool cancelError : {true, false}) {
        SCOPED_TRACE(cancelError ? "CancelError on" : "CancelError off");
        ScriptedDialogs seam;
        CommonDialog cd;
        cd.DialogTitle = QStringLiteral("Print");
        cd.CancelError = cancelError;
        cd.Flags = 265;
        cd.FileName = QStringLiteral("/tmp/kept.rtf");
        seam.cancelPrinter();

        if (cancelError)
            expectError(32755, [&] { cd.ShowPrinter(); });
        else
            EXPECT_NO_THROW(cd.ShowPrinter());

        ASSERT_EQ(seam.asked.size(), 1u);
        const DialogRequest& r = seam.asked[0];
        EXPECT_EQ(r.kind, DialogRequest::Printer);
        EXPECT_EQ(r.title, QStringLiteral("Print"));
        EXPECT_EQ(r.flags, 265);
        EXPECT_EQ(r.cancelError, cancelError);
        // A cancel leaves no device, and the printer dialog leaves the file name alone.
        expectError(errNoObject, [&] { cd.hDC(); });
        EXPECT_EQ(cd.FileName, QStringLiteral("/tmp/kept.rtf"));
    }
}

// 264 is 256 + 8 and 265 adds 1. The two cases without 256 yield no device, and the added 1 turns
// the range from all pages to the selection.
TEST(CommonDialog, PrinterDeviceFollowsTheFlags) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int flags;
        bool device;
        QPrinter::PrintRange range;
    };
    const Case cases[] = {
        {264, true, QPrinter::AllPages},
        {265, true, QPrinter::Selection},
        {0, false, QPrinter::AllPages},  // no cdlPDReturnDC: OK gives no device
        {8, false, QPrinter::AllPages},
    };
    ScriptedDialogs seam;
    CommonDialog cd;
    expectError(errNoObject, [&] { cd.hDC(); });  // before any printer dialog
    // The cases share one dialog object on purpose: the device made for 265 must be gone after the
    // dialog with flags 0, not be handed out again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const QString pdf = dir.filePath(QStringLiteral("out%1.pdf").arg(c.flags));
        cd.Flags = c.flags;
        seam.printTo(pdf);
        cd.ShowPrinter();
        if (!c.device) {
            expectError(errNoObject, [&] { cd.hDC(); });
            // Without a device there is nothing more to compare, and another hDC() would raise the
            // error again.
            continue;
        }
        QPrinter* p = cd.hDC();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(p->outputFileName(), pdf);
        EXPECT_EQ(p->printRange(), c.range);
    }
}

TEST(CommonDialog, DevicePrintsIntoThePdfChosenInTheDialog) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool fails the test and does not skip it, so the check of the printed text cannot
    // silently drop out.
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the PDF back";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    const QString second = dir.filePath(QStringLiteral("second.pdf"));

    ScriptedDialogs seam;
    CommonDialog cd;
    cd.Flags = 264;
    seam.printTo(first);
    seam.printTo(second);
    cd.ShowPrinter();
    cd.ShowPrinter();  // the second dialog's device replaces the first

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Quindle prints this line"));
    doc.print(cd.hDC());

    // Nothing was printed on the first device, so its file must not exist; only the device of the
    // latest dialog receives the text.
    EXPECT_FALSE(QFile::exists(first));
    QProcess p;
    // The dash makes pdftotext write to standard output, where the test reads the text.
    p.start(pdftotext, {second, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Quindle prints this line"))) << text.toStdString();
}

// The filter alternates descriptions and patterns, split at "|". Patterns are split at ";",
// trimmed, and joined with spaces, so " ; *.a ;;" gives only "*.a". "*.*" or a missing pattern
// becomes "*", which also matches names without a dot. An empty description is replaced by its
// pattern, and an empty pair at the end is dropped.
TEST(CommonDialog, FilterBecomesQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"All Files (*.*)|*.*", {"All Files (*.*) (*)"}},
        {"Rich Text (*.rtf)|*.rtf|Text|*.txt;*.log", {"Rich Text (*.rtf) (*.rtf)", "Text (*.txt *.log)"}},
        {"", {}},
        {"Just a description", {"Just a description (*)"}},
        {"|*.rtf", {"*.rtf (*.rtf)"}},
        {"Odd| ; *.a ;;|", {"Odd (*.a)"}},
        {"Empty pattern|", {"Empty pattern (*)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.filter)), c.expected);
    }
}
