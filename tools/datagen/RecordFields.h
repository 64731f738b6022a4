#pragma once
// The named fields of the records the table sources fill: a source column names a
// field, and the value must fit the field's type.
#include "game/data/AlgoFixData.h"
#include "game/data/AutoAttackFixData.h"
#include "game/data/BattleFixData.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/EventFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/MusicFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/SkillFixData.h"
#include "game/data/TalkFixData.h"

#include "tools/datagen/SourceFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

class FieldAssigner {
public:
    FieldAssigner(const std::string& name, std::int64_t value) : name_(name), value_(value) {}

    template <class T>
    FieldAssigner& operator()(const char* name, T& field) {
        if (matched_ || name_ != name) return *this;
        matched_ = true;
        fits_ = std::in_range<T>(value_);
        if (fits_) field = static_cast<T>(value_);
        return *this;
    }

    bool Matched() const { return matched_; }
    bool Fits() const { return fits_; }

private:
    const std::string& name_;
    std::int64_t value_;
    bool matched_ = false;
    bool fits_ = false;
};

// Sets a record's fields from one source line, named by the header: false with the
// reason in error when the line has another field count, a field is no number, names
// no field of the record or does not fit it. `assignFields(record, assigner)` lists
// the record's fields.
template <class Record, class AssignFn>
bool AssignLineFields(const SourceLine& line, const std::vector<std::string>& header, Record& record,
                      AssignFn assignFields, std::string& error) {
    if (line.fields.size() != header.size()) {
        error = line.where + ": expected " + std::to_string(header.size()) + " fields";
        return false;
    }
    for (std::size_t c = 0; c < header.size(); ++c) {
        std::int64_t value = 0;
        if (!ParseSourceNumber(line.fields[c], INT32_MIN, UINT32_MAX, &value)) {
            error = line.where + ": " + header[c] + " is no number";
            return false;
        }
        FieldAssigner assign(header[c], value);
        assignFields(record, assign);
        if (!assign.Matched() || !assign.Fits()) {
            error = line.where + ": " + header[c] + (assign.Matched() ? " out of its range" : " is no field");
            return false;
        }
    }
    return true;
}

void AssignFields(CItemFixData& r, FieldAssigner& f);
void AssignFields(CHermeticRecipeFixData& r, FieldAssigner& f);
void AssignFields(CAllyMonsterData& r, FieldAssigner& f);
void AssignFields(CFamilyData& r, FieldAssigner& f);
void AssignFields(CPersonalFixData& r, FieldAssigner& f);
void AssignFields(CActorFixData& r, FieldAssigner& f);
void AssignFields(CMailFixData& r, FieldAssigner& f);
void AssignFields(CMonsterMemoFixData& r, FieldAssigner& f);
void AssignFields(CTalkFixData& r, FieldAssigner& f);
void AssignFields(CTownEventData& r, FieldAssigner& f);
void AssignFields(CTownConditionData& r, FieldAssigner& f);
void AssignFields(CTownEffectData& r, FieldAssigner& f);
void AssignFields(CMoviecapFixData& r, FieldAssigner& f);
void AssignFields(CCutInHelpFixData& r, FieldAssigner& f);
void AssignFields(CBtlSnFixData& r, FieldAssigner& f);
void AssignFields(CBattleEntryFixData& r, FieldAssigner& f);
void AssignFields(CAlgoFixData& r, FieldAssigner& f);
void AssignFields(CMonsterData& r, FieldAssigner& f);
void AssignFields(CRewardTableData& r, FieldAssigner& f);
void AssignFields(CRewardContentsData& r, FieldAssigner& f);
void AssignFields(CBodyModelResourceData& r, FieldAssigner& f);
void AssignFields(CModelResourceData& r, FieldAssigner& f);
void AssignFields(CWeaponFixData& r, FieldAssigner& f);
void AssignFields(CBukataData& r, FieldAssigner& f);
void AssignFields(CBukataPartsData& r, FieldAssigner& f);
void AssignFields(CAutoAttackData& r, FieldAssigner& f);
void AssignFields(CHoldAttackData& r, FieldAssigner& f);
void AssignFields(CConditionData& r, FieldAssigner& f);
void AssignFields(CConditionTypeData& r, FieldAssigner& f);
void AssignFields(CActionOperateFixData& r, FieldAssigner& f);
void AssignFields(CCameraCtlFixData& r, FieldAssigner& f);

// What a source line starts from before its fields: the record's reset, then for the
// command and hold rows every list entry "none", so a line names only what it uses.
template <class Record>
void ResetSourceRecord(Record& record) {
    record.Reset();
}
void ResetSourceRecord(CAutoAttackData& record);
void ResetSourceRecord(CHoldAttackData& record);

// Records that carry no id: every one files under id 0, so several are allowed.
template <class Record>
constexpr bool kIdLessRecord = false;
template <>
inline constexpr bool kIdLessRecord<CMoviecapFixData> = true;
template <>
inline constexpr bool kIdLessRecord<CCutInHelpFixData> = true;
template <>
inline constexpr bool kIdLessRecord<CMonsterMemoFixData> = true;

// The source file of a table with content under tables/; null for tables written empty.
template <class Table>
constexpr const char* kTableSourceFile = nullptr;
template <>
inline constexpr const char* kTableSourceFile<CAllItemFixData> = "items.txt";
// The alchemist's recipes, whose materials are items of items.txt.
template <>
inline constexpr const char* kTableSourceFile<CAllHermeticRecipeFixData> = "recipes.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllAllyMonsterData> = "ally_monsters.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllFamilyData> = "families.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllPersonalFixData> = "personals.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllActorFixData> = "actors.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllMailFixData> = "mails.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllMonsterMemoFixData> = "monster_memos.txt";
// The camp generic talks, the last of the talk tables' four.
inline constexpr const char* kCampTalkSourceFile = "camp_talks.txt";
// The battle scenario talks, the first of the four and the Latin-script copy's own.
inline constexpr const char* kBattleTalkSourceFile = "battle_talks.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllTownEventData> = "town_triggers.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllTownConditionData> = "town_conditions.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllTownEffectData> = "town_actions.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllBtlSnFixData> = "battle_scenarios.txt";
// The roles the scenarios give their placed units.
template <>
inline constexpr const char* kTableSourceFile<CAllBattleEntryFixData> = "battle_entries.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllMonsterData> = "monsters.txt";
// What a felled monster drops: its reward tables and the prizes they draw from.
template <>
inline constexpr const char* kTableSourceFile<CAllRewardTableData> = "reward_tables.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllRewardContentsData> = "reward_contents.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllAlgoFixData> = "algo_types.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllBodyModelResourceData> = "body_models.txt";
// The part, weapon and item models actors wear, and the weapons that name theirs.
template <>
inline constexpr const char* kTableSourceFile<CAllPartsModelResourceData> = "part_models.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllWeaponModelResourceData> = "weapon_models.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllItemModelResourceData> = "item_models.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllWeaponFixData> = "weapons.txt";
// The weapon sets an equipment record names and the parts that hang on a joint.
template <>
inline constexpr const char* kTableSourceFile<CAllBukataData> = "weapon_sets.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllBukataPartsData> = "weapon_parts.txt";
// Both caption tables time the same captions; their texts differ by language.
template <>
inline constexpr const char* kTableSourceFile<CAllMoviecapFixData> = "movie_captions.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllMoviecapEngFixData> = "movie_captions.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllCutInHelpFixData> = "help_pages.txt";

// The command rows of each motion set and the two hold rows of each.
template <>
inline constexpr const char* kTableSourceFile<CAllAutoAttackData> = "command_rows.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllHoldAttackData> = "hold_rows.txt";

// The units' conditions and their types.
template <>
inline constexpr const char* kTableSourceFile<CAllConditionData> = "conditions.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllConditionTypeData> = "condition_types.txt";
// The actions the pause screen's action list shows.
template <>
inline constexpr const char* kTableSourceFile<CAllActionOperateFixData> = "action_operations.txt";
template <>
inline constexpr const char* kTableSourceFile<CAllCameraCtlFixData> = "camera_controls.txt";

} // namespace datagen
