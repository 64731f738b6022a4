#include "game/action/core/ActorRequests.h"

void S_VESK_CREATE_REQUEST::ResetCreateFields() {
    const CUnitKey key = unitKey;
    const std::uint64_t keptSpare = spare;
    const std::int32_t keptA = spareA, keptB = spareB;
    std::uint32_t* keptOut = spareHandleOut;
    *this = S_VESK_CREATE_REQUEST{};
    unitKey = key;
    spare = keptSpare;
    spareA = keptA;
    spareB = keptB;
    spareHandleOut = keptOut;
}

void S_VESK_SPAWN_REQUEST::ResetSpawnFields() {
    // The linked record, kind value, action value and the two angle values are not
    // reset: the spawns that use them always write them.
    const void* keptLinked = linkedRecord;
    const std::uint64_t keptKindValue = kindValue, keptActionValue = actionValue;
    const float keptA = angleValueA, keptB = angleValueB;
    const CUnitKey key = unitKey;
    *this = S_VESK_SPAWN_REQUEST{};
    linkedRecord = keptLinked;
    kindValue = keptKindValue;
    actionValue = keptActionValue;
    angleValueA = keptA;
    angleValueB = keptB;
    unitKey = key;
}

S_VESK_SPAWN_REQUEST* InitSpawnRequest(S_VESK_SPAWN_REQUEST* request, std::int32_t kind, std::int32_t id) {
    *request = S_VESK_SPAWN_REQUEST{};
    request->kind = kind;
    request->id = id;
    return request;
}
