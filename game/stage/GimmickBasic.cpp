#include "game/stage/GimmickBasic.h"

#include "game/render/ViewManager.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>
#include <cstring>

CGimmickBasic::~CGimmickBasic() { ResetShared(); }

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
    state = -1;
    hitVector = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

std::int32_t CGimmickBasic::Clear() {
    ResetShared();
    return 0;
}

bool CGimmickBasic::IsViewerWithin(float distance, std::int32_t object) const {
    CViewManager* views = CViewManager::Get();
    if (group == nullptr || group->firstObject == nullptr || views == nullptr) return false;
    if (object >= 0 && static_cast<std::uint32_t>(object) >= group->objectCount) return false;
    const std::uint32_t first = object < 0 ? 0u : static_cast<std::uint32_t>(object);
    const std::uint32_t end = object < 0 ? group->objectCount : first + 1;
    for (std::uint32_t v = 0; v < CViewManager::kViews; ++v) {
        if (!CViewManager::IsViewEnabled(v)) continue;
        const Vector4& eye = views->GetView(v)->eye;
        for (std::uint32_t i = first; i < end; ++i) {
            const SStageObject& o = group->firstObject[i];
            if ((o.flags & SStageObject::kHidden) != 0) continue;
            const float dx = o.centre.x - eye.x, dy = o.centre.y - eye.y, dz = o.centre.z - eye.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < distance) return true;
        }
    }
    return false;
}

float CGimmickBasic::GetYaw() const {
    if (group == nullptr) return 0.0f;
    const float x = group->world.m[2][0], z = group->world.m[2][2];
    return x == 0.0f && z == 0.0f ? 0.0f : std::atan2(x, z);
}
