#pragma once
// The one list of fixed tables. It drives the application data's create and destroy
// order, the container sub-file map and the typed test over every table.
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"

template <class... Tables>
struct TypeList {};

using FixTableList = TypeList<CAllAccessoryFixData, CAllAccessoryBonusFixData, CAllArmsFixData, CAllCostumeFixData,
                              CAllGuardFixData, CAllWeaponFixData, CAllItemFixData, CAllHermeticRecipeFixData,
                              CAllMedalChangeFixData, CAllRequirementFixData, CAllRequirementPatternFixData, CAllMailFixData,
                              CAllMonsterMemoFixData, CAllQuestFixData, CAllTrophyFixData>;
