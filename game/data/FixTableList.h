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
// Text, model, motion, attack, collision, camera, event, voice and media tables.
#include "game/data/AutoAttackFixData.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EventFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/MusicFixData.h"
#include "game/data/TalkFixData.h"
#include "game/data/TextWordFixData.h"
#include "game/data/VoiceFixData.h"
#include "game/data/WeaponCollisionFixData.h"

#include <cstdint>

template <class... Entries>
struct TypeList {};

constexpr std::uint32_t kFixDataContainerId = 119;
constexpr std::int32_t kFixDataSubFileCount = 67;

// SubFile: index in container 119, or -1. Resource: the table's own resource, or 0.
// A table with neither is created but never loaded (or loaded by its own rule).
// LatinOnly: created only for the Latin-script text languages.
template <class T, std::int32_t SubFile, std::uint32_t Resource = 0, bool LatinOnly = false>
struct FixTableEntry {
    using Table = T;
    static constexpr std::int32_t kSubFile = SubFile;
    static constexpr std::uint32_t kResource = Resource;
    static constexpr bool kLatinOnly = LatinOnly;
};

// Sub-files 54 and 55 (the duet voice tables) and 61 (the talk manager) fill members of
// the voice table and the talk manager; the text-word manager's entry depends on the
// language.
using FixTableList = TypeList<
    FixTableEntry<CAllAccessoryFixData, 0>, FixTableEntry<CAllAccessoryBonusFixData, 1>,
    FixTableEntry<CAllActionOperateFixData, 2>, FixTableEntry<CAllAlgoFixData, 3>, FixTableEntry<CAllAlgoCombatData, 4>,
    FixTableEntry<CAllArmsFixData, 5>, FixTableEntry<CAllHoldAttackData, 6>, FixTableEntry<CAllAutoAttackData, 7>,
    FixTableEntry<CAllBgmFixData, 8>, FixTableEntry<CAllCameraCtlFixData, 9>,
    FixTableEntry<CAllBodyModelResourceData, 10>, FixTableEntry<CAllHairModelResourceData, 11>,
    FixTableEntry<CAllWeaponModelResourceData, 12>, FixTableEntry<CAllItemModelResourceData, 13>,
    FixTableEntry<CAllPartsModelResourceData, 14>, FixTableEntry<CAllChallengeFixData, -1>,
    FixTableEntry<CAllChallengeSettingFixData, -1>, FixTableEntry<CAllCutInHelpFixData, 15>,
    FixTableEntry<CAllConditionData, 16>, FixTableEntry<CAllConditionTypeData, 17>,
    FixTableEntry<CAllCostumeFixData, 18>, FixTableEntry<CAllDungeonFixData, 19>, FixTableEntry<CAllMapEventData, 20>,
    FixTableEntry<CAllMapConditionData, 21>, FixTableEntry<CAllMapEffectData, 22>,
    FixTableEntry<CAllTownEventData, 23>, FixTableEntry<CAllTownConditionData, 24>,
    FixTableEntry<CAllTownEffectData, 25>, FixTableEntry<CAllGrowFixData, 26>, FixTableEntry<CAllGuardFixData, 27>,
    FixTableEntry<CAllHermeticRecipeFixData, 28>, FixTableEntry<CAllItemFixData, 29>,
    FixTableEntry<CAllRequirementFixData, 30>, FixTableEntry<CAllRequirementPatternFixData, 31>,
    FixTableEntry<CAllAllyMonsterData, 32>, FixTableEntry<CAllSkillFixData, 33>, FixTableEntry<CAllMailFixData, 34>,
    FixTableEntry<CAllBukataData, 35>, FixTableEntry<CAllBukataPartsData, 36>,
    FixTableEntry<CAllWeaponResourceData, 37>, FixTableEntry<CAllWeaponCollisionData, 38>,
    FixTableEntry<CAllMedalChangeFixData, 39>, FixTableEntry<CAllMonsterData, 40>,
    FixTableEntry<CAllPersonalFixData, 41>, FixTableEntry<CAllMonsterMemoFixData, 42>,
    FixTableEntry<CMaleMotionDefData, 43>, FixTableEntry<CFemaleMotionDefData, 44>, FixTableEntry<CAllMovieFixData, 45>,
    FixTableEntry<CAllMoviecapFixData, 46>, FixTableEntry<CAllQuestFixData, 47>, FixTableEntry<CAllBtlSnFixData, 48>,
    FixTableEntry<CAllRandomBattleFixData, 49>, FixTableEntry<CAllRewardTableData, 50>,
    FixTableEntry<CAllRewardContentsData, 51>, FixTableEntry<CAllRecoverStoneFixData, 52>,
    FixTableEntry<CAllSituationVoiceFixData, 53>, FixTableEntry<CAllSkillSystemFixData, 56>,
    FixTableEntry<CAllSkillLearnFixData, 57>, FixTableEntry<CAllSkillCommonFixData, 58>,
    FixTableEntry<CAllStoryAdvanceData, 59>, FixTableEntry<CAllActorFixData, 60>,
    FixTableEntry<CAllTalkFixDataManager, 61>, FixTableEntry<CAllResistFixData, 62>,
    FixTableEntry<CAllTrophyFixData, 63>, FixTableEntry<CAllFamilyData, 64>, FixTableEntry<CAllUnitMotionData, 65>,
    FixTableEntry<CAllWeaponFixData, 66>, FixTableEntry<CAllOrbitalManeuverData, -1, 121>,
    FixTableEntry<CAllMotionOutwardData, -1, 122>, FixTableEntry<CAllActionSkillBonusFixData, -1, 123>,
    FixTableEntry<CAllBattleEntryFixData, -1, 120>, FixTableEntry<CAllTextWordFixDataManager, -1, 0, true>,
    FixTableEntry<CAllMoviecapEngFixData, -1, 6989, true>>;

// Calls f.template operator()<Entry>() for every entry, in list order.
template <class F, class... Entries>
void ForEachFixTable(TypeList<Entries...>, F&& f) {
    (f.template operator()<Entries>(), ...);
}
