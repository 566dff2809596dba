// Encrypt and Decrypt through the real windows and the real ZARN1/ZARN2
// processes, compared with what the tools give when run by hand.
#include "editor_fixture.h"

#include "CommonDialog.h"
#include "RichTextBox.h"
#include "frmProgress.h"
#include "runtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kMissingToolChild[] = "QUINDLE_TEST_WITHOUT_TOOLS";

QString toolPath(const char* tool) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + tool; }

bool toolsBuilt() { return QFileInfo(toolPath("ZARN1")).isExecutable() && QFileInfo(toolPath("ZARN2")).isExecutable(); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs a tool by hand in dir, its tail given as raw bytes (a key byte 0xE9
// cannot pass through a QString argument); returns the exit status.
int runByHand(const char* tool, const QByteArray& tail, const QString& dir) {
    const QByteArray program = QFile::encodeName(toolPath(tool));
    const QByteArray cwd = QFile::encodeName(dir);
    QByteArray arg = tail;
    char* argv[] = {const_cast<char*>(program.constData()), arg.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull < 0 || ::dup2(devnull, 1) < 0 || ::chdir(cwd.constData()) != 0) _exit(126);
        ::execv(program.constData(), argv);
        _exit(127);
    }
    int ws = 0;
    if (pid < 0 || ::waitpid(pid, &ws, 0) != pid) return -1;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

// What the command-line tool makes of input with the key given as bytes.
QByteArray byHand(const char* tool, const QByteArray& input, const QByteArray& key) {
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("in")), input);
    const int status = runByHand(tool, "in out " + key, dir.path());
    EXPECT_EQ(status, 0) << tool << " by hand";
    return readAll(dir.filePath(QStringLiteral("out")));
}

QByteArray allByteValues() {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(static_cast<char>(i));
    return b + "{\\rtf1\\ansi tail}\r\n";
}

const QByteArray kDocument = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Hello \\b world\\b0 .\\par}";

// Every progress window that showed up, seen from a timer of the test.
struct ProgressSeen {
    QString label;
    bool modal = false;
    float closedAt = -1;  // the bar's value when the window unloaded itself
};

class ProgressWatch {
public:
    std::vector<ProgressSeen> seen;

    ProgressWatch() {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start();
    }

private:
    QTimer poll_;

    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* p = qobject_cast<ProgressWindow*>(w);
            if (!p || !p->isVisible() || p->property("watched").toBool()) continue;
            // A window not marked yet is a fresh one.
            p->setProperty("watched", true);
            const size_t index = seen.size();
            seen.push_back({p->Label1->Caption(), p->isModal(), -1});
            auto tick = p->Timer1->OnTimer;
            p->Timer1->OnTimer = [this, p, tick, index] {
                tick();
                if (!p->Loaded()) seen[index].closedAt = p->ProgressBar1->Value();
            };
        }
    }
};

class CryptTest : public EditorTest {
protected:
    QTemporaryDir files;    // the user's documents, away from the start directory
    QTemporaryDir tmpRoot;  // TMPDIR while the test runs: where requests stage their files
    QByteArray savedTmpDir;
    bool hadTmpDir = false;

    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(tmpRoot.isValid());
        hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
        savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmpRoot.path()));
    }
    void TearDown() override {
        if (hadTmpDir) qputenv("TMPDIR", savedTmpDir);
        else qunsetenv("TMPDIR");
        EditorTest::TearDown();
    }
    QStringList stagingEntries() const {
        return QDir(tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString file(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    // The active window shows a document saved as path.
    void openSaved(const QString& path, const QByteArray& bytes) {
        writeAll(path, bytes);
        ASSERT_NE(main->ActiveDocument(), nullptr);
        main->ActiveDocument()->setCaption(path);
    }

    // The answers of one request: the destination, the key, then OK to the message.
    void answer(const QString& destination, const QString& key) {
        DialogAnswer save;
        save.fileName = destination;
        DialogAnswer input;
        input.text = key;
        script.push_back(save);
        script.push_back(input);
    }

public:  // the cases' tables point at them
    void encrypt() { main->mnuEncrypt->action()->trigger(); }
    void decrypt() { main->mnuDecrypt->action()->trigger(); }

protected:


    void expectOnlyMessage(const char* text, int style) {
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromLatin1(text));
        EXPECT_EQ(boxes[0].style, style);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Quindle"));
    }

    QStringList startEntries() const {
        return QDir(start.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QStringList captions() const {
        QStringList out;
        for (Form* f : main->Children()) out << f->Caption();
        return out;
    }

    void expectTiledSideBySide() {
        std::vector<QRect> r;
        for (Form* f : main->Children()) r.push_back(f->SubWindow()->geometry());
        std::sort(r.begin(), r.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        const QRect area = main->mdiArea()->viewport()->rect();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front().x(), 0);
        EXPECT_EQ(r.back().right(), area.right());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].y(), 0);
            EXPECT_EQ(r[i].height(), area.height());
            if (i) {
                EXPECT_EQ(r[i].x(), r[i - 1].x() + r[i - 1].width());
            }
        }
    }
};

}  // namespace

TEST_F(CryptTest, EncryptThenDecryptGivesBackTheDocument) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    ProgressWatch progress;
    const QString plain = file("letter.rtf"), coded = file("letter.zrn"), back = file("letter2.rtf");
    main->ActiveDocument()->rtfText->setPlainText(QStringLiteral("Hello world."));
    DialogAnswer saveAs;
    saveAs.fileName = plain;
    script.push_back(saveAs);
    main->mnuFileSaveAs->action()->trigger();
    ASSERT_EQ(main->ActiveDocument()->Caption(), plain);
    const QByteArray document = readAll(plain);
    // Changes not saved are not part of the source.
    main->ActiveDocument()->rtfText->setPlainText(QStringLiteral("not saved"));

    asked.clear();
    answer(coded, QStringLiteral("k3y"));
    encrypt();
    EXPECT_EQ(readAll(coded), byHand("ZARN1", document, "k3y"));
    EXPECT_NE(readAll(coded), document);
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(captions(), QStringList({plain, coded}));
    ASSERT_NE(main->ActiveDocument(), nullptr);
    EXPECT_EQ(main->ActiveDocument()->Caption(), coded);
    EXPECT_FALSE(main->ActiveDocument()->saved);
    expectTiledSideBySide();
    EXPECT_EQ(startEntries(), QStringList());

    asked.clear();
    answer(back, QStringLiteral("k3y"));
    // From the encrypted file's window, by the toolbar button this time.
    main->tbToolBar_ButtonClick(main->tbToolBar->Buttons(QStringLiteral("Decrypt")));
    EXPECT_EQ(readAll(back), document);
    EXPECT_EQ(readAll(back), byHand("ZARN2", readAll(coded), "k3y"));
    expectOnlyMessage("Finished Decrypting", vbInformation);
    EXPECT_EQ(captions(), QStringList({plain, coded, back}));
    expectTiledSideBySide();
    EXPECT_EQ(startEntries(), QStringList());
    EXPECT_EQ(main->ActiveDocument()->rtfText->toPlainText(), QStringLiteral("Hello world."));

    // The result windows were not counted as new documents.
    main->OpenNewDocument();
    EXPECT_EQ(main->ActiveDocument()->Caption(), QStringLiteral("Document 2"));

    // One fresh, modal progress window per request, closed by its tenth tick.
    ASSERT_EQ(progress.seen.size(), 2u);
    EXPECT_EQ(progress.seen[0].label, QStringLiteral("Encrypting:"));
    EXPECT_EQ(progress.seen[1].label, QStringLiteral("Decrypting:"));
    for (const ProgressSeen& p : progress.seen) {
        EXPECT_TRUE(p.modal);
        EXPECT_EQ(p.closedAt, 10.0f);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<ProgressWindow*>(w) && w->isVisible());
}

// The destination dialog and the key box, for both commands; cancelling the key box.
TEST_F(CryptTest, DestinationDialogAndKeyBox) {
    struct Case {
        const char* name;
        void (CryptTest::*run)();
        const char* offered;  // the name the dialog opens with, after "earlier.txt"
        const char* dialogTitle;
        const char* keyTitle;
    };
    const Case cases[] = {
        {"encrypt", &CryptTest::encrypt, "", "Encrypt To ", "Encryption Key"},
        {"decrypt", &CryptTest::decrypt, "earlier.txt", "Decrypt To ", "Decryption Key"},
    };
    Start();
    // Odd pixel sizes give odd twips: the halves drop their remainder.
    main->resize(801, 613);
    QApplication::processEvents();
    const QSize inner = main->mdiArea()->size();
    const long innerW = std::lround(inner.width() * TwipsPerPixelX());
    const long innerH = std::lround(inner.height() * TwipsPerPixelY());
    openSaved(file("a.txt"), "abc");
    QString cwdAtKeyBox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        main->dlgCommonDialog->FileName = QStringLiteral("earlier.txt");
        SetDialogAnswerer([&](const DialogRequest& r) {
            asked.push_back(r);
            DialogAnswer a;
            if (r.kind == DialogRequest::Save) {
                a.fileName = file("b.txt");
                QDir::setCurrent(files.path());  // a dialog may move the current directory
            }
            if (r.kind == DialogRequest::InputBox) cwdAtKeyBox = QDir::currentPath();
            return a;  // the key box is cancelled
        });
        (this->*c.run)();

        ASSERT_EQ(asked.size(), 2u);
        const DialogRequest& save = asked[0];
        EXPECT_EQ(save.kind, DialogRequest::Save);
        EXPECT_EQ(save.title, QString::fromLatin1(c.dialogTitle));
        EXPECT_EQ(save.fileName, QString::fromLatin1(c.offered));
        EXPECT_EQ(save.filter, QStringLiteral("All Files (*.*)|*.*"));
        EXPECT_FALSE(save.cancelError);
        const DialogRequest& key = asked[1];
        EXPECT_EQ(key.kind, DialogRequest::InputBox);
        EXPECT_EQ(key.text, QStringLiteral("Enter the Key:"));
        EXPECT_EQ(key.title, QString::fromLatin1(c.keyTitle));
        EXPECT_EQ(key.fileName, QString());
        EXPECT_TRUE(key.hidden);
        EXPECT_EQ(key.xTwips, static_cast<double>(innerW / 2));
        EXPECT_EQ(key.yTwips, static_cast<double>(innerH / 2));
        EXPECT_EQ(QDir(cwdAtKeyBox), QDir(main->dirname));
        // A cancelled key box keeps the chosen name for the next dialog.
        EXPECT_EQ(main->dlgCommonDialog->FileName, file("b.txt"));
        EXPECT_FALSE(QFileInfo::exists(file("b.txt")));
        EXPECT_EQ(main->Children().size(), 1u);
    }
    EXPECT_EQ(startEntries(), QStringList());
}

// Cancelling either question, or a key of blanks only, touches nothing and opens no window.
TEST_F(CryptTest, CancelTouchesNothing) {
    struct Case {
        const char* name;
        void (CryptTest::*run)();
        const char* destination;  // empty: the dialog is cancelled
        const char* key;
    };
    const Case cases[] = {
        {"encrypt, dialog cancelled", &CryptTest::encrypt, "", "k"},
        {"decrypt, dialog cancelled", &CryptTest::decrypt, "", "k"},
        {"encrypt, key cancelled", &CryptTest::encrypt, "out.txt", ""},
        {"decrypt, key of blanks", &CryptTest::decrypt, "out.txt", "   "},
    };
    Start();
    openSaved(file("a.txt"), "abc");
    writeAll(file("out.txt"), "before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        main->dlgCommonDialog->FileName = QStringLiteral("earlier.txt");
        answer(*c.destination ? file(c.destination) : QString(), QString::fromLatin1(c.key));
        (this->*c.run)();
        script.clear();
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(main->Children().size(), 1u);
        EXPECT_EQ(readAll(file("out.txt")), QByteArray("before"));
        EXPECT_EQ(readAll(file("a.txt")), QByteArray("abc"));
        EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 2);
        EXPECT_EQ(startEntries(), QStringList());
        if (!*c.destination) {
            EXPECT_EQ(main->dlgCommonDialog->FileName, QString());  // a cancel empties it
        }
    }
}

TEST_F(CryptTest, NoActiveWindowDoesNothing) {
    Start();
    for (Form* f : main->Children()) f->Unload();
    QApplication::processEvents();
    ASSERT_EQ(main->ActiveForm(), nullptr);
    encrypt();
    decrypt();
    EXPECT_TRUE(asked.empty());
}

// The key as typed against what the tool gets; a file named like a result
// waits in the start directory every time and is neither copied nor touched.
TEST_F(CryptTest, KeysAsTyped) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    struct Case {
        const char* name;
        QString typed;
        QByteArray toolKey;  // empty: the tool cannot run
    };
    const Case cases[] = {
        {"blanks around", QStringLiteral("  Secret  "), "Secret"},
        {"in double quotes", QStringLiteral("\"Secret\""), "Secret"},
        {"quoted with a blank", QStringLiteral("\"two words\""), "\"two words\""},
        {"above 127", QStringLiteral("caf\u00e9"), "caf\xe9"},
        {"inner blank", QStringLiteral("two words"), ""},
        {"a tab only is no blank", QStringLiteral("\t"), ""},
        {"inner tab", QStringLiteral("two\twords"), ""},
        {"quote inside", QStringLiteral("ab\"cd"), ""},
    };
    Start();
    const QByteArray source = allByteValues();
    openSaved(file("data.bin"), source);
    const QByteArray stale = "stale result of an earlier run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        writeAll(file("out.bin"), "before");
        writeAll(QDir(start.path()).filePath(QStringLiteral("TEMP2.bin")), stale);
        answer(file("out.bin"), c.typed);
        encrypt();
        if (c.toolKey.isEmpty()) {
            expectOnlyMessage("Encrypting Failed", vbCritical);
            EXPECT_EQ(readAll(file("out.bin")), QByteArray("before"));
        } else {
            expectOnlyMessage("Finished Encrypting", vbInformation);
            EXPECT_EQ(readAll(file("out.bin")), byHand("ZARN1", source, c.toolKey));
        }
        EXPECT_EQ(readAll(file("data.bin")), source);
        EXPECT_EQ(main->ActiveDocument()->Caption(), file("out.bin"));
        EXPECT_EQ(startEntries(), QStringList({QStringLiteral("TEMP2.bin")}));
        EXPECT_EQ(readAll(QDir(start.path()).filePath(QStringLiteral("TEMP2.bin"))), stale);
        main->ActiveDocument()->Unload();
        main->mdiArea()->setActiveSubWindow(main->Children().front()->SubWindow());
    }
}

// Files encrypted with a key typed in quotes decrypt with the same typing.
TEST_F(CryptTest, QuotedKeyRoundTrip) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    const QByteArray source = allByteValues();
    openSaved(file("data.bin"), source);
    answer(file("coded.bin"), QStringLiteral("\"two words\""));
    encrypt();
    answer(file("plain.bin"), QStringLiteral("\"two words\""));
    decrypt();
    EXPECT_EQ(readAll(file("plain.bin")), source);
    EXPECT_NE(readAll(file("coded.bin")), source);
}

// The staged copy fails: nothing is run, the destination stays, the result window still opens.
TEST_F(CryptTest, UntitledSourceFails) {
    Start();
    struct Case {
        const char* name;
        void (CryptTest::*run)();
        const char* failed;
    };
    const Case cases[] = {
        {"encrypt", &CryptTest::encrypt, "Encrypting Failed"},
        {"decrypt", &CryptTest::decrypt, "Decrypting Failed"},
    };
    writeAll(file("out.txt"), "before");
    Form* untitled = main->ActiveForm();
    ASSERT_EQ(untitled->Caption(), QStringLiteral("Document 1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        main->mdiArea()->setActiveSubWindow(untitled->SubWindow());
        answer(file("out.txt"), QStringLiteral("k"));
        (this->*c.run)();
        expectOnlyMessage(c.failed, vbCritical);
        EXPECT_EQ(readAll(file("out.txt")), QByteArray("before"));
        EXPECT_EQ(main->ActiveDocument()->Caption(), file("out.txt"));
        EXPECT_EQ(startEntries(), QStringList());
    }
    EXPECT_EQ(main->Children().size(), 3u);
}

TEST_F(CryptTest, DestinationEqualToSource) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    const QString path = file("same.rtf");
    openSaved(path, kDocument);
    answer(path, QStringLiteral("k3y"));
    encrypt();
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(readAll(path), byHand("ZARN1", kDocument, "k3y"));
    EXPECT_EQ(captions(), QStringList({path, path}));
    EXPECT_EQ(startEntries(), QStringList());
}

// A result too large for the control: its window opens empty, captioned with
// the destination and tiled with the others, and the file is all there.
TEST_F(CryptTest, AResultTooLargeToShowOpensAnEmptyWindow) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    const QString source = file("big.txt"), destination = file("big.zrn");
    openSaved(source, QByteArray());
    QFile big(source);
    ASSERT_TRUE(big.resize((qint64(4) << 20) + 1));
    answer(destination, QStringLiteral("k3y"));
    encrypt();
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(QFileInfo(destination).size(), (qint64(4) << 20) + 1);
    EXPECT_EQ(captions(), QStringList({source, destination}));
    ASSERT_NE(main->ActiveDocument(), nullptr);
    EXPECT_EQ(main->ActiveDocument()->Caption(), destination);
    EXPECT_TRUE(main->ActiveDocument()->isVisible());
    EXPECT_EQ(main->ActiveDocument()->rtfText->toPlainText(), QString());
    expectTiledSideBySide();
    EXPECT_EQ(startEntries(), QStringList());
}

// The program search finds no tool: run this test binary from a copy in a
// directory of its own, with a PATH that holds no tool either.
TEST_F(CryptTest, MissingToolFails) {
    if (qEnvironmentVariableIsEmpty(kMissingToolChild)) {
        QTemporaryDir alone;
        const QString copy = alone.filePath(QStringLiteral("crypt_test_copy"));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kMissingToolChild), QStringLiteral("1"));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, {QStringLiteral("--gtest_filter=CryptTest.MissingToolFails")});
        ASSERT_TRUE(child.waitForFinished(-1));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    ASSERT_FALSE(QFileInfo::exists(toolPath("ZARN1")));
    Start();
    ProgressWatch progress;
    openSaved(file("a.txt"), "abc");
    writeAll(file("out.txt"), "before");
    answer(file("out.txt"), QStringLiteral("k"));
    encrypt();
    expectOnlyMessage("Encrypting Failed", vbCritical);
    EXPECT_EQ(readAll(file("out.txt")), QByteArray("before"));
    EXPECT_EQ(captions(), QStringList({file("a.txt"), file("out.txt")}));
    EXPECT_EQ(startEntries(), QStringList());
    ASSERT_EQ(progress.seen.size(), 1u);  // the progress window runs its time all the same
    EXPECT_EQ(progress.seen[0].closedAt, 10.0f);
}

// The temporary names take the paths' last characters whatever they are: the
// tool must open the very files the editor made, and none may stay behind.
TEST_F(CryptTest, PathsEndingInCharactersAbove127) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    const QString source = files.filePath(QStringLiteral("caf\u00e9")), destination = files.filePath(QStringLiteral("r\u00e9sum\u00e9"));
    openSaved(source, kDocument);
    answer(destination, QStringLiteral("key"));
    encrypt();
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(readAll(destination), byHand("ZARN1", kDocument, "key"));
    EXPECT_EQ(startEntries(), QStringList());
}

// A read-only source gives a staged copy that is still removed, so the next
// request with the same ending works too.
TEST_F(CryptTest, ReadOnlySourceLeavesNothingBehind) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    Start();
    const QString source = file("locked.txt");
    openSaved(source, "read only text");
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    for (const char* out : {"one.txt", "two.txt"}) {
        asked.clear();
        main->ActiveDocument()->setCaption(source);  // the result window is active after a run
        answer(file(out), QStringLiteral("k"));
        encrypt();
        expectOnlyMessage("Finished Encrypting", vbInformation);
        EXPECT_EQ(readAll(file(out)), byHand("ZARN1", "read only text", "k")) << out;
        EXPECT_EQ(startEntries(), QStringList()) << out;
    }
}

// A destination that cannot be written, in ways that hold for root as well:
// success is never shown, the destination stays as it was, and the staged
// files are gone all the same.
TEST_F(CryptTest, AnUnwritableDestinationFailsAndShowsNoSuccess) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    struct Case {
        const char* name;
        QString destination;
        QByteArray before;  // empty: no file there before or after
    };
    writeAll(file("locked.zrn"), "before");
    ASSERT_TRUE(QFile::setPermissions(file("locked.zrn"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    writeAll(file("plainfile"), "not a directory");
    const Case cases[] = {
        {"a read-only file", file("locked.zrn"), "before"},
        {"in a directory that is a file", file("plainfile/out.zrn"), ""},
        {"in a directory nobody may create files in", QStringLiteral("/proc/quindle-result.zrn"), ""},
    };
    struct Kind {
        void (CryptTest::*run)();
        const char* failed;
    };
    const Kind kinds[] = {{&CryptTest::encrypt, "Encrypting Failed"}, {&CryptTest::decrypt, "Decrypting Failed"}};
    Start();
    Form* sourceWindow = main->ActiveForm();
    openSaved(file("letter.rtf"), kDocument);
    for (const Kind& k : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.failed) + ", " + c.name);
            asked.clear();
            main->mdiArea()->setActiveSubWindow(sourceWindow->SubWindow());
            answer(c.destination, QStringLiteral("k3y"));
            (this->*k.run)();
            expectOnlyMessage(k.failed, vbCritical);
            if (c.before.isEmpty()) {
                EXPECT_FALSE(QFileInfo::exists(c.destination));
            } else {
                EXPECT_EQ(readAll(c.destination), c.before);
            }
            EXPECT_EQ(main->ActiveDocument()->Caption(), c.destination);
            EXPECT_EQ(readAll(file("letter.rtf")), kDocument);
            EXPECT_EQ(stagingEntries(), QStringList());
            EXPECT_EQ(startEntries(), QStringList());
        }
    }
}

// Files of the user's that carry the staging names, in the start directory,
// stay as they are whether a request succeeds or fails; a request stages in a
// directory of its own, for the owner alone, under TMPDIR.
TEST_F(CryptTest, TheUsersTempFilesInTheStartDirectoryAreNotTouched) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    struct Case {
        const char* name;
        const char* key;
        bool titled;  // the source window names a file
        bool succeeds;
    };
    const Case cases[] = {
        {"success", "k3y", true, true},
        {"the tool refuses the key", "two words", true, false},
        {"no source file", "k3y", false, false},
    };
    const QDir startDir(start.path());
    const QByteArray mine1 = "the user's own TEMP1.rtf", mine2 = "the user's own TEMP2.zrn";
    writeAll(startDir.filePath(QStringLiteral("TEMP1.rtf")), mine1);
    writeAll(startDir.filePath(QStringLiteral("TEMP2.zrn")), mine2);
    // A link planted where the old staging wrote its result.
    writeAll(file("target"), "link target");
    ASSERT_TRUE(QFile::link(file("target"), startDir.filePath(QStringLiteral("TEMP2.bin"))));
    const QStringList planted = startEntries();
    Start();
    Form* sourceWindow = main->ActiveForm();
    QStringList stagingSeen;
    QFile::Permissions stagingPermissions;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<ProgressWindow*>(w) || !w->isVisible() || !stagingSeen.isEmpty()) continue;
            for (const QString& d : stagingEntries()) {
                stagingPermissions = QFileInfo(tmpRoot.filePath(d)).permissions();
                stagingSeen << d + QLatin1Char(':') + QDir(tmpRoot.filePath(d)).entryList(QDir::Files).join(QLatin1Char(','));
            }
        }
    });
    look.start();
    for (const Case& c : cases) {
        for (const char* ending : {"zrn", "bin"}) {
            SCOPED_TRACE(std::string(c.name) + ", destination ." + ending);
            asked.clear();
            stagingSeen.clear();
            main->mdiArea()->setActiveSubWindow(sourceWindow->SubWindow());
            if (c.titled) openSaved(file("letter.rtf"), kDocument);
            else sourceWindow->setCaption(QStringLiteral("Document 100"));
            const QString destination = file("out.") + QString::fromLatin1(ending);
            QFile::remove(destination);
            answer(destination, QString::fromLatin1(c.key));
            encrypt();
            if (c.succeeds) {
                expectOnlyMessage("Finished Encrypting", vbInformation);
            } else {
                expectOnlyMessage("Encrypting Failed", vbCritical);
            }
            if (c.succeeds) {
                EXPECT_EQ(readAll(destination), byHand("ZARN1", kDocument, "k3y"));
            } else {
                EXPECT_FALSE(QFileInfo::exists(destination));
            }
            EXPECT_EQ(startEntries(), planted);
            EXPECT_EQ(readAll(startDir.filePath(QStringLiteral("TEMP1.rtf"))), mine1);
            EXPECT_EQ(readAll(startDir.filePath(QStringLiteral("TEMP2.zrn"))), mine2);
            EXPECT_EQ(readAll(file("target")), QByteArray("link target"));
            EXPECT_EQ(stagingEntries(), QStringList());
            if (c.titled) {
                ASSERT_EQ(stagingSeen.size(), 1);
                EXPECT_TRUE(stagingSeen[0].endsWith(QStringLiteral(":TEMP1.rtf")) ||
                            stagingSeen[0].contains(QStringLiteral(":TEMP1.rtf,TEMP2.")))
                    << stagingSeen[0].toStdString();
                EXPECT_EQ(stagingPermissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            }
        }
    }
}

// A document whose own name is a staging name, in the start directory, as
// source and as destination: it is encrypted, not lost.
TEST_F(CryptTest, ADocumentNamedLikeAStagingFile) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    struct Case {
        const char* name;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {"source TEMP1.rtf", "TEMP1.rtf", "elsewhere"},
        {"destination TEMP2.rtf", "TEMP1.rtf", "TEMP2.rtf"},
        {"source TEMP2.rtf onto itself", "TEMP2.rtf", "TEMP2.rtf"},
    };
    Start();
    const QDir startDir(start.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        for (Form* f : main->Children())
            if (f != main->Children().front()) f->Unload();
        QApplication::processEvents();
        for (const QString& n : startEntries()) QFile::remove(startDir.filePath(n));
        const QString source = startDir.filePath(QString::fromLatin1(c.source));
        const bool elsewhere = std::string(c.destination) == "elsewhere";
        const QString destination = elsewhere ? file("out.rtf") : startDir.filePath(QString::fromLatin1(c.destination));
        QFile::remove(destination);
        main->mdiArea()->setActiveSubWindow(main->Children().front()->SubWindow());
        openSaved(source, kDocument);
        answer(destination, QStringLiteral("k3y"));
        encrypt();
        expectOnlyMessage("Finished Encrypting", vbInformation);
        EXPECT_EQ(readAll(destination), byHand("ZARN1", kDocument, "k3y"));
        if (source != destination) {
            EXPECT_EQ(readAll(source), kDocument);
        }
        QStringList expected{QString::fromLatin1(c.source)};
        if (!elsewhere && source != destination) expected << QString::fromLatin1(c.destination);
        EXPECT_EQ(startEntries(), expected);
        EXPECT_EQ(stagingEntries(), QStringList());
    }
}

namespace {
const char kPeerChild[] = "QUINDLE_TEST_PEER";       // "A" or "B": run as one of two editors
const char kPeerShared[] = "QUINDLE_TEST_SHARED";    // their one start directory
}  // namespace

// Two editors started in one directory, their requests overlapping: both stage
// and start their tools before either copies a result back. Each must get its
// own document through its own key.
TEST_F(CryptTest, TwoEditorsInOneDirectoryEachGetTheirOwnResult) {
    if (!toolsBuilt()) GTEST_SKIP() << "ZARN1/ZARN2 not built beside the tests";
    const QString peer = qEnvironmentVariable(kPeerChild);
    if (peer.isEmpty()) {
        QTemporaryDir shared;
        ASSERT_TRUE(shared.isValid());
        QProcess children[2];
        const char* names[2] = {"A", "B"};
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kPeerChild), QString::fromLatin1(names[i]));
            env.insert(QString::fromLatin1(kPeerShared), shared.path());
            children[i].setProcessEnvironment(env);
            children[i].setProcessChannelMode(QProcess::MergedChannels);
            children[i].start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--gtest_filter=CryptTest.TwoEditorsInOneDirectoryEachGetTheirOwnResult")});
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i]);
            ASSERT_TRUE(children[i].waitForFinished(-1));
            const QString out = QString::fromLocal8Bit(children[i].readAll());
            EXPECT_EQ(children[i].exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(children[i].exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        }
        // Each child checked its own result; neither left a file behind.
        EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files),
                  QStringList({QStringLiteral("A.rtf"), QStringLiteral("A.zrn"), QStringLiteral("B.rtf"), QStringLiteral("B.zrn")}));
        return;
    }

    const QString other = peer == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
    const QDir shared(qEnvironmentVariable(kPeerShared));
    QDir::setCurrent(shared.path());
    Start();
    const QByteArray document = kDocument + " written by " + peer.toLatin1();
    const QString key = QStringLiteral("key") + peer;
    openSaved(shared.filePath(peer + QStringLiteral(".rtf")), document);
    // The barrier: once its tool runs, each editor waits (bounded) for the
    // other's to run too, before it goes on to copy its result back.
    bool waited = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (waited) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<ProgressWindow*>(w) || !w->isVisible()) continue;
            waited = true;
            writeAll(shared.filePath(QStringLiteral(".running-") + peer), "");
            for (int i = 0; i < 3000 && !QFileInfo::exists(shared.filePath(QStringLiteral(".running-") + other)); ++i)
                ::usleep(10 * 1000);
        }
    });
    look.start();
    answer(shared.filePath(peer + QStringLiteral(".zrn")), key);
    encrypt();
    EXPECT_TRUE(waited);
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(readAll(shared.filePath(peer + QStringLiteral(".zrn"))), byHand("ZARN1", document, key.toLatin1()));
    EXPECT_EQ(readAll(shared.filePath(peer + QStringLiteral(".rtf"))), document);
}
