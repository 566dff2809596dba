#include "tool.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>

#include "cipher.h"
#include "console.h"
#include "stream.h"

short map[256];
char* keyname = nullptr;
short len = 0;
short* keys = nullptr;

std::vector<std::string> SplitTail(const std::string& tail) {
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false;
    auto end_arg = [&] {
        if (!arg.empty()) args.push_back(arg);  // no argument is ever empty
        arg.clear();
    };
    // The closing carriage return is the tail's last character; inside a
    // group left open it is taken as an ordinary one.
    const std::size_t n = tail.size();
    const bool closed = n > 0 && tail[n - 1] == '\r';
    for (std::size_t i = 0; i < n; ++i) {
        const char c = tail[i];
        if (c == '\\' && i + 1 < n && tail[i + 1] == '"') {
            arg += '"';
            ++i;
        } else if (c == '"') {
            end_arg();
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t' || (closed && i == n - 1))) {
            end_arg();
        } else {
            arg += c;
        }
    }
    end_arg();
    return args;
}

void BuildMap(Tool tool) {
    for (int m = 0; m <= 255; ++m) {
        map[m] = static_cast<short>(m);
        for (int k = 0; k < len; ++k) {
            const int j = tool == Tool::Zarn1 ? k : len - 1 - k;
            l.Load(static_cast<std::uint32_t>(static_cast<std::int32_t>(keys[j])));
            Init(l);
            map[m] = tool == Tool::Zarn1 ? Encrypt(map[m]) : Decrypt(map[m]);
        }
    }
}

namespace {

// Volatile stores: a compiler may drop plain stores into memory that is
// about to die, and key material must not outlive the run.
void Wipe(volatile char* p, std::size_t n, char with) {
    for (std::size_t i = 0; i < n; ++i) p[i] = with;
}
void Wipe(volatile short* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}
void Wipe(volatile unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

void ForgetKey() {
    if (keyname != nullptr) Wipe(keyname, static_cast<std::size_t>(len), ' ');
    if (keys != nullptr) Wipe(keys, static_cast<std::size_t>(len));
    delete[] keyname;
    delete[] keys;
    keyname = nullptr;
    keys = nullptr;
    len = 0;
}

}  // namespace

int RunTool(Tool tool, int argc, const char* const argv[]) {
    dos::ClearScreen();
    if (argc != 4) return 1;

    // The tail bounds the key to well under 127 bytes; the cut keeps len a
    // short even for a caller that hands us more.
    const std::size_t n = std::strlen(argv[3]);
    len = static_cast<short>(n > 32000 ? 32000 : n);
    keyname = new (std::nothrow) char[static_cast<std::size_t>(len) + 1];
    keys = new (std::nothrow) short[static_cast<std::size_t>(len)];
    if (keyname == nullptr || keys == nullptr) {
        ForgetKey();
        return 1;
    }
    std::memcpy(keyname, argv[3], static_cast<std::size_t>(len));
    keyname[len] = '\0';
    for (short j = 0; j < len; ++j) keys[j] = static_cast<signed char>(keyname[j]);

    dos::Stream fp;
    if (!fp.Open(argv[1], "rb")) {
        std::cout << "Source File Not found..";
        std::cout.flush();
        ForgetKey();
        return 1;
    }
    // Opening the source as the destination would empty it before a byte
    // was read.
    dos::Stream fp1;
    if (fp.SameFileAs(argv[2]) || !fp1.Open(argv[2], "wb")) {
        std::cout << "error in opening destination file..";
        std::cout.flush();
        ForgetKey();
        return 1;
    }

    BuildMap(tool);

    unsigned char table[256];
    for (int m = 0; m < 256; ++m) table[m] = static_cast<unsigned char>(map[m] & 0xFF);
    dos::CopyThrough(fp, fp1, table);

    const bool written = fp1.Close();
    const bool read = fp.Close();

    Close();
    ForgetKey();
    Wipe(map, 256);
    Wipe(table, sizeof table);
    return written && read ? 0 : 1;
}

int ToolMain(Tool tool, int argc, const char* const argv[]) {
    const std::vector<std::string> args = SplitTail(dos::CommandTail(argc, argv));
    std::vector<const char*> v;
    v.push_back(argc > 0 ? argv[0] : "");
    for (const std::string& a : args) v.push_back(a.c_str());
    return RunTool(tool, static_cast<int>(v.size()), v.data());
}
