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
    QTemporaryDir files;  // the user's documents, away from the start directory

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

// The key as typed against what the tool gets; a stale result from an earlier
// run waits in the start directory every time and is never copied.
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
        EXPECT_EQ(startEntries(), QStringList());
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
    ASSERT_TRUE(big.resize((qint64(64) << 20) + 1));
    answer(destination, QStringLiteral("k3y"));
    encrypt();
    expectOnlyMessage("Finished Encrypting", vbInformation);
    EXPECT_EQ(QFileInfo(destination).size(), (qint64(64) << 20) + 1);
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
