/*
 * Finds places in the story table and gathers the condition rows a line waits on. LoadStoryGroup
 * ties the parts together: it finds the row of a label, then steps from one condition row to the
 * next until a link of -1, the end of the line or eight rows. Results are row numbers, so callers
 * read the contents through StoryRow.
 */
#include "game/app/story/StoryRows.h"

namespace {

// Built and reset once, on first use; the object is static, so references to its rows stay valid
// after the call.
const CStoryAdvanceData& StoryDefaultData() {
    static const CStoryAdvanceData* const data = [] {
        static CStoryAdvanceData d;
        d.Reset();
        return &d;
    }();
    return *data;
}

// The story's rows, or a story of default rows (no line) without a loaded table.
const CStoryStep* StoryRowArray() {
    const CAllStoryAdvanceData* table = CAllStoryAdvanceData::GetInstance();
    const CStoryAdvanceData* record = table != nullptr && table->GetCount() >= 1 ? table->GetByIndex(0) : nullptr;
    return (record != nullptr ? *record : StoryDefaultData()).steps;
}

} // namespace

const CStoryStep& StoryRow(std::uint32_t n) { return n < kStoryRows ? StoryRowArray()[n] : StoryDefaultData().steps[0]; }

std::uint16_t FindStoryRowByLabel(std::int32_t line, std::int32_t label) {
    const CStoryStep* rows = StoryRowArray();
    for (std::uint32_t n = 0; n + 1 < kStoryRows; ++n) {
        if (rows[n].group != line || rows[n].step != label) continue;
        // Rows 10 to 12 sharing line and label resolve to 12, because 10 and 11 still have a
        // matching row behind them.
        if (rows[n + 1].group != line || rows[n + 1].step != label) return static_cast<std::uint16_t>(n);
    }
    return kStoryNoRow;
}

std::uint16_t NextStoryConditionRow(std::int32_t line, std::uint32_t cursor) {
    const CStoryStep* rows = StoryRowArray();
    for (std::uint32_t n = cursor; n < kStoryRows; ++n) {
        if (rows[n].group != line) return kStoryNoRow;
        if (IsStoryConditionRow(rows[n])) return static_cast<std::uint16_t>(n);
    }
    return kStoryNoRow;
}

StoryGroup LoadStoryGroup(std::int32_t line, std::int32_t label) {
    StoryGroup group;
    const std::uint16_t start = FindStoryRowByLabel(line, label);
    if (start == kStoryNoRow) return group;
    group.found = true;
    std::uint32_t cursor = start;
    while (group.count < StoryGroup::kMaxConditions) {
        const std::uint16_t row = NextStoryConditionRow(line, cursor);
        if (row == kStoryNoRow) {
            group.after = kStoryNoRow;
            return group;
        }
        group.rows[group.count++] = row;
        // Moves on before the link is tested, so the search for the row after the group starts
        // behind its last row. With condition rows 40, 42 (link -1) and 45, the group is 40 and
        // 42, and after is 45.
        cursor = row + 1u;
        if (StoryRowLink(StoryRow(row)) == -1) break;
    }
    group.after = NextStoryConditionRow(line, cursor);
    return group;
}
