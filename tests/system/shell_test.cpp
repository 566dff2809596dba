/*
 * Starts real processes with Shell and judges them by what they write about themselves. The child,
 * either the probe or a small script, writes key=value lines to the file named by
 * QUINDLE_PROBE_OUT, and parse() turns them into a map. The report may be read only after
 * WaitForTask has returned, since before that it can be missing or incomplete. Environment, PATH
 * and current directory belong to the whole process, so SetUp saves or clears what the tests
 * change and TearDown puts it back.
 */
#include "Shell.h"
#include "fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A bare name, so starting it goes through the program search.
const QString kProbe = QStringLiteral("system_probe");

// Writes device and inode in the same form as the probe does. Equal strings then mean that both
// processes have the same file open.
QString describeFd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return QStringLiteral("closed");
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}

QString devNull() {
    struct stat st {};
    ::stat("/dev/null", &st);
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        savedCwd = QDir::currentPath();
        savedPath = qgetenv("PATH");
        report = tmp.filePath("report");
        qputenv("QUINDLE_PROBE_OUT", QFile::encodeName(report));
        // The probe obeys these variables, so a value left in the environment would make it wait,
        // die or exit with an unexpected status.
        for (const char* v : {"QUINDLE_PROBE_WAIT", "QUINDLE_PROBE_EXIT", "QUINDLE_PROBE_KILL"}) qunsetenv(v);
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // directory by the time that is removed.
        QDir::setCurrent(savedCwd);
        qputenv("PATH", savedPath);
        for (const char* v : {"QUINDLE_PROBE_OUT", "QUINDLE_PROBE_WAIT", "QUINDLE_PROBE_EXIT", "QUINDLE_PROBE_KILL"})
            qunsetenv(v);
    }

    // A script that names where it was found.
    void script(const QString& dir, const QString& name, const QString& who, mode_t mode = 0755) {
        QDir().mkpath(dir);
        const QString file = dir + '/' + name;
        // pwd -P resolves symlinks, which makes the reported directory comparable with a canonical
        // path.
        writeBytes(file, "#!/bin/sh\nprintf 'who=" + who.toUtf8() + "\\ncwd=%s\\n' \"$(pwd -P)\" > \"$QUINDLE_PROBE_OUT\"\n");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    // Runs a command line hidden, waits for it, and returns its report's lines by key.
    QMultiMap<QString, QString> run(const QString& commandLine, int style = vbHide) {
        // Removes the report of an earlier run. If the new task writes none, readBytes gives a
        // text without an equals sign and the map stays empty, so old results cannot pass for new
        // ones.
        QFile::remove(report);
        const long pid = Shell(commandLine, style);
        EXPECT_GT(pid, 0);
        WaitForTask(pid);
        return parse();
    }

    QMultiMap<QString, QString> parse() const {
        QMultiMap<QString, QString> lines;
        for (const QByteArray& line : readBytes(report).split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Splits at the first equals sign, so a later one stays in the value. The empty piece
            // after the last newline has no sign and is dropped.
            if (eq > 0) lines.insert(QString::fromLatin1(line.left(eq)), QString::fromLatin1(line.mid(eq + 1)));
        }
        return lines;
    }

    // The probe's arguments in order, as bytes.
    QList<QByteArray> argsOf(const QMultiMap<QString, QString>& r) const {
        QList<QByteArray> args;
        const QStringList values = r.values("arg");  // QMultiMap gives the latest first
        // Walks backwards to restore the order of the command line, and undoes the probe's hex:
        // 73686f776e becomes "shown".
        for (auto it = values.rbegin(); it != values.rend(); ++it) args << QByteArray::fromHex(it->toLatin1());
        return args;
    }

    QTemporaryDir tmp;
    QString report, savedCwd;
    QByteArray savedPath;
};

TEST_F(ShellTest, TheProbeLivesInTheApplicationsOwnDirectory) {
    // The search-order tests below rely on this.
    EXPECT_EQ(QFileInfo(PROBE_PATH).canonicalPath(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

TEST_F(ShellTest, TheSearchTakesTheOwnDirectoryThenTheCurrentOneThenPath) {
    const QString cwd = tmp.filePath("cwd"), onPath = tmp.filePath("onpath");
    script(cwd, kProbe, "cwd");
    script(onPath, kProbe, "path");
    script(cwd, "elsewhere", "cwd");
    script(onPath, "elsewhere", "path");
    script(onPath, "notexec", "path");
    script(cwd, "notexec", "cwd", 0644);  // not executable: skipped
    ASSERT_TRUE(QDir::setCurrent(cwd));
    qputenv("PATH", QFile::encodeName(onPath) + ":/usr/bin:/bin");

    // Scripts of the same name lie in the current directory and on PATH, yet the real probe
    // answers, since it alone reports "own".
    EXPECT_EQ(run(kProbe).value("who"), "own");
    EXPECT_EQ(run("elsewhere").value("who"), "cwd");
    EXPECT_EQ(run("notexec").value("who"), "path");
    ASSERT_TRUE(QFile::remove(cwd + "/elsewhere"));
    // With the copy in the current directory gone, the same name now falls through to PATH.
    EXPECT_EQ(run("elsewhere").value("who"), "path");
}

TEST_F(ShellTest, AProgramWithADirectoryIsTakenAsGivenWithBackslashesAsSlashes) {
    script(tmp.filePath("bin"), "tool", "direct");
    EXPECT_EQ(run(tmp.filePath("bin/tool")).value("who"), "direct");
    EXPECT_EQ(run(tmp.filePath("bin") + "\\tool").value("who"), "direct");
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    // A relative path with a slash is resolved against the current directory.
    EXPECT_EQ(run("bin/tool").value("who"), "direct");
}

// A task started in a directory of its own: it runs there, but the program is
// the one our own search finds, never one lying in that directory.
TEST_F(ShellTest, AWorkingDirectoryIsTheTasksAndTheSearchStaysOurs) {
    const QString cwd = tmp.filePath("cwd"), work = tmp.filePath("work"), onPath = tmp.filePath("onpath");
    script(cwd, "elsewhere", "cwd");
    script(cwd + "/bin", "tool", "direct");
    script(onPath, "onpath", "path");
    script(cwd + "/relbin", "onrelpath", "relative path");  // PATH names it relative to our directory
    // Each name the cases start also exists in the task's directory. A search that ran after
    // changing into it would find one of these and report "planted".
    for (const char* planted : {"elsewhere", "onpath", "onrelpath", "system_probe"}) script(work, planted, "planted");
    script(work + "/bin", "tool", "planted");
    script(work + "/relbin", "onrelpath", "planted");
    ASSERT_TRUE(QDir::setCurrent(cwd));
    qputenv("PATH", QFile::encodeName(onPath) + ":relbin:/usr/bin:/bin");
    // The child reports a resolved path, while the temporary directory may be reached through a
    // symlink.
    const QString workReal = QFileInfo(work).canonicalFilePath();
    struct Case { const char* program; const char* who; };
    const Case cases[] = {{"system_probe", "own"}, {"elsewhere", "cwd"}, {"bin/tool", "direct"}, {"onpath", "path"},
                          {"onrelpath", "relative path"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        QFile::remove(report);
        // This form takes the program and its argument separately, so no command line has to be
        // split.
        const long pid = Shell(QString::fromLatin1(c.program), QByteArray("arg"), vbHide, work);
        ASSERT_GT(pid, 0);
        WaitForTask(pid);
        const auto r = parse();
        EXPECT_EQ(r.value("who"), QString::fromLatin1(c.who));
        EXPECT_EQ(r.value("cwd"), workReal);
        EXPECT_EQ(QDir::currentPath(), QFileInfo(cwd).canonicalFilePath()) << "ours stays";
    }
    try {
        // The program itself can be found here; only the directory is missing, hence
        // errPathNotFound and not errFileNotFound.
        Shell(QStringLiteral("elsewhere"), QByteArray(), vbHide, tmp.filePath("missing"));
        ADD_FAILURE() << "started in a missing directory";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number, errPathNotFound);
    }
}

TEST_F(ShellTest, AnUnquotedNameWithBlanksIsFoundAtALaterBlank) {
    script(tmp.filePath("Shared Tools"), "sys info", "blanks");
    // The name is tried up to one blank after another: the part ending in "Shared" is no program,
    // nor is the one ending in "Shared Tools/sys", but the whole line is.
    EXPECT_EQ(run(tmp.filePath("Shared Tools/sys info")).value("who"), "blanks");
    EXPECT_EQ(run(tmp.filePath("Shared Tools") + "\\sys info").value("who"), "blanks");
    // The first run that names a program wins; the rest is its one argument.
    QFile::copy(PROBE_PATH, tmp.filePath("Shared Tools/probe"));
    const auto r = run(tmp.filePath("Shared Tools/probe") + " and more");
    EXPECT_EQ(argsOf(r), (QList<QByteArray>{"and more"}));
    // Here no part of the line names a program, however far it is extended.
    EXPECT_THROW(Shell(tmp.filePath("Shared Tools/none at all"), vbHide), RuntimeError);
}

TEST_F(ShellTest, TheTailReachesTheChildAsOneArgumentInWindows1252) {
    struct Case { QString tail; QList<QByteArray> args; };
    const Case cases[] = {
        {"", {}},                                                  // "prog" alone
        {" ", {}},                                                 // "prog " : an empty tail gives no argument
        {" TEMP1.txt TEMP2.txt key", {"TEMP1.txt TEMP2.txt key"}},
        {"  two  blanks ", {" two  blanks "}},
        {" \"quoted key\" \\\" $HOME ; | * `x` 'y'", {"\"quoted key\" \\\" $HOME ; | * `x` 'y'"}},
        {QString::fromUtf8(" é€ÿ"), {QByteArray("\xe9\x80\xff")}},
        {QString::fromUtf8(" 日本"), {QByteArray("??")}},
        {" tab\there", {"tab\there"}},
    };
    for (const Case& c : cases) {
        const auto r = run(kProbe + c.tail);
        // argc counts the program too, so an empty tail must give 1. An empty argument passed by
        // mistake would give 2.
        EXPECT_EQ(r.value("argc").toInt(), c.args.size() + 1) << c.tail.toStdString();
        EXPECT_EQ(argsOf(r), c.args) << c.tail.toStdString();
    }
}

TEST_F(ShellTest, AHiddenTaskGetsDevNullAsItsStreamsAndNoOtherDescriptors) {
    const int leaked = ::open("/dev/zero", O_RDONLY);  // deliberately not close-on-exec
    ASSERT_GE(leaked, 0);
    const auto hidden = run(kProbe);
    EXPECT_EQ(hidden.value("fd0"), devNull());
    EXPECT_EQ(hidden.value("fd1"), devNull());
    EXPECT_EQ(hidden.value("fd2"), devNull());
    // Descriptors survive exec unless marked otherwise, so the one opened above would be counted
    // here if the start did not close it for the child.
    EXPECT_EQ(hidden.value("extra"), "0");
    ::close(leaked);
}

TEST_F(ShellTest, ANormalTaskInheritsOurStreamsAndIsNotLeftAsOurZombie) {
    const long pid = Shell(kProbe + " shown", vbNormalFocus);
    ASSERT_GT(pid, 0);
    // Not our child: nothing of ours can linger as a zombie.
    int ws = 0;
    // -1 with ECHILD says that this process has no such child, so there is nothing for it to
    // collect.
    EXPECT_EQ(::waitpid(static_cast<pid_t>(pid), &ws, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // The value says nothing about the exit, but the call still has to last until the task has
    // ended, because the report is read next.
    EXPECT_EQ(WaitForTask(pid), -1);  // its status is not ours to know
    const auto r = parse();
    EXPECT_EQ(argsOf(r), QList<QByteArray>{"shown"});
    // The probe's stream identities must equal those of the test process itself.
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(r.value(QStringLiteral("fd%1").arg(fd)), describeFd(fd)) << fd;
    EXPECT_EQ(r.value("extra"), "0");
    EXPECT_EQ(errorOf([&] { AppActivate(pid); }), errInvalidCall);
}

TEST_F(ShellTest, WhatCannotBeStartedRaisesFileNotFound) {
    ASSERT_TRUE(QDir(tmp.path()).mkdir("adir"));
    writeBytes(tmp.filePath("plain"), "#!/bin/sh\n");
    // The file is executable, so the search accepts it and the failure comes only at exec. It must
    // still reach the caller as the same error.
    writeBytes(tmp.filePath("badinterp"), "#!/nonexistent/interpreter\n");
    ::chmod(QFile::encodeName(tmp.filePath("badinterp")).constData(), 0755);
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const QString lines[] = {
        "", " " + kProbe, "no_such_program_anywhere", "no_such_program_anywhere tail",
        tmp.filePath("missing"), tmp.filePath("adir"), "adir", tmp.filePath("plain"),
        tmp.filePath("badinterp"),  // found, but exec fails
    };
    // Both styles are tried because a hidden task is our child and a normal one is not, and a
    // failed start must be reported in either case.
    for (const QString& line : lines)
        for (int style : {int(vbHide), int(vbNormalFocus)})
            EXPECT_EQ(errorOf([&] { Shell(line, style); }), errFileNotFound) << line.toStdString() << " " << style;
    // A failed start leaves no child behind.
    int ws = 0;
    // A running child would give 0 and an uncollected one its id; -1 means there are no children
    // at all.
    EXPECT_EQ(::waitpid(-1, &ws, WNOHANG), -1);
}

TEST_F(ShellTest, BadArgumentsAreInvalidCalls) {
    EXPECT_EQ(errorOf([&] { Shell(kProbe, 7); }), errInvalidCall);
    EXPECT_EQ(errorOf([&] { Shell(kProbe, -1); }), errInvalidCall);
    // A program argument ends at its first zero byte, so this text could not be passed on whole.
    EXPECT_EQ(errorOf([&] { Shell(kProbe + QStringLiteral(" a") + QChar(0) + "b", vbHide); }), errInvalidCall);
    // 1L << 40 does not fit a 32-bit process id; cut down to 32 bits it would become 0, so the
    // range has to be checked before the conversion.
    for (long id : {0L, -1L, 1L << 40}) EXPECT_EQ(errorOf([&] { AppActivate(id); }), errInvalidCall) << id;
    // Our own id is a live process but no task that was started, so the call must return -1 and
    // not wait for it.
    for (long id : {0L, -1L, 1L << 40, long(::getpid())}) EXPECT_EQ(WaitForTask(id), -1) << id;
}

TEST_F(ShellTest, WaitForTaskGivesTheExitStatus) {
    struct Case { const char* exit; bool kill; int status; };
    // 255 is the largest status a process can exit with. A task killed by a signal has no exit
    // status and gives -1.
    const Case cases[] = {{"0", false, 0}, {"3", false, 3}, {"255", false, 255}, {nullptr, true, -1}};
    for (const Case& c : cases) {
        if (c.exit) qputenv("QUINDLE_PROBE_EXIT", c.exit); else qunsetenv("QUINDLE_PROBE_EXIT");
        if (c.kill) qputenv("QUINDLE_PROBE_KILL", "1"); else qunsetenv("QUINDLE_PROBE_KILL");
        const long pid = Shell(kProbe, vbHide);
        EXPECT_EQ(WaitForTask(pid), c.status) << (c.exit ? c.exit : "killed");
        // The system hands out a child's status once, so the second answer has to come from a
        // remembered value.
        EXPECT_EQ(WaitForTask(pid), c.status) << "asked again";
    }
}

TEST_F(ShellTest, WaitingKeepsEventsFlowingAndActivationFollowsTheTasksLife) {
    // The task runs until a timer of ours releases it: the wait can only end
    // if events are processed meanwhile.
    const QString release = tmp.filePath("release");
    // The probe checks for this file every 10 ms and gives up after 3000 rounds, about 30 seconds.
    qputenv("QUINDLE_PROBE_WAIT", QFile::encodeName(release));
    qputenv("QUINDLE_PROBE_EXIT", "7");
    const long pid = Shell(kProbe, vbHide);
    EXPECT_EQ(errorOf([&] { AppActivate(pid); }), 0);  // running: nothing to raise, no error
    bool fired = false;
    // The lambda refers to local variables, which stay alive because the wait below does not
    // return before the task ends. Writing the file is what lets the probe go on and exit with 7.
    QTimer::singleShot(50, [&] { fired = true; writeBytes(release, "go"); });
    EXPECT_EQ(WaitForTask(pid), 7);  // 99 would mean the probe gave up waiting
    EXPECT_TRUE(fired);
    // The same id was accepted while the task ran and is refused once it has ended.
    EXPECT_EQ(errorOf([&] { AppActivate(pid); }), errInvalidCall);
}

}  // namespace
