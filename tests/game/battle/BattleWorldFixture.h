#pragma once
// A small running battle for the actor layer's queries: two sides hostile to each
// other, armies with keys, a player manager, the AI records, the condition manager and
// the collision world, installed for the action system's actors.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/Compositions.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/actions/ModuleBases.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/battle/CommonWords.h"

#include <cstring>
#include <map>
#include <memory>

class BattleWorldTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        CBattle::SetInstance(m_battle.get());
        CBattleEnv::SetInstance(&m_env);
        CPlayerManager::Create();
        CAlgManager::SetInstance(m_ai.get());
        CArmyConditionMgr::SetInstance(m_conditions.get());
        SetActionWorld(&m_world);
        m_battle->SetSideHostility();
        if (const SActorFactory* factory = ActorFactory()) Actors().SetActorFactory(factory);
        InitActionSystem();
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        CPlayerManager::Destroy();
        ActionSystemTest::TearDown();
        SetActionWorld(nullptr);
        CArmyConditionMgr::SetInstance(nullptr);
        CAlgManager::SetInstance(nullptr);
        CPlayerManager::Destroy();
        CBattleEnv::SetInstance(nullptr);
        CBattle::SetInstance(nullptr);
    }

    // The compositions the actors are built from; null keeps the game's own.
    virtual const SActorFactory* ActorFactory() const { return nullptr; }

    // A unit actor of the kind standing for unit slot id, its army at armySlot (army
    // index = armySlot) on the side, at the position.
    CVeskDataBase* PlaceUnit(std::int32_t id, std::uint32_t armySlot, std::int32_t side,
                             Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f}, std::int32_t kind = 12) {
        CArmy& army = m_battle->GetArmy(armySlot);
        army.SetSide(side);
        army.SetArmyIndex(armySlot);
        army.SetActorId(id);
        army.SetKey(CUnitKey::Make(static_cast<std::uint16_t>(100 + id), CUnitKey::kEnemyMonster));
        army.SetMaxHp(100);
        army.SetHp(100);
        m_battle->SetActorArmySlot(static_cast<std::uint32_t>(id), armySlot);
        CVeskDataBase* actor = MakeUnit(kind, id);
        if (actor != nullptr) actor->GetPositionModule()->Warp(position);
        return actor;
    }
    // An attack object of kind 47 owned by the actor.
    CVeskDataBase* PlaceShot(CVeskDataBase* owner, Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f},
                             std::int32_t kind = 47) {
        CVeskDataBase* shot = MakeUnit(kind, Actors().AllocateActorId(kind));
        if (shot == nullptr) return nullptr;
        auto* status = static_cast<CVeskModuleStatusObject*>(shot->GetStatusModule());
        status->BindOwnerActor(owner);
        shot->GetPositionModule()->Warp(position);
        return shot;
    }

    // The common parameter block (block 2) with the given words, every other word 0.
    static void SetCommonWords(const std::map<std::uint32_t, std::int32_t>& words) { LoadCommonWordsForTest(words); }

    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
    std::unique_ptr<CAlgManager> m_ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CArmyConditionMgr> m_conditions = std::make_unique<CArmyConditionMgr>();
    CBattleEnv m_env;
    static CPlayerManager& Players() { return *CPlayerManager::GetInstance(); }
    CBattleActionWorld m_world;
};
