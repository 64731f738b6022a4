// What the command assist, the effect modules, the ride pair and the talk motion ask of
// the scene's own systems: the cameras, the stage, the scene director and the camp's
// keeper table and chosen talkers.
#include "game/battle/scene/BattleSceneActionWorld.h"

#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/StageQueries.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/ScreenCommands.h"

#include <cmath>

// The bearing the camera looks along, from its eye to its point of interest, in the
// assist's own convention (atan2 of x over z; 0 when the two coincide).
bool CBattleSceneActionWorld::GetViewBearing(std::uint32_t view, float* bearing) const {
    const CCameraManager* cameras = CCameraManager::Get();
    if (cameras == nullptr || cameras->GetModule(view) == nullptr) return false;
    const Vector4& eye = *cameras->GetViewEye(view);
    const Vector4& interest = *cameras->GetViewLookAt(view);
    const float dx = interest.x - eye.x;
    const float dz = interest.z - eye.z;
    *bearing = (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dx, dz);
    return true;
}

// The actor layer names no stage object: the cell under the position answers.
std::int32_t CBattleSceneActionWorld::GetGroundKind(const Vector4& position) const {
    return ::GetGroundKind(position, -1, false);
}

// The director's ground table takes the kind as its variant; it keeps the id while the
// variant's effect is not loaded.
std::int32_t CBattleSceneActionWorld::MapGroundEffect(std::int32_t id, std::int32_t groundKind) const {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    if (director == nullptr || id < 0 || groundKind < 0) return id;
    std::uint32_t effect = static_cast<std::uint32_t>(id);
    director->SelectEffectVariant(static_cast<std::uint32_t>(groundKind), &effect, false);
    return static_cast<std::int32_t>(effect);
}

// A player's view is the view of the same number; the riding view is the arms-operate
// module.
void CBattleSceneActionWorld::RequestRidingView(std::uint32_t player) {
    if (CCameraManager* cameras = CCameraManager::Get()) cameras->RequestArmsOperateView(player);
}

void CBattleSceneActionWorld::RequestNormalView(std::uint32_t player, std::int32_t mode) {
    if (CCameraManager* cameras = CCameraManager::Get()) cameras->RequestNormalView(player, mode != 0 ? 1 : 0);
}

// The party-slot table is the camp screen's keeper table: the service whose keeper's unit
// is the army's (-1 without the camp screen).
std::int32_t CBattleSceneActionWorld::FindPartySlotOfUnit(std::uint32_t armyIndex) const {
    const CampMainRecord* camp = GetCampMain();
    return camp != nullptr ? FindCampKeeperIndex(camp->keepers, armyIndex) : -1;
}

std::uint32_t CBattleSceneActionWorld::GetCampMenuUnit() const {
    std::uint32_t slot = kUnitSlots;
    (void)::GetCampMenuUnit(&slot);
    return slot;
}

std::uint32_t CBattleSceneActionWorld::GetCampSelectedUnit() const {
    std::uint32_t slot = kUnitSlots;
    (void)::GetCampSelectedUnit(&slot);
    return slot;
}
