// The battle's ground questions answered over the stage: units are placed, lifted and
// followed on the stage's terrain, its cell heights and the stage objects' decks, the
// same ground the actors stand on.
#include "game/battle/scene/BattleScene.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageQueries.h"

float CBattleSceneServices::GetTerrainHeight(float x, float z) const {
    return IsStageWorldActive() ? ::GetTerrainHeight(Vector4{x, 0.0f, z, 1.0f}) : 0.0f;
}

float CBattleSceneServices::GetAreaCellValue(float x, float z) const {
    return IsStageWorldActive() ? static_cast<float>(::GetAreaCellValue(Vector4{x, 0.0f, z, 1.0f})) : 0.0f;
}

float CBattleSceneServices::GetGroundHeightFromAbove(float x, float z) const {
    // From the sky's height, so that a point inside a hull or under a bridge finds the
    // deck on top and not the terrain below it.
    return ::GetGroundHeight(Vector4{x, 30000.0f, z, 1.0f}, nullptr, nullptr);
}

bool CBattleSceneServices::FindGroundBelow(float x, float z) const {
    if (!IsStageWorldActive()) return false;
    // The ray answers 0 both for a miss and for a deck at height 0: only the object it
    // names tells them apart.
    std::int32_t object = -1;
    (void)::CastGroundRay(Vector4{x, 30000.0f, z, 1.0f}, nullptr, &object, true);
    return object >= 0;
}
