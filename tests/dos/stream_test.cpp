/*
 * Tests buffered byte streams, the table translation of byte blocks and the bulk copy that joins
 * the two. The expected result comes from a plain loop of one byte at a time or from the table
 * itself, and files are compared after both streams are closed, since Close does the final flush
 * and reports earlier failures. Fixtures build on one another: the base gives each test its own
 * directory, and the derived ones also select a translation path or a number of copying threads.
 * Those selections outlive the test object, so they are reset in TearDown.
 */
#include "stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
constexpr std::size_t kBuf = dos::Stream::kBufferSize;

namespace {

// Gives each test an empty directory of its own and helpers that read and write whole files
// without going through the streams under test.
class StreamTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template has to be a writable string; dir_
        // takes the finished name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "dos_stream_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The result is a temporary string, so a c_str() taken from it lasts only to the end of the
    // full expression, which is enough for an Open call.
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // The fixed seed yields the same bytes on every run, so a failure at a given size can be
    // repeated.
    static Bytes Random(std::size_t n, unsigned seed) {
        std::mt19937 gen(seed);
        Bytes b(n);
        for (auto& c : b) c = static_cast<unsigned char>(gen());
        return b;
    }
    static void WriteFile(const std::string& path, const Bytes& b) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A file that cannot be opened gives an empty vector, just as an empty file does; a test that
    // must tell them apart needs a separate check for existence.
    static Bytes ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }

    fs::path dir_;
};

// Sizes around the buffer's edges, where a refill or a flush goes wrong.
const std::size_t kSizes[] = {0, 1, 63, 64, 65, kBuf - 1, kBuf, kBuf + 1, 3 * kBuf + 7};

}  // namespace

// The end indicator follows the C convention: after exactly n successful reads it is still clear,
// and only read n + 1, which finds nothing, sets it. Size 0 therefore needs one failing read too.
// The further Get shows that the end stays the end and is no error.
TEST_F(StreamTest, GetReadsEveryByteThenSetsTheIndicatorOnTheReadThatYieldsNone) {
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        const Bytes data = Random(n, static_cast<unsigned>(n));
        WriteFile(Path("in"), data);
        dos::Stream in;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        Bytes got;
        for (std::size_t i = 0; i < n; ++i) {
            const int c = in.Get();
            ASSERT_NE(c, dos::kEof);
            got.push_back(static_cast<unsigned char>(c));
        }
        EXPECT_FALSE(in.Eof()) << "set before a read came back empty";
        EXPECT_EQ(in.Get(), dos::kEof);
        EXPECT_TRUE(in.Eof());
        EXPECT_EQ(in.Get(), dos::kEof);
        EXPECT_FALSE(in.Error());
        EXPECT_TRUE(in.Close());
        EXPECT_EQ(got, data);
    }
}

TEST_F(StreamTest, PutWritesEveryByteByClose) {
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        const Bytes data = Random(n, static_cast<unsigned>(n) + 1);
        dos::Stream out;
        ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
        // The file is not looked at before Close, because bytes may still wait in the buffer until
        // then.
        for (unsigned char c : data) out.Put(c);
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(ReadFile(Path("out")), data);
    }
}

// Only the low eight bits count: 0x1FF gives 0xFF, 256 + 'A' gives 'A', and -1 is written as an
// ordinary 0xFF instead of being taken for an end marker.
TEST_F(StreamTest, PutKeepsTheLowByte) {
    dos::Stream out;
    ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
    out.Put(0x1FF);
    out.Put(-1);
    out.Put(256 + 'A');
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadFile(Path("out")), (Bytes{0xFF, 0xFF, 'A'}));
}

TEST_F(StreamTest, WriteModeCreatesOrEmptiesAndReadModeNeedsAFile) {
    // The old content is longer than the new, so a file that was opened without being emptied
    // would keep 4999 x's behind the 'a'.
    WriteFile(Path("long"), Bytes(5000, 'x'));
    dos::Stream w;
    ASSERT_TRUE(w.Open(Path("long").c_str(), "wb"));
    w.Put('a');
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(ReadFile(Path("long")), Bytes{'a'});

    dos::Stream created;
    EXPECT_TRUE(created.Open(Path("new").c_str(), "wb"));
    EXPECT_TRUE(created.Close());
    EXPECT_TRUE(fs::exists(Path("new")));

    fs::create_directory(Path("sub"));
    struct Case {
        std::string name;
        const char* mode;
    };
    // The last two entries name a file that exists, so it is the mode alone that gets them
    // refused: "r" lacks the b, and "ab" would append.
    const Case refused[] = {
        {Path("missing"), "rb"},
        {Path("sub"), "rb"},  // a directory is no file to read
        {Path("sub"), "wb"},
        {Path("nodir/out"), "wb"},
        {Path("long"), "r"},
        {Path("long"), "ab"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name + " " + c.mode);
        dos::Stream s;
        EXPECT_FALSE(s.Open(c.name.c_str(), c.mode));
        EXPECT_FALSE(s.IsOpen());
    }
    // A refusal must leave no trace: reading a missing name does not create it, and the refused
    // modes leave the single byte in "long" as it was.
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_EQ(ReadFile(Path("long")), Bytes{'a'});
}

TEST_F(StreamTest, AReadErrorEndsLikeTheEndAndIsReported) {
    // Reading address 0 of one's own memory fails with EIO.
    dos::Stream in;
    ASSERT_TRUE(in.Open("/proc/self/mem", "rb"));
    // To a caller that loops until the end, an error looks like the end of the data, so such a
    // loop stops; only Error and the result of Close tell the two apart.
    EXPECT_EQ(in.Get(), dos::kEof);
    EXPECT_TRUE(in.Eof());
    EXPECT_TRUE(in.Error());
    EXPECT_FALSE(in.Close());
}

TEST_F(StreamTest, AFailedWriteOrFinalFlushIsReportedByClose) {
    // Writes to /dev/full fail for lack of space. One byte can wait in the buffer until the flush
    // in Close, whereas 3 * kBuf + 7 bytes overfill it on the way, so that failure has to be
    // remembered until Close.
    for (std::size_t n : {std::size_t{1}, kBuf, 3 * kBuf + 7}) {
        SCOPED_TRACE(n);
        dos::Stream out;
        ASSERT_TRUE(out.Open("/dev/full", "wb"));
        for (std::size_t i = 0; i < n; ++i) out.Put(static_cast<int>(i));
        EXPECT_FALSE(out.Close());
    }
    dos::Stream nothing;
    ASSERT_TRUE(nothing.Open("/dev/full", "wb"));
    EXPECT_TRUE(nothing.Close()) << "no byte, no failed write";
}

// The two directions differ. Put on a reading stream sets the error and makes Close fail, while
// Get on a writing stream only reports the end and Close still succeeds. On a stream that was
// never opened, Get gives the end and Close returns false.
TEST_F(StreamTest, GetAndPutOnTheWrongDirectionDoNothingHarmful) {
    WriteFile(Path("in"), Bytes{'a', 'b'});
    dos::Stream in;
    ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
    in.Put('z');
    EXPECT_TRUE(in.Error());
    EXPECT_FALSE(in.Close());
    EXPECT_EQ(ReadFile(Path("in")), (Bytes{'a', 'b'}));

    dos::Stream out;
    ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
    EXPECT_EQ(out.Get(), dos::kEof);
    EXPECT_TRUE(out.Eof());
    EXPECT_TRUE(out.Close());

    dos::Stream closed;
    EXPECT_EQ(closed.Get(), dos::kEof);
    closed.Put('x');
    EXPECT_FALSE(closed.Close());
}

TEST(Translate, EveryLengthAndPlaceMatchesTheTable) {
    unsigned char table[256];
    // 167 is odd, so the 256 results are all different (0 gives 13, 1 gives 180, 2 gives 91) and a
    // lookup of the wrong entry cannot pass unnoticed.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>((i * 167 + 13) & 0xFF);
    std::mt19937 gen(7);
    Bytes src(300);
    for (auto& c : src) c = static_cast<unsigned char>(gen());
    for (int i = 0; i < 256; ++i) src[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    for (std::size_t off = 0; off < 3; ++off) {
        // Lengths go up by one to 140 and then by 37: 177, 214, 251 and 288, which is the last to
        // fit in 300 bytes.
        for (std::size_t n = 0; n + off <= src.size(); n += (n < 140 ? 1 : 37)) {
            Bytes dst(src.size(), 0xEE);
            dos::Translate(src.data() + off, dst.data() + off, n, table);
            for (std::size_t i = 0; i < dst.size(); ++i) {
                // Bytes before off and from off + n onwards must still hold the 0xEE fill, which
                // catches a block store that runs over either edge.
                const bool inside = i >= off && i < off + n;
                ASSERT_EQ(dst[i], inside ? table[src[i]] : 0xEE) << "n " << n << " at " << i;
            }
        }
    }
    Bytes same = src;
    // Source and destination may be the same buffer, so no byte may be read again after its place
    // was overwritten.
    dos::Translate(same.data(), same.data(), same.size(), table);
    for (std::size_t i = 0; i < src.size(); ++i) ASSERT_EQ(same[i], table[src[i]]);
}

TEST_F(StreamTest, CopyThroughEqualsTheOneByteLoop) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        const Bytes data = Random(n, static_cast<unsigned>(n) + 2);
        WriteFile(Path("in"), data);

        dos::Stream a, b;
        ASSERT_TRUE(a.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(b.Open(Path("bytewise").c_str(), "wb"));
        // Eof turns true only after a Get has failed, so the last pass receives kEof, which must
        // be kept away from the table index and the output.
        while (!a.Eof()) {
            const int c = a.Get();
            if (c != dos::kEof) b.Put(table[c]);
        }
        ASSERT_TRUE(a.Close());
        ASSERT_TRUE(b.Close());

        dos::Stream in, out;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(out.Open(Path("bulk").c_str(), "wb"));
        dos::CopyThrough(in, out, table);
        EXPECT_TRUE(in.Eof());
        EXPECT_EQ(in.Get(), dos::kEof);
        EXPECT_TRUE(in.Close());
        EXPECT_TRUE(out.Close());

        const Bytes bulk = ReadFile(Path("bulk"));
        EXPECT_EQ(bulk, ReadFile(Path("bytewise")));
        ASSERT_EQ(bulk.size(), n);
        // Comparing with the table as well catches a fault that both copies share, such as a byte
        // lost by Get and by the bulk read alike.
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bulk[i], table[data[i]]);
    }
}

TEST_F(StreamTest, CopyThroughAfterSomeGetsTakesTheRest) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i ^ 0x5A);
    const Bytes data = Random(kBuf + 100, 3);
    WriteFile(Path("in"), data);
    dos::Stream in, out;
    ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
    ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
    // This Get can fill the buffer with more than the one byte it returns. The copy must first use
    // up what is buffered and then go on to the file, and the '!' already put must stay ahead of
    // it all.
    ASSERT_EQ(in.Get(), data[0]);
    out.Put('!');
    dos::CopyThrough(in, out, table);
    ASSERT_TRUE(in.Close());
    ASSERT_TRUE(out.Close());
    Bytes want{'!'};
    for (std::size_t i = 1; i < data.size(); ++i) want.push_back(table[data[i]]);
    EXPECT_EQ(ReadFile(Path("out")), want);
}

TEST_F(StreamTest, CopyThroughStopsAtAReadErrorAndReportsAFullDisk) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    {
        // Each stream answers for its own failure. With a bad source the destination is empty but
        // closes well; with a full destination it is the source that closes well.
        dos::Stream in, out;
        ASSERT_TRUE(in.Open("/proc/self/mem", "rb"));
        ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
        dos::CopyThrough(in, out, table);
        EXPECT_TRUE(in.Eof());
        EXPECT_FALSE(in.Close());
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(fs::file_size(Path("out")), 0u);
    }
    {
        WriteFile(Path("in"), Random(2 * kBuf + 5, 4));
        dos::Stream in, out;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(out.Open("/dev/full", "wb"));
        dos::CopyThrough(in, out, table);
        EXPECT_TRUE(in.Close());
        EXPECT_FALSE(out.Close());
    }
}

namespace {

// Each way Translate can run, checked against the one-byte loop; a path this
// CPU lacks is skipped, and the fastest one is restored afterwards.
class PathTest : public StreamTest, public testing::WithParamInterface<dos::TranslatePath> {
protected:
    void SetUp() override {
        // The base comes first because TearDown runs even when the test is skipped here, and it
        // then removes the directory made by this call.
        StreamTest::SetUp();
        if (!dos::TranslatePathSupported(GetParam())) GTEST_SKIP() << "not on this CPU";
        ASSERT_TRUE(dos::UseTranslatePath(GetParam()));
    }
    void TearDown() override {
        dos::UseTranslatePath(dos::BestTranslatePath());
        StreamTest::TearDown();
    }

    // A lookup table with the label that SCOPED_TRACE shows when a comparison fails.
    struct Table {
        const char* what;
        unsigned char t[256];
    };
    // A random permutation as the tools build, random bytes with repeats, and
    // two that show a row or a half taken for its neighbour.
    static std::vector<Table> Tables() {
        std::vector<Table> tables(4);
        std::mt19937 gen(11);
        tables[0].what = "permutation";
        for (int i = 0; i < 256; ++i) tables[0].t[i] = static_cast<unsigned char>(i);
        std::shuffle(std::begin(tables[0].t), std::end(tables[0].t), gen);
        tables[1].what = "random bytes";
        for (auto& c : tables[1].t) c = static_cast<unsigned char>(gen());
        tables[2].what = "row number";
        // Byte 0x3A gives 3, so a value fetched from another row of 16 entries shows up as that
        // row's number.
        for (int i = 0; i < 256; ++i) tables[2].t[i] = static_cast<unsigned char>(i >> 4);
        tables[3].what = "top bit only";
        // 0x7F gives 0 and 0x80 gives 1, so mixing up the lower and upper 128 entries changes the
        // result.
        for (int i = 0; i < 256; ++i) tables[3].t[i] = static_cast<unsigned char>(i & 0x80 ? 1 : 0);
        return tables;
    }
};

// The reference for the block translations: one plain lookup per byte, with no grouping that could
// go wrong at an edge.
void OneByteLoop(const unsigned char* src, unsigned char* dst, std::size_t n,
                 const unsigned char table[256]) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

}  // namespace

TEST_P(PathTest, TranslateMatchesTheOneByteLoopAtEveryLengthAndPlace) {
    // Every byte value, shuffled, then random bytes: lengths cross the 16-,
    // 32- and 64-byte steps and the scalar tail behind them.
    std::mt19937 gen(5);
    Bytes src(400);
    for (std::size_t i = 0; i < 256; ++i) src[i] = static_cast<unsigned char>(i);
    // Shuffling separates a byte's value from its place, so a result that wrongly depends on the
    // position shows.
    std::shuffle(src.begin(), src.begin() + 256, gen);
    for (std::size_t i = 256; i < src.size(); ++i) src[i] = static_cast<unsigned char>(gen());
    for (const Table& table : Tables()) {
        SCOPED_TRACE(table.what);
        for (std::size_t off = 0; off < 4; ++off) {
            // Beyond 300 the lengths are 333, 366 and 399. At offset 1 the last one ends exactly
            // at byte 400, and at offsets 2 and 3 the loop stops after 366.
            for (std::size_t n = 0; n + off <= src.size(); n += (n < 300 ? 1 : 33)) {
                Bytes want(src.size(), 0xEE), got(src.size(), 0xEE);
                OneByteLoop(src.data() + off, want.data() + off, n, table.t);
                dos::Translate(src.data() + off, got.data() + off, n, table.t);
                // The whole buffers are compared, so a write outside the requested range fails
                // here as well as a wrong translation.
                ASSERT_EQ(got, want) << "offset " << off << ", " << n << " bytes";
            }
        }
        Bytes same = src, want(src.size());
        OneByteLoop(src.data(), want.data(), src.size(), table.t);
        dos::Translate(same.data(), same.data(), same.size(), table.t);
        ASSERT_EQ(same, want) << "in place";
    }
}

TEST_P(PathTest, CopyThroughMatchesTheOneByteLoop) {
    for (const Table& table : Tables()) {
        for (std::size_t n : kSizes) {
            SCOPED_TRACE(std::string(table.what) + ", " + std::to_string(n) + " bytes");
            const Bytes data = Random(n, static_cast<unsigned>(n) + 9);
            WriteFile(Path("in"), data);
            dos::Stream in, out;
            ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
            ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
            // One byte through Put first, so the copy also meets a destination
            // buffer that is not empty.
            if (n % 2 == 1) out.Put('!');
            dos::CopyThrough(in, out, table.t);
            EXPECT_TRUE(in.Eof());
            ASSERT_TRUE(in.Close());
            ASSERT_TRUE(out.Close());
            // Parentheses select a count and a fill value: an odd n starts with one '!', an even n
            // with nothing. A size of 65 thus expects 66 bytes, and 64 expects 64.
            Bytes want(n % 2 == 1 ? 1 : 0, '!');
            for (unsigned char c : data) want.push_back(table.t[c]);
            ASSERT_EQ(ReadFile(Path("out")), want);
        }
    }
}

// Indexed by the enumerator's numeric value, so the order must follow the enum, and a value
// outside the four names must not be looked up here.
const char* const kPathNames[] = {"Scalar", "Ssse3", "Avx2", "Vbmi"};

std::string PathName(const testing::TestParamInfo<dos::TranslatePath>& info) {
    return kPathNames[static_cast<int>(info.param)];
}

namespace dos {
// Names the path in the test list instead of its bytes.
void PrintTo(TranslatePath path, std::ostream* os) { *os << kPathNames[static_cast<int>(path)]; }
}  // namespace dos

// Runs each PathTest once per path; those the processor lacks are reported as skipped, not failed.
INSTANTIATE_TEST_SUITE_P(EveryPath, PathTest,
                         testing::Values(dos::TranslatePath::Scalar, dos::TranslatePath::Ssse3,
                                         dos::TranslatePath::Avx2, dos::TranslatePath::Vbmi),
                         PathName);

TEST(TranslatePath, OnlyTheScalarPathIsSureAndARefusedPathLeavesTheChoice) {
    EXPECT_TRUE(dos::TranslatePathSupported(dos::TranslatePath::Scalar));
    EXPECT_TRUE(dos::TranslatePathSupported(dos::BestTranslatePath()));
    // Starts from a path that is present on every processor, so the refused calls below have a
    // known valid choice to leave in place.
    ASSERT_TRUE(dos::UseTranslatePath(dos::TranslatePath::Scalar));
    const auto unknown = static_cast<dos::TranslatePath>(99);
    EXPECT_FALSE(dos::TranslatePathSupported(unknown));
    EXPECT_FALSE(dos::UseTranslatePath(unknown));
    // Supported paths are passed over without being selected, so nothing in this loop is meant to
    // change the path in use.
    for (dos::TranslatePath p : {dos::TranslatePath::Ssse3, dos::TranslatePath::Avx2,
                                 dos::TranslatePath::Vbmi})
        if (!dos::TranslatePathSupported(p)) {
            EXPECT_FALSE(dos::UseTranslatePath(p));
        }
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i * 7 + 3);
    Bytes src(100), got(100), want(100);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 37);
    OneByteLoop(src.data(), want.data(), src.size(), table);
    // Shows that translation still works after the refusals; an accepted unknown path could leave
    // it without a usable routine.
    dos::Translate(src.data(), got.data(), src.size(), table);
    EXPECT_EQ(got, want);
    // This test has no fixture to tidy up after it, so it puts the fastest path back itself.
    EXPECT_TRUE(dos::UseTranslatePath(dos::BestTranslatePath()));
}

namespace {

constexpr std::size_t kChunk = dos::Stream::kCopyChunk;

// CopyThrough with a given number of reading threads; the default is
// restored afterwards. 0 is the one-thread loop the others must equal.
class WorkersTest : public StreamTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The directory is made before the thread count is set, and TearDown undoes the two in
        // reverse.
        StreamTest::SetUp();
        dos::UseCopyWorkers(GetParam());
    }
    void TearDown() override {
        dos::UseCopyWorkers(-1);
        StreamTest::TearDown();
    }
};

}  // namespace

// Sizes just under the parallel way's threshold, at it, and around whole
// chunks that split evenly and unevenly among the workers; each copy starts
// after some bytes were taken by Get and one was written by Put.
TEST_P(WorkersTest, CopyThroughOfALargeFileEqualsTheOneByteLoop) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>((i * 167 + 13) & 0xFF);
    // Leaving the extra bytes aside, 12 chunks divide evenly among 1, 2 or 3 workers, while 13 and
    // 25 leave one over for both 2 and 3.
    const std::size_t sizes[] = {8 * kChunk + kBuf - 1, 8 * kChunk + kBuf, 12 * kChunk + kBuf,
                                 12 * kChunk + kBuf + 1, 13 * kChunk + kBuf - 1, 25 * kChunk + 7};
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        const Bytes data = Random(n, static_cast<unsigned>(n));
        WriteFile(Path("in"), data);
        dos::Stream in, out;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
        // A whole buffer and a bit by Get: the copy starts inside the file.
        for (std::size_t i = 0; i < kBuf + 5; ++i) ASSERT_EQ(in.Get(), data[i]);
        out.Put('!');
        dos::CopyThrough(in, out, table);
        EXPECT_TRUE(in.Eof());
        EXPECT_FALSE(in.Error());
        EXPECT_EQ(in.Get(), dos::kEof);
        ASSERT_TRUE(in.Close());
        ASSERT_TRUE(out.Close());
        Bytes want{'!'};
        for (std::size_t i = kBuf + 5; i < n; ++i) want.push_back(table[data[i]]);
        const Bytes got = ReadFile(Path("out"));
        // The sizes have to agree first, because the three-iterator form of mismatch below walks
        // want as far as got reaches. In its message, position 0 is the '!', and position p above
        // 0 stands for data[kBuf + 4 + p].
        ASSERT_EQ(got.size(), want.size());
        ASSERT_TRUE(got == want) << "first difference at "
                                 << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    }
}

// A full disk: every byte is still read, the error is the destination's.
// A source that is not a regular file (a pipe) takes the one-thread loop.
TEST_P(WorkersTest, CopyThroughOfALargeFileToAFullDiskOrFromAPipe) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i ^ 0xA5);
    const Bytes data = Random(10 * kChunk + 3, 21);
    WriteFile(Path("in"), data);
    {
        dos::Stream in, out;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(out.Open("/dev/full", "wb"));
        dos::CopyThrough(in, out, table);
        // The source reaches its end although nothing could be written, and the destination shows
        // its error before Close is called.
        EXPECT_TRUE(in.Eof());
        EXPECT_TRUE(out.Error());
        EXPECT_TRUE(in.Close());
        EXPECT_FALSE(out.Close());
    }
    {
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
        // Opening a FIFO blocks until its other end is opened too, so the writer needs a thread of
        // its own while this one opens the reading side.
        std::thread writer([&] { WriteFile(Path("fifo"), data); });
        dos::Stream in, out;
        const bool opened = in.Open(Path("fifo").c_str(), "rb");
        ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
        if (opened) dos::CopyThrough(in, out, table);
        // The join follows the copy because a pipe holds a limited amount: the writer may be
        // stalled until the copy has drained it.
        writer.join();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(in.Close());
        EXPECT_TRUE(out.Close());
        Bytes want;
        for (unsigned char c : data) want.push_back(table[c]);
        EXPECT_TRUE(ReadFile(Path("out")) == want);
    }
}

// Runs each WorkersTest with no reading thread and with one, two and three.
INSTANTIATE_TEST_SUITE_P(ReadingThreads, WorkersTest, testing::Values(0, 1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             // Yields names such as 0Workers and 3Workers; test names have to be
                             // unique and made of letters, digits or underscores.
                             return std::to_string(info.param) + "Workers";
                         });
