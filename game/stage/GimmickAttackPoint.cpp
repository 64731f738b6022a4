/*
 * Runs two kinds of battle spot as small state machines, plus the search that finds a marked spot
 * in an object's record. For the occupiable kind OnHit only applies the damage; Update then frees
 * the point once its occupants are dead, or destroys it once durability is gone. The acting kind
 * holds one battle-point entry while shown, taken in SetState(0) and given back in SetState(1) or
 * Start. Scripts and loaded records go through RequestState, so SetState's transition checks bind
 * them too.
 */
#include "game/stage/GimmickAttackPoint.h"

#include "engine/math/MathQuaternion.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathVector.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSpawning.h"
#include "game/battle/BattlePoints.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kNoOccupant = 0xFFFFFFFFu;
// A model record's part entries: Euler angles, position, kind and value.
constexpr std::uint32_t kEntryPosition = 16, kEntryKind = 32, kEntryValue = 34;
constexpr std::uint16_t kMarkedSpot = 1;

Vector4 EntryVector(const std::uint8_t* p, float w) {
    return Vector4{StageObjectF32(p), StageObjectF32(p + 4), StageObjectF32(p + 8), w};
}

} // namespace

// Outputs are written only once a marked entry turns up, so on false the caller's defaults stand.
// The first match in entry order wins and later ones are never read.
bool FindMarkedSpot(const SStageObject& object, std::int32_t* value, Vector4* position, float* heading) {
    if (object.definition == nullptr) return false;
    for (std::uint32_t e = 0; e < CStageObjectData::kAttachments; ++e) {
        const std::uint8_t* entry = object.definition + CStageObjectData::kAttachmentOffset + e * CStageObjectData::kAttachmentBytes;
        if (StageObjectU16(entry + kEntryKind) != kMarkedSpot) continue;
        *value = StageObjectI16(entry + kEntryValue);
        const Vector4 local = EntryVector(entry + kEntryPosition, 1.0f);
        Vector3TransformPoint(position, &object.worldMatrix, &local);
        // The spot faces along its own forward axis turned by its angles, then by the
        // object's matrix.
        const Vector4 euler = EntryVector(entry, 0.0f);
        const float angles[3] = {euler.x, euler.y, euler.z};
        Quaternion turn;
        QuaternionFromEuler(&turn, angles);
        const Vector4 ahead{0.0f, 0.0f, 1.0f, 0.0f};
        Vector4 f;
        QuaternionRotateVector(&f, &turn, &ahead);
        const Matrix44& m = object.worldMatrix;
        // Row-vector product with the matrix's upper three rows only: a direction must not pick up
        // the translation. y is left out because the heading is a level angle. With no turn and an
        // identity matrix f is (0, 0, 1), so x = 0, z = 1 and the heading is 0.
        const float x = f.x * m.m[0][0] + f.y * m.m[1][0] + f.z * m.m[2][0];
        const float z = f.x * m.m[0][2] + f.y * m.m[1][2] + f.z * m.m[2][2];
        *heading = Atan2Wrapped(x, z);
        return true;
    }
    return false;
}

// Occupied point.

void CGimmickAttackPoint::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    for (std::uint32_t& o : occupants) o = kNoOccupant;
    if (type == 31) gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
    state = 0;
}

void CGimmickAttackPoint::Start() { (void)SetState(0); }

// An occupied point is saved as free, since the record holds no occupant handles.
bool CGimmickAttackPoint::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 1 ? 0 : state == 2 ? 3 : state); }
bool CGimmickAttackPoint::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

// Takes the occupants out of the battle, unlike SetState(0), which only forgets their handles.
// Each slot is emptied at once so that no handle is removed twice.
void CGimmickAttackPoint::RemoveOccupants() {
    for (std::uint32_t& o : occupants) {
        if (o == kNoOccupant) continue;
        RemoveActorByHandle(o);
        o = kNoOccupant;
    }
}

bool CGimmickAttackPoint::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 1) {
            for (std::uint32_t& o : occupants) o = kNoOccupant;
        } else if (state == 3) {
            // Only a destroyed point gets its durability back and its objects shown; freeing an
            // occupied one keeps the damage taken.
            previousHp = hp;
            hp = maxHp;
            gimmick::ShowAll(group);
        } else if (state != 4) {
            return false;
        }
        break;
    case 1:
        if (state != 0) return false;
        break;
    case 2:
        if (type != 31) return false;
        if (state == 1) {
            gimmick::HideObjects(group, true, hitVector);
            gimmick::ShakeAtGroup(group);
            gimmick::StartEffect(gimmick::ObjectAt(group, 0), 0);
            RemoveOccupants();
        } else if (state == 0) {
            gimmick::HideObjects(group, true, hitVector);
            gimmick::StartEffect(gimmick::ObjectAt(group, 0), 0);
        } else {
            return false;
        }
        // 2 is an order, not a resting state: it ends in 3, which is why IsInState answers
        // requests 2 and 3 alike.
        s = 3;
        break;
    case 3:
        if (type != 31) return false;
        if (state == 1) {
            gimmick::HideAll(group);
            RemoveOccupants();
        } else if (state == 0) {
            gimmick::HideAll(group);
        } else {
            return false;
        }
        break;
    case 4: break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickAttackPoint::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1: return state == 1;
    case 2:
    case 3: return state == 3;
    case 4: return state == 4;
    default: return false;
    }
}

bool CGimmickAttackPoint::RequestState(std::int32_t request) { return request >= 0 && request <= 4 && SetState(request); }

void CGimmickAttackPoint::Update(float /*step*/) {
    if (state == 1) {
        // One living occupant is enough to hold the point. Dead handles are dropped on the way,
        // and with none left the state goes back to 0 directly.
        bool anyAlive = false;
        for (std::uint32_t& o : occupants) {
            if (o == kNoOccupant) continue;
            if (IsActorHandleAlive(o)) anyAlive = true;
            else o = kNoOccupant;
        }
        if (!anyAlive) state = 0;
    }
    // Durability below 1 counts as gone, so 0.4 left destroys the point. A point freed just above
    // falls in the same step, by the branch without the shake.
    if (type == 31 && (state == 0 || state == 1) && hp < 1.0f) (void)SetState(2);
}

void CGimmickAttackPoint::OnHit(std::int32_t object, std::int32_t actor) {
    if (type != 31 || state == 3 || object != 0) return;
    // An accepted hit's vector is what the point's pieces fly along.
    (void)TryHit(nullptr, actor, nullptr, gimmick::ObjectAt(group, 0));
}

// Acting point.

void CGimmickActAttackPoint::SetUp() {
    gimmick::HideAll(group);
    // Written directly because SetState(1) is accepted only from 0 and would refuse a fresh object
    // in state -1.
    state = 1;
    gimmick::StopAllEffects(group);
    effectsStopped = 1;
    unit = -1;
}

void CGimmickActAttackPoint::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    SetUp();
}

void CGimmickActAttackPoint::Start() {
    // Must come before SetUp, which sets unit to -1 and would lose the entry still held.
    if (unit >= 0) ReleaseBattlePoint(unit);
    SetUp();
}

bool CGimmickActAttackPoint::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }
bool CGimmickActAttackPoint::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

bool CGimmickActAttackPoint::SetState(std::int32_t s) {
    if (s == 0 && state == 1) {
        gimmick::ShowAll(group);
        effectsStopped = 1;
        const SStageObject* o = gimmick::ObjectAt(group, 0);
        std::int32_t value = -1;
        Vector4 position{};
        float heading = 0.0f;
        // Showing succeeds even without a marked spot or a free entry; unit then stays -1 and
        // nothing is published.
        if (o != nullptr && FindMarkedSpot(*o, &value, &position, &heading)) {
            const std::int32_t entry = FindFreeBattlePoint();
            if (entry >= 0 && RegisterBattlePoint(entry, value, position, heading)) unit = entry;
        }
    } else if (s == 1 && state == 0) {
        gimmick::HideAll(group);
        gimmick::StopAllEffects(group);
        if (unit >= 0) ReleaseBattlePoint(unit);
        unit = -1;
    } else {
        return false;
    }
    state = s;
    return true;
}

bool CGimmickActAttackPoint::IsInState(std::int32_t request) const { return request == 0 ? state == 0 : state == 1; }
bool CGimmickActAttackPoint::RequestState(std::int32_t request) { return (request == 0 || request == 1) && SetState(request); }

void CGimmickActAttackPoint::Update(float /*step*/) {
    if (state != 0) return;
    constexpr gimmick::SViewFollow kFollow{3.4028235e38f, -1, gimmick::EResume::kAllAttached, true};
    gimmick::FollowView(group, &effectsStopped, kFollow);
}
