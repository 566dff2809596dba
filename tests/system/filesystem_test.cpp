/*
 * Exercises copying and deleting through one FileSystemObject on real files. The fixture holds a
 * temporary directory and is built anew for each test, so names such as "src" and "dst" can be
 * reused freely. A test lays out its files with writeBytes, makes the call, then compares bytes,
 * permission bits or the directory listing. Expected failures go through errorOf, which turns a
 * raised RuntimeError into its number and gives 0 when nothing was raised. After a failure the
 * tests also look at what is left on disk.
 */
#include "FileSystem.h"
#include "fixture.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString path(const QString& name) const { return tmp.filePath(name); }
    // Uses lstat, so a symlink would report its own mode and not its target's. The mask 07777
    // drops the file type bits, which lets the result be compared with plain octal such as 0644.
    mode_t modeOf(const QString& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path(name)).constData(), &st), 0);
        return st.st_mode & 07777;
    }
    QTemporaryDir tmp;
    FileSystemObject fso;
};

TEST_F(FileSystemTest, CopyCreatesOrReplacesTheDestination) {
    // The length is given because the data holds a zero byte; without it the array would end after
    // "a".
    const QByteArray content("a\0b\r\n\x1a\xff", 7);
    writeBytes(path("src"), content);
    fso.CopyFile(path("src"), path("new"));
    EXPECT_EQ(readBytes(path("new")), content);

    writeBytes(path("old"), QByteArray(100000, 'x'));  // longer than the source
    fso.CopyFile(path("src"), path("old"), true);
    // Equality also shows that none of the 100000 old bytes remain behind the 7 new ones.
    EXPECT_EQ(readBytes(path("old")), content);
    EXPECT_EQ(entriesOf(tmp.path()), (QStringList{"new", "old", "src"}));  // no temporary left behind
}

TEST_F(FileSystemTest, CopyOfALargeFileIsComplete) {
    QByteArray content;
    // 7 is odd, so the low byte takes all 256 values before the pattern repeats. Text-only or
    // partial copying would show up.
    for (int i = 0; i < 300000; ++i) content += static_cast<char>(i * 7);
    writeBytes(path("src"), content);
    fso.CopyFile(path("src"), path("dst"));
    EXPECT_EQ(readBytes(path("dst")), content);
}

TEST_F(FileSystemTest, CopyWithoutOverwriteKeepsAnExistingDestination) {
    writeBytes(path("src"), "new");
    writeBytes(path("dst"), "old");
    EXPECT_EQ(errorOf([&] { fso.CopyFile(path("src"), path("dst"), false); }), errFileExists);
    EXPECT_EQ(readBytes(path("dst")), "old");
    EXPECT_EQ(entriesOf(tmp.path()), (QStringList{"dst", "src"}));
}

TEST_F(FileSystemTest, CopyFailuresAndTheirNumbers) {
    writeBytes(path("src"), "x");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    struct Case { QString source, destination; int error; };
    // A missing last component gives errFileNotFound for a source, while a missing directory gives
    // errPathNotFound on either side. An empty source counts as a missing file, an empty
    // destination as a missing path.
    const Case cases[] = {
        {path("missing"), path("dst"), errFileNotFound},
        {path("nodir/src"), path("dst"), errPathNotFound},
        {path("sub"), path("dst"), errFileNotFound},           // a directory is not a file
        {path("fifo"), path("dst"), errFileNotFound},          // nor is a FIFO, and it must not block
        {path("src"), path("nodir/dst"), errPathNotFound},
        {path("src"), path("sub"), errPermissionDenied},       // a directory in the way
        {QString(), path("dst"), errFileNotFound},
        {path("src"), QString(), errPathNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { fso.CopyFile(c.source, c.destination); }), c.error)
            << c.source.toStdString() << " -> " << c.destination.toStdString();
    // One check after the loop serves the rows that name "dst": a failed copy must not leave an
    // empty destination.
    EXPECT_FALSE(QFileInfo::exists(path("dst")));
}

TEST_F(FileSystemTest, CopyOfAReadOnlyFileIsWritableAndAReadOnlyFileIsNotReplaced) {
    writeBytes(path("src"), "first");
    ASSERT_EQ(::chmod(QFile::encodeName(path("src")).constData(), 0444), 0);
    fso.CopyFile(path("src"), path("copy"));
    // The copy gains the owner's write bit: 0444 | 0200 = 0644.
    EXPECT_EQ(modeOf("copy"), 0644u);
    // This would raise errPermissionDenied, as the read-only destination below does, if the copy
    // had stayed at 0444.
    fso.CopyFile(path("src"), path("copy"));  // a second copy replaces the first
    fso.DeleteFile(path("copy"));
    EXPECT_FALSE(QFileInfo::exists(path("copy")));

    fso.CopyFile(path("src"), path("copy"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("copy")).constData(), 0444), 0);
    writeBytes(path("other"), "second");
    // The directory is writable, so the system would allow a rename over the file. The refusal has
    // to come from the destination's own mode, 0444.
    EXPECT_EQ(errorOf([&] { fso.CopyFile(path("other"), path("copy")); }), errPermissionDenied);
    EXPECT_EQ(readBytes(path("copy")), "first");

    writeBytes(path("plain"), "p");
    ASSERT_EQ(::chmod(QFile::encodeName(path("plain")).constData(), 0640), 0);
    fso.CopyFile(path("plain"), path("copy2"));
    // 0640 already lets the owner write, so the mode passes through unchanged.
    EXPECT_EQ(modeOf("copy2"), 0640u);
}

TEST_F(FileSystemTest, CopyReplacesASymlinkAtTheDestinationInsteadOfWritingThroughIt) {
    writeBytes(path("src"), "payload");
    writeBytes(path("victim"), "precious");
    ASSERT_EQ(::symlink(QFile::encodeName(path("victim")).constData(), QFile::encodeName(path("dst")).constData()), 0);
    fso.CopyFile(path("src"), path("dst"));
    // Reading "dst" follows links and would give "payload" even after a write through the link.
    // This check and the one on "victim" tell the two apart.
    EXPECT_FALSE(QFileInfo(path("dst")).isSymLink());
    EXPECT_EQ(readBytes(path("dst")), "payload");
    EXPECT_EQ(readBytes(path("victim")), "precious");

    // A dangling link is replaced the same way, and no file appears at its target.
    ASSERT_EQ(::symlink(QFile::encodeName(path("nowhere")).constData(), QFile::encodeName(path("dangling")).constData()), 0);
    fso.CopyFile(path("src"), path("dangling"));
    EXPECT_EQ(readBytes(path("dangling")), "payload");
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

TEST_F(FileSystemTest, CopyIntoAnUnwritableDirectoryIsDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind root";
    writeBytes(path("src"), "x");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    // Mode 0555 lets names be looked up but no entry be created.
    EXPECT_EQ(errorOf([&] { fso.CopyFile(path("src"), path("locked/dst")); }), errPermissionDenied);
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
    EXPECT_TRUE(entriesOf(path("locked")).isEmpty());
}

TEST_F(FileSystemTest, CopyByBareNamesUsesTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back before the result is
    // checked through an absolute path.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    writeBytes(path("src"), "here");
    fso.CopyFile("src", "dst");
    QDir::setCurrent(before);
    EXPECT_EQ(readBytes(path("dst")), "here");
}

TEST_F(FileSystemTest, DeleteRemovesAFileOrALinkItself) {
    writeBytes(path("file"), "x");
    writeBytes(path("target"), "t");
    ASSERT_EQ(::symlink(QFile::encodeName(path("target")).constData(), QFile::encodeName(path("link")).constData()), 0);
    fso.DeleteFile(path("file"));
    fso.DeleteFile(path("link"));
    // With "target" still listed, deleting the link did not follow it.
    EXPECT_EQ(entriesOf(tmp.path()), QStringList{"target"});
}

TEST_F(FileSystemTest, DeleteRefusesAReadOnlyFileUnlessForced) {
    writeBytes(path("ro"), "keep me");
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro")).constData(), 0444), 0);
    // Unlinking needs write permission on the directory only, so this refusal depends on a look at
    // the file's mode. Passing true, as below, lifts it.
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(path("ro")); }), errPermissionDenied);
    EXPECT_EQ(readBytes(path("ro")), "keep me");
    fso.DeleteFile(path("ro"), true);
    EXPECT_FALSE(QFileInfo::exists(path("ro")));
}

TEST_F(FileSystemTest, DeleteFailuresAndTheirNumbers) {
    ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(path("missing")); }), errFileNotFound);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(path("nodir/file")); }), errPathNotFound);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(path("sub")); }), errFileNotFound);
    EXPECT_EQ(errorOf([&] { fso.DeleteFile(QString()); }), errFileNotFound);
    // A directory is reported like a missing file, so this makes sure it was not removed.
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
}

}  // namespace
