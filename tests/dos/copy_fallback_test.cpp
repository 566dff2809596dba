// CopyThrough when its reading threads, or the memory to start them, cannot
// all be had, as under a limit on processes or address space. This program
// replaces pthread_create and operator new so that the n-th call fails.
#include "stream.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// n > 0: the n-th call from now fails, once; 0: none fails.
std::atomic<int> fail_thread{0};
std::atomic<int> fail_new{0};

bool FailsNow(std::atomic<int>& countdown) {
    int n = countdown.load();
    while (n > 0 && !countdown.compare_exchange_weak(n, n - 1)) {
    }
    return n == 1;
}

// The threads started while a test runs, by their kernel ids.
constexpr int kMaxThreads = 16;
std::atomic<pid_t> started[kMaxThreads];
std::atomic<int> started_count{0};

struct Start {
    void* (*fn)(void*);
    void* arg;
    int index;
};

void* Trampoline(void* p) {
    const Start s = *static_cast<Start*>(p);
    std::free(p);
    started[s.index].store(static_cast<pid_t>(syscall(SYS_gettid)));
    return s.fn(s.arg);
}

// Asleep in futex, which a worker is only when it waits for room, or gone.
bool Waiting(pid_t tid) {
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
    if (!f) return true;
    std::string nr;
    f >> nr;
    return nr == std::to_string(SYS_futex);
}

// A thread that cannot be started fails as late as it can: after the ones
// before it have read all they may and wait for the writer.
void WaitForStartedThreads() {
    const int n = started_count.load();
    for (int i = 0; i < n; ++i) {
        pid_t tid;
        while ((tid = started[i].load()) == 0 || !Waiting(tid)) sched_yield();
    }
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*fn)(void*),
                              void* arg) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (FailsNow(fail_thread)) {
        WaitForStartedThreads();
        return EAGAIN;
    }
    const int index = started_count.load();
    auto* s = static_cast<Start*>(std::malloc(sizeof(Start)));
    if (s == nullptr || index >= kMaxThreads) {
        std::free(s);
        return real(thread, attr, fn, arg);
    }
    *s = Start{fn, arg, index};
    started[index].store(0);
    const int r = real(thread, attr, Trampoline, s);
    if (r == 0)
        started_count.store(index + 1);
    else
        std::free(s);
    return r;
}

[[gnu::noinline]] void* operator new(std::size_t n) {
    if (FailsNow(fail_new)) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
constexpr std::size_t kChunk = dos::Stream::kCopyChunk;
constexpr std::size_t kBuf = dos::Stream::kBufferSize;

class CopyFallback : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dos_fallback_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        dos::UseCopyWorkers(3);
    }
    void TearDown() override {
        fail_thread = 0;
        fail_new = 0;
        dos::UseCopyWorkers(-1);
        fs::remove_all(dir_);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

}  // namespace

// Each case lets the n-th thread, or the n-th allocation, fail while the copy
// gets its threads going. The copy then runs on one thread and ends as the
// one-byte loop does; none of it hangs, throws or aborts.
TEST_F(CopyFallback, AThreadOrAllocationThatFailsLeavesTheCopyToOneThread) {
    struct Case {
        const char* what;
        std::atomic<int>* fail;
        int n;
    };
    const Case cases[] = {
        {"first thread", &fail_thread, 1}, {"second thread", &fail_thread, 2},
        {"third thread", &fail_thread, 3}, {"allocation 1", &fail_new, 1},
        {"allocation 2", &fail_new, 2},    {"allocation 3", &fail_new, 3},
        {"allocation 4", &fail_new, 4},
    };
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
    // Enough chunks for every worker to fill its ring and wait.
    Bytes data(16 * kChunk + 3);
    std::mt19937 gen(5);
    for (auto& c : data) c = static_cast<unsigned char>(gen());
    {
        std::ofstream f(Path("in"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    Bytes want{'!'};
    for (std::size_t i = kBuf + 5; i < data.size(); ++i) want.push_back(table[data[i]]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::Stream in, out;
        ASSERT_TRUE(in.Open(Path("in").c_str(), "rb"));
        ASSERT_TRUE(out.Open(Path("out").c_str(), "wb"));
        for (std::size_t i = 0; i < kBuf + 5; ++i) ASSERT_EQ(in.Get(), data[i]);
        out.Put('!');
        started_count = 0;
        *c.fail = c.n;
        EXPECT_NO_THROW(dos::CopyThrough(in, out, table));
        const bool failed = *c.fail == 0;
        *c.fail = 0;
        EXPECT_TRUE(failed) << "the call meant to fail was not made";
        EXPECT_TRUE(in.Eof());
        EXPECT_FALSE(in.Error());
        EXPECT_EQ(in.Get(), dos::kEof);
        EXPECT_TRUE(in.Close());
        EXPECT_TRUE(out.Close());
        std::ifstream f(Path("out"), std::ios::binary);
        const Bytes got{std::istreambuf_iterator<char>(f), {}};
        EXPECT_TRUE(got == want) << got.size() << " bytes written of " << want.size();
    }
}
