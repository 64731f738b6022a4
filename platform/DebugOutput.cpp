/*
 * Sends text to the installed sink, or to stderr without one.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace plat {

namespace {
std::mutex g_sinkMutex;
DebugSink g_sink = nullptr;
void* g_context = nullptr;
} // namespace

void DebugOutput(const char* text) {
    if (!text) return;
    // Held during the sink call too, so a sink must not call DebugOutput or SetDebugSink.
    std::lock_guard<std::mutex> guard(g_sinkMutex);
    if (g_sink) {
        g_sink(text, g_context);
        return;
    }
    std::fputs(text, stderr);
}

void SetDebugSink(DebugSink sink, void* context) {
    std::lock_guard<std::mutex> guard(g_sinkMutex);
    g_sink = sink;
    g_context = context;
}

} // namespace plat
