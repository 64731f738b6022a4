#pragma once
// The rows of the story table as the story lines read them: one table record of 1,000
// rows, each line a run of consecutive rows. Rows past the table (or with no table
// loaded) read as the table's default row, which belongs to no line.
#include "game/data/StoryAdvanceData.h"

#include <cstdint>

constexpr std::uint16_t kStoryNoRow = 0xFFFF;
constexpr std::uint16_t kStoryRows = 1000;

// Row n of the story; the default row for n >= 1000 or without a table.
const CStoryStep& StoryRow(std::uint32_t n);
inline bool IsStoryConditionRow(const CStoryStep& row) { return row.triggerKind != -1; }
// The group-combining link, read signed: -1 ends a group, 1 on a group's first row
// means any condition, 0 all of them.
inline std::int8_t StoryRowLink(const CStoryStep& row) { return static_cast<std::int8_t>(row.chainEnd); }

// The first row of the line with the label whose next row does not share both (so
// consecutive rows of one label resolve to the last); kStoryNoRow when none.
std::uint16_t FindStoryRowByLabel(std::int32_t line, std::int32_t label);
// The first condition row of the line from the cursor on; kStoryNoRow when a row of
// another line or the end of the table comes first.
std::uint16_t NextStoryConditionRow(std::int32_t line, std::uint32_t cursor);

// The waiting group of a line at a label: up to eight condition rows, the last the
// first whose link is -1.
struct StoryGroup {
    static constexpr std::uint32_t kMaxConditions = 8;
    bool found = false; // the label's row exists
    std::uint32_t count = 0;
    std::uint16_t rows[kMaxConditions] = {};
    std::uint16_t after = kStoryNoRow; // the next condition row after the group

    bool AnyMode() const { return count > 0 && StoryRowLink(StoryRow(rows[0])) == 1; }
};
StoryGroup LoadStoryGroup(std::int32_t line, std::int32_t label);
