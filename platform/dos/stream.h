// Buffered byte streams for the cipher tools: "rb" and "wb" files with an
// inline one-byte Get and Put over a buffer of our own. stdio's fgetc/fputc
// cost a call and a lock per byte; these cost a compare and a copy.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace dos {

constexpr int kEof = -1;

class Stream {
public:
    // 128 KiB: larger writes make the kernel spend more on page-cache
    // allocation, smaller ones more on system calls.
    static constexpr std::size_t kBufferSize = 128 * 1024;
    // CopyThrough's parallel way reads chunks of this size, and takes a
    // source only when at least eight of them are left.
    static constexpr std::size_t kCopyChunk = 256 * 1024;

    Stream() = default;
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // "rb" opens an existing file for reading, "wb" creates or empties one
    // for writing; every byte passes unchanged. A directory, an unknown mode
    // or a buffer that cannot be had make the open fail.
    bool Open(const char* name, const char* mode);

    // One byte, 0 to 255, or kEof. A read that yields no byte, at the end of
    // the file or on a read error, sets the end-of-file indicator.
    int Get() {
        if (rcur_ != rend_) return *rcur_++;
        return Refill();
    }
    // Set only by a read that yielded no byte, as feof is.
    bool Eof() const { return eof_; }

    // Writes the low byte of c. A write that fails is remembered and the
    // bytes are dropped, so a full disk cannot make the buffer grow.
    void Put(int c) {
        if (wcur_ == wend_) Drain();
        *wcur_++ = static_cast<unsigned char>(c);
    }

    // A read or write of this stream has failed.
    bool Error() const { return error_; }

    // Flushes what is buffered and closes the file. False when the stream
    // saw an error, or the final flush or close failed.
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }

    // Whether name, if it exists, is the very file this stream has open (the
    // same device and inode, whatever the name: another spelling of the path,
    // a hard link, a symbolic link).
    bool SameFileAs(const char* name) const;

private:
    friend void CopyThrough(Stream& in, Stream& out, const unsigned char table[256]);
    static bool CopyParallel(Stream& in, Stream& out, const unsigned char table[256], off_t start,
                             int workers);

    int Refill();  // reading: the slow path of Get
    void Drain();  // writing: the slow path of Put
    bool WriteAll(const unsigned char* p, std::size_t n);

    int fd_ = -1;
    bool writing_ = false;
    bool eof_ = false;
    bool error_ = false;
    unsigned char* buf_ = nullptr;
    // The unread bytes [rcur_, rend_) and the free room [wcur_, wend_);
    // each pair stays empty on a stream of the other direction.
    unsigned char* rcur_ = nullptr;
    unsigned char* rend_ = nullptr;
    unsigned char* wcur_ = nullptr;
    unsigned char* wend_ = nullptr;
};

// The tools' copy: the same as
//   while (!in.Eof()) { int c = in.Get(); if (c != kEof) out.Put(table[c]); }
// byte for byte, indicator for indicator, but translating whole buffers at a
// time instead of going through Get and Put once per byte. The rest of a
// large regular file is read and translated on other threads, in chunks,
// while this one writes them in order.
void CopyThrough(Stream& in, Stream& out, const unsigned char table[256]);

// How many threads CopyThrough reads and translates with beside the one that
// writes: 0 keeps the copy on one thread; a negative number restores the
// default (one less than the CPUs the process may use, at most 3). For tests
// and benchmarks.
void UseCopyWorkers(int n);

// dst[i] = table[src[i]] for i < n; the buffers may be the same. Runs on
// the fastest path the CPU has unless UseTranslatePath chose another.
void Translate(const unsigned char* src, unsigned char* dst, std::size_t n,
               const unsigned char table[256]);

// The ways Translate can run: one byte at a time, or 16, 32 or 64 at a time
// with the x86 vector extensions named.
enum class TranslatePath { Scalar, Ssse3, Avx2, Vbmi };

// This build and CPU can run the path (Scalar always).
bool TranslatePathSupported(TranslatePath path);

// The path Translate takes unless told otherwise.
TranslatePath BestTranslatePath();

// Makes Translate take the path from now on, for tests and benchmarks. A
// path that is not supported is refused (false) and the choice stays.
bool UseTranslatePath(TranslatePath path);

}  // namespace dos
