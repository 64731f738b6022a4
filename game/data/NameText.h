#pragma once
// Names, descriptions and word forms of every nameable thing, by kind and id: a row of
// the main game text (base + id), the downloadable-content text for the ids content
// adds, and the protagonists' names from the save data. Every getter answers a
// terminated text, the shared empty one when nothing applies.
#include <cstdint>

enum class NameKind : std::uint32_t {
    kFamily,
    kPersonal,
    kSkill,
    kBonusType,
    kShopList,        // 20 entries read by the shop windows
    kWeapon,
    kGuard,
    kAccessory,
    kCostume,
    kItem,
    kRecipe,
    kRecoverStone,
    kBattleUnitList,  // 10 entries read by the battle unit code
    kMonster,
    kQuest,
    kBattleScenario,
    kDungeon,
    kBattleUnitTexts, // 100 entries read by the battle unit code
    kBattleScreen,    // 50 entries read by the battle screen
    kTrophy,
    kWorldMap,        // 240 entries read by the world-map menus
    kCampShop,        // 70 entries read by the camp shop modules
    kDiary,           // 100 entries read by the battle information and diary menus
    kBattleEvent,     // 200 entries read by battle events and event scripts
    kScenarioNote,    // 100 entries read by the diary and scenario descriptions
    kCount,
};

// Columns of the main text: 0 name, 1 the Korean / Traditional Chinese form, 2
// description, 3..7 word forms.
constexpr std::uint32_t kNameColumn = 0;
constexpr std::uint32_t kDescriptionColumn = 2;

// 1 while the text language is Korean or Traditional Chinese, else 0.
std::uint32_t LanguageNameColumn();

// The plain rule: empty for an id outside the kind, the downloadable text for the
// kind's content ids, else the main row. Recovery stones above 9 answer the fixed
// row 3839 (its name) for every column but the description.
const char* GetNameText(NameKind kind, std::int32_t id, std::uint32_t column);
// The same in the language's column.
inline const char* GetLocalName(NameKind kind, std::int32_t id) { return GetNameText(kind, id, LanguageNameColumn()); }

// Families 0 and 11 answer the current block's protagonist names while a slot is
// current; else the main text.
const char* GetFamilyName(std::int32_t familyId);
// Personal ids 0 and 1 answer the current block's protagonist names while a save-data
// manager exists; the local form then reads the main rows in the language's column.
const char* GetPersonalName(std::int32_t personalId);
const char* GetLocalPersonalName(std::int32_t personalId);
inline const char* GetSkillName(std::int32_t id) { return GetNameText(NameKind::kSkill, id, kNameColumn); }
// The message a battle paragraph or event shows (ids 0..199); empty past them.
inline const char* GetBattleMessageText(std::int32_t id) { return GetNameText(NameKind::kBattleEvent, id, kNameColumn); }
inline const char* GetSkillDescription(std::int32_t id) {
    return GetNameText(NameKind::kSkill, id, kDescriptionColumn);
}
inline const char* GetBonusName(std::int32_t id) { return GetNameText(NameKind::kBonusType, id, kNameColumn); }
inline const char* GetItemName(std::int32_t id) { return GetNameText(NameKind::kItem, id, kNameColumn); }
inline const char* GetMonsterName(std::int32_t id) { return GetNameText(NameKind::kMonster, id, kNameColumn); }

// The main row of battle message n (0..99), or -1.
std::int32_t GetBattleMessageRow(std::uint32_t n);
// A quest's scenario (kind 2, linked quest under 150) answers the quest's name.
const char* GetBattleScenarioName(std::int32_t scenarioId);
// A kind-1 scenario answers the scenario note the current block points at.
const char* GetBattleScenarioDescription(std::int32_t scenarioId);

// The main table's row of an id of the kind; -1 outside it.
std::int32_t NameRow(NameKind kind, std::int32_t id);
