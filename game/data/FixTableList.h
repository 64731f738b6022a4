#pragma once
// The one list of fixed tables. It drives the application data's create and destroy
// order, the container sub-file map and the typed test over every table.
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

template <class... Tables>
struct TypeList {};

using FixTableList = TypeList<CAllAlgoFixData, CAllAlgoCombatData, CAllBtlSnFixData, CAllBattleEntryFixData,
                              CAllDungeonFixData, CAllFamilyData, CAllGrowFixData, CAllPersonalFixData, CAllActorFixData,
                              CAllAccessoryFixData, CAllAccessoryBonusFixData, CAllArmsFixData, CAllCostumeFixData,
                              CAllGuardFixData, CAllWeaponFixData, CAllItemFixData, CAllHermeticRecipeFixData,
                              CAllMedalChangeFixData, CAllMonsterData, CAllAllyMonsterData, CAllBukataData,
                              CAllBukataPartsData, CAllRequirementFixData, CAllRequirementPatternFixData, CAllMailFixData,
                              CAllMonsterMemoFixData, CAllQuestFixData, CAllTrophyFixData, CAllRewardTableData,
                              CAllRewardContentsData, CAllRandomBattleFixData, CAllChallengeFixData,
                              CAllChallengeSettingFixData, CAllSkillFixData, CAllSkillSystemFixData,
                              CAllSkillLearnFixData, CAllSkillCommonFixData, CAllActionSkillBonusFixData,
                              CAllActionOperateFixData, CAllStoryAdvanceData>;
