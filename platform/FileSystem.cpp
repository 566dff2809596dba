#include "FileSystem.h"

#include "runtime.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// The directory part of a path as the kernel resolves it: "." for a bare name.
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray baseOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isDirectory(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A failed system call on a path, in the platform's numbers.
[[noreturn]] void raiseFor(int err, const QByteArray& path) {
    switch (err) {
    case ENOENT:
        if (!isDirectory(parentOf(path))) Raise(errPathNotFound);
        Raise(errFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        Raise(errPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        Raise(errPermissionDenied);
    case ENOSPC:
    case EDQUOT:
        Raise(61, QStringLiteral("Disk full"));
    default:
        Raise(errPathFileAccess);
    }
}

// A file is read-only when its owner may not write it, whoever asks.
bool readOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { const int fd = fd_; fd_ = -1; return fd; }
private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void FileSystemObject::CopyFile(const QString& source, const QString& destination, bool overwrite) {
    const QByteArray src = nativePath(source);
    const QByteArray dst = nativePath(destination);
    if (src.isEmpty() || src.contains('\0')) Raise(errFileNotFound);
    if (dst.isEmpty() || dst.contains('\0') || dst.endsWith('/')) Raise(errPathNotFound);

    // O_NONBLOCK so that a FIFO named as the source cannot stall us before the
    // regular-file check.
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.get() < 0) raiseFor(errno, src);
    struct stat srcSt {};
    if (::fstat(in.get(), &srcSt) != 0) raiseFor(errno, src);
    if (!S_ISREG(srcSt.st_mode)) Raise(errFileNotFound);
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    const QByteArray dir = parentOf(dst);
    if (!isDirectory(dir)) Raise(errPathNotFound);
    struct stat dstSt {};
    if (::lstat(dst.constData(), &dstSt) == 0) {
        if (S_ISDIR(dstSt.st_mode)) Raise(errPermissionDenied);
        if (!overwrite) Raise(errFileExists);
        if (S_ISREG(dstSt.st_mode) && readOnly(dstSt)) Raise(errPermissionDenied);
    } else if (errno != ENOENT) {
        raiseFor(errno, dst);
    }

    // mkostemp creates the file exclusively, so nothing planted in a shared
    // directory is opened in its place.
    QByteArray tmpl = dir + "/." + baseOf(dst) + ".XXXXXX";
    if (baseOf(dst).size() > 200) tmpl = dir + "/.copy.XXXXXX";
    Fd out(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (out.get() < 0) raiseFor(errno, tmpl);

    auto fail = [&](int err) {
        ::unlink(tmpl.constData());
        raiseFor(err, dst);
    };

    static constexpr size_t kBuffer = 64 * 1024;
    QByteArray buffer(static_cast<qsizetype>(kBuffer), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), kBuffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) break;
        if (!writeAll(out.get(), buffer.constData(), static_cast<size_t>(n))) fail(errno);
    }
    // The copy keeps the source's permissions but is always writable by its
    // owner: a staged copy of a read-only file can be replaced and removed.
    if (::fchmod(out.get(), (srcSt.st_mode & 07777) | S_IWUSR) != 0) fail(errno);
    if (::close(out.release()) != 0) fail(errno);
    if (::rename(tmpl.constData(), dst.constData()) != 0) fail(errno);
}

void FileSystemObject::DeleteFile(const QString& path, bool force) {
    const QByteArray p = nativePath(path);
    if (p.isEmpty() || p.contains('\0')) Raise(errFileNotFound);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) raiseFor(errno, p);
    if (S_ISDIR(st.st_mode)) Raise(errFileNotFound);
    if (!force && S_ISREG(st.st_mode) && readOnly(st)) Raise(errPermissionDenied);
    if (::unlink(p.constData()) != 0) raiseFor(errno, p);
}
