// Process entry of the game program.
#include "platform/DebugOutput.h"

int main() {
    plat::DebugOutput("OVT: start-up\n");
    return 0;
}
