/*
 * Fills and queues the spawn requests of attack objects, and the pair requests that tie a new
 * object to another actor. A spawn runs in a fixed order: BeginAttackShot resets the request and
 * takes an id, the caller overwrites the fields it wants different, QueueAttackShot hands the
 * request over, and a pair is queued only once that succeeded. Both queue calls go through the
 * action system, on the list JobListOf picks. The small readers serve callers between those steps
 * and give a fixed default when the actor or the parameter blocks are absent.
 */
#include "game/action/core/AttackShotFill.h"

#include "game/action/actions/AttackObjectState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <algorithm>

namespace {

// BeginAttackShot accepts an allocated id only within 763..1062, a range of 300 ids, and treats
// any other value as a failed allocation.
constexpr std::int32_t kShotFirstId = 763;
constexpr std::int32_t kShotLastId = 1062;

// Guards the casts to CVeskModuleStatusUnitCommon below; the -1 that ShotKindOf gives for a null
// actor fails it too.
bool ShotIsUnitStatusKind(std::int32_t kind) { return kind >= 0 && kind <= 33; }

std::int32_t ShotKindOf(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
}

// The part model of the weapon; false when the table or the record is missing or the
// record's id is out of range, which stops the spawn.
bool ShotWeaponModel(std::int32_t weaponValue, std::uint16_t part, std::int32_t* model) {
    // part must be a valid index into modelIds; BeginAttackShot calls this only for weaponPart up
    // to 3. A negative weaponValue, such as the -1 ActorWeaponValueOf gives for a non-unit, leaves
    // record null and ends in false.
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    if (weapons == nullptr) return false;
    const CWeaponFixData* record = weaponValue >= 0 ? weapons->GetById(weaponValue) : nullptr;
    if (record == nullptr || record->id > 199) return false;
    *model = static_cast<std::int16_t>(record->modelIds[part]);
    return true;
}

bool ShotTakesSerial(std::uint16_t conditionId) {
    if (conditionId >= 200) return false;
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* record = conditions != nullptr ? conditions->GetById(conditionId) : nullptr;
    return record != nullptr && record->typeId == 2;
}

} // namespace

// Bit 14 overrules the other two: bit 12 alone gives true, bits 11 and 14 together give false.
bool IsTargetedAttackRecord(const SAttackRecordView& record) {
    const std::uint64_t a = record.flagsA;
    return (a & (std::uint64_t{1} << 11 | std::uint64_t{1} << 12)) != 0 && (a & (std::uint64_t{1} << 14)) == 0;
}

// The first test wins, so a kind 67 record with bit 33 set gives 2 whatever its crowd parameter.
// 255 lies above the limit of 20 that SpawnNodeAttack checks before it queues a pair.
std::uint8_t AttackPairKindOf(const SAttackRecordView& record, std::int32_t kind) {
    if (kind == 60 || record.shapeKind == 7 || (record.flagsA & (std::uint64_t{1} << 33)) != 0) return 2;
    if (kind == 67 && IsCrowdParameterNegative(record)) return 255;
    return 3;
}

bool BeginAttackShot(S_VESK_SPAWN_REQUEST* request, std::int32_t kind, const SAttackRecordView& record,
                     AttackRecordList list, std::int32_t index, std::int32_t weaponValue) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return false;
    *request = S_VESK_SPAWN_REQUEST{};
    request->kind = kind;
    request->id = system->m_actors.AllocateActorId(kind);
    if (request->id < kShotFirstId || request->id > kShotLastId) return false;
    request->paramList = list;
    request->paramIndex = index;
    // Both values are starting points: SpawnAttackObject replaces them with the source's spawn
    // word and the budget from SuccessorBudgetFor.
    request->actionByteA = static_cast<std::uint8_t>(GetLifetimeFrames(record));
    request->actionHalfA = static_cast<std::uint16_t>(RandomInt(10000));
    if (weaponValue != kNoShotWeapon && record.weaponPart <= 3) {
        std::int32_t model = -1;
        if (!ShotWeaponModel(weaponValue, record.weaponPart, &model)) {
            // The id is already taken and no request will carry it, so it has to go back here.
            system->m_actors.ReleaseActorId(kind, request->id);
            return false;
        }
        request->weaponModelId = model;
    }
    // Comes after the last failure exit, so an abandoned request draws no serial.
    if (ShotTakesSerial(record.conditionId)) request->statusWord = GetActionWorld().NextConditionSerial();
    return true;
}

// A job index outside 0..kJobListCount - 1 also falls back to list 0.
std::uint32_t JobListOf(const CVeskDataBase* actor) {
    if (actor == nullptr || !actor->IsInitialized()) return 0;
    const std::int32_t job = actor->GetStatusModule()->GetJobIndex();
    return job >= 0 && job < static_cast<std::int32_t>(kJobListCount) ? static_cast<std::uint32_t>(job) : 0u;
}

bool QueueAttackShot(const S_VESK_SPAWN_REQUEST& request, const CVeskDataBase* listActor) {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr && system->m_actors.QueueSpawnRequest(request, JobListOf(listActor));
}

void QueueAttackPair(std::uint8_t pairKind, const CVeskDataBase* first, const CVeskDataBase* listActor,
                     std::int32_t newId, AttackRecordList list, std::int32_t index, std::int32_t sourceIndex) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    PairCreateRequest pair(pairKind, first != nullptr ? system->m_actors.MakeHandle(first) : kNoActorHandle);
    // Ids accepted by BeginAttackShot end at 1062, so 16 bits hold them.
    pair.secondActorId = static_cast<std::uint16_t>(newId);
    pair.recordTable = list;
    pair.recordIndex = static_cast<std::uint16_t>(index);
    pair.recordOption = static_cast<std::uint16_t>(sourceIndex);
    system->m_pairs.QueueCreateRequest(pair, JobListOf(listActor));
}

float ActorYawOf(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetPositionModule()->m_rotation.y : 0.0f;
}

Vector4 ActorPositionOf(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetPositionModule()->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

std::int32_t ActorWeaponValueOf(const CVeskDataBase* actor) {
    if (!ShotIsUnitStatusKind(ShotKindOf(actor))) return -1;
    return static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->GetWeaponValueAt(0);
}

std::int32_t ActorSideSwitchOf(const CVeskDataBase* actor) {
    const std::int32_t kind = ShotKindOf(actor);
    if (ShotIsUnitStatusKind(kind)) {
        return static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->GetSide();
    }
    if (kind >= 47 && kind <= 76) {
        return static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule())->m_statusSwitch;
    }
    return -1;
}

std::int32_t SpawnCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && word < GameParameterBlocks::GetBlockSize(2) ? blocks->Get(2, word) : 0;
}

// The blocks of the object kinds start at 4, so objectKind 6 reads block 10.
std::int32_t SpawnKindWord(std::uint8_t objectKind, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::uint32_t block = static_cast<std::uint32_t>(objectKind) + 4;
    return blocks != nullptr && word < GameParameterBlocks::GetBlockSize(block) ? blocks->Get(block, word) : 0;
}

float GroundFollowHeight(bool flat, const Vector4& position, std::int8_t groundOffset) {
    float y = position.y;
    if (flat) {
        // A cap, not a snap: if word 284 held 100, a y of 120 would become 100 and a y of 80 would
        // stay; a groundOffset of 2 then adds 10.
        y = std::min(y, static_cast<float>(SpawnCommonWord(284)));
    } else {
        // Raising the probe lets a point up to 100 below the surface still start above it.
        Vector4 raised = position;
        raised.y += 100.0f;
        y = GetActionStage().GetGroundHeight(raised, nullptr, nullptr);
    }
    return y + static_cast<float>(groundOffset) * 5.0f;
}

// With r at 2 and o at 5 the result is 2; with r at 5 and o at 3 it is 2 as well. While o is above
// 0 the result is smaller than o, so a chain of successors runs out.
std::uint8_t SuccessorBudgetFor(const SAttackRecordView& r, const SAttackObjectState& o) {
    if (r.successorGenerations < o.successorBudget) return r.successorGenerations;
    return o.successorBudget > 0 ? static_cast<std::uint8_t>(o.successorBudget - 1) : std::uint8_t{0};
}
