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

// Text, personal data, model, motion, attack, collision, camera, event, voice and
// media tables.
#include "game/data/AutoAttackFixData.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EventFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/MusicFixData.h"
#include "game/data/VoiceFixData.h"
#include "game/data/WeaponCollisionFixData.h"

using MoreFixTableList =
    TypeList<CAllAutoAttackData, CAllHoldAttackData, CAllOrbitalManeuverData, CAllCameraCtlFixData, CAllConditionData,
             CAllConditionTypeData, CAllResistFixData, CAllRecoverStoneFixData, CAllMapEventData, CAllMapConditionData,
             CAllMapEffectData, CAllTownEventData, CAllTownConditionData, CAllTownEffectData, CAllBodyModelResourceData,
             CAllHairModelResourceData, CAllWeaponModelResourceData, CAllItemModelResourceData,
             CAllPartsModelResourceData, CMaleMotionDefData, CFemaleMotionDefData, CAllUnitMotionData,
             CAllMotionOutwardData, CAllBgmFixData, CAllMovieFixData, CAllMoviecapFixData, CAllMoviecapEngFixData,
             CAllCutInHelpFixData, CAllSituationVoiceFixData, CAllWeaponResourceData, CAllWeaponCollisionData>;

template <class A, class B>
struct ConcatTypeLists;
template <class... A, class... B>
struct ConcatTypeLists<TypeList<A...>, TypeList<B...>> {
    using type = TypeList<A..., B...>;
};
using AllFixTableList = ConcatTypeLists<FixTableList, MoreFixTableList>::type;
