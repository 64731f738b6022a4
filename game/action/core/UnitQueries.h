#pragma once
// The query layer between actors and the battle world: sides and hostility, owners
// and players, the battle context, the actor kinds units and attack objects are made
// as, and what the unit behind an actor id is doing. Free functions without state:
// every call resolves its chain afresh (actor id -> actor -> status -> unit slot ->
// army slot -> army record) and answers the row's missing value when a link is absent.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActionWorld.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CVeskDataBase;
struct CConditionData;
struct CMonsterData;
struct SAttackRecordView;
class CUnitType;

// --- sides and hostility ---
std::uint32_t GetArmyIndexOfActor(const CVeskDataBase* actor);
std::uint32_t GetActorSide(const CVeskDataBase* actor);
std::uint32_t GetActorHostileSideMask(const CVeskDataBase* actor);
std::uint32_t GetSideMaskOfTargetType(std::int32_t type);
std::uint32_t GetSideHostileMask(std::int32_t side);
bool IsActorHostileTo(const CVeskDataBase* actor, const CVeskDataBase* other);
bool IsActorEnemyOfPlayer(const CVeskDataBase* actor);

// --- owners and players ---
std::uint32_t GetPlayerUnitId(std::uint32_t player);
std::uint32_t GetPlayerCount();
std::int32_t GetControllingPlayerOfUnit(std::int32_t unitSlot);
bool GetControllingPlayerOfActor(const CVeskDataBase* actor, std::int32_t* player);
std::int32_t GetMountKind(const CVeskDataBase* actor);
CVeskDataBase* GetPlayerLinkedActorA();
CVeskDataBase* GetPlayerLinkedActorB();

// --- riders (vehicles are kind 10; their rider is the first actor of their pair) ---
CVeskDataBase* GetRiderOfVehicle(const CVeskDataBase* actor);
bool HasPlayerRider(const CVeskDataBase* actor);
// The rider unit's army slot; 536 without one.
std::uint32_t GetRiderArmy(std::int32_t actorId);

// --- battle context ---
bool IsSpecialScenarioActive();
bool IsBattleFlag51or52Set();
bool IsOncePerSecondPulse();
bool IsExhibitionRunning();

// --- actor kinds of units ---
// The key's body model is a parts model (bit 0 of its record's flags); false without
// a valid key, its unit type or the record.
bool HasPartsBodyModel(const CUnitKey& key);
std::int32_t SelectBattleUnitKind(const CUnitKey& key);
std::int32_t SelectVariantUnitKind(const CUnitKey& key);
std::int32_t SelectSimpleUnitKind(const CUnitKey& key);
std::int32_t SelectCrowdUnitKind(const CUnitKey& key);
std::int32_t AdjustBattleUnitKind(const CUnitKey& key, std::int32_t kind);
bool IsValidUnitKeyForQuery(const CUnitKey& key);
// The unit type's code (word 41) is one of the listed ones.
bool IsListedUnitTypeCode(const CUnitType* type);
// Battle environment flag 20 with the battle world's state byte below 128.
bool IsBattleFlag20Pending();
// A record that never hits, whose owner's node does not forbid it (attribute 37) and
// whose owner carries no weapon of value 6, is open while flagsA bits 8 and 9 are clear.
bool IsAttackOpenToOwner(const CVeskDataBase* owner, const SAttackRecordView& record);

// --- action-module queries by actor id ---
bool TestActorActionAttr(std::int32_t actorId, std::int32_t code);
// The damage percentage of a body part (100 normal; 100 for part 255 and missing
// parts); under action attribute 52 the largest of common word 43 and every part's.
std::int32_t GetBodyPartDamagePercent(std::int32_t actorId, std::int32_t part);
// The part's level byte (0 for part 255 and missing parts); common word 44 under
// action attribute 52.
std::int32_t GetBodyPartLevel(std::int32_t actorId, std::int32_t part);
bool TestActorActionAttr18or56(std::int32_t actorId);
// Bit 0..63 of the actor's action-module state flags (the switch rules' "module
// flag"); false for a missing actor.
bool TestActorModuleFlag(std::int32_t actorId, std::uint32_t bit);
// Whether a unit actor has linked an actor as its target (the hit target's link).
bool HasActorLinkedActor(std::int32_t actorId);
// The running motion node's value as the switch rules compare it; 0 without a node.
float GetActorMotionValue(std::int32_t actorId);
bool TestActorActionAttr39or7or85(std::int32_t actorId);
std::int32_t GetActionParamWord(std::int32_t actorId);
// The actor's collision module answers body A or body B.
bool IsActorBodyAorB(std::int32_t actorId);
// Whether the actor may be launched: true for a missing actor; false while its action
// answers attribute 2, 36 or 54; otherwise whether it stands on (or below) its ground.
bool IsActorFreeToLaunch(std::int32_t actorId);

// --- unit records by actor id ---
std::uint32_t GetArmySlotOfUnit(std::int32_t id);
bool TestUnitArmyFlags(std::int32_t id, std::uint64_t mask);
void SetUnitArmyFlags(std::int32_t id, std::uint64_t mask);
void ClearUnitArmyFlags(std::int32_t id, std::uint64_t mask);
bool IsUnitArmyFlag14or15(std::int32_t id);
bool IsUnitArmyFlag21(std::int32_t id);
bool IsUnitArmyFlag37(std::int32_t id);
bool IsUnitArmyFlag54(std::int32_t id);
bool IsUnitArmyFlag58(std::int32_t id);
bool IsUnitArmyFlag48Allowed(std::int32_t id);
bool IsUnitAttrBit3(std::int32_t id);
bool IsUnitMarkedA(const CVeskDataBase* actor);
bool IsUnitMarkedB(std::int32_t id);
bool IsUnitMarkedC(std::int32_t id);
std::int32_t TakeUnitFlag28Query(std::int32_t id);
std::uint16_t GetUnitChargeCounter(std::int32_t id);
void SetUnitArmyValueA(std::int32_t id, std::int32_t value);
// A maximum of 0 answers as a missing unit does: 0.
float GetHpRatioOfUnit(std::int32_t id);
bool HasUnitCondition16(std::int32_t id);
bool IsUnitFreeOfCondition16(std::int32_t id);
bool HasUnitCondition(std::int32_t id, std::int32_t conditionId);
// An active condition of the unit's army matching the condition table's record of the
// id; false without a unit army or such a record.
bool HasUnitConditionMatching(std::int32_t id, std::int32_t conditionId);
// The unit's ground state code: 1 on ground class 15, 2 on 16, else (and without a
// unit army) 0.
std::int32_t GetUnitGroundState(std::int32_t id);
// The place (w 1) and value kept by the record of the player who holds the unit's army;
// the origin and 0 while the stage world is inactive. Nothing is written, and false
// comes back, without a unit army or such a player.
bool GetUnitPlayerPosition(std::int32_t id, Vector4* position, std::int32_t* value);
std::int32_t GetUnitCondition17Word(std::int32_t id);
bool IsUnitCondition17Open(std::int32_t id);
bool IsUnitPartyMember(std::int32_t id);
bool IsUnitGaugeFullAndFlag30(std::int32_t id);
// The army's gauge holds at least common word 112.
bool IsUnitGaugeFull(std::int32_t id);
// The unit is in its special state: gauge full with flag 30, or an action of attribute
// 56 running past 70 frames, or (when asked) the army's flag-42 countdown.
bool QueryUnitSpecialStatus(std::int32_t id, bool checkArmyFlag);
std::int32_t GetUnitDefeatKind(std::int32_t id);
// --- bonuses (types 0..99 of the unit type's bonus values; 0 without them) ---
std::int32_t GetUnitBonusInt(std::int32_t id, std::uint32_t bonus);
float GetUnitBonusFloat(std::int32_t id, std::uint32_t bonus);
// The skill's MP cost (0 for ids outside 0..249 and cost-free skills) less bonus 31,
// never below 0.
std::int32_t GetSkillGaugeCost(std::int32_t id, std::int32_t skillId);
// Cost 0, a free cast by bonus 30's chance and the special state spend nothing;
// otherwise a unit actor with MP of at least the cost pays it.
bool TrySpendUnitGauge(std::int32_t id, std::int32_t cost);
// The bonus record exists, its keys admit the variant (any above 254), and the
// actor's unit has learned the record's skill.
bool IsActionSkillActive(const CVeskDataBase* actor, std::int32_t bonusId, std::uint32_t variant);
// The rate of the record's entry for the variant; 1.0 without one or for -1.
float GetActionSkillBonusRate(const CVeskDataBase* actor, std::int32_t bonusId, std::uint32_t variant);
std::int32_t GetUnitTypeClassOfUnit(std::int32_t id);
std::int32_t GetPersonalIdOfUnit(std::int32_t id);

// --- the personal fixed record and the unit type, by unit or by key ---
// Rank byte above 0 / above 2 / above 3.
bool HasPersonalRank(std::int32_t id);
bool HasPersonalRankAbove1(const CUnitKey& key);
bool HasPersonalRankAbove2(const CUnitKey& key);
bool HasPersonalRankAbove3(const CUnitKey& key);
// The signed bytes 16 and 13 of the record; -1 without one.
std::int32_t GetPersonalFixByte16(std::int32_t id);
std::int32_t GetPersonalFixByte13(std::int32_t id);
// -1 for an invalid key or a missing unit type.
std::int32_t GetPersonalIdOfKey(const CUnitKey& key);
std::int32_t GetBodyModelIdOfKey(const CUnitKey& key);
// A valid key whose unit type is of class 1 or 2.
bool IsMonsterUnitKey(const CUnitKey& key);
// For family keys of family unit types: 2 for id 0, 1 for id 11; else 0.
std::int32_t GetUnitTypeBranch(const CUnitKey& key);

// --- the unit type's family and monster rows ---
// The unit type of the army's key; null for an invalid key or without the unit type.
const CUnitType* GetUnitTypeOfUnit(std::int32_t id);
// The first word of a family unit's row; -1 for other units or without the row.
std::int32_t GetFamilyRecordWord(std::int32_t id);
bool IsFamilyRecordWordNot5(std::int32_t id);
bool IsFamilyRecordWord3or12(std::int32_t id);
std::int32_t GetFamilyRecordWordOfKey(const CUnitKey& key);
// The monster id (signed word 2) of a monster unit's row; -1 otherwise.
std::int32_t GetMonsterRecordWord(std::int32_t id);
// With state bit 37 and a monster unit: its row.
const CMonsterData* GetMonsterRecordOfActor(const CVeskDataBase* actor);
// The allied-monster parameter of the army's unit type is 0 (also true without the
// army, and for the family unit types 1, 22 and 46) / is 1.
bool IsUnitAllyParamZero(std::int32_t id);
bool IsUnitAllyParamOne(std::int32_t id);
// Any of the body-model record's 22 effect slots is set.
bool HasBodyModelEffect(const CUnitKey& key);

// --- notifications and links (nothing without the link) ---
// WrapAngle(atan2(b.x - a.x, b.z - a.z)) of the two positions; 0 without either.
float YawFromActorToActor(const CVeskDataBase* a, const CVeskDataBase* b);
void NotifyUnitLinked(const CVeskDataBase* actor, const CVeskDataBase* other, const void* data);
void MarkUnitEntryA(const CVeskDataBase* actor);
void MarkUnitEntryB(const CVeskDataBase* actor);
void NotifyUnitOrder(std::int32_t id, std::int32_t order, std::int32_t flag);
// The target turns to face the unit unless it is a ranked unit or holds condition 16.
void NotifyUnitTarget(std::int32_t id, std::int32_t targetId);
void SetPlayerFlagOfUnit(std::int32_t id);
void AddUnitEvent(std::int32_t id, std::int32_t kind, const Vector4& vector);
void ReleaseUnitSlotCount(std::int32_t id);
// The battle 2D layer hears of the army index of the actor's unit (536 none).
void NotifyUnitUi(const CVeskDataBase* actor);

// --- request bits ---
void RequestActorFlagA(std::int32_t id, bool on);
void RequestPlayerActorBit2(std::uint32_t player);
void RequestPlayerActorBit6(std::uint32_t player);

// --- pending condition requests (kept by unit actors, applied at their frame end) ---
bool RequestConditionWithRate(std::int32_t target, std::int32_t conditionId, float rate, std::int32_t value,
                              std::int32_t holder);
bool RequestCondition(std::int32_t target, std::int32_t conditionId);
bool RequestConditionArgument(std::int32_t target, std::int32_t argument);
void RequestPartyCondition(std::int32_t target, std::int32_t conditionId, float rate, std::int32_t value,
                           std::int32_t holder);
// The request for the unit its army links to (below 536), held by the unit; for the
// whole party when asked.
void RequestConditionOnLinkedUnit(std::int32_t unit, std::int32_t conditionId, float rate, std::int32_t value,
                                  bool toParty);

// --- the army timer ---
// Seconds x 60 (0 while unset or negative); with checkGroup -1 unless the unit is in a
// group (below 64) of state 0 or 1 with a second group index below 64. -1 missing.
float GetUnitTimerFrames(std::int32_t id, bool checkGroup);
// With the group tests: the timer is exactly 0.
bool IsUnitTimerZero(std::int32_t id);
// True when missing or the group tests fail; otherwise the timer in frames exceeds
// the director's item 7 period (0 while the director is inactive).
bool IsUnitTimerRunningLong(std::int32_t id);

// --- director and state columns, at the column the unit's state handler picks ---
// The director's row of the unit's personal byte 13; -1 when any lookup fails.
std::int32_t GetUnitDirectorColumn(std::int32_t id, std::int32_t kind);
// The condition manager's three per-state columns of the unit's army; -1 missing.
std::int32_t GetUnitStateColumnA(std::int32_t id, std::int32_t kind);
std::int32_t GetUnitStateColumnB(std::int32_t id, std::int32_t kind);
std::int32_t GetUnitStateColumnC(std::int32_t id, std::int32_t kind);

// --- attacks ---
// Both armies must exist. Unless switch 10 or 11: the target keeps value A raised by
// the attacker's bonus 61 (filled to its maximum under switch 13) and the amount as
// value B. Then the damage; true when the target's HP is below 1 afterwards.
bool ApplyUnitAttack(std::int32_t attackerId, std::int32_t targetId, const SUnitAttack& attack, std::int32_t* result,
                     std::int32_t* extra);

// --- items ---
// Uses the battle item in the slot (kinds 0..9, conditions below 200): the party
// receives its condition with bonus 38 as value, the armies of unit type 141 answer
// item slots 0..3 with conditions 165..168, and the AI is told.
void UseUnitItem(std::int32_t id, std::uint32_t itemSlot);
// Rolls the reward table (it must exist) and grants each result to the unit's army
// index; true when the roll produced something.
bool RecordUnitReward(std::int32_t id, std::int32_t rewardTableId);

// --- areas (0..159) ---
bool IsAreaStateNot1(std::uint32_t area);
bool IsAreaStateNot1or2(std::uint32_t area);
bool IsAreaEnterableByUnit(std::int32_t id, std::uint32_t area);
bool CanUnitPassBetweenAreas(std::int32_t id, std::uint32_t fromArea, std::uint32_t toArea);
bool AreAreasConnectedForUnit(std::int32_t id, std::uint32_t areaA, std::uint32_t areaB);
// The army operation: may the army pass from one area to the other.
bool AreAreasConnected(std::uint32_t armySlot, std::uint32_t fromArea, std::uint32_t toArea);

// --- the AI army record ---
bool GetAlgArmyOfActor(const CVeskDataBase* actor, IActionWorld::SAlgArmyView* view);
std::uint32_t GetAlgLeaderTargetArmy(const CVeskDataBase* actor);
CVeskDataBase* GetAlgLeaderTargetActor(const CVeskDataBase* actor);
bool IsAlgArmyEngaged(const CVeskDataBase* actor);
// The leader's target is not hostile to the actor; without one, the actor is monster
// 141 on side 0 or 1 under condition 48.
bool IsAlgTargetHarmless(const CVeskDataBase* actor);
// The point the army heads for: its group leader's command point, else its own goal.
bool GetAlgArmyGoalPoint(const CVeskDataBase* actor, Vector4* point);
