/*
 * Connects the camera to the battle's stage through a table of plain function pointers. The small
 * functions here adapt the stage queries to the signatures the table expects,
 * InstallBattleCameraQueries hands the filled table over, and RemoveBattleCameraQueries replaces
 * it with a default one. PlaceViewBehindPlayer is separate from the table and works straight on
 * the camera manager.
 */
#include "game/battle/scene/BattleCameraQueries.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/stage/StageQueries.h"

namespace {

bool RayMask4(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float tolerance) {
    return StageCollisionRayMask4(from, to, hit, normal, tolerance);
}
bool RayOneWay(const Vector4& from, const Vector4& to, bool* blocked, float tolerance) {
    return StageCollisionRayOneWay(from, to, blocked, tolerance);
}
// The stage sweep has one more output than the camera's signature, and null is passed for it.
bool SweepMask4(const Vector4& from, const Vector4& to, float radius, Vector4* position, Vector4* normal) {
    return StageCollisionSweepMask4(from, to, radius, position, normal, nullptr);
}
// Asks for the height alone; the two optional outputs are passed as null.
float GroundHeight(const Vector4& position) { return GetGroundHeight(position, nullptr, nullptr); }
float TerrainHeight(const Vector4& position) { return GetTerrainHeightAndNormal(nullptr, position); }
float CeilingHeight(const Vector4& position) { return GetCeilingHeight(position); }
bool WaterHeight(const Vector4& position, float* height) { return GetWaterSurfaceHeight(position, height); }
std::uint32_t StageModels() { return GetStageModelCount(); }
bool WorldActive() { return IsStageWorldActive(); }

} // namespace

void InstallBattleCameraQueries() {
    SCameraStageQueries queries;
    queries.rayMask4 = RayMask4;
    queries.rayOneWay = RayOneWay;
    queries.sweepMask4 = SweepMask4;
    queries.groundHeight = GroundHeight;
    queries.terrainHeight = TerrainHeight;
    queries.ceilingHeight = CeilingHeight;
    queries.waterSurfaceHeight = WaterHeight;
    queries.stageModelCount = StageModels;
    // The stage models' camera-collision byte comes with their data (issue 150): until
    // then a stage model's collision objects do not stop the camera.
    queries.stageModelCameraCollision = nullptr;
    queries.worldActive = WorldActive;
    SetCameraStageQueries(queries);
}

// A default table takes the place of the installed one, so the camera no longer holds pointers to
// the functions above.
void RemoveBattleCameraQueries() { SetCameraStageQueries(SCameraStageQueries{}); }

void PlaceViewBehindPlayer() {
    CCameraManager* camera = CCameraManager::Get();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    CBattle* battle = CBattle::GetInstance();
    // Runs before the managers are used, so a call made too early leaves the view as it was.
    if (camera == nullptr || players == nullptr || battle == nullptr || players->GetPlayerCount() == 0) return;
    const std::uint32_t unit = players->GetPlayerUnitId(0);
    // The player's unit id becomes an army index below, so one outside the army array ends the
    // call here.
    if (unit >= CBattle::kArmyCount) return;
    // Its actor where it stands; before the actor is spawned, the army's start position
    // and facing.
    const CArmy& army = battle->GetArmy(unit);
    const std::int32_t actor = army.GetActorId();
    // A negative id means no actor, and the test on it comes first so that IsActorPresent is not
    // asked about it.
    if (actor >= 0 && IsActorPresent(actor)) camera->PlaceViewBehind(0, GetActorPosition(actor), GetActorYaw(actor));
    else camera->PlaceViewBehind(0, army.GetPosition(), army.GetDirection());
}
