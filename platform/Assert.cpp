/*
 * Reports a failed check as one line of debug output, cut at 511 characters, then ends the
 * process.
 */
#include "platform/Assert.h"

#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

void AssertFailed(const char* expression, const char* file, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "%s(%d): assertion failed: %s\n", file, line, expression);
    DebugOutput(text);
    std::abort();
}

} // namespace plat
