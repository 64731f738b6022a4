#pragma once
// The one list of fixed tables. It drives the application data's create and destroy
// order, the container sub-file map and the typed test over every table.
#include "game/data/QuestFixData.h"

template <class... Tables>
struct TypeList {};

using FixTableList = TypeList<CAllRequirementFixData, CAllRequirementPatternFixData, CAllMailFixData,
                              CAllMonsterMemoFixData, CAllQuestFixData, CAllTrophyFixData>;
