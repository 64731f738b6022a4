#include "game/battle/scene/BattleScene.h"

#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/battle/scene/TssStorage.h"
#include "game/ui/query/ScreenCommands.h"

namespace {

CBattleSceneServices g_battleSceneServices;

} // namespace

bool CBattleSceneServices::GetCampSelectedUnit(std::uint32_t* unitSlot) const { return ::GetCampSelectedUnit(unitSlot); }

bool CBattleSceneServices::IsParagraphManagerBusy() const {
    const CParagraphManager* manager = CParagraphManager::GetInstance();
    return manager != nullptr && manager->IsBusy();
}

bool CBattleSceneServices::HasParagraphManager() const { return CParagraphManager::GetInstance() != nullptr; }

bool CBattleSceneServices::PostParagraphEvent(const SParagraphEventRecord& record) {
    CParagraphManager* manager = CParagraphManager::GetInstance();
    return manager != nullptr && manager->PostEvent(record);
}

void BeginBattleSceneManagers() {
    CParagraphManager::Create();
    CGossipEventMgr::Create();
    CWorldMapEventMgr::Create();
    camp_online::TssStorage::Get().Initialise();
    SetBattleServices(&g_battleSceneServices);
}

void StepBattleSceneManagers() { camp_online::TssStorage::Get().Step(); }

void EndBattleSceneManagers() {
    SetBattleServices(nullptr);
    // A holder that made its own manager gives the block back with the scene.
    camp_online::TssStorage::Get().Release();
    CWorldMapEventMgr::Destroy();
    CGossipEventMgr::Destroy();
    CParagraphManager::Destroy();
}

void ReleaseBattleSceneHolders() { camp_online::TssStorage::Get().Release(); }
