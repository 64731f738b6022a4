/*
 * Filters, formats and delivers log text. A levelled print is checked against the mask, formatted
 * into a fixed stack buffer and handed to the installed writer, or to a temporary standard one
 * when none is set. The mask and the writer pointer are process-wide atomics. The plain print
 * bypasses mask, hook and writer; the hex dump uses the hook but sends its lines through the plain
 * print.
 */
#include "engine/core/DebugLog.h"

#include "engine/core/LockHook.h"
#include "platform/DebugOutput.h"
#include "platform/Utf8.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace fzgl {

namespace {

constexpr std::size_t kTextCapacity = 1024;

// Relaxed order is enough because the mask publishes no other data.
std::atomic<std::uint32_t> g_mask{kDefaultDebugLogMask};
// Borrowed, never deleted here. The release store and acquire load let a thread that sees the
// pointer also see the writer's construction. Replacing it does not wait for a Write in progress,
// so the former writer must outlive such calls.
std::atomic<IDebugLogWriter*> g_writer{nullptr};

// One name for each level from 7 to 19, indexed by level - 7; a change to the level range must
// change this table too.
const char* const kChannels[] = {"log",    "info_r", "war1_r", "war2_r", "war3_r", "err1_r", "err2_r",
                                 "info_f", "war1_f", "war2_f", "war3_f", "err1_f", "err2_f"};

// The mask also has bits above the last level set; such levels have no channel.
bool Passes(std::uint32_t level, bool suppress) {
    // The remainder keeps the shift within 32 bits. Level 39 would test bit 7, and the range check
    // then turns it away.
    return !suppress && (g_mask.load(std::memory_order_relaxed) >> (level % 32) & 1u) &&
           level >= kDebugLogFirstLevel && level <= kDebugLogLastLevel;
}

// Calls the hook with false on entry and true on exit. The pointer is fetched once, so both calls
// reach the same hook even if it is replaced in between.
class HookScope {
public:
    HookScope() : m_hook(GetLockHook()) {
        if (m_hook) m_hook(false);
    }
    ~HookScope() {
        if (m_hook) m_hook(true);
    }
    // A copy would call the hook with true a second time.
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    LockHookFunc m_hook;
};

void Deliver(std::uint32_t level, const char* file, std::uint32_t line, const char* function, const char* text) {
    if (IDebugLogWriter* writer = g_writer.load(std::memory_order_acquire)) {
        writer->Write(level, 0, file, line, function, text);
    } else {
        CStandardDebugLogWriter().Write(level, 0, file, line, function, text);
    }
}


} // namespace

void CStandardDebugLogWriter::Write(std::uint32_t level, std::uint32_t, const char* file, std::uint32_t line,
                                    const char* function, const char* text) {
    // Write can be called directly, without the mask check, so the range is tested again to
    // protect the channel index.
    if (level < kDebugLogFirstLevel || level > kDebugLogLastLevel) return;
    // Read once, so one message uses a single choice of prefixes even if the mask changes
    // meanwhile.
    const std::uint32_t mask = g_mask.load(std::memory_order_relaxed);
    char piece[kTextCapacity];
    if (mask & 1u) {
        std::snprintf(piece, sizeof(piece), "%s(%d):", file ? file : "", static_cast<int>(line));
        plat::DebugOutput(piece);
    }
    if (mask & 2u) {
        std::snprintf(piece, sizeof(piece), "(TID:0x%llx):", static_cast<unsigned long long>(plat::GetCurrentThreadId()));
        plat::DebugOutput(piece);
    }
    if (mask & 4u) {
        std::snprintf(piece, sizeof(piece), "(%s)", function ? function : "");
        plat::DebugOutput(piece);
    }
    std::snprintf(piece, sizeof(piece), " - %s - ", kChannels[level - kDebugLogFirstLevel]);
    plat::DebugOutput(piece);
    // Sent directly rather than through piece, so the text is not cut here.
    plat::DebugOutput(text);
}

void DebugPrintf(const char* format, ...) {
    char text[kTextCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    plat::DebugOutput(text);
}

void DebugLogPrint(std::uint32_t level, bool suppress, const char* file, std::uint32_t line, const char* function,
                   const char* format, ...) {
    // Tested before any formatting, so a filtered message costs little.
    if (!Passes(level, suppress)) return;
    HookScope hook;
    char text[kTextCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Deliver(level, file, line, function, text);
}

void DebugLogPrintW(std::uint32_t level, bool suppress, const char* file, std::uint32_t line, const char* function,
                    const wchar_t* format, ...) {
    if (!Passes(level, suppress)) return;
    wchar_t wide[kTextCapacity];
    va_list args;
    va_start(args, format);
    // Unlike the narrow call, this answers a negative number when the text does not fit, not the
    // length needed.
    const int n = std::vswprintf(wide, kTextCapacity, format, args);
    va_end(args);
    if (n < 0) wide[kTextCapacity - 1] = L'\0'; // cut, as the narrow form cuts
    char text[kTextCapacity];
    std::size_t used = 0;
    for (const wchar_t* c = wide; *c; ++c) {
        char bytes[4];
        const std::size_t size = plat::EncodeUtf8(static_cast<std::uint32_t>(*c), bytes);
        // Stops before a character that would not fit whole, so no UTF-8 sequence is split. With
        // 1,022 bytes used, a one-byte character still fits and a two-byte one does not, which
        // leaves room for the terminator.
        if (used + size >= kTextCapacity) break;
        for (std::size_t i = 0; i < size; ++i) text[used++] = bytes[i];
    }
    text[used] = '\0';
    HookScope hook;
    Deliver(level, file, line, function, text);
}

void DebugHexDump(const void* data, std::uint64_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    HookScope hook;
    for (std::uint64_t offset = 0; offset < length; offset += 16) {
        // Three characters of hex and one of text for each byte, plus the terminator: 65.
        char line[16 * 3 + 16 + 1];
        char* out = line;
        // A length of 20 prints a line of 16 and a line of 4. The short line's hex is not padded,
        // so its text starts further left.
        const std::uint64_t count = length - offset < 16 ? length - offset : 16;
        for (std::uint64_t i = 0; i < count; ++i) {
            *out++ = kHex[bytes[offset + i] >> 4];
            *out++ = kHex[bytes[offset + i] & 15];
            *out++ = ' ';
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            const unsigned char b = bytes[offset + i];
            *out++ = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
        }
        *out = '\0';
        DebugPrintf("%.8X %s\n", static_cast<unsigned>(offset), line);
    }
}

void SetDebugLogMask(std::uint32_t mask) { g_mask.store(mask, std::memory_order_relaxed); }

std::uint32_t GetDebugLogMask() { return g_mask.load(std::memory_order_relaxed); }

// True when at least one of the bits is set, not necessarily all.
bool TestDebugLogMask(std::uint32_t bits) { return (g_mask.load(std::memory_order_relaxed) & bits) != 0; }

void SetDebugLogWriter(IDebugLogWriter* writer) { g_writer.store(writer, std::memory_order_release); }

IDebugLogWriter* GetDebugLogWriter() { return g_writer.load(std::memory_order_acquire); }

} // namespace fzgl
