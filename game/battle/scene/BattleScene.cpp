#include "game/battle/scene/BattleScene.h"

#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/battle/scene/TssStorage.h"
#include "game/ui/query/ScreenCommands.h"
#include "game/ui/query/SkillQueries.h"

namespace {

CBattleSceneServices g_battleSceneServices;

} // namespace

bool CBattleSceneServices::GetCampSelectedUnit(std::uint32_t* unitSlot) const { return ::GetCampSelectedUnit(unitSlot); }

std::int32_t CBattleSceneServices::GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column) const {
    return ::GetSkillPanelValue(unitSlot, row, column);
}

bool CBattleSceneServices::CanAffordSkill(std::int32_t skillId, std::int32_t mp, std::int32_t reduction,
                                          std::uint32_t unitSlot) const {
    return CanPayPanelSkill(skillId, mp, reduction, unitSlot);
}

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
