/*
 * Checks three console helpers: the builder of a DOS-style command tail, the screen clearing and
 * the read of one key. The tail tests compare returned strings, while the others swap what sits on
 * the standard input or output descriptor. For a terminal, a pseudo-terminal's slave takes the
 * descriptor's place and the test plays the user from the master side, typing keys and collecting
 * output. Anything buffered for stdout has to be flushed on the right side of that swap.
 */
#include "console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Puts a pseudo-terminal's slave on fd for the life of the object.
class PtyOn {
public:
    // The original descriptor is duplicated before dup2 replaces it, or nothing would be left to
    // restore. When openpty fails, ok_ stays false and the destructor leaves fd_ alone.
    explicit PtyOn(int fd) : fd_(fd) {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        saved_ = dup(fd_);
        dup2(slave_, fd_);
        ok_ = true;
    }
    ~PtyOn() {
        if (!ok_) return;
        dup2(saved_, fd_);
        close(saved_);
        close(slave_);
        close(master_);
    }
    bool ok() const { return ok_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // What the terminal side has to show, without waiting for more.
    std::string Drain() {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        char buf[256];
        // A zero timeout makes poll report only what is already there, so the loop ends on an idle
        // terminal instead of blocking in read.
        while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int fd_;
    int master_ = -1, slave_ = -1, saved_ = -1;
    bool ok_ = false;
};

}  // namespace

TEST(CommandTail, BlankThenArgumentsJoinedThenCarriageReturn) {
    struct Case {
        std::vector<const char*> args;
        std::string tail;
    };
    const Case cases[] = {
        {{}, "\r"},
        {{"in"}, " in\r"},
        {{"in", "out", "key"}, " in out key\r"},
        // A word with blanks reaches the tail as typed; the tool splits it.
        {{"in out \"two words\""}, " in out \"two words\"\r"},
        {{"", "x"}, "  x\r"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"ZARN1"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(dos::CommandTail(static_cast<int>(argv.size()), argv.data()), c.tail);
    }
}

TEST(CommandTail, CutAt126CharactersBeforeTheCarriageReturn) {
    const std::string key(200, 'k');
    const char* argv[] = {"ZARN1", "in", "out", key.c_str(), "more"};
    const std::string tail = dos::CommandTail(5, argv);
    // The 126 characters start with the 8 of " in out ", so 118 of the 200 k's fit and "more" is
    // dropped; the carriage return makes 127.
    ASSERT_EQ(tail.size(), 127u);
    EXPECT_EQ(tail.substr(0, 8), " in out ");
    EXPECT_EQ(tail.substr(8, 118), std::string(118, 'k'));
    EXPECT_EQ(tail.back(), '\r');

    const std::string exact(126 - 1, 'x');  // the blank plus 125 characters
    const char* argv2[] = {"ZARN1", exact.c_str()};
    EXPECT_EQ(dos::CommandTail(2, argv2), " " + exact + "\r");
}

TEST(ClearScreen, WritesNothingWhenStdoutIsNoTerminal) {
    testing::internal::CaptureStdout();
    dos::ClearScreen();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ClearScreen, ClearsAndHomesATerminal) {
    // Text still buffered from earlier output must leave before the swap, or Drain would return it
    // along with the escape sequences.
    std::fflush(stdout);
    PtyOn pty(STDOUT_FILENO);
    ASSERT_TRUE(pty.ok());
    dos::ClearScreen();
    std::fflush(stdout);
    EXPECT_EQ(pty.Drain(), "\x1b[H\x1b[2J");
}

TEST(Getch, ReturnsAtOnceWithoutATerminal) {
    const int saved = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    dup2(null, STDIN_FILENO);
    const int key = dos::Getch();
    // Standard input is put back before the check, so later tests get their own descriptor
    // whatever the key was.
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(null);
    EXPECT_EQ(key, -1);
}

TEST(Getch, ReadsOneKeyWithoutEchoAndRestoresTheTerminal) {
    PtyOn pty(STDIN_FILENO);
    ASSERT_TRUE(pty.ok());
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    // The terminal echoes what arrives while ECHO is on, so type only once
    // the wait has switched it off.
    std::thread typist([&pty] {
        termios t{};
        while (tcgetattr(pty.slave(), &t) == 0 && (t.c_lflag & ECHO)) std::this_thread::yield();
        if (write(pty.master(), "xy", 2) != 2) std::abort();
    });
    const int key = dos::Getch();
    typist.join();
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(pty.Drain(), "");  // nothing echoed
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // A mode change that discards pending input, on the way in or out, would lose the y.
    EXPECT_EQ(dos::Getch(), 'y');  // one key per call: the second stays queued
}
