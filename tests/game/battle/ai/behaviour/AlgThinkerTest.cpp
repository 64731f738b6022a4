/*
 * Checks how condition lists are evaluated, how raised events are matched to transitions, and
 * which condition codes hold by default. For the lists, a short text is parsed into raw entries
 * and links, the fixture installs a table whose slots all lead to one stub, and each row compares
 * both the result and the order of stub calls. The stub reaches its answers and log through a
 * global pointer set for the duration of a test. The event tests call static matchers on raw
 * bytes, and the last test calls the real table's handlers directly.
 */
#include "game/battle/ai/behaviour/AlgThinker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Codes 1..9 answer by a letter of the row ('T' or 'F') and log their call.
struct SRecording {
    std::string answers;
    std::string calls;
};
SRecording* g_recording = nullptr;

// Reads the code from the entry's first two bytes, low byte first, and uses code - 1 as index, so
// the answers must reach at least as far as the highest code called.
bool Recorded(const SAlgoConditionCall& call, const std::uint8_t* entry, CAlgThinker*, const SAlgoConditionTable*) {
    EXPECT_EQ(call.entry, entry);
    const std::uint16_t code = static_cast<std::uint16_t>(entry[0] | (entry[1] << 8));
    g_recording->calls += static_cast<char>('0' + code);
    return g_recording->answers[code - 1] == 'T';
}

// Room for four 12-byte entries and the three links between them, so a text may hold at most four
// codes. Zeroed entries end shorter lists.
struct SList {
    std::uint8_t entries[48] = {};
    std::uint8_t links[3] = {};
};

// "1&2|3": codes with the links between them ('&' AND, '|' OR); '0' is an empty entry.
SList Parse(const char* text) {
    SList list;
    std::uint32_t i = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '&' || *c == '|') {
            // The index has already moved past the code before the link: in "1&2|3" the '&' is
            // read at i = 1 and fills links[0], the '|' at i = 2 fills links[1]. A text must
            // therefore start with a code.
            list.links[i - 1] = *c == '&' ? 0 : 1;
            continue;
        }
        const std::uint16_t code = *c == 'X' ? 200 : static_cast<std::uint16_t>(*c - '0');
        list.entries[12 * i] = static_cast<std::uint8_t>(code);
        list.entries[12 * i + 1] = static_cast<std::uint8_t>(code >> 8);
        ++i;
    }
    return list;
}

class AlgoConditions : public ::testing::Test {
protected:
    void SetUp() override {
        for (AlgoConditionFn& f : m_table.entries) f = &Recorded;
        InstallAlgoConditionTable(&m_table);
        g_recording = &m_recording;
    }
    void TearDown() override {
        // The recording dies with the fixture, so the pointers are given up before that.
        InstallAlgoConditionTable(nullptr);
        g_recording = nullptr;
    }
    SAlgoConditionTable m_table;
    SRecording m_recording;
};

} // namespace

TEST_F(AlgoConditions, ListsRunLeftToRightWithoutPrecedenceAndShortCircuit) {
    struct Row {
        const char* list;
        const char* answers; // for codes 1, 2, 3, 4
        bool expected;
        const char* calls;
    } rows[] = {
        {"1&2|3", "TFT", true, "123"},  // (T and F) or T
        {"1|2&3", "TFF", true, "1"},    // a true before OR ends the list
        {"1|2&3", "FTF", false, "123"}, // (F or T) and F
        {"1&2|3", "FTT", true, "13"},   // a false before AND skips 2 uncalled
        {"1&2&3", "FTT", false, "1"},
        {"102", "TFF", true, "1"},      // the list ends at its first empty entry
        {"0", "FFF", true, ""},
        {"1&X", "TFF", true, "1"},      // codes from 164 are true, uncalled
        {"X&1", "FFF", false, "1"},
        {"1|2|3|4", "FFFT", true, "1234"},
    };
    CAlgThinker thinker;
    for (const Row& row : rows) {
        m_recording.answers = row.answers;
        // Padding keeps the stub's index in range even if a row with three answers wrongly ran on
        // to code 4.
        m_recording.answers += "FFFFF";
        m_recording.calls.clear();
        const SList list = Parse(row.list);
        // The count is 4 even for shorter lists, so those rest on the empty entry to stop.
        EXPECT_EQ(row.expected, EvaluateAlgoConditions(&thinker, list.entries, list.links, 4)) << row.list << " " << row.answers;
        EXPECT_EQ(row.calls, m_recording.calls) << row.list << " " << row.answers;
    }
    const SList list = Parse("1");
    m_recording.answers = "F";
    // Code 1 answers false here, so true proves that missing entries, missing links or a zero
    // count end the evaluation before any call.
    EXPECT_TRUE(EvaluateAlgoConditions(&thinker, nullptr, list.links, 4));
    EXPECT_TRUE(EvaluateAlgoConditions(&thinker, list.entries, nullptr, 4));
    EXPECT_TRUE(EvaluateAlgoConditions(&thinker, list.entries, list.links, 0));
    EXPECT_FALSE(EvaluateAlgoConditions(&thinker, list.entries, list.links, 1));
}

TEST(AlgoEvents, TheFirstMatchDecidesAndEveryMatchAddsItsBit) {
    // Own entries: 5 -> 3, 40 -> 1 (no bit of a 32-bit word), then two unused.
    const std::uint8_t own[16] = {5, 0, 3, 0, 40, 0, 1, 0};
    const std::uint32_t raised = (1u << 5) | (1u << 7) | (1u << 26) | (1u << 8);
    std::int32_t transition = 99;
    std::uint32_t matched = 0;
    // Own event 5 comes first and sets transition 3; the later matches only add bits.
    EXPECT_TRUE(CAlgThinker::MatchEvents(own, raised, 1, &transition, &matched));
    EXPECT_EQ(3, transition);
    EXPECT_EQ((1u << 5) | (1u << 7) | (1u << 8) | (1u << 26), matched) << "common 7 and 8, then the default 26";

    matched = 0;
    EXPECT_TRUE(CAlgThinker::MatchEvents(own, raised, 2, &transition, &matched));
    EXPECT_EQ(1u << 5, matched) << "no common events, no default";

    // Only the default event: transition 0; the common events give 7 -> 0 and 18 -> 2.
    EXPECT_TRUE(CAlgThinker::MatchEvents(own, 1u << 26, 0, &transition, nullptr));
    EXPECT_EQ(0, transition);
    EXPECT_TRUE(CAlgThinker::MatchEvents(own, 1u << 18, 1, &transition, nullptr));
    EXPECT_EQ(2, transition);
    // Without the common events 18 matches nothing, and the earlier 2 is overwritten with -1.
    EXPECT_FALSE(CAlgThinker::MatchEvents(own, 1u << 18, 0, &transition, nullptr));
    EXPECT_EQ(-1, transition);

    // A node never takes the common events, always the default.
    EXPECT_FALSE(CAlgThinker::MatchNodeEvents(own, 1u << 7, &transition, nullptr));
    EXPECT_TRUE(CAlgThinker::MatchNodeEvents(own, 1u << 26, &transition, nullptr));
    EXPECT_EQ(0, transition);
}

TEST(AlgoEvents, TheMaskListensForCodesTwoToThirtyOne) {
    const std::uint8_t events[16] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 31, 0, 0, 0};
    EXPECT_EQ((1u << 2) | (1u << 31), CAlgThinker::BuildEventMask(events));
    // Codes of 32 and up have no bit in the mask and must be dropped, since shifting a 32-bit
    // value that far is undefined.
    const std::uint8_t wide[16] = {32, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0u, CAlgThinker::BuildEventMask(wide));
}

TEST(AlgoConditionTable, CodeZeroAndTheUnassignedCodesAreTrue) {
    CAlgThinker thinker;
    const std::uint8_t entry[12] = {};
    for (const std::uint32_t code : {0u, 12u, 15u, 21u, 23u, 26u, 27u}) {
        const SAlgoConditionCall call{entry, nullptr};
        // The slot is picked by index while the entry stays zeroed.
        EXPECT_TRUE(AlgoConditionTable.entries[code](call, entry, &thinker, &AlgoConditionTable)) << code;
    }
}
