#include "Shell.h"

#include "cp1252.h"
#include "runtime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// What we know of a task we started. Hidden tasks are our children and give
// their exit status; detached ones are the children of a short-lived middle
// process, so only their existence can be asked.
struct Task {
    bool detached = false;
    bool ended = false;
    int status = -1;
};

QMutex tasksMutex;
std::map<pid_t, Task> tasks;
constexpr size_t kKeptTasks = 256;

int exitStatusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1; }

// Collects ended hidden children, so that none is left a zombie for long, and
// forgets the oldest ended tasks beyond a bound. Caller holds tasksMutex.
void reapEnded() {
    for (auto& [pid, task] : tasks) {
        if (task.detached || task.ended) continue;
        int ws = 0;
        const pid_t r = ::waitpid(pid, &ws, WNOHANG);
        if (r == pid) { task.ended = true; task.status = exitStatusOf(ws); }
        else if (r < 0 && errno == ECHILD) { task.ended = true; task.status = -1; }
    }
    for (auto it = tasks.begin(); tasks.size() > kKeptTasks && it != tasks.end();)
        it = it->second.ended ? tasks.erase(it) : std::next(it);
}

// Whether a process exists and has not ended; a zombie counts as ended, since
// the one who should reap a detached task may never do so.
bool processAlive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.read(512);
    const qsizetype paren = line.lastIndexOf(')');
    if (paren < 0 || paren + 2 >= line.size()) return true;
    const char state = line[paren + 2];
    return state != 'Z' && state != 'X';
}

bool isExecutableFile(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// The program search: own directory, current directory, then PATH. The path
// found is absolute, as the task may start in another directory: "." and a
// relative PATH entry name our directory, not the task's.
QByteArray findProgram(const QByteArray& name) {
    const auto absolute = [](const QByteArray& p) -> QByteArray {
        return p.startsWith('/') ? p : QFile::encodeName(QDir::currentPath()) + '/' + p;
    };
    if (name.contains('/')) return isExecutableFile(name) ? absolute(name) : QByteArray();
    QList<QByteArray> dirs;
    if (QCoreApplication::instance()) dirs << QFile::encodeName(QCoreApplication::applicationDirPath());
    dirs << QByteArrayLiteral(".");
    const char* path = std::getenv("PATH");
    if (path) {
        // An empty PATH entry means the current directory.
        for (const QByteArray& d : QByteArray(path).split(':')) dirs << (d.isEmpty() ? QByteArrayLiteral(".") : d);
    }
    for (const QByteArray& d : dirs) {
        const QByteArray candidate = d + '/' + name;
        if (isExecutableFile(candidate)) return absolute(d == "." ? name : candidate);
    }
    return QByteArray();
}

// Messages through the launch pipe: one write each, so they arrive whole.
struct Message {
    char tag;    // 'p' the detached task's pid, 'e' errno of a failed step, 'd' errno of the chdir
    int value;
};

void sendMessage(int fd, char tag, int value) {
    const Message m{tag, value};
    while (::write(fd, &m, sizeof m) < 0 && errno == EINTR) {}
}

// From here on we are in a child of a possibly multi-threaded process: only
// async-signal-safe calls.
[[noreturn]] void execChild(const char* path, char* const argv[], const char* dir, bool hidden, int reportFd) {
    // Stdio may have been closed in the parent, putting the pipe on 0..2.
    if (reportFd <= 2) {
        const int moved = ::fcntl(reportFd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0) _exit(127);
        reportFd = moved;
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals would survive exec.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigaction(sig, &dfl, nullptr);
        }
    }
    if (hidden) {
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull < 0) { sendMessage(reportFd, 'e', errno); _exit(127); }
        for (int fd = 0; fd <= 2; ++fd)
            if (::dup2(devnull, fd) < 0) { sendMessage(reportFd, 'e', errno); _exit(127); }
        if (devnull > 2) ::close(devnull);
    }
    if (dir && ::chdir(dir) != 0) { sendMessage(reportFd, 'd', errno); _exit(127); }
    // Keep only stdio and the report pipe (which closes itself on exec).
    if (reportFd > 3) ::close_range(3, static_cast<unsigned>(reportFd) - 1, 0);
    ::close_range(static_cast<unsigned>(reportFd) + 1, ~0U, 0);
    ::execve(path, argv, environ);
    sendMessage(reportFd, 'e', errno);
    _exit(127);
}

}  // namespace

namespace {
long launch(const QByteArray& program, const QByteArray& tail, int windowStyle, const QByteArray& dir = QByteArray());
}  // namespace

long Shell(const QString& commandLine, int windowStyle) {
    if (windowStyle < 0 || windowStyle > 6) Raise(errInvalidCall);
    if (commandLine.contains(QChar(0))) Raise(errInvalidCall);
    // The name runs to the first blank. As the platform does for a name given
    // without quotes, a run up to a later blank is tried when that one is not
    // found, so a program in a directory with a blank in its name starts.
    qsizetype blank = commandLine.indexOf(QLatin1Char(' '));
    QByteArray program;
    for (;;) {
        QString programName = blank < 0 ? commandLine : commandLine.left(blank);
        programName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!programName.isEmpty() && !programName.endsWith(QLatin1Char(' ')))
            program = findProgram(QFile::encodeName(programName));
        if (!program.isEmpty() || blank < 0 || programName.isEmpty()) break;
        blank = commandLine.indexOf(QLatin1Char(' '), blank + 1);
    }
    if (program.isEmpty()) Raise(errFileNotFound);
    return launch(program, blank < 0 ? QByteArray() : ToCp1252(commandLine.mid(blank + 1)), windowStyle);
}

long Shell(const QString& programName, const QByteArray& tail, int windowStyle, const QString& workingDirectory) {
    if (windowStyle < 0 || windowStyle > 6) Raise(errInvalidCall);
    if (programName.contains(QChar(0)) || tail.contains('\0')) Raise(errInvalidCall);
    QString name = programName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray program = name.isEmpty() ? QByteArray() : findProgram(QFile::encodeName(name));
    if (program.isEmpty()) Raise(errFileNotFound);
    const QByteArray dir = QFile::encodeName(workingDirectory);
    if (dir.contains('\0')) Raise(errInvalidCall);
    return launch(program, tail, windowStyle, dir);
}

namespace {
long launch(const QByteArray& program, const QByteArray& tail, int windowStyle, const QByteArray& dir) {
    const bool hidden = windowStyle == vbHide;
    QByteArray arg1 = tail;
    char* argv[3] = {const_cast<char*>(program.constData()), tail.isEmpty() ? nullptr : arg1.data(), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) Raise(errFileNotFound);

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        Raise(errFileNotFound);
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        if (!hidden) {
            // The middle process reports the task's pid and ends at once; the
            // task is left to the system's reaper.
            const pid_t task = ::fork();
            if (task < 0) { sendMessage(pipeFds[1], 'e', errno); _exit(127); }
            if (task > 0) { sendMessage(pipeFds[1], 'p', task); _exit(0); }
        }
        execChild(program.constData(), argv, dir.isEmpty() ? nullptr : dir.constData(), hidden, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    pid_t taskPid = hidden ? child : -1;
    bool failed = false, noDir = false;
    for (;;) {
        Message m{};
        const ssize_t n = ::read(pipeFds[0], &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof m)) break;  // end: every writer has exec'd or ended
        if (m.tag == 'p') taskPid = m.value;
        else failed = true;
        if (m.tag == 'd') noDir = true;
    }
    ::close(pipeFds[0]);

    QMutexLocker lock(&tasksMutex);
    if (!hidden) {
        int ws = 0;
        while (::waitpid(child, &ws, 0) < 0 && errno == EINTR) {}
    }
    if (failed || taskPid <= 0) {
        if (hidden) {
            int ws = 0;
            while (::waitpid(child, &ws, 0) < 0 && errno == EINTR) {}
        }
        Raise(noDir ? errPathNotFound : errFileNotFound);
    }
    reapEnded();
    Task task;
    task.detached = !hidden;
    tasks[taskPid] = task;
    return taskPid;
}
}  // namespace

void AppActivate(long taskId) {
    if (taskId <= 0 || taskId > INT_MAX) Raise(errInvalidCall);
    const pid_t pid = static_cast<pid_t>(taskId);
    QMutexLocker lock(&tasksMutex);
    reapEnded();
    const auto it = tasks.find(pid);
    if (it != tasks.end() ? it->second.ended || (it->second.detached && !processAlive(pid)) : !processAlive(pid))
        Raise(errInvalidCall);
}

int WaitForTask(long taskId) {
    if (taskId <= 0 || taskId > INT_MAX) return -1;
    const pid_t pid = static_cast<pid_t>(taskId);
    for (;;) {
        {
            QMutexLocker lock(&tasksMutex);
            const auto it = tasks.find(pid);
            if (it == tasks.end()) return -1;
            Task& task = it->second;
            if (task.ended) return task.status;
            if (task.detached) {
                if (!processAlive(pid)) { task.ended = true; return -1; }
            } else {
                int ws = 0;
                const pid_t r = ::waitpid(pid, &ws, WNOHANG);
                if (r == pid) { task.ended = true; task.status = exitStatusOf(ws); return task.status; }
                if (r < 0 && errno != EINTR) { task.ended = true; task.status = -1; return -1; }
            }
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const struct timespec nap{0, 10 * 1000 * 1000};
        ::nanosleep(&nap, nullptr);
    }
}
