#pragma once
// The debugger output channel. Lines go to stderr unless a sink (tests) captures them.

namespace plat {

using DebugSink = void (*)(const char* text, void* context);

void DebugOutput(const char* text);
// Null restores stderr.
void SetDebugSink(DebugSink sink, void* context);

} // namespace plat
