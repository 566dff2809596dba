#include "stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DOS_HAVE_VBMI 1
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
    unsigned char* buf = new (std::nothrow) unsigned char[kBufferSize];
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
        delete[] buf;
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
    delete[] buf_;
    buf_ = rcur_ = rend_ = wcur_ = wend_ = nullptr;
    return !error_;
}

namespace {

void TranslateScalar(const unsigned char* src, unsigned char* dst, std::size_t n,
                     const unsigned char table[256]) {
    for (std::size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

#ifdef DOS_HAVE_VBMI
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

bool HaveVbmi() {
    static const bool have = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
}
#endif

}  // namespace

void Translate(const unsigned char* src, unsigned char* dst, std::size_t n,
               const unsigned char table[256]) {
#ifdef DOS_HAVE_VBMI
    if (HaveVbmi()) {
        TranslateVbmi(src, dst, n, table);
        return;
    }
#endif
    TranslateScalar(src, dst, n, table);
}

void CopyThrough(Stream& in, Stream& out, const unsigned char table[256]) {
    while (!in.Eof()) {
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
