/*
 * Reads single keys, clears the screen and assembles the command tail; the two terminal functions
 * leave their stream alone unless it is a terminal.
 */
#include "console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace dos {

void ClearScreen() {
    if (!isatty(STDOUT_FILENO)) return;
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
}

int Getch() {
    if (!isatty(STDIN_FILENO)) return -1;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    termios raw = saved;
    // Without ICANON, read returns after VMIN bytes, here one, and needs no Enter.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return -1;
    unsigned char c = 0;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? c : -1;
}

std::string CommandTail(int argc, const char* const argv[]) {
    std::string tail;
    for (int i = 1; i < argc && tail.size() < static_cast<size_t>(kTailMax); ++i) {
        tail += ' ';
        tail += argv[i];
    }
    // The last argument added may overshoot the limit and is cut here, so the result with its CR
    // never exceeds 127 bytes.
    if (tail.size() > static_cast<size_t>(kTailMax)) tail.resize(kTailMax);
    tail += '\r';
    return tail;
}

}  // namespace dos
