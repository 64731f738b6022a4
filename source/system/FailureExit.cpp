/*
 * Formats a failure into one line, cut at 511 characters, sends it to stderr and the log, and
 * keeps the flag that decides the exit status.
 */
#include "source/system/FailureExit.h"

#include "source/system/LogFile.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<bool> g_failureReported{false};

} // namespace

void ReportFailureExit(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The exchange returns the old value, so of several threads reporting at once just one prints
    // here.
    if (!g_failureReported.exchange(true)) std::fprintf(stderr, "OVT: %s\n", line);
    OpenLogFile();
    LogPrintf(GetLog(), "%s\n", line);
}

int FailureExitStatus() { return g_failureReported.load() ? 1 : 0; }

void ResetFailureExit() { g_failureReported.store(false); }
