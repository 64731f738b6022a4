// The battle's questions to the stage and the sound answered while a scene
// stands: the stage's queries read the loaded area data, its models in the battle
// collision world and its gimmicks, each as neutral as the table's default while the
// stage world is inactive, so a stopped stage (a movie, the camp's menus) leaves the
// battle on the flat field it knows without one.
#include "game/battle/scene/BattleScene.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"

bool CBattleSceneServices::IsStageBoxCulled(std::uint32_t view, const Vector4& center, const Vector4& halfExtents) const {
    if (!IsStageWorldActive()) return false;
    const Vector4 low{center.x - halfExtents.x, center.y - halfExtents.y, center.z - halfExtents.z, 1.0f};
    const Vector4 high{center.x + halfExtents.x, center.y + halfExtents.y, center.z + halfExtents.z, 1.0f};
    return IsBoxRegionHidden(view, low, high);
}

float CBattleSceneServices::GetModelGroundHeight(const Vector4& position) const {
    // The ray's miss and a deck at height 0 both answer 0: the same ground to a caller
    // that takes the largest of its heights.
    return IsStageWorldActive() ? ::CastGroundRay(position, nullptr, nullptr, true) : 0.0f;
}

bool CBattleSceneServices::GetWaterHeight(const Vector4& position, float* height) const {
    return IsStageWorldActive() && GetWaterSurfaceHeight(position, height);
}

std::uint32_t CBattleSceneServices::GetStageCellValue(const Vector4& position) const {
    return IsStageWorldActive() ? ::GetAreaCellValue(position) : 0u;
}

bool CBattleSceneServices::CanPassStageCells(std::uint32_t fromX, std::uint32_t fromZ, std::uint32_t toX,
                                             std::uint32_t toZ) const {
    return IsStageWorldActive() && AreAreaCellsLinkedAt(fromX, fromZ, toX, toZ);
}

float CBattleSceneServices::CastGroundRay(const Vector4& position, Vector4* normal, std::int32_t* modelSlot) const {
    Vector4 up{0.0f, 1.0f, 0.0f, 0.0f};
    std::int32_t object = -1;
    const float height = IsStageWorldActive() ? ::CastGroundRay(position, &up, &object, true) : 0.0f;
    // Only the object the ray names tells a hit from a miss (both may answer 0).
    if (object < 0) up = {0.0f, 1.0f, 0.0f, 0.0f};
    if (normal != nullptr) *normal = up;
    if (modelSlot != nullptr) *modelSlot = object;
    return object >= 0 ? height : -1.0f;
}

bool CBattleSceneServices::IsStageAttributeBlocked(const Vector4& position) const {
    return IsStageWorldActive() && IsBlockedAreaKindAt(position);
}

bool CBattleSceneServices::IsRaisedStageSurface(const Vector4& position) const {
    return IsStageWorldActive() && IsOnSpecialModel(position);
}

bool CBattleSceneServices::CanPlaceUnitAt(const Vector4& position) const {
    return !IsStageWorldActive() || CheckDeployPoint(position, nullptr, nullptr);
}

bool CBattleSceneServices::IsAreaBitSet(std::uint32_t cellX, std::uint32_t cellZ) const {
    return IsStageWorldActive() && ::IsAreaBitSet(cellX, cellZ);
}

bool CBattleSceneServices::GetGimmickTransform(std::uint32_t gimmick, Vector4* position, Vector4* rotation) const {
    const CGimmickManager* gimmicks = IsStageWorldActive() ? CGimmickManager::Instance() : nullptr;
    return GetGimmickGroupPose(gimmicks != nullptr ? gimmicks->GetGimmick(gimmick) : nullptr, position, rotation);
}

void CBattleSceneServices::StopSE(std::int32_t seHandle) {
    if (seHandle != 0) (void)::StopSE(static_cast<std::uint32_t>(seHandle));
}
