// ZARN1 with its byte translation pinned to one path, for cipher_bench.sh.
//   zarn1_path PATH source destination key   PATH: scalar, ssse3, avx2, avx512vbmi
//   zarn1_path --one-thread PATH ...         the same, the copy kept on one thread
//   zarn1_path --list                        the paths this CPU runs, one a line
// A path the CPU lacks is not taken: the copy runs on the best one it has,
// and a note on standard error says so.
#include <cstdio>
#include <cstring>

#include "stream.h"
#include "tool.h"

namespace {

struct Named {
    const char* name;
    dos::TranslatePath path;
};
const Named kPaths[] = {{"scalar", dos::TranslatePath::Scalar},
                        {"ssse3", dos::TranslatePath::Ssse3},
                        {"avx2", dos::TranslatePath::Avx2},
                        {"avx512vbmi", dos::TranslatePath::Vbmi}};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Named& p : kPaths)
            if (dos::TranslatePathSupported(p.path)) std::printf("%s\n", p.name);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--one-thread") == 0) {
        dos::UseCopyWorkers(0);
        --argc;
        ++argv;
    }
    const Named* chosen = nullptr;
    for (const Named& p : kPaths)
        if (argc >= 2 && std::strcmp(argv[1], p.name) == 0) chosen = &p;
    if (chosen == nullptr) {
        std::fprintf(stderr, "usage: zarn1_path [--one-thread] scalar|ssse3|avx2|avx512vbmi source destination key\n"
                             "       zarn1_path --list\n");
        return 2;
    }
    if (!dos::UseTranslatePath(chosen->path))
        std::fprintf(stderr, "zarn1_path: this CPU has no %s; the copy runs on its best path\n",
                     chosen->name);
    // The path's name stands where the program's name would.
    return ToolMain(Tool::Zarn1, argc - 1, argv + 1);
}
