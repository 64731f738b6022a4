#include "game/app/story/StoryRows.h"

const CStoryStep& StoryRow(std::uint32_t n) {
    static const CStoryStep kStoryDefaultRow = [] {
        CStoryAdvanceData data;
        data.Reset();
        return data.steps[0];
    }();
    const CAllStoryAdvanceData* table = CAllStoryAdvanceData::GetInstance();
    if (table == nullptr || n >= kStoryRows || table->GetCount() < 1) return kStoryDefaultRow;
    const CStoryAdvanceData* record = table->GetByIndex(0);
    return record != nullptr ? record->steps[n] : kStoryDefaultRow;
}

std::uint16_t FindStoryRowByLabel(std::int32_t line, std::int32_t label) {
    for (std::uint32_t n = 0; n + 1 < kStoryRows; ++n) {
        const CStoryStep& row = StoryRow(n);
        if (row.group != line || row.step != label) continue;
        const CStoryStep& next = StoryRow(n + 1);
        if (next.group != line || next.step != label) return static_cast<std::uint16_t>(n);
    }
    return kStoryNoRow;
}

std::uint16_t NextStoryConditionRow(std::int32_t line, std::uint32_t cursor) {
    for (std::uint32_t n = cursor; n < kStoryRows; ++n) {
        const CStoryStep& row = StoryRow(n);
        if (row.group != line) return kStoryNoRow;
        if (IsStoryConditionRow(row)) return static_cast<std::uint16_t>(n);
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
        cursor = row + 1u;
        if (StoryRowLink(StoryRow(row)) == -1) break;
    }
    group.after = NextStoryConditionRow(line, cursor);
    return group;
}
