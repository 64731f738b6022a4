#pragma once
// The one list of fixed tables, in the order the application data creates them. Each
// entry also says where the table is loaded from: its sub-file of packed container
// 119, or its own resource. The list drives creation and destruction, the start-up
// load and the typed test over every table. Tables of later subsystems join it as
// they are built.
#include "game/data/AlgoFixData.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RandomBattleFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/SkillFixData.h"
#include "game/data/StoryAdvanceData.h"

#include <cstdint>

template <class... Entries>
struct TypeList {};

constexpr std::uint32_t kFixDataContainerId = 119;
constexpr std::int32_t kFixDataSubFileCount = 67;

// SubFile: index in container 119, or -1. Resource: the table's own resource, or 0.
// A table with neither is created but never loaded.
template <class T, std::int32_t SubFile, std::uint32_t Resource = 0>
struct FixTableEntry {
    using Table = T;
    static constexpr std::int32_t kSubFile = SubFile;
    static constexpr std::uint32_t kResource = Resource;
};

using FixTableList = TypeList<
    FixTableEntry<CAllAccessoryFixData, 0>, FixTableEntry<CAllAccessoryBonusFixData, 1>,
    FixTableEntry<CAllActionOperateFixData, 2>, FixTableEntry<CAllAlgoFixData, 3>, FixTableEntry<CAllAlgoCombatData, 4>,
    FixTableEntry<CAllArmsFixData, 5>, FixTableEntry<CAllChallengeFixData, -1>,
    FixTableEntry<CAllChallengeSettingFixData, -1>, FixTableEntry<CAllCostumeFixData, 18>,
    FixTableEntry<CAllDungeonFixData, 19>, FixTableEntry<CAllGrowFixData, 26>, FixTableEntry<CAllGuardFixData, 27>,
    FixTableEntry<CAllHermeticRecipeFixData, 28>, FixTableEntry<CAllItemFixData, 29>,
    FixTableEntry<CAllRequirementFixData, 30>, FixTableEntry<CAllRequirementPatternFixData, 31>,
    FixTableEntry<CAllAllyMonsterData, 32>, FixTableEntry<CAllSkillFixData, 33>, FixTableEntry<CAllMailFixData, 34>,
    FixTableEntry<CAllBukataData, 35>, FixTableEntry<CAllBukataPartsData, 36>, FixTableEntry<CAllMedalChangeFixData, 39>,
    FixTableEntry<CAllMonsterData, 40>, FixTableEntry<CAllPersonalFixData, 41>, FixTableEntry<CAllMonsterMemoFixData, 42>,
    FixTableEntry<CAllQuestFixData, 47>, FixTableEntry<CAllBtlSnFixData, 48>, FixTableEntry<CAllRandomBattleFixData, 49>,
    FixTableEntry<CAllRewardTableData, 50>, FixTableEntry<CAllRewardContentsData, 51>,
    FixTableEntry<CAllSkillSystemFixData, 56>, FixTableEntry<CAllSkillLearnFixData, 57>,
    FixTableEntry<CAllSkillCommonFixData, 58>, FixTableEntry<CAllStoryAdvanceData, 59>, FixTableEntry<CAllActorFixData, 60>,
    FixTableEntry<CAllTrophyFixData, 63>, FixTableEntry<CAllFamilyData, 64>, FixTableEntry<CAllWeaponFixData, 66>,
    FixTableEntry<CAllActionSkillBonusFixData, -1, 123>, FixTableEntry<CAllBattleEntryFixData, -1, 120>>;

// Calls f.template operator()<Entry>() for every entry, in list order.
template <class F, class... Entries>
void ForEachFixTable(TypeList<Entries...>, F&& f) {
    (f.template operator()<Entries>(), ...);
}
