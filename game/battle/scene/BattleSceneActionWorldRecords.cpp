// The scene's answers of the motion view and the units' learned skills: the cameras and
// the character records sit above the battle world.
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/render/CameraManager.h"
#include "game/ui/query/SkillQueries.h"

bool CBattleSceneActionWorld::IsMotionView(std::uint32_t view) const {
    const CCameraManager* cameras = CCameraManager::Get();
    return view < 2 && cameras != nullptr && cameras->IsMotionView(view);
}

bool CBattleSceneActionWorld::IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actorIndex) const {
    return actorIndex < 316 && ::IsSkillLearnedByActor(skillId, actorIndex);
}
