/*
 * Gives the gimmick kinds their shared groundwork. InitFromData binds the placed group and sets
 * fresh durability, and the view test and GetYaw then work on that group. Clear and the destructor
 * both undo the binding through ResetShared.
 */
#include "game/stage/GimmickBasic.h"

#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>
#include <cstring>

CGimmickBasic::~CGimmickBasic() { ResetShared(); }

// Leaves hitVector, listIndex and the part, drop and tower members as they are.
void CGimmickBasic::ResetShared() {
    group = nullptr;
    timer = hp = previousHp = maxHp = 0.0f;
    type = slotIndex = state = id = linkGroup = -1;
    linkIndex = 0;
}

void CGimmickBasic::SetPartState(std::int32_t part, const std::uint8_t* dropSource, std::int32_t parts) {
    if (dropSource != nullptr) std::memcpy(dropRecord, dropSource, kDropRecordBytes);
    const bool shown = part >= 0 && part < parts;
    (void)SetState(shown ? 0 : 3);
    activePart = part;
    // Part 2 of 3 gives 1 << 2 = 4; a part out of range keeps the old bit.
    if (shown) shownParts = 1u << part;
}

float CGimmickBasic::DurabilityOfClass(std::int32_t durabilityClass) {
    constexpr float kDurability[4] = {1.0f, 20.0f, 50.0f, 200.0f};
    return durabilityClass >= 0 && durabilityClass < 4 ? kDurability[durabilityClass] : 1.0f;
}

void CGimmickBasic::InitFromData(SStageObjectGroup* data) {
    group = data;
    timer = 0.0f;
    const std::uint8_t* definition = data != nullptr ? data->definition : nullptr;
    hp = previousHp = maxHp =
        DurabilityOfClass(definition != nullptr ? static_cast<std::int8_t>(definition[kDefinitionDurabilityClass]) : -1);
    // Matches no real state, so a kind that refuses repeats still accepts its first SetState(0).
    state = -1;
    hitVector = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

std::int32_t CGimmickBasic::Clear() {
    ResetShared();
    return 0;
}

bool CGimmickBasic::IsViewerWithin(float distance, std::int32_t object) const {
    return !gimmick::IsOutOfView(group, distance, object);
}

float CGimmickBasic::GetYaw() const {
    if (group == nullptr) return 0.0f;
    const float x = group->world.m[2][0], z = group->world.m[2][2];
    return x == 0.0f && z == 0.0f ? 0.0f : std::atan2(x, z);
}
