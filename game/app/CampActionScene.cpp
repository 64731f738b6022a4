#include "game/app/CampActionScene.h"

#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ModelSystem.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "source/system/LogFile.h"

CCampActionScene::CCampActionScene() = default;
CCampActionScene::~CCampActionScene() { End(); }

void CCampActionScene::Begin() {
    if (m_running || GetActionSystem() == nullptr) return;
    // The time state takes the scene's kind from the world's answers (a camp: the
    // loader's town mode), so they are installed first.
    m_ownsActionWorld = !HasActionWorld();
    if (m_ownsActionWorld) {
        m_actionWorld = std::make_unique<CBattleActionWorld>();
        SetActionWorld(m_actionWorld.get());
    }
    // The showcase makes the member it shows as a unit type of the battle's kind.
    m_ownsUnitTypes = CUnitTypeManager::GetInstance() == nullptr;
    if (m_ownsUnitTypes) {
        CUnitTypeManager::Create();
        if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->SetFactory(&GetBattleUnitTypeFactory());
    }
    // The pools, the model system and the actor resources with their loader.
    InitActionSystem();
    const CVeskModelSystem* models = GetModelSystem();
    m_ownsModelWork = models != nullptr && !models->GetRecorder().HasChannels();
    if (m_ownsModelWork) PrepareActionModelWork();
    m_running = true;
    LogPrintf(GetLog(), "Camp Actions : begun, actor resources %s\n", HasFamilyModelResources() ? "set up" : "missing");
}

void CCampActionScene::End() {
    if (!m_running) return;
    m_running = false;
    if (m_ownsModelWork && GetActionSystem() != nullptr) ReleaseActionModelWork();
    m_ownsModelWork = false;
    // No showcase view keeps a model of an actor about to go.
    ClearExhibitionFrames();
    if (GetActionSystem() != nullptr) {
        ClearAllActors();
        // The loader gives back everything it read, the managers their memory.
        ResetActionSystem();
    }
    if (m_ownsUnitTypes) CUnitTypeManager::Destroy();
    m_ownsUnitTypes = false;
    if (m_ownsActionWorld) SetActionWorld(nullptr);
    m_actionWorld.reset();
    m_ownsActionWorld = false;
    LogPrintf(GetLog(), "Camp Actions : ended\n");
}
