#pragma once
// The engine's debug log: a plain print and a levelled print, both to the debugger
// output only. Levelled messages pass a process-wide mask and go through a
// replaceable writer, bracketed by the lock hook.
#include <cstdint>

namespace fzgl {

// Bits 0-2 switch the prefixes (source position, thread id, function name); bit n of
// 7..19 lets level n through. The initial mask passes every level but 14.
constexpr std::uint32_t kDefaultDebugLogMask = 0x820FBF87u;
constexpr std::uint32_t kDebugLogFirstLevel = 7;
constexpr std::uint32_t kDebugLogLastLevel = 19;

class IDebugLogWriter {
public:
    virtual ~IDebugLogWriter() = default;
    virtual void Write(std::uint32_t level, std::uint32_t reserved, const char* file, std::uint32_t line,
                       const char* function, const char* text) = 0;
};

// Prefixes chosen by the mask, the level's channel, then the text unchanged.
class CStandardDebugLogWriter final : public IDebugLogWriter {
public:
    void Write(std::uint32_t level, std::uint32_t reserved, const char* file, std::uint32_t line,
               const char* function, const char* text) override;
};

// At most 1,023 characters; longer output is cut.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogPrint(std::uint32_t level, bool suppress, const char* file, std::uint32_t line, const char* function,
                   const char* format, ...) __attribute__((format(printf, 6, 7)));
// The same with a wide format; the text is passed on as UTF-8.
void DebugLogPrintW(std::uint32_t level, bool suppress, const char* file, std::uint32_t line, const char* function,
                    const wchar_t* format, ...);
// 16 bytes a line: offset, the bytes in hex, the printable characters.
void DebugHexDump(const void* data, std::uint64_t length);

void SetDebugLogMask(std::uint32_t mask);
std::uint32_t GetDebugLogMask();
bool TestDebugLogMask(std::uint32_t bits);

// Null restores the standard writer.
void SetDebugLogWriter(IDebugLogWriter* writer);
IDebugLogWriter* GetDebugLogWriter();

} // namespace fzgl
