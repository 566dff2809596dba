// A child for the launch tests. It reports, to the file named by
// QUINDLE_PROBE_OUT, its arguments (hex, byte-exact), what its standard
// streams are and how many other descriptors it inherited; then it may wait
// for a release file, and ends as QUINDLE_PROBE_EXIT / QUINDLE_PROBE_KILL say.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string describeFd(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return "closed";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

int inheritedDescriptors() {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    int count = 0;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != dirfd(d)) ++count;
    }
    closedir(d);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    std::string report = "who=own\n";
    report += "argc=" + std::to_string(argc) + "\n";
    for (int i = 1; i < argc; ++i) {
        report += "arg=";
        for (const char* p = argv[i]; *p; ++p) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*p));
            report += hex;
        }
        report += "\n";
    }
    for (int fd = 0; fd <= 2; ++fd) report += "fd" + std::to_string(fd) + "=" + describeFd(fd) + "\n";
    report += "extra=" + std::to_string(inheritedDescriptors()) + "\n";
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) report += std::string("cwd=") + cwd + "\n";

    if (const char* out = std::getenv("QUINDLE_PROBE_OUT")) {
        if (FILE* f = std::fopen(out, "wb")) {
            std::fwrite(report.data(), 1, report.size(), f);
            std::fclose(f);
        }
    }
    // Bounded, so a test that never releases us cannot hang the run.
    if (const char* release = std::getenv("QUINDLE_PROBE_WAIT")) {
        struct stat st {};
        int waited = 0;
        while (stat(release, &st) != 0) {
            if (++waited > 3000) return 99;
            const timespec nap{0, 10 * 1000 * 1000};
            nanosleep(&nap, nullptr);
        }
    }
    if (std::getenv("QUINDLE_PROBE_KILL")) raise(SIGKILL);
    const char* status = std::getenv("QUINDLE_PROBE_EXIT");
    return status ? std::atoi(status) : 0;
}
