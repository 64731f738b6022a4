/*
 * Turns two snapshots of the world progress and the list of items picked up into one battle result
 * record, then flattens that record into row numbers for a list. BuildBattleResult resets the
 * record first, so every early return leaves a valid, empty result. The row numbers encode both
 * the list and the index within it, so whoever reads them needs the same record they were built
 * from.
 */
#include "game/ui/menu/BattleResult.h"

#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/WorldProgress.h"

#include <algorithm>
#include <iterator>

namespace {

// The subtraction is signed, so a loss becomes negative and is clamped to 0: 300 now against 500
// at the start gives 0, not a huge unsigned number.
std::uint32_t Gain(std::int64_t now, std::int64_t start, std::int64_t most) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(now - start, 0, most));
}

// Adds to the entry of the same id (up to 99) or appends a copy.
void Merge(CBagItem (&list)[S_BATTLE_RESULT::kEntries], const CBagItem& item) {
    // Entries fill from the front without gaps, so the first invalid one ends the search and takes
    // the copy. Counts are added as int before the clamp: 60 + 50 = 110 is stored as 99. A new id
    // is dropped once all 255 entries are taken.
    for (CBagItem& entry : list) {
        if (!entry.IsValid()) {
            entry = item;
            return;
        }
        if (entry.id == item.id) {
            entry.count = static_cast<std::uint8_t>(std::clamp<std::int32_t>(entry.count + item.count, 0, 99));
            return;
        }
    }
}

std::uint16_t LevelForExp(std::int32_t character, std::int64_t exp) {
    const CAllGrowFixData* table = CAllGrowFixData::GetInstance();
    const std::int32_t family = CharacterIndexToFamilyId(static_cast<std::uint32_t>(character));
    const CGrowFixData* grow = table && family >= 0 ? table->GetById(family) : nullptr;
    // The experience is capped while still 64 bits wide, so narrowing it cannot overflow. A
    // missing table, family or row gives level 1.
    const CGrowRow* row = grow ? grow->GetRowForExp(static_cast<std::int32_t>(std::min<std::int64_t>(exp, 9999999))) : nullptr;
    return row && row->level > 0 ? static_cast<std::uint16_t>(row->level) : 1;
}

} // namespace

void S_BATTLE_RESULT::Reset() {
    gold = medals = 0;
    for (CBagItem* list : {weapons, guards, items, accessories})
        for (std::uint32_t i = 0; i < kEntries; ++i) list[i].Init();
    std::fill(std::begin(recipes), std::end(recipes), -1);
    std::fill(std::begin(exp), std::end(exp), 0u);
    std::fill(std::begin(skillPoints), std::end(skillPoints), std::uint16_t{0});
    std::fill(std::begin(levelAtStart), std::end(levelAtStart), std::uint16_t{1});
    std::fill(std::begin(tookPart), std::end(tookPart), std::uint8_t{0});
    leaderOnly = 0;
}

void BuildBattleResult(S_BATTLE_RESULT& result) {
    result.Reset();
    if (!GetCurrentGameData()) return;
    const CWorldProgress* progress = GetWorldProgress();
    if (!progress || !progress->HasScenario()) return;
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* scenario = scenarios ? scenarios->GetById(progress->scenarioId) : nullptr;
    // Stays 0 when the scenario has no record or its id is outside 0 to 499.
    result.leaderOnly = scenario && scenario->id >= 0 && scenario->id < 500 && scenario->protagonistOnly != 0;

    const CWorldSnapshot& start = progress->snapshots[0];
    const CWorldSnapshot& now = progress->snapshots[1];
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(S_BATTLE_RESULT::kCharacters); ++c) {
        // A negative start marks a character who was not in the battle.
        const auto startExp = static_cast<std::int32_t>(start.experience[c]);
        if (startExp >= 0) {
            result.tookPart[c] = 1;
            result.exp[c] = Gain(now.experience[c], startExp, 9999999);
            result.levelAtStart[c] = LevelForExp(c, startExp);
        }
        // Outside the test above: skill points are compared for characters who did not take part,
        // too.
        result.skillPoints[c] = static_cast<std::uint16_t>(Gain(now.skillPoints[c], start.skillPoints[c], 10000));
    }
    result.gold = Gain(now.gold, start.gold, 999999);
    result.medals = Gain(now.medals, start.medals, 999);

    // The stored count is limited to the array before it bounds the loop.
    const std::int32_t count = std::clamp<std::int32_t>(progress->nextItem, 0, CWorldProgress::kItems);
    for (std::int32_t i = 0; i < count; ++i) {
        const CBagItem& item = progress->items[i];
        if (!item.IsValid()) continue;
        switch (item.kind) {
        case 0: Merge(result.weapons, item); break;
        case 1: Merge(result.guards, item); break;
        case 2: Merge(result.accessories, item); break;
        // Any kind other than 0, 1 and 2 goes to the general items.
        default: Merge(result.items, item); break;
        }
    }
    std::uint32_t recipes = 0;
    for (std::uint32_t id = 0; id < 200 && recipes < S_BATTLE_RESULT::kEntries; ++id)
        if (progress->TestBit(id)) result.recipes[recipes++] = static_cast<std::int32_t>(id);
}

std::uint32_t BuildBattleResultGoodsRows(const S_BATTLE_RESULT& result, std::int32_t rows[S_BATTLE_RESULT::kEntries]) {
    std::uint32_t n = 0;
    // The four lists and the recipes together can hold more than 255 entries; rows past the limit
    // are dropped, so those added last go first.
    const auto add = [&](std::int32_t value) {
        if (n < S_BATTLE_RESULT::kEntries) rows[n++] = value;
    };
    if (result.medals >= 1) add(0);
    // The row keeps the entry's index, not its place in the output. Each list has 255 entries, so
    // the ranges meet without overlapping: weapons end at 1 + 254 = 255 and guards start at 256.
    const auto addList = [&](const CBagItem* list, std::int32_t base) {
        for (std::uint32_t i = 0; i < S_BATTLE_RESULT::kEntries; ++i)
            if (list[i].IsValid()) add(base + static_cast<std::int32_t>(i));
    };
    addList(result.weapons, 1);
    addList(result.guards, 256);
    addList(result.accessories, 766);
    addList(result.items, 511);
    for (std::uint32_t i = 0; i < S_BATTLE_RESULT::kEntries; ++i)
        if (result.recipes[i] >= 0 && result.recipes[i] < 200) add(1021 + static_cast<std::int32_t>(i));
    return n;
}
