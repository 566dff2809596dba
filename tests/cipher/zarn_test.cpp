// ZARN1 and ZARN2 as real processes on real files in a temporary directory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cipher.h"
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Bytes = std::string;
using Args = std::vector<std::string>;

namespace {

// Status -1 also stands for a pipe that could not be made, since RunTool then returns before it
// starts the tool.
struct Result {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    std::string out;  // everything written to standard output
};

// Starts the tool in dir with the given arguments (no shell), standard input
// from /dev/null, standard output into a pipe.
Result RunTool(const char* tool, const fs::path& dir, const Args& args) {
    Result r;
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        // Relative file names in the arguments resolve in dir. The child leaves through _exit so
        // that it neither flushes buffers copied from the test process nor runs its exit handlers,
        // and 127 differs from the 0 and 1 that the tests expect of a tool.
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(tool)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool, argv.data());
        _exit(127);
    }
    // With the parent's write end still open, the read loop below would never see the end of the
    // output.
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) r.out.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int ws = 0;
    // The pipe is read to its end first, so a tool with much output cannot block on a full pipe
    // while the parent waits for it.
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

// What ZARN1 must write: each byte through one encryption per key byte.
Bytes Encrypted(const Bytes& data, const std::string& key) {
    // Each byte value is encrypted once and then looked up, which keeps data of several megabytes
    // cheap.
    short table[256];
    for (short v = 0; v < 256; ++v) {
        short x = v;
        for (char c : key) {
            // The key byte is sign-extended: 0x80 is loaded as 0xFFFFFF80, and 0x41 stays 0x41.
            l.Load(static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))));
            Init(l);
            x = Encrypt(x);
        }
        table[v] = x;
    }
    Bytes out;
    // Reading the data as unsigned char keeps bytes from 0x80 up as indexes 128 to 255.
    for (unsigned char c : data) out += static_cast<char>(table[c]);
    return out;
}

// Gives each test a new temporary directory that is removed afterwards, with helpers to write,
// read and list files in it and to run either tool there. No test sees another's files, so their
// order does not matter.
class Zarn : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so it needs a string it can
        // change.
        std::string tmpl = (fs::temp_directory_path() / "zarn_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const Bytes& b) {
        std::ofstream f(dir_ / name, std::ios::binary | std::ios::trunc);
        // The stream closes when the method returns, so the bytes are in the file before a tool
        // starts.
        f << b;
    }
    // A file that cannot be opened reads as empty, so an empty result does not prove that the file
    // exists.
    Bytes Read(const std::string& name) {
        std::ifstream f(dir_ / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    Result Zarn1(const Args& a) { return RunTool(ZARN1_PATH, dir_, a); }
    Result Zarn2(const Args& a) { return RunTool(ZARN2_PATH, dir_, a); }

    static Bytes AllBytes() {
        Bytes b;
        for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
        // Line ends, 0x1A and trailing zeros follow the 256 values, to show up a copy that treats
        // the data as text or stops at a zero byte.
        b += "\r\n\x1a\r\n";
        b += Bytes(3, '\0');
        return b;
    }

    fs::path dir_;
};

const char* const kTools[] = {ZARN1_PATH, ZARN2_PATH};

}  // namespace

TEST_F(Zarn, AnyCountButThreeEndsAtOnceSilentlyWithStatusOne) {
    Write("in", "data");
    // Several cases pass one argument that holds a whole tail, since the tools count what their
    // own splitting yields: "in out a b" gives four arguments, and "in out" with an empty group
    // gives two.
    const Args cases[] = {
        {},
        {"in"},
        {"in", "out"},
        {"in", "out", "k", "x"},
        {"in out \"\""},   // "" gives no argument
        {"in out a b"},    // a blank in an unquoted key
        {"in out a\tb"},   // and a tab
        {"in out a\"b\""}, // a quote between other characters
        {"in", "out", ""},
    };
    for (const char* tool : kTools) {
        for (const Args& a : cases) {
            SCOPED_TRACE(std::string(tool) + " " + testing::PrintToString(a));
            const Result r = RunTool(tool, dir_, a);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            // The source is still the single file, so the count has to be refused before a
            // destination is created.
            EXPECT_EQ(Listing(), std::vector<std::string>{"in"});
        }
    }
}

TEST_F(Zarn, MissingSourceSaysSoAndKeepsTheDestination) {
    Write("out", "keep me");
    fs::create_directory(dir_ / "folder");
    for (const char* tool : kTools) {
        for (const char* source : {"missing", "folder"}) {
            SCOPED_TRACE(source);
            const Result r = RunTool(tool, dir_, {source, "out", "key"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "Source File Not found..");
            // The old contents must survive, so the source has to be opened before the destination
            // is truncated. A directory as source counts as not found too.
            EXPECT_EQ(Read("out"), "keep me");
        }
        const Result fresh = RunTool(tool, dir_, {"missing", "new", "key"});
        EXPECT_EQ(fresh.out, "Source File Not found..");
        EXPECT_FALSE(fs::exists(dir_ / "new"));
    }
}

TEST_F(Zarn, UnopenableDestinationSaysSoAndLeavesTheSource) {
    Write("in", "source bytes");
    fs::create_directory(dir_ / "folder");
    for (const char* tool : kTools) {
        // One name lies in a directory that does not exist, the other is a directory itself; both
        // give the same message.
        for (const char* dest : {"nodir/out", "folder"}) {
            SCOPED_TRACE(dest);
            const Result r = RunTool(tool, dir_, {"in", dest, "key"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "error in opening destination file..");
            EXPECT_EQ(Read("in"), "source bytes");
        }
    }
}

TEST_F(Zarn, DestinationIsExactlyAsLongAsTheSource) {
    struct Case {
        std::size_t source, existing;  // existing: -1 for none
    };
    // The cases cover an empty source with and without an old file, an old file longer than the
    // source, whose rest must vanish, and one shorter than it.
    const Case cases[] = {{0, std::size_t(-1)}, {0, 1000}, {10, 5000}, {70000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " over " + std::to_string(c.existing));
        // Without this, the output of the case before would stand where a case asks for no old
        // file.
        fs::remove(dir_ / "out");
        const Bytes data(c.source, 'x');
        Write("in", data);
        if (c.existing != std::size_t(-1)) Write("out", Bytes(c.existing, 'o'));
        const Result r = Zarn1({"in", "out", "k"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "") << "nothing printed, no escape sequence into a pipe";
        EXPECT_EQ(Read("out"), Encrypted(data, "k"));
    }
}

TEST_F(Zarn, EveryByteValueGoesThroughTheTableAndBack) {
    const Bytes data = AllBytes();
    Write("in", data);
    for (const std::string& key : std::vector<std::string>{"K", "\x80", "\xff\xfe", "aa", "zzz\x90\x90z", "P@ss\xe9W\xf6rd",
                                  std::string(100, '\x81')}) {
        SCOPED_TRACE(testing::PrintToString(key));
        ASSERT_EQ(Zarn1({"in", "enc", key}).status, 0);
        const Bytes enc = Read("enc");
        EXPECT_EQ(enc, Encrypted(data, key));
        ASSERT_EQ(Zarn2({"enc", "dec", key}).status, 0);
        EXPECT_EQ(Read("dec"), data);
    }
}

TEST_F(Zarn, TwoCharacterKeyEqualsTwoOneCharacterRuns) {
    std::mt19937 gen(11);
    Bytes data(5000, '\0');
    for (char& c : data) c = static_cast<char>(gen());
    Write("in", data);
    ASSERT_EQ(Zarn1({"in", "both", "x\xc4"}).status, 0);
    ASSERT_EQ(Zarn1({"in", "first", "x"}).status, 0);
    ASSERT_EQ(Zarn1({"first", "second", "\xc4"}).status, 0);
    EXPECT_EQ(Read("both"), Read("second"));
    // Runs that left the data unchanged would also agree with each other; this check excludes
    // that.
    EXPECT_NE(Read("both"), data);
    ASSERT_EQ(Zarn2({"both", "back", "x\xc4"}).status, 0);
    EXPECT_EQ(Read("back"), data);
}

TEST_F(Zarn, OneArgumentTailIsSplitByTheToolsRules) {
    const Bytes data = AllBytes();
    Write("in", data);
    struct Case {
        std::string tail;  // the whole command tail in one argument
        std::string key;   // the key that must arrive
    };
    const Case cases[] = {
        {"in enc \"two words\"", "two words"},
        {"in enc \"tab\there\"", "tab\there"},
        {"in enc \"", "\r"},
        {"in enc a\\\"b", "a\"b"},
        {"  in \t enc   k  ", "k"},
        {"\"in\" \"enc\" \"k\"", "k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tail));
        fs::remove(dir_ / "enc");
        const Result r = Zarn1({c.tail});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Read("enc"), Encrypted(data, c.key));
        // The text after enc and one more character is reused, so the key keeps its quoting for
        // decryption. Where enc itself is quoted, the skipped character is its closing quote, and
        // the blank before the key remains as separator.
        ASSERT_EQ(Zarn2({"enc dec " + c.tail.substr(c.tail.find("enc") + 4)}).status, 0);
        EXPECT_EQ(Read("dec"), data);
    }
}

TEST_F(Zarn, TailIsCutAt126Characters) {
    const Bytes data = AllBytes();
    Write("in", data);
    // " in enc " takes 8 of the 126 characters: 118 of the key arrive.
    const std::string key(130, 'k');
    ASSERT_EQ(Zarn1({"in", "enc", key}).status, 0);
    EXPECT_EQ(Read("enc"), Encrypted(data, key.substr(0, 118)));
}

// Large enough for the copy to read on several threads: the chunks come
// out in their order, and decrypt back.
TEST_F(Zarn, LargeFileEncryptsAsTheTableSaysAndDecryptsBack) {
    std::mt19937 gen(17);
    // The extra 11 bytes make the length odd, so no even chunk size divides it.
    Bytes data(6 * 1024 * 1024 + 11, '\0');
    for (auto& c : data) c = static_cast<char>(gen());
    Write("in", data);
    ASSERT_EQ(Zarn1({"in", "enc", "Key!"}).status, 0);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data.
    EXPECT_TRUE(Read("enc") == Encrypted(data, "Key!"));
    ASSERT_EQ(Zarn2({"enc", "dec", "Key!"}).status, 0);
    EXPECT_TRUE(Read("dec") == data);
}

TEST_F(Zarn, ReadOrWriteErrorWhileCopyingGivesStatusOne) {
    Write("in", Bytes(300000, 'w'));
    Write("large", Bytes(5 * 1024 * 1024, 'w'));
    Write("empty", "");
    // /proc/self/mem opens, but its first read fails.
    Result r = Zarn1({"/proc/self/mem", "out", "k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read("out"), "");
    for (const char* tool : kTools) {
        for (const char* source : {"in", "large"}) {
            // /dev/full opens normally, but writes to it fail for lack of space. Sources of 300000
            // bytes and 5 MiB try that failure in a small and a large copy; it shows in the status
            // alone, without a message.
            r = RunTool(tool, dir_, {source, "/dev/full", "k"});
            EXPECT_EQ(r.status, 1) << source;
            EXPECT_EQ(r.out, "");
        }
        r = RunTool(tool, dir_, {"empty", "/dev/full", "k"});
        EXPECT_EQ(r.status, 0) << "nothing to write, nothing failed";
    }
}

// Writing the source over itself would empty it before a byte was read: any
// name of the very file is refused as a destination, and the file stays.
TEST_F(Zarn, DestinationThatIsTheSourceIsRefused) {
    const Bytes data = AllBytes();
    Write("in", data);
    fs::create_directory(dir_ / "sub");
    // A hard link has a path of its own but the same file behind it, so comparing names could not
    // catch it. The symbolic link below is relative and resolves from its own directory.
    fs::create_hard_link(dir_ / "in", dir_ / "hard");
    fs::create_symlink("in", dir_ / "link");
    const struct Case {
        const char* name;
        std::string source, destination;
    } cases[] = {
        {"same name", "in", "in"},
        {"dot slash", "in", "./in"},
        {"absolute path", "in", (dir_ / "in").string()},
        {"through a directory and back", "in", "sub/../in"},
        {"hard link", "in", "hard"},
        {"symbolic link", "in", "link"},
        {"source through a symbolic link", "link", "in"},
    };
    for (const char* tool : kTools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tool) + ", " + c.name);
            const Result r = RunTool(tool, dir_, {c.source, c.destination, "key"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "error in opening destination file..");
            // Unchanged contents show that the refusal comes before the destination is truncated.
            EXPECT_EQ(Read("in"), data);
        }
    }
    // A destination beside the source, or not yet there, is no such case.
    ASSERT_EQ(Zarn1({"in", "other", "key"}).status, 0);
    EXPECT_EQ(Read("other"), Encrypted(data, "key"));
}
