// The program behind ZARN1 and ZARN2: the splitting of the command tail,
// the substitution table and the steps of main.
#pragma once

#include <string>
#include <vector>

enum class Tool { Zarn1, Zarn2 };  // encrypting, decrypting

extern short map[256];
extern char* keyname;
extern short len;
extern short* keys;

// Splits a command tail (as handed over, ending in its carriage return) into
// arguments: blanks and tabs separate outside double quotes, a quoted group
// is one argument of its own, "" gives none, \" is a literal quote.
std::vector<std::string> SplitTail(const std::string& tail);

// map[m] for every byte value m, through the len key values in keys: each
// one's 10-bit key makes fresh subkeys before every single pass. ZARN1
// encrypts first key to last, ZARN2 decrypts last to first.
void BuildMap(Tool tool);

// The steps of main on arguments already split (argv[0] the program).
// Exit status: 0 after a complete copy, 1 otherwise.
int RunTool(Tool tool, int argc, const char* const argv[]);

// Everything main does: the command tail of argv, split, then RunTool.
int ToolMain(Tool tool, int argc, const char* const argv[]);
