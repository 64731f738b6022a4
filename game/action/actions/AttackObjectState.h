#pragma once
// What an attack object's action keeps that its successors, reflections and follow-ups
// read: the list and record it was spawned from, the values it hands on, its hits of
// this frame and, for the lock-on kind, its locked targets.
#include "engine/math/MathTypes.h"
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActorHandle.h"

#include <cstdint>

struct SAttackObjectState {
    static constexpr std::uint32_t kHitCapacity = 16;
    static constexpr std::uint32_t kLockCapacity = 16;

    AttackRecordList attackList = nullptr;
    std::int32_t recordIndex = 0;
    const void* skillRecord = nullptr;
    // The node id the skill record names (a motion node's header); -1 without one.
    std::int32_t skillNodeId = -1;
    std::uint64_t auxPointer = 0;
    std::uint16_t spawnWord = 0;
    std::uint8_t successorBudget = 60;
    // The actor whose reaction the object belongs to; -1 none.
    std::int32_t reactionActor = -1;
    std::uint32_t hitCount = 0;
    // Actor ids newly hit this frame, in hit order.
    std::int32_t newHits[kHitCapacity] = {};
    std::uint32_t newHitCount = 0;
    // Lock-on kind: shots fired so far and, per shot, the locked target, its aim point
    // (collision object id) and the shot's launch angles.
    SAttackObjectState() {
        for (ActorHandle& handle : lockTargets) handle = kNoActorHandle;
    }

    std::uint32_t shotsFired = 0;
    ActorHandle lockTargets[kLockCapacity] = {};
    std::uint32_t lockAimPoints[kLockCapacity] = {};
    Vector4 shotAngles[kLockCapacity] = {};
};
