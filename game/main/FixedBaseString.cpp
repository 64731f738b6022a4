/*
 * Writes the shared truncation warning and flushes it at once.
 */
#include "game/main/FixedBaseString.h"

#include <cstdio>

void FixedStringWarnCapacityOver() {
    std::fputs("Warning: Capacity Over!!!\n", stdout);
    std::fflush(stdout);
}
