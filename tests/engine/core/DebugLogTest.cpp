/*
 * Replaces the debug output with a recording sink and checks which messages pass the level mask,
 * how they are split into pieces, and what an installed writer receives. The sink, mask, writer
 * and lock hook are set through global functions, so the Capture fixture resets them after each
 * test. A message goes either to the sink as several pieces or, once a writer is installed, to
 * that writer as one call.
 */
#include "engine/core/DebugLog.h"
#include "engine/core/LockHook.h"
#include "platform/DebugOutput.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;

struct Capture : ::testing::Test {
    std::vector<std::string> pieces;
    void SetUp() override {
        // The lambda captures nothing so that it can serve as a plain function pointer; the
        // fixture travels through the second argument instead. Each sink call becomes one entry,
        // which lets tests see the piece boundaries.
        plat::SetDebugSink([](const char* text, void* self) { static_cast<Capture*>(self)->pieces.emplace_back(text); },
                           this);
        SetDebugLogMask(kDefaultDebugLogMask);
    }
    // The sink holds a pointer to this fixture and the writer may point to a test's local object,
    // so both must be cleared before the next test logs.
    void TearDown() override {
        plat::SetDebugSink(nullptr, nullptr);
        SetDebugLogMask(kDefaultDebugLogMask);
        SetDebugLogWriter(nullptr);
        SetLockHook(nullptr);
    }
};

TEST_F(Capture, LevelledMessagesFollowTheMask) {
    char tid[40];
    std::snprintf(tid, sizeof(tid), "(TID:0x%llx):", static_cast<unsigned long long>(plat::GetCurrentThreadId()));
    struct Case {
        std::uint32_t mask;
        std::uint32_t level;
        bool suppress;
        std::vector<std::string> expected;
    };
    // The bit numbered by the level lets a message through, while low bits choose prefixes: bit 0
    // adds file and line, bit 2 the function. Level 39 wraps to bit 7 in the test, yet still
    // prints nothing.
    const Case cases[] = {
        {kDefaultDebugLogMask, 8, false, {"a.cpp(12):", tid, "(Load)", " - info_r - ", "hello 5\n"}},
        {kDefaultDebugLogMask, 14, false, {}},                   // info_f is off by default
        {kDefaultDebugLogMask, 8, true, {}},                     // suppressed whatever the mask
        {kDefaultDebugLogMask, 25, false, {}},                   // passes the mask, but has no channel
        {kDefaultDebugLogMask, 31, false, {}},
        {0xFFFFFFFFu, 7 + 32, false, {}},                        // the bit test wraps; the level does not
        {1u << 19, 19, false, {" - err2_f - ", "hello 5\n"}},    // no prefixes
        {(1u << 7) | 4u, 7, false, {"(Load)", " - log - ", "hello 5\n"}},
        {(1u << 18) | 1u, 18, false, {"a.cpp(12):", " - err1_f - ", "hello 5\n"}},
    };
    for (const Case& c : cases) {
        pieces.clear();
        SetDebugLogMask(c.mask);
        DebugLogPrint(c.level, c.suppress, "a.cpp", 12, "Load", "hello %d\n", 5);
        EXPECT_EQ(pieces, c.expected) << "mask " << std::hex << c.mask << " level " << std::dec << c.level;
    }
    // The last case left only bits 18 and 0 set.
    SetDebugLogMask(kDefaultDebugLogMask);
    EXPECT_TRUE(TestDebugLogMask(0x6));
    EXPECT_FALSE(TestDebugLogMask(1u << 14 | 1u << 3));
}

TEST_F(Capture, LongTextIsCutAt1023Characters) {
    const std::string longText(3000, 'x');
    DebugPrintf("%s", longText.c_str());
    // With no prefix bits set, the levelled call sends two pieces, the channel label and the text.
    // Together with the single piece from DebugPrintf that makes three, so the label is pieces[1].
    SetDebugLogMask(1u << 9);
    DebugLogPrint(9, false, "f", 1, "g", "%s", longText.c_str());
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], std::string(1023, 'x'));
    EXPECT_EQ(pieces[2], std::string(1023, 'x'));
    pieces.clear();
    // Wide text arrives as UTF-8: U+00E9 becomes the bytes C3 A9.
    DebugLogPrintW(9, false, "f", 1, "g", L"%ls \u00e9\n", L"wide");
    EXPECT_EQ(pieces.back(), "wide \xc3\xa9\n");
}

// Joins all arguments with bars, so one string comparison checks every field.
struct Recorder : IDebugLogWriter {
    std::vector<std::string> lines;
    void Write(std::uint32_t level, std::uint32_t reserved, const char* file, std::uint32_t line, const char* function,
               const char* text) override {
        lines.push_back(std::to_string(level) + "|" + std::to_string(reserved) + "|" + file + "|" +
                        std::to_string(line) + "|" + function + "|" + text);
    }
};

std::vector<std::string>* g_hookTrace = nullptr;

TEST_F(Capture, InstalledWriterReceivesTheMessageInsideTheLockHook) {
    Recorder recorder;
    std::vector<std::string> trace;
    // The hook receives no user pointer, so the trace is reached through a global, which must be
    // set before the hook can run.
    g_hookTrace = &trace;
    SetLockHook([](bool leave) { g_hookTrace->push_back(leave ? "leave" : "enter"); });
    SetDebugLogWriter(&recorder);
    DebugLogPrint(12, false, "b.cpp", 3, "Run", "%s", "boom");
    // Level 14 is off in the default mask. The trace holds a single enter and leave pair, so a
    // filtered message never reaches the lock.
    DebugLogPrint(14, false, "b.cpp", 3, "Run", "%s", "quiet");
    ASSERT_EQ(recorder.lines, std::vector<std::string>{"12|0|b.cpp|3|Run|boom"});
    EXPECT_EQ(trace, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_TRUE(pieces.empty());
    g_hookTrace = nullptr;
}

TEST_F(Capture, HexDumpShowsBytesAndPrintableCharacters) {
    // Eighteen bytes give a full row of 16 and a short row of two, whose offset is hexadecimal 10.
    // Bytes 00, 7F and FF appear as dots, while 20 stays a space.
    const unsigned char data[18] = {'O', 'V', 'T', 0, 0x7F, 0x20, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xFF, 'z'};
    DebugHexDump(data, sizeof(data));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "00000000 4F 56 54 00 7F 20 61 62 63 64 65 66 67 68 69 6A OVT.. abcdefghij\n");
    EXPECT_EQ(pieces[1], "00000010 FF 7A .z\n");
}

} // namespace
