#include "stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <exception>
#include <thread>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DOS_X86 1
#endif

namespace dos {

Stream::~Stream() {
    if (fd_ >= 0) Close();
}

bool Stream::Open(const char* name, const char* mode) {
    if (fd_ >= 0 || name == nullptr || mode == nullptr) return false;
    bool write;
    if (std::strcmp(mode, "rb") == 0) {
        write = false;
    } else if (std::strcmp(mode, "wb") == 0) {
        write = true;
    } else {
        return false;
    }
    // Page-aligned as cat's: the kernel copies a read into a buffer 16 bytes
    // off a cache line at a third of the speed.
    static_assert(kBufferSize % 4096 == 0, "aligned_alloc takes whole pages");
    auto* buf = static_cast<unsigned char*>(std::aligned_alloc(4096, kBufferSize));
    if (buf == nullptr) return false;
    int fd;
    do {
        fd = write ? open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                   : open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat st{};
    // Linux opens a directory for reading; a DOS file open does not.
    if (fd >= 0 && !write && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        std::free(buf);
        return false;
    }
    fd_ = fd;
    writing_ = write;
    eof_ = false;
    error_ = false;
    buf_ = buf;
    rcur_ = rend_ = buf_;
    wcur_ = buf_;
    wend_ = write ? buf_ + kBufferSize : buf_;
    return true;
}

bool Stream::SameFileAs(const char* name) const {
    struct stat mine{}, theirs{};
    if (fd_ < 0 || name == nullptr || fstat(fd_, &mine) != 0 || stat(name, &theirs) != 0) return false;
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

int Stream::Refill() {
    if (fd_ < 0 || writing_ || eof_) {
        eof_ = true;
        return kEof;
    }
    ssize_t n;
    do {
        n = read(fd_, buf_, kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        eof_ = true;
        if (n < 0) error_ = true;
        rcur_ = rend_ = buf_;
        return kEof;
    }
    rcur_ = buf_;
    rend_ = buf_ + n;
    return *rcur_++;
}

bool Stream::WriteAll(const unsigned char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void Stream::Drain() {
    if (fd_ < 0 || !writing_) {
        // Put on a stream that cannot take it: keep a place to write to.
        static unsigned char sink[1];
        error_ = true;
        wcur_ = sink;
        wend_ = sink + 1;
        return;
    }
    std::size_t n = static_cast<std::size_t>(wcur_ - buf_);
    if (!error_ && !WriteAll(buf_, n)) error_ = true;
    wcur_ = buf_;
    wend_ = buf_ + kBufferSize;
}

bool Stream::Close() {
    if (fd_ < 0) return false;
    if (writing_) {
        std::size_t n = static_cast<std::size_t>(wcur_ - buf_);
        if (!error_ && !WriteAll(buf_, n)) error_ = true;
    }
    // A close that reports EINTR has still released the descriptor on Linux.
    if (close(fd_) != 0 && errno != EINTR) error_ = true;
    fd_ = -1;
    std::free(buf_);
    buf_ = rcur_ = rend_ = wcur_ = wend_ = nullptr;
    return !error_;
}

namespace {

using Kernel = void (*)(const unsigned char* src, unsigned char* dst, std::size_t n,
                        const unsigned char table[256]);

void TranslateScalar(const unsigned char* src, unsigned char* dst, std::size_t n,
                     const unsigned char table[256]) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

#ifdef DOS_X86
// A byte shuffle looks up 16 entries and gives 0 where its index has the top
// bit set, so the 256 entries are 16 rows of 16, row r holding r * 16 to
// r * 16 + 15, each looked up by the low nibble.

// 16 bytes per step. Row r's look-up is kept only where the high nibble is
// at most r (the saturating add sets the top bit otherwise), and the rows are
// stored as differences of neighbours, so the kept ones XOR to row H. The
// upper eight rows do the same on the byte with its top bit flipped. Going
// from row 7 down, each index is the one before plus 16, which the two-operand
// instructions do in place.
__attribute__((target("ssse3"))) void TranslateSsse3(const unsigned char* src, unsigned char* dst,
                                                     std::size_t n,
                                                     const unsigned char table[256]) {
    __m128i rows[16];
    for (int r = 0; r < 16; ++r) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * r));
        rows[r] = r % 8 == 7 ? row
                             : _mm_xor_si128(row, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                      table + 16 * (r + 1))));
    }
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i next = _mm_set1_epi8(16);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i high = _mm_xor_si128(low, top);
        __m128i out = _mm_xor_si128(_mm_shuffle_epi8(rows[7], low),
                                    _mm_shuffle_epi8(rows[15], high));
#pragma GCC unroll 7
        for (int r = 6; r >= 0; --r) {
            low = _mm_adds_epu8(low, next);
            high = _mm_adds_epu8(high, next);
            out = _mm_xor_si128(out, _mm_shuffle_epi8(rows[r], low));
            out = _mm_xor_si128(out, _mm_shuffle_epi8(rows[r + 8], high));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    TranslateScalar(src + i, dst + i, n - i, table);
}

// b where the top bit of mask is set, else a. Written out because GCC turns
// the intrinsic into a compare and a blend when it cannot tell that only the
// top bit matters, which costs the loop some 5 per cent.
__attribute__((target("avx2"), always_inline)) inline __m256i Blend(__m256i a, __m256i b,
                                                                    __m256i mask) {
    __m256i r;
    asm("vpblendvb %3, %2, %1, %0" : "=x"(r) : "x"(a), "x"(b), "x"(mask));
    return r;
}

// Of rows[0..7] looked up at index, the one that bits 4 to 6 of the byte
// name: a tree of blends, each by one bit moved to the top by doubling.
__attribute__((target("avx2"), always_inline)) inline __m256i PickOfEight(
    const __m256i* rows, __m256i index, __m256i bit4, __m256i bit5, __m256i bit6) {
    const __m256i r01 = Blend(_mm256_shuffle_epi8(rows[0], index),
                              _mm256_shuffle_epi8(rows[1], index), bit4);
    const __m256i r23 = Blend(_mm256_shuffle_epi8(rows[2], index),
                              _mm256_shuffle_epi8(rows[3], index), bit4);
    const __m256i r45 = Blend(_mm256_shuffle_epi8(rows[4], index),
                              _mm256_shuffle_epi8(rows[5], index), bit4);
    const __m256i r67 = Blend(_mm256_shuffle_epi8(rows[6], index),
                              _mm256_shuffle_epi8(rows[7], index), bit4);
    return Blend(Blend(r01, r23, bit5), Blend(r45, r67, bit5), bit6);
}

// 36 bytes per step, 32 of them by vector: the lower eight rows looked up at
// the byte itself (the shuffle gives 0 where the top bit is set), the upper
// eight at the byte with its top bit flipped, each half picked by blends; the
// halves OR together. Fewer operations per row than the SSSE3 way, and blends
// run beside shuffles.
__attribute__((target("avx2"))) void TranslateAvx2(const unsigned char* src, unsigned char* dst,
                                                   std::size_t n, const unsigned char table[256]) {
    __m256i rows[16];
    for (int r = 0; r < 16; ++r)
        rows[r] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * r)));
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + 36 <= n; i += 36) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Four more bytes the one-byte way: the integer units are idle meanwhile.
        for (std::size_t k = i + 32; k < i + 36; ++k) dst[k] = table[src[k]];
        const __m256i bit6 = _mm256_add_epi8(x, x);
        const __m256i bit5 = _mm256_add_epi8(bit6, bit6);
        const __m256i bit4 = _mm256_add_epi8(bit5, bit5);
        const __m256i low = PickOfEight(rows, x, bit4, bit5, bit6);
        const __m256i high = PickOfEight(rows + 8, _mm256_xor_si256(x, top), bit4, bit5, bit6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(low, high));
    }
    TranslateScalar(src + i, dst + i, n - i, table);
}

// 64 bytes per step: two 128-entry byte permutes, chosen by each byte's top bit.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void TranslateVbmi(
    const unsigned char* src, unsigned char* dst, std::size_t n, const unsigned char table[256]) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        __m512i x = _mm512_loadu_si512(src + i);
        __m512i low = _mm512_permutex2var_epi8(t0, x, t1);
        __m512i high = _mm512_permutex2var_epi8(t2, x, t3);
        __mmask64 top = _mm512_movepi8_mask(x);
        _mm512_storeu_si512(dst + i, _mm512_mask_blend_epi8(top, low, high));
    }
    TranslateScalar(src + i, dst + i, n - i, table);
}
#endif

// The kernel of a path, or none where this build or CPU lacks it.
// __builtin_cpu_supports also asks whether the system saves the wide registers.
Kernel KernelOf(TranslatePath path) {
    if (path == TranslatePath::Scalar) return TranslateScalar;
#ifdef DOS_X86
    __builtin_cpu_init();
    if (path == TranslatePath::Ssse3 && __builtin_cpu_supports("ssse3")) return TranslateSsse3;
    if (path == TranslatePath::Avx2 && __builtin_cpu_supports("avx2")) return TranslateAvx2;
    if (path == TranslatePath::Vbmi && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        return TranslateVbmi;
#endif
    return nullptr;
}

Kernel chosen = nullptr;  // set on first use

// The kernel Translate runs: the chosen one, else the best the CPU has.
Kernel Chosen() {
    if (chosen == nullptr) chosen = KernelOf(BestTranslatePath());
    return chosen;
}

}  // namespace

bool TranslatePathSupported(TranslatePath path) { return KernelOf(path) != nullptr; }

TranslatePath BestTranslatePath() {
    for (TranslatePath p : {TranslatePath::Vbmi, TranslatePath::Avx2, TranslatePath::Ssse3})
        if (TranslatePathSupported(p)) return p;
    return TranslatePath::Scalar;
}

bool UseTranslatePath(TranslatePath path) {
    const Kernel k = KernelOf(path);
    if (k == nullptr) return false;
    chosen = k;
    return true;
}

void Translate(const unsigned char* src, unsigned char* dst, std::size_t n,
               const unsigned char table[256]) {
    Chosen()(src, dst, n, table);
}

namespace {

int copy_workers = -1;  // -1: as many as DefaultWorkers gives

// Beside the thread that writes: one less than the CPUs this process may run
// on, and three at most, which already read faster than cat.
int DefaultWorkers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cpus - 1, 0, 3);
}

// A file with less than kMinParallel left is copied on one thread, where
// starting threads would cost more than they win.
constexpr std::size_t kChunk = Stream::kCopyChunk;
constexpr off_t kMinParallel = 8 * static_cast<off_t>(kChunk);
constexpr std::size_t kSlotsPerWorker = 4;

struct Chunk {
    unsigned char* data = nullptr;
    std::size_t n = 0;   // bytes read and translated
    bool failed = false; // the read after those bytes failed
    // 1 from the worker's fill to the writer's write. Sequentially
    // consistent, so a store and the notify after it cannot pass a waiter
    // that is just going to sleep.
    std::atomic<int> full{0};
    ~Chunk() { std::free(data); }
};

// Waits for a chunk's state to become want; false once stop is set. Whoever
// sets stop then empties every chunk, which wakes a worker waiting for room.
bool WaitFor(Chunk& c, int want, const std::atomic<bool>& stop) {
    for (;;) {
        const int v = c.full.load();
        if (stop.load(std::memory_order_acquire)) return false;
        if (v == want) return true;
        c.full.wait(v);
    }
}

}  // namespace

void UseCopyWorkers(int n) { copy_workers = n < 0 ? -1 : n; }

// The rest of a regular file from offset start, translated by workers that
// each read their own chunks with pread (worker w takes chunks w, w + W, ...)
// while this thread writes the chunks in order. Reading is the kernel's copy
// and costs as much as the translation; on one thread the two add up, here
// they overlap and spread over several cores. The outcome is the one-thread
// loop's: the bytes up to the first short or failed read, the destination's
// error remembered and its bytes dropped. False, with nothing read, when the
// threads or their buffers cannot be had.
bool Stream::CopyParallel(Stream& in, Stream& out, const unsigned char table[256], off_t start,
                          int workers) {
    const Kernel translate = Chosen();  // the workers read it, so it is settled here
    const std::size_t slots = static_cast<std::size_t>(workers) * kSlotsPerWorker;
    std::unique_ptr<Chunk[]> chunks(new (std::nothrow) Chunk[slots]);
    if (!chunks) return false;
    for (std::size_t i = 0; i < slots; ++i) {
        chunks[i].data = static_cast<unsigned char*>(std::aligned_alloc(4096, kChunk));
        if (chunks[i].data == nullptr) return false;
    }
    // Chunk k lives in worker k % W's ring, at place (k / W) % kSlotsPerWorker.
    const auto slot = [&](std::size_t k) -> Chunk& {
        const std::size_t w = k % static_cast<std::size_t>(workers);
        return chunks[w * kSlotsPerWorker + (k / static_cast<std::size_t>(workers)) % kSlotsPerWorker];
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // Workers may be waiting for room, or reading past the end: let them go.
    const auto release = [&] {
        stop.store(true, std::memory_order_release);
        for (std::size_t i = 0; i < slots; ++i) {
            chunks[i].full.store(0);
            chunks[i].full.notify_all();
        }
        for (std::thread& t : threads) t.join();
    };
    const int fd = in.fd_;
    const auto work = [&, fd, translate](std::size_t w) {
        for (std::size_t k = w;; k += static_cast<std::size_t>(workers)) {
            Chunk& c = slot(k);
            if (!WaitFor(c, 0, stop)) return;
            const off_t at = start + static_cast<off_t>(k * kChunk);
            c.n = 0;
            c.failed = false;
            while (c.n < kChunk) {
                const ssize_t r = pread(fd, c.data + c.n, kChunk - c.n, at + static_cast<off_t>(c.n));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) {
                    c.failed = r < 0;
                    break;
                }
                c.n += static_cast<std::size_t>(r);
            }
            translate(c.data, c.data, c.n, table);
            const bool last = c.n < kChunk;
            c.full.store(1);
            c.full.notify_one();
            if (last) return;
        }
    };
    try {
        threads.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) threads.emplace_back(work, static_cast<std::size_t>(w));
    } catch (const std::exception&) {
        // A thread, or the memory to start one, could not be had: fewer
        // threads than chunks were dealt to. Let those go, read nothing.
        release();
        return false;
    }
    off_t done = start;
    for (std::size_t k = 0;; ++k) {
        Chunk& c = slot(k);
        int v;
        while ((v = c.full.load()) == 0) c.full.wait(v);
        if (c.n > 0 && !out.error_ && !out.WriteAll(c.data, c.n)) out.error_ = true;
        done += static_cast<off_t>(c.n);
        if (c.failed) in.error_ = true;
        const bool last = c.n < kChunk;
        c.full.store(0);
        c.full.notify_one();
        if (last) break;
    }
    release();
    // As the one-thread loop leaves it: at the end, the indicator set.
    lseek(fd, done, SEEK_SET);
    in.eof_ = true;
    in.rcur_ = in.rend_ = in.buf_;
    return true;
}

void CopyThrough(Stream& in, Stream& out, const unsigned char table[256]) {
    const int workers = copy_workers < 0 ? DefaultWorkers() : copy_workers;
    bool tried = workers == 0;
    while (!in.Eof()) {
        if (in.rcur_ == in.rend_ && !tried && out.writing_ && in.fd_ >= 0 && !in.writing_) {
            // Once, with nothing left in the source's buffer: a large
            // regular file goes the parallel way.
            tried = true;
            struct stat st{};
            const off_t at = lseek(in.fd_, 0, SEEK_CUR);
            if (at >= 0 && fstat(in.fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size - at >= kMinParallel) {
                out.Drain();  // what was Put goes first
                if (Stream::CopyParallel(in, out, table, at, workers)) return;
            }
        }
        if (in.rcur_ == in.rend_) {
            // Get's slow path: reads, or sets the indicator.
            if (in.Refill() == kEof) break;
            --in.rcur_;
        }
        if (out.writing_ && out.wcur_ == out.buf_) {
            // Nothing waits in the destination's buffer: translate the bytes
            // where they were read and write them from there, which saves a
            // copy and keeps one buffer instead of two in the cache.
            const std::size_t n = static_cast<std::size_t>(in.rend_ - in.rcur_);
            Translate(in.rcur_, in.rcur_, n, table);
            if (!out.error_ && !out.WriteAll(in.rcur_, n)) out.error_ = true;
            in.rcur_ = in.rend_;
            continue;
        }
        if (out.wcur_ == out.wend_) out.Drain();
        std::size_t n = std::min(static_cast<std::size_t>(in.rend_ - in.rcur_),
                                 static_cast<std::size_t>(out.wend_ - out.wcur_));
        Translate(in.rcur_, out.wcur_, n, table);
        in.rcur_ += n;
        out.wcur_ += n;
    }
}

}  // namespace dos
