#include "game/stage/GimmickBasic.h"

#include "game/stage/StageObjectManager.h"

CGimmickBasic::~CGimmickBasic() { ResetShared(); }

void CGimmickBasic::ResetShared() {
    group = nullptr;
    timer = hp = previousHp = maxHp = 0.0f;
    type = slotIndex = state = id = linkGroup = -1;
    linkIndex = 0;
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
    state = -1;
    hitVector = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

std::int32_t CGimmickBasic::Clear() {
    ResetShared();
    return 0;
}
