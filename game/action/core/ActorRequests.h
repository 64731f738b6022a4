#pragma once
// The records of creation and spawn requests, with their defaults.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActorHandle.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CVeskDataBase;

struct S_VESK_CREATE_REQUEST {
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t kind = -1;
    std::int32_t id = -1;
    std::int32_t reserved = -1;
    std::int32_t reservedB = -1;
    // Clones: the source actor's handle.
    std::uint64_t cloneSource = 0;
    std::uint64_t spare = 0;
    std::int32_t cloneValueA = -1;
    std::int32_t spareA = -1;
    std::int32_t spareB = -1;
    std::uint32_t* spareHandleOut = nullptr;
    CUnitKey unitKey;
    std::int32_t cloneValueB = -1;
    float cloneValueC = 0.0f;
    std::int32_t cloneValueD = -1;

    // Back to the defaults; the unit key and the spare fields keep their values.
    void ResetCreateFields();
};

struct S_VESK_SPAWN_REQUEST : S_VESK_CREATE_REQUEST {
    const void* paramList = nullptr;
    std::int32_t paramIndex = 0;
    const void* linkedRecord = nullptr;
    std::uint64_t kindValue = 0;
    CVeskDataBase* ownerActor = nullptr;
    std::int32_t statusValueC = -1;
    std::int32_t statusValueD = -1;
    std::uint64_t actionValue = 0;
    ActorHandle targetHandle = kNoActorHandle;
    Vector4 statusVector = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t weaponModelId = -1;
    std::int32_t statusValueB = -1;
    float angle = 6.2831855f;
    float angleValueA = 0.0f;
    float angleValueB = 0.0f;
    std::int32_t actionWord = 0;
    std::int32_t objectValueA = -1;
    std::int32_t modelVariant = 0;
    std::uint64_t statusPointer = 0;
    std::int32_t statusSwitch = -1;
    std::int32_t spareC = -1;
    std::int16_t objectValueB = -1;
    std::uint16_t statusWord = 0xFFFF;
    std::uint16_t collisionObjectId = 0xFFFF;
    std::uint16_t armySlot = 536;
    std::uint16_t actionHalfA = 0;
    std::uint8_t actionByteA = 0;
    std::uint8_t setupOnly = 0;
    std::uint8_t actionFlagA = 0;
    std::int8_t weaponPartIndex = -1;
    std::int8_t kind74Value = -1;
    std::int8_t kind68ValueA = 0;
    std::int8_t actionGroup = -1;
    std::uint8_t actionFlagB = 0;
    std::int8_t kind68ValueB = 0;
    // The owner as it was when the request was queued: an owner freed before the
    // request is carried out counts as gone, never as the next actor of its id.
    ActorHandle ownerHandle = kNoActorHandle;

    std::uint32_t*& handleOut() { return spareHandleOut; }
    void ResetSpawnFields();
};

// Every field to its initial value, then the kind and id; answers the request.
S_VESK_SPAWN_REQUEST* InitSpawnRequest(S_VESK_SPAWN_REQUEST* request, std::int32_t kind, std::int32_t id);
