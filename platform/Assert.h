#pragma once
// OVT_ASSERT: a check of a programmer's promise (an index below a capacity the caller
// chose, a call on the thread that owns the object), never of data. Bytes from disk,
// peers or the user are refused with a return value in every build; an assert only
// catches code that broke its own contract. Debug builds report the expression with its
// file and line through the debugger output and abort; release builds (NDEBUG) drop
// the check and never evaluate the expression.
//
// Platform is the lowest layer, so every library can include it.

namespace plat {

[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

} // namespace plat

#ifdef NDEBUG
#define OVT_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#else
#define OVT_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::plat::AssertFailed(#condition, __FILE__, __LINE__))
#endif
