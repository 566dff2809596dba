// ZARN1 and ZARN2: one source, built twice; ZARN_DECRYPT picks the tool.
#include "tool.h"

int main(int argc, char* argv[]) {
    return ToolMain(ZARN_DECRYPT ? Tool::Zarn2 : Tool::Zarn1, argc, argv);
}
