/*
 * Checks the registry calls that serve keys and values from a text file. SetUp writes the sample
 * text to a temporary file and names it in QUINDLE_REGISTRY, where a later RegOpenKeyExA finds it.
 * Tests then go from an open key to RegQueryValueExA and RegCloseKey; the helper read() does all
 * three in one step. An open key keeps the content it was opened with, so a test that rewrites the
 * file must open again to see the change.
 */
#include "Registry.h"
#include "fixture.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// Has no root name, since the root is passed to RegOpenKeyExA as a handle.
const QByteArray kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Mixes good values with malformed lines on purpose. "Later" stands after the bad ones, so finding
// it proves that reading goes on past them. "Orphan" follows a header without its closing bracket
// and must not be credited to an earlier key.
QByteArray fixture() {
    QByteArray full;  // 1024 bytes of text with no zero byte among them
    // Builds "41,41,...,41", with a comma before each item but the first; decoded, it is 1024
    // times the letter A.
    for (int i = 0; i < 1024; ++i) full += (i ? "," : "") + QByteArray("41");
    return QByteArray(
               "; the system information program\n"
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
               "\"PATH\"=sz:/opt/sysinfo/run \xc3\xa9 \n"
               "\"Number\"=dword:00000100\n"
               "\"High\"=dword:80000001\n"
               "\"Blob\"=hex:00,ff,10\n"
               "\"Expand\"=hex(2):25,41,25,00\n"
               "\"Quote\\\"d\"=sz:q\n"
               "@=sz:unnamed\n"
               "this line means nothing\n"
               "\"BadNumber\"=dword:12345678Z\n"
               "\"BadHex\"=hex:0g\n"
               "\"NoType\"=plain\n"
               "\"Unclosed=sz:x\n"
               "  \"Later\" = sz:still read\r\n"
               "\"Full\"=hex(1):") + full + "\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
           "\"MSINFO\"=sz:/opt/sysinfo\n"
           "[broken section\n"
           "\"Orphan\"=sz:no key above\n";
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        file = tmp.filePath("registry.ini");
        // The variable is process-wide, which is why TearDown unsets it again.
        qputenv("QUINDLE_REGISTRY", QFile::encodeName(file));
        writeBytes(file, fixture());
    }
    void TearDown() override { qunsetenv("QUINDLE_REGISTRY"); }

    // The caller owns the returned key and closes it. If opening fails, the expectation is
    // recorded and 0 is returned.
    HKEY open(const QByteArray& path = kMsinfo) {
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        return key;
    }

    // The value's type and data as read through a buffer of 1024 bytes.
    struct Read { long status; unsigned long type, size; QByteArray data; };
    // Opens and closes a key of its own, so each call sees the file as it is at that moment.
    Read read(const QByteArray& name) {
        const HKEY key = open();
        unsigned char buffer[1024] = {};
        // 999 is a marker: if it is still there after a failed query, the call did not write the
        // type. The size goes in as the buffer's capacity, 1024, and comes out as the length of
        // the data.
        Read r{0, 999, sizeof buffer, {}};
        r.status = RegQueryValueExA(key, name, nullptr, &r.type, buffer, &r.size);
        if (r.status == ERROR_SUCCESS) r.data = QByteArray(reinterpret_cast<char*>(buffer), static_cast<qsizetype>(r.size));
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        return r;
    }

    QTemporaryDir tmp;
    QString file;
};

TEST_F(RegistryTest, ValuesOfEachType) {
    struct Case { QByteArray name; unsigned long type; QByteArray data; };
    // Numbers come out low byte first: dword:00000100 gives 00 01 00 00. The text types count
    // their closing zero, so "still read" has 10 + 1 = 11 bytes, and the carriage return at its
    // line's end is not part of it. The empty name reads the value written as @.
    const Case cases[] = {
        {"PATH", REG_SZ, QByteArray("/opt/sysinfo/run \xe9 \0", 20)},  // Windows-1252, trailing blank kept, zero counted
        {"path", REG_SZ, QByteArray("/opt/sysinfo/run \xe9 \0", 20)},  // names compare without case
        {"Number", REG_DWORD, QByteArray("\x00\x01\x00\x00", 4)},
        {"High", REG_DWORD, QByteArray("\x01\x00\x00\x80", 4)},
        {"Blob", REG_BINARY, QByteArray("\x00\xff\x10", 3)},
        {"Expand", REG_EXPAND_SZ, QByteArray("%A%\0", 4)},
        {"Quote\"d", REG_SZ, QByteArray("q\0", 2)},
        {"", REG_SZ, QByteArray("unnamed\0", 8)},
        {"Later", REG_SZ, QByteArray("still read\0", 11)},
    };
    for (const Case& c : cases) {
        const Read r = read(c.name);
        EXPECT_EQ(r.status, ERROR_SUCCESS) << c.name.constData();
        EXPECT_EQ(r.type, c.type) << c.name.constData();
        EXPECT_EQ(r.size, static_cast<unsigned long>(c.data.size())) << c.name.constData();
        EXPECT_EQ(r.data, c.data) << c.name.constData();
    }
}

TEST_F(RegistryTest, MissingAndMalformedValuesAreNotFound) {
    // The causes differ: a character after the eight digits, a digit that is not hex, no type
    // before the data, no closing quote, no valid key above. "Nope" is nowhere, and "MSINFO" is a
    // value of the neighbouring key, so a lookup must stay within its own key.
    for (const QByteArray name : {"Nope", "BadNumber", "BadHex", "NoType", "Unclosed", "Orphan", "MSINFO"}) {
        const Read r = read(name);
        EXPECT_EQ(r.status, ERROR_FILE_NOT_FOUND) << name.constData();
        EXPECT_EQ(r.type, 999u) << "type untouched for " << name.constData();
    }
}

TEST_F(RegistryTest, TheBufferSizeGoesInAndComesOut) {
    const HKEY key = open();
    unsigned long type = 0, size = 0;
    // No buffer: a size query.
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, REG_BINARY);

    // Too small: the size needed, the buffer untouched.
    unsigned char buffer[32];
    // The pattern makes stray writes visible, as it does not occur in the data of "Blob".
    std::memset(buffer, 0xAA, sizeof buffer);
    size = 2;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    for (unsigned char b : buffer) EXPECT_EQ(b, 0xAA);

    // Exactly big enough; the rest of the buffer untouched.
    size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    // Compares one byte more than was read; the fourth must still be 0xaa.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 4), QByteArray("\x00\xff\x10\xaa", 4));

    // The text's closing zero needs room too.
    size = 19;
    // The text is 19 bytes without its zero. A size of 19 must therefore fail and report 20, not
    // hand out the text cut short of its end.
    EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 20u);

    unsigned long reserved = 0;
    // The failed query above left 20 here, so the capacity is set again. The next call then
    // differs from a valid one just by its reserved pointer, which has to be null.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", &reserved, nullptr, buffer, &size), ERROR_INVALID_PARAMETER);
    // A buffer without a size is refused, because its capacity would be unknown.
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AValueFillingTheWholeBufferHasNoZeroByte) {
    const Read r = read("Full");
    EXPECT_EQ(r.status, ERROR_SUCCESS);
    EXPECT_EQ(r.type, REG_SZ);
    // The 1024 bytes given in hex contain no zero and none is added, so the end of this text is
    // known from the size alone.
    EXPECT_EQ(r.size, 1024u);
    EXPECT_EQ(r.data, QByteArray(1024, 'A'));

    const HKEY key = open();
    // One byte less than the data needs.
    unsigned char small[1023];
    unsigned long size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Full", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 1024u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OpeningKeysAndTheStatusCodes) {
    HKEY key = 0;
    struct Case { QByteArray path; long status; };
    // Paths compare without case and by whole components, and one trailing backslash is allowed.
    // "SOFTWARE\Microsoft" has no section of its own but exists because sections lie below it,
    // whereas "Shared" is merely the beginning of "Shared Tools".
    const Case cases[] = {
        {kMsinfo, ERROR_SUCCESS},
        {"software\\MICROSOFT\\shared tools\\msinfo", ERROR_SUCCESS},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\", ERROR_SUCCESS},
        {"SOFTWARE\\Microsoft", ERROR_SUCCESS},                 // a key above others
        {"SOFTWARE\\Microsoft\\Shared Tools Location", ERROR_SUCCESS},
        {"", ERROR_SUCCESS},                                    // the root itself
        {"SOFTWARE\\Microsoft\\Shared", ERROR_FILE_NOT_FOUND},  // only the start of a name
        {"SOFTWARE\\Nobody", ERROR_FILE_NOT_FOUND},
        {"broken section", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        key = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &key), c.status) << c.path.constData();
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
    }
    // The sample has sections under HKEY_LOCAL_MACHINE only, so the same path under another root
    // is missing. An unknown root handle is a different error from an unknown path.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMsinfo, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(static_cast<HKEY>(12345), kMsinfo, 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMsinfo, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);

    // Below a key opened before.
    HKEY software = 0, msinfo = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // The path is relative to the key just opened: "Software" plus this one makes up the full
    // MSINFO path, and the size of 20 below shows that the same value is reached.
    ASSERT_EQ(RegOpenKeyExA(software, "Microsoft\\Shared Tools\\MSINFO", 0, KEY_READ, &msinfo), ERROR_SUCCESS);
    unsigned long size = 0;
    EXPECT_EQ(RegQueryValueExA(msinfo, "PATH", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 20u);

    // A closed key is gone.
    EXPECT_EQ(RegCloseKey(msinfo), ERROR_SUCCESS);
    // A second close must report the dead handle, and so must a query on it.
    EXPECT_EQ(RegCloseKey(msinfo), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(msinfo, "PATH", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
    // A predefined root can be passed to RegCloseKey like an opened key and gives success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AnOpenKeyKeepsWhatItReadAndANewOpenSeesChanges) {
    const HKEY before = open();
    writeBytes(file, "[HKEY_LOCAL_MACHINE\\" + kMsinfo + "]\n\"PATH\"=sz:changed\n");
    unsigned long size = 0;
    EXPECT_EQ(RegQueryValueExA(before, "PATH", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Still the size of the old text. The new one, "changed" with its zero, has 8 bytes and is
    // seen by read(), which opens anew.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(read("PATH").data, QByteArray("changed\0", 8));
    RegCloseKey(before);
}

TEST_F(RegistryTest, AFileThatCannotServeHoldsNoKeys) {
    HKEY key = 0;
    // Repeats the same open after each change to the file. The steps below depend on their order:
    // each has to clear the name before something else can be created there.
    const auto openStatus = [&] { return RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMsinfo, 0, KEY_READ, &key); };
    QFile::remove(file);
    EXPECT_EQ(openStatus(), ERROR_FILE_NOT_FOUND) << "missing";
    ASSERT_TRUE(QDir(tmp.path()).mkdir("registry.ini"));
    EXPECT_EQ(openStatus(), ERROR_FILE_NOT_FOUND) << "a directory";
    ASSERT_TRUE(QDir(tmp.path()).rmdir("registry.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(openStatus(), ERROR_FILE_NOT_FOUND) << "a FIFO, without blocking";
    QFile::remove(file);
    // The text starts with valid sections and the padding is only semicolons, so the size alone is
    // the reason for refusing it.
    writeBytes(file, fixture() + QByteArray(1024 * 1024, ';'));
    EXPECT_EQ(openStatus(), ERROR_FILE_NOT_FOUND) << "larger than 1 MiB";
    // The line of 200000 bytes 0xff keeps the file well below 1 MiB, so it is read, and the
    // section before the garbage must still be found.
    writeBytes(file, QByteArray("[HKEY_LOCAL_MACHINE\\") + kMsinfo + "]\n" + QByteArray(200000, '\xff') + "\n\0\0\"PATH\"=hex(1):");
    EXPECT_EQ(openStatus(), ERROR_SUCCESS) << "garbage around a section";
    RegCloseKey(key);
}

TEST_F(RegistryTest, WithoutTheOverrideTheFileIsInTheUsersConfigurationDirectory) {
    qunsetenv("QUINDLE_REGISTRY");
    // A null result means the variable was not set, as opposed to set but empty. The last line of
    // the test uses this to restore the exact state.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath("config")));
    // writeBytes does not create directories, so they are made first.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("config/Quindle")));
    writeBytes(tmp.filePath("config/Quindle/registry.ini"), "[HKEY_LOCAL_MACHINE\\Here]\n\"V\"=dword:2a\n");
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Here", 0, KEY_READ, &key), ERROR_SUCCESS);
    unsigned char data[4] = {};
    unsigned long size = sizeof data, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "V", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // 2a is 42, held in the lowest byte, which comes first. The number is accepted with fewer than
    // eight digits.
    EXPECT_EQ(data[0], 42);
    RegCloseKey(key);
    if (savedXdg.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", savedXdg);
}

}  // namespace
