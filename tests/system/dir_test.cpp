/*
 * Checks Dir, which returns the bare name of the first regular file matching a path, or an empty
 * string if none does. Each test gets its own temporary directory, filled by SetUp before the body
 * runs. The expected names depend on exactly those entries, so adding one can change which match
 * comes first.
 */
#include "Dir.h"
#include "fixture.h"

namespace {

class DirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* name : {"b.txt", "a.txt", "c.doc", "noext", ".hidden", "MSINFO32.EXE"})
            writeBytes(tmp.filePath(name), "x");
        ASSERT_TRUE(QDir(tmp.path()).mkdir("aaa_dir"));
        ASSERT_TRUE(QDir(tmp.path()).mkdir("d.txt"));  // a directory matching *.txt
    }
    QTemporaryDir tmp;
};

TEST_F(DirTest, NamesOfTheFirstMatchingNormalFile) {
    const QString d = tmp.path();
    struct Case { QString path, expected; };
    // "M" is 0x4D and "a" is 0x61, so MSINFO32.EXE leads in byte order. The lower-case spelling
    // finds nothing only on a case-sensitive file system.
    const Case cases[] = {
        {d + "/a.txt", "a.txt"},
        {d + "\\MSINFO32.EXE", "MSINFO32.EXE"},            // backslash as separator
        {d + "/msinfo32.exe", ""},                         // the file system decides on case
        {d + "/missing", ""},
        {d + "/aaa_dir", ""},                              // directories are not normal files
        {d + "/*.txt", "a.txt"},                           // first in name order
        {d + "/?.doc", "c.doc"},
        {d + "/*", "MSINFO32.EXE"},                        // byte order; skips dot files and directories
        {d + "/*.*", "MSINFO32.EXE"},                      // "*.*" is everything, names without a point too
        {d + "/n*", "noext"},
        {d + "/.h*", ".hidden"},
        {d + "/*.pdf", ""},
        {d + "/d.t?t", ""},
        {d + "/", ""},
        {d + "/nodir/*", ""},
        {d + "/nodir/a.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Dir(c.path), c.expected) << c.path.toStdString();
}

TEST_F(DirTest, RelativePathsAndWildcardsOnlyInTheLastComponent) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    writeBytes(tmp.filePath("aaa_dir/inner.txt"), "x");
    EXPECT_EQ(Dir("a.txt"), "a.txt");
    EXPECT_EQ(Dir("*.doc"), "c.doc");
    EXPECT_EQ(Dir("aaa_dir\\*.txt"), "inner.txt");
    EXPECT_EQ(Dir("aaa_*/inner.txt"), "");
    // The current directory belongs to the whole process; it is put back before the fixture
    // deletes the one in use.
    QDir::setCurrent(before);
}

TEST_F(DirTest, APatternWithManyStarsStaysCheap) {
    writeBytes(tmp.filePath(QString(200, 'a') + "b"), "x");
    EXPECT_EQ(Dir(tmp.path() + "/*a*a*a*a*a*a*a*a*a*a*b"), QString(200, 'a') + "b");
    // The costly case: plain backtracking would try every way of sharing 200 letters among the
    // stars before giving up.
    EXPECT_EQ(Dir(tmp.path() + "/*a*a*a*a*a*a*a*a*a*a*c"), "");
}

}  // namespace
