// What the cipher tools need of the console and of their start-up: clearing
// the screen, one key read without echo, and the command tail.
#pragma once

#include <string>

namespace dos {

// Clear-and-home, written only when standard output is a terminal: a pipe or
// a file must not receive escape sequences.
void ClearScreen();

// Waits for one key on the terminal and reads it without echo (getch).
// Returns the key's byte, or -1 at once when standard input is no terminal.
int Getch();

// The longest tail the program loader hands over, without its closing CR.
constexpr int kTailMax = 126;

// The command tail as a DOS loader builds it: a blank, the arguments
// (argv[1..argc-1]) joined by single blanks, cut at kTailMax characters,
// then the closing carriage return. Without arguments it is just the CR.
std::string CommandTail(int argc, const char* const argv[]);

}  // namespace dos
