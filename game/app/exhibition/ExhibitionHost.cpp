#include "game/app/exhibition/ExhibitionHost.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/model/RscInfos.h"
#include "game/action/model/RscLoader.h"
#include "game/action/core/ActionWorld.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/battle/BattleEnv.h"
#include "game/data/UnitType.h"

#include <bit>

namespace {

// Everything a unit type has.
constexpr std::uint32_t kExhibitionAllResources = 0x7FFFFFFF;
// The exhibition's weapon models are weapon infos of slot 0.
constexpr std::uint32_t kExhibitionWeaponSlot = 0;
constexpr float kExhibitionSubjectYaw = 3.1415927f;

CUnitKey ExhibitionUnitKey(const SExhibitionKey& key) {
    return CUnitKey::Make(static_cast<std::uint16_t>(key.id), key.kind, key.partySlot);
}

bool ExIsLoaderBusy() {
    const CVeskRscLoader* loader = GetRscLoader();
    return loader != nullptr && !loader->IsIdle();
}
// The exhibition asks after its requests: the queued operations run in the next job.
void ExFlushLoader() {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->FlushQueuedOperations();
}
bool ExIsModelLoaded(std::int32_t weapon) {
    const CVeskRscLoader* loader = GetRscLoader();
    return loader != nullptr && loader->IsWeaponReady(weapon);
}
void ExRequestModel(std::int32_t weapon) {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->RequestWeapon(weapon, kExhibitionWeaponSlot, true);
}
void ExReleaseModel(std::int32_t weapon) {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->ReleaseWeapon(weapon, kExhibitionWeaponSlot);
}
void ExFinishPendingResources() { (void)IsActionResourceWorkDone(); }
bool ExHasUnitType(const SExhibitionKey& key) { return GetUnitTypeOfKey(ExhibitionUnitKey(key)) != nullptr; }
// How many sub-resources the unit type still lacks, all of them asked for at once.
std::int32_t ExRequestUnitTypeResources(const SExhibitionKey& key) {
    CVeskRscLoader* loader = GetRscLoader();
    if (loader == nullptr || !loader->IsInitialised() || !ExHasUnitType(key)) return 0;
    const CUnitKey unit = ExhibitionUnitKey(key);
    const std::int32_t missing = std::popcount(loader->GetMissingMask(unit));
    if (missing > 0) RequestUnitTypeResources(unit, true, kExhibitionAllResources);
    return missing;
}
void ExReleaseUnitTypeResources(const SExhibitionKey& key) {
    ReleaseUnitTypeResources(ExhibitionUnitKey(key), kExhibitionAllResources);
}
std::int32_t ExGetPairedEquipment(const SExhibitionKey& key, std::int32_t index) {
    SUnitTypeRscValues values;
    if (index < 0 || index > 1 || !GetRscUnitValues(ExhibitionUnitKey(key), &values)) return -1;
    return values.weaponIds[index];
}
// A unit type made again from its records (its equipment may have changed).
void ExRebindUnitType(const SExhibitionKey& key) {
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr) return;
    types->RemoveUnitType(ExhibitionUnitKey(key));
    (void)types->AddUnitType(ExhibitionUnitKey(key));
}
void ExRemoveUnitType(const SExhibitionKey& key) {
    if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->RemoveUnitType(ExhibitionUnitKey(key));
}
void ExBackgroundStep() { UpdateActionBackground(); }
bool ExSpawnSubject(const SExhibitionKey& key, std::uint32_t actor) {
    SpawnActorAt(static_cast<std::int32_t>(actor), ExhibitionUnitKey(key), Vector4{0.0f, 0.0f, 0.0f, 1.0f},
                 kExhibitionSubjectYaw, false, -1);
    return true;
}
void ExRemoveSubject(std::uint32_t actor) { DestroyActor(static_cast<std::int32_t>(actor)); }
void ExRequestMotion(std::uint32_t actor, std::int32_t motion) {
    RequestActorMotion(static_cast<std::int32_t>(actor), motion);
}
// No actor speed control and no free-standing model objects exist yet.
void ExSetMotionSpeed(std::uint32_t, float) {}
void ExPlaceWeaponModel(std::int32_t, const float*) {}
void ExRemoveWeaponModel(std::int32_t) {}
void ExRunActionFrame() {
    BeginActionFrame();
    RunActionMotionPhase();
    RunActionModelPhase();
    RunActionCollisionPhase();
    RunActionPostCollisionPhase();
    EndActionFrame();
}
void ExEndActionDraw() {}
void ExStepModelReleases() { (void)StepModelSystemReleases(); }
// The camera views, the render manager, the stage lights, the work textures and the
// UI draw list do not exist yet: nothing to set, record or draw.
void ExSyncRenderBuffers() {}
void ExSetViewCamera(std::uint32_t, bool) {}
void ExResetViewControls(std::uint32_t) {}
void ExRecordView(std::uint32_t, bool) {}
void ExRenderView(std::uint32_t, std::uint32_t) {}
void ExSetupStageLighting(std::uint32_t, bool, bool) {}
bool ExHasWorkTexture(std::uint32_t) { return false; }
void ExDrawSprite(std::uint32_t, float, float, float, float) {}
void ExGetTwoViewCameraValues(float, float* distance, float* offset, float* height) {
    *distance = 0.0f;
    *offset = 0.0f;
    *height = 0.0f;
}
std::uint32_t ExGetBattleSetupWord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetScenarioSetupWord() : 0;
}

const SExhibitionServices kAppExhibitionServices = {
    ExIsLoaderBusy,         ExFlushLoader,        ExIsModelLoaded,       ExRequestModel,
    ExReleaseModel,         ExFinishPendingResources, ExHasUnitType,     ExRequestUnitTypeResources,
    ExReleaseUnitTypeResources, ExGetPairedEquipment, ExRebindUnitType,  ExRemoveUnitType,
    ExBackgroundStep,       ExSpawnSubject,       ExRemoveSubject,       ExRequestMotion,
    ExSetMotionSpeed,       ExPlaceWeaponModel,   ExRemoveWeaponModel,   ExRunActionFrame,
    ExEndActionDraw,        ExStepModelReleases,  ExSyncRenderBuffers,   ExSetViewCamera,
    ExResetViewControls,    ExRecordView,         ExRenderView,          ExSetupStageLighting,
    ExHasWorkTexture,       ExDrawSprite,         ExGetTwoViewCameraValues, ExGetBattleSetupWord,
};

} // namespace

const SExhibitionServices& GetAppExhibitionServices() { return kAppExhibitionServices; }
