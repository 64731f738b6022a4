/*
 * Turns a kind and an id into text. NameRow maps the pair to a row of the main text, and
 * GetNameText then chooses between that row, downloadable content and the shared empty text. The
 * family and personal getters try the save data's protagonist names first, and the scenario
 * getters may redirect to a quest name or a scenario note before they fall back to GetNameText.
 */
#include "game/data/NameText.h"

#include "game/data/AppData.h"
#include "game/data/BattleFixData.h"
#include "game/data/DlcMgr.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"

namespace {

// Where a kind's rows start in the main text, how many ids it has, and which of those ids take
// their text from downloadable content instead.
struct NameRange {
    std::int32_t base;
    std::int32_t count;
    std::int32_t firstContent; // -1: content adds no ids of this kind
    std::int32_t lastContent;
};

// Entries are matched to NameKind by position, so both must change together; a kind without an
// entry would be zero-filled and have no valid ids. For weapons, id 149 reads row 605 + 149 = 754,
// while 150..199 go to content.
constexpr NameRange kNameRanges[static_cast<std::uint32_t>(NameKind::kCount)] = {
    {0, 100, -1, -1},      {100, 100, -1, -1},   {235, 250, -1, -1},   {485, 100, -1, -1},  {585, 20, -1, -1},
    {605, 200, 150, 199},  {805, 50, -1, -1},    {855, 100, -1, -1},   {955, 50, 30, 49},   {1005, 150, 120, 149},
    {1155, 200, -1, -1},   {1355, 10, -1, -1},   {1365, 10, -1, -1},   {1375, 200, -1, -1}, {1575, 150, -1, -1},
    {1730, 500, 250, 399}, {2230, 50, -1, -1},   {2430, 100, -1, -1},  {2530, 50, -1, -1},  {2580, 50, -1, -1},
    {2630, 240, -1, -1},   {2730, 70, -1, -1},   {3301, 100, -1, -1},  {3401, 200, -1, -1}, {4201, 100, -1, -1},
};

constexpr std::int32_t kRecoverStoneFallbackRow = 3839;
constexpr std::int32_t kBattleMessageBase = 3601;

const char* NameEmpty() {
    // Static storage keeps the returned pointer valid after the call.
    static const char empty[1] = {0};
    return empty;
}

const char* MainCell(std::int32_t row, std::uint32_t column) {
    return row >= 0 ? GameTextSet().GetGameTextCell(static_cast<std::uint32_t>(row), column) : NameEmpty();
}

const char* ContentText(NameKind kind, std::int32_t id, std::uint32_t column) {
    const DlcMgr& dlc = DlcMgr::Instance();
    // Covers the four kinds that have a content range in kNameRanges. Another kind given such a
    // range needs a case here, or its content ids read empty.
    switch (kind) {
    case NameKind::kWeapon: return dlc.GetWeaponText(id, column);
    case NameKind::kCostume: return dlc.GetCostumeText(id, column);
    case NameKind::kItem: return dlc.GetItemText(id, column);
    case NameKind::kBattleScenario: return dlc.GetBattleText(id, column);
    default: return NameEmpty();
    }
}

// The protagonist's name of the block: pair entry 0 for family 0, 1 for family 11.
const char* ProtagonistName(const CGameSaveData* block, std::int32_t familyId) {
    // Null, unlike the empty text, tells the caller to fall back to the main text.
    if (block == nullptr) return nullptr;
    if (familyId == 0) return block->GetProtagonistNameA();
    if (familyId == 11) return block->GetProtagonistNameB();
    return nullptr;
}

} // namespace

std::uint32_t LanguageNameColumn() { return IsAsianLanguage() ? 1 : 0; }

std::int32_t NameRow(NameKind kind, std::int32_t id) {
    const std::uint32_t k = static_cast<std::uint32_t>(kind);
    // Keeps kCount and larger values from indexing past kNameRanges.
    if (k >= static_cast<std::uint32_t>(NameKind::kCount)) return -1;
    const NameRange& r = kNameRanges[k];
    return id >= 0 && id < r.count ? r.base + id : -1;
}

const char* GetNameText(NameKind kind, std::int32_t id, std::uint32_t column) {
    const std::int32_t row = NameRow(kind, id);
    // Has to come before the row test: the kind has 10 rows, so stone 10 already has row -1 and
    // would read empty.
    if (kind == NameKind::kRecoverStone && id > 9) {
        return column == kDescriptionColumn ? NameEmpty() : MainCell(kRecoverStoneFallbackRow, kNameColumn);
    }
    if (row < 0) return NameEmpty();
    const NameRange& r = kNameRanges[static_cast<std::uint32_t>(kind)];
    // The id is at least 0 by now, so a range of -1..-1 matches nothing.
    if (id >= r.firstContent && id <= r.lastContent) return ContentText(kind, id, column);
    return MainCell(row, column);
}

const char* GetFamilyName(std::int32_t familyId) {
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    // Compared unsigned: no slot (-1) is not "10 or less".
    if (manager != nullptr && static_cast<std::uint32_t>(manager->GetCurrentSlot()) <= CSaveDataManager::kExtraSlot) {
        if (const char* name = ProtagonistName(GetCurrentGameData(), familyId)) return name;
    }
    return GetNameText(NameKind::kFamily, familyId, kNameColumn);
}

const char* GetPersonalName(std::int32_t personalId) {
    // Asks for a manager but not for a current slot, unlike GetFamilyName. Personal id 1 maps to
    // family 11, the key ProtagonistName knows for the second name.
    if (CSaveDataManager::GetInstance() != nullptr && (personalId == 0 || personalId == 1)) {
        if (const char* name = ProtagonistName(GetCurrentGameData(), personalId == 0 ? 0 : 11)) return name;
    }
    return GetNameText(NameKind::kPersonal, personalId, kNameColumn);
}

const char* GetLocalPersonalName(std::int32_t personalId) {
    if (CSaveDataManager::GetInstance() != nullptr && (personalId == 0 || personalId == 1)) {
        // A protagonist's name from the save data is returned as it is, whatever the language
        // column.
        if (const char* name = ProtagonistName(GetCurrentGameData(), personalId == 0 ? 0 : 11)) return name;
    }
    return GetLocalName(NameKind::kPersonal, personalId);
}

// These rows follow directly after the kBattleEvent rows 3401..3600: message 0 is row 3601 and
// message 99 is row 3700.
std::int32_t GetBattleMessageRow(std::uint32_t n) { return n <= 99 ? kBattleMessageBase + static_cast<std::int32_t>(n) : -1; }

namespace {

const CBtlSnFixData* NameScenario(std::int32_t id) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}

} // namespace

const char* GetBattleScenarioName(std::int32_t scenarioId) {
    // An id outside 0..499 skips the table and ends as empty text in GetNameText below.
    const CBtlSnFixData* s = scenarioId >= 0 && scenarioId <= 499 ? NameScenario(scenarioId) : nullptr;
    if (s != nullptr && s->type == 2 && s->questLink >= 0 && s->questLink < 150)
        return GetNameText(NameKind::kQuest, s->questLink, kNameColumn);
    return GetNameText(NameKind::kBattleScenario, scenarioId, kNameColumn);
}

const char* GetBattleScenarioDescription(std::int32_t scenarioId) {
    const CBtlSnFixData* s = scenarioId >= 0 && scenarioId < 500 ? NameScenario(scenarioId) : nullptr;
    const CGameSaveData* data = GetCurrentGameData();
    if (s != nullptr && s->type == 1 && data != nullptr) {
        // The index comes from the save data. Above 99 the answer is empty text, not the
        // scenario's own description.
        const std::uint32_t v = data->descriptionIndex;
        return v <= 99 ? GetNameText(NameKind::kScenarioNote, static_cast<std::int32_t>(v), kNameColumn) : NameEmpty();
    }
    return GetNameText(NameKind::kBattleScenario, scenarioId, kDescriptionColumn);
}
