/*
 * Checks the debug text writer from its output rather than from pixels. Drawing tests note the
 * device's write position, print, decode the commands recorded since then and compare the
 * rectangles, one per drawn character. Line tests need no device: they lend the writer a character
 * buffer, feed it key events and read back text and caret. The two halves share only the writer
 * class, so each can change without touching the other.
 */
#include "engine/graphics/DebugTextWriter.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <string>

namespace gfxtest {
namespace {

using namespace fzgl;

using DebugText = GfxFixture;

struct Cell {
    float x0, y0, x1, y1, u0, v0;
    std::uint32_t color;
};

// Word 0 of a command is its header, so the rectangle starts at word 1. Floats travel as raw bits
// and are converted back, while the colour in word 9 is already an integer.
std::vector<Cell> CellsOf(const std::vector<DecodedCommand>& commands) {
    std::vector<Cell> cells;
    for (const DecodedCommand& c : commands) {
        if (c.op != kGfxDrawRect2D) continue;
        const auto f = [&](int i) { return GfxBitsFloat(c.words[i]); };
        cells.push_back({f(1), f(2), f(3), f(4), f(5), f(6), c.words[9]});
    }
    return cells;
}

TEST_F(DebugText, CellsWrapFeedAndSkipOutsideTheRange) {
    CDebugTextWriter w;
    // With one column the wrap is put off until the next character is drawn: after 'A' the column
    // is 1 and the row still 0. That is why the feed after "AB" moves down one row and not two.
    w.InitDefaultFont(gfx, 100, 50, 1, 16, nullptr, 0); // 8 x 16 cells, one per line
    w.SetColors(0xFF00FF00u, 0xFFFF0000u);
    const std::uint32_t* from = gfx->m_write;
    w.PutString("AB");
    w.PutChar(10);          // at column 1: next row only
    w.PutChar(200);         // beyond 127: advances without drawing
    ASSERT_TRUE(w.PushCharRange(1, 127));
    w.PutChar(1);           // control colour
    w.PutChar(127);         // control colour too
    const std::vector<Cell> cells = CellsOf(RecordedSince(from));
    ASSERT_EQ(cells.size(), 4u);
    // 'A' = 65: glyph column 1, row 4.
    EXPECT_EQ(cells[0].x0, 100.0f);
    EXPECT_EQ(cells[0].y0, 50.0f);
    EXPECT_EQ(cells[0].x1, 108.0f);
    EXPECT_EQ(cells[0].y1, 66.0f);
    EXPECT_EQ(cells[0].u0, 0.0625f);
    EXPECT_EQ(cells[0].v0, 0.5f);
    EXPECT_EQ(cells[0].color, 0xFF00FF00u);
    EXPECT_EQ(cells[1].y0, 66.0f) << "the second character wraps to row 1";
    EXPECT_EQ(cells[1].x0, 100.0f);
    // Row 2 after the feed; 200 took column 0 there, so code 1 wraps to row 3.
    EXPECT_EQ(cells[2].y0, 50.0f + 3 * 16);
    EXPECT_EQ(cells[2].color, 0xFFFF0000u);
    EXPECT_EQ(cells[3].color, 0xFFFF0000u);
    // The font sheet has 16 glyphs across and 8 down, and 127 = 7 * 16 + 15, hence column 15 of
    // row 7.
    EXPECT_EQ(cells[3].u0, 15 * 0.0625f);
    EXPECT_EQ(cells[3].v0, 7 * 0.125f);
}

TEST_F(DebugText, PushesAreRefusedTwiceAndRestored) {
    CDebugTextWriter w;
    w.InitDefaultFont(gfx, 10, 20, 40, 8, nullptr, 0);
    w.PutString("xy");
    ASSERT_TRUE(w.PushOrigin(300, 400));
    // There is one saved origin, not a stack. A refused push must leave both the current and the
    // saved origin alone, or the pop below could not bring back 10, 20 and column 2.
    EXPECT_FALSE(w.PushOrigin(1, 2));
    EXPECT_EQ(w.m_originX, 300);
    EXPECT_EQ(w.m_column, 0);
    ASSERT_TRUE(w.PopOrigin());
    EXPECT_FALSE(w.PopOrigin());
    EXPECT_EQ(w.m_originX, 10);
    EXPECT_EQ(w.m_originY, 20);
    EXPECT_EQ(w.m_column, 2);
    ASSERT_TRUE(w.PushCharRange(48, 57));
    EXPECT_FALSE(w.PushCharRange(0, 127));
    const std::uint32_t* from = gfx->m_write;
    w.Printf("a%dz", 7);
    EXPECT_EQ(CellsOf(RecordedSince(from)).size(), 1u) << "only the digit is in range";
    ASSERT_TRUE(w.PopCharRange());
    EXPECT_FALSE(w.PopCharRange());
    EXPECT_EQ(w.m_lastChar, 127);
}

// Each row starts from "abc" with the caret at 1 in a line of room 5.
TEST(DebugTextLine, EditingEvents) {
    constexpr std::uint16_t S = CDebugTextWriter::kSpecialKey;
    const struct {
        const char* name;
        std::vector<S_TEXT_EVENT> events;
        std::uint32_t flags;
        const char* line;
        std::int32_t caret;
    } cases[] = {
        {"insert", {{0, 'X'}, {0, 'Y'}}, 0, "aXYbc", 3},
        {"full line drops the rest", {{0, '1'}, {0, '2'}, {0, '3'}}, 0, "a12bc", 3},
        {"overwrite inside the line", {{0, 'X'}, {0, 'Y'}, {0, 'Z'}}, 0x20, "aXYZ", 4},
        {"backspace", {{0, 8}, {0, 8}}, 0, "bc", 0},
        {"delete at the caret", {{S | 76, 0}}, 0, "ac", 1},
        {"right stops at the end", {{S | 79, 0}, {S | 79, 0}, {S | 79, 0}}, 0, "abc", 3},
        {"left stops at 0", {{S | 80, 0}, {S | 80, 0}, {0, 'X'}}, 0, "Xabc", 1},
        {"other characters ignored", {{0, 200}, {0, 7}, {0, 127}}, 0, "abc", 1},
    };
    for (const auto& c : cases) {
        char buffer[5] = {'a', 'b', 'c'};
        CDebugTextWriter w;
        w.SetLine(buffer, 5, 1, 3);
        w.EditLine({static_cast<std::uint32_t>(c.events.size()), c.flags, c.events.data()});
        std::int32_t length = 0;
        const char* line = w.GetLine(&length);
        // The string is built from the returned length because the row that fills all five
        // characters has no room for a terminator.
        EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), c.line) << c.name;
        EXPECT_EQ(w.m_caret, c.caret) << c.name;
    }
}

TEST(DebugTextLine, LineFeedHandsTheCompletedLineToTheCallback) {
    // A lambda without captures can still reach a static local, which lets it serve as a plain
    // callback. Being static, the list outlives a run of the test and is emptied first.
    static std::vector<std::string> lines;
    lines.clear();
    char buffer[16] = {};
    CDebugTextWriter w;
    w.SetLine(buffer, 16, 0, 0);
    w.SetLineCallback(1, 42, [](const char* line, std::int32_t length, std::uint64_t data) {
        EXPECT_EQ(data, 42u);
        lines.emplace_back(line, static_cast<std::size_t>(length));
    });
    std::vector<S_TEXT_EVENT> events;
    for (char c : std::string("hi\nyo\n")) events.push_back({0, static_cast<std::uint8_t>(c)});
    w.EditLine({static_cast<std::uint32_t>(events.size()), 0, events.data()});
    // "yo" rather than "hiyo" shows that the line is emptied after each hand-over.
    EXPECT_EQ(lines, (std::vector<std::string>{"hi", "yo"}));
    w.SetLineCallback(0, 0, nullptr);
    w.EditLine({1, 0, events.data()});
    EXPECT_EQ(lines.size(), 2u) << "mode 0 calls nothing";
}

} // namespace
} // namespace gfxtest
