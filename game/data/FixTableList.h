#pragma once
// The one list of fixed tables. It drives the application data's create and destroy
// order, the container sub-file map and the typed test over every table.
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"

template <class... Tables>
struct TypeList {};

using FixTableList = TypeList<CAllFamilyData, CAllGrowFixData, CAllPersonalFixData, CAllActorFixData,
                              CAllAccessoryFixData, CAllAccessoryBonusFixData, CAllArmsFixData, CAllCostumeFixData,
                              CAllGuardFixData, CAllWeaponFixData, CAllItemFixData, CAllHermeticRecipeFixData,
                              CAllMedalChangeFixData, CAllMonsterData, CAllAllyMonsterData, CAllBukataData,
                              CAllBukataPartsData, CAllRequirementFixData, CAllRequirementPatternFixData, CAllMailFixData,
                              CAllMonsterMemoFixData, CAllQuestFixData, CAllTrophyFixData>;
