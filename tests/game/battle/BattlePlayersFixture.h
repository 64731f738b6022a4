#pragma once
// A battle world with player 0's seat prepared in a combat scene of scenario 1, and the
// seat's unit and enemies placed as the seat tests need them.
#include "game/data/GameSaveData.h"
#include "tests/game/battle/UnitLifeFixture.h"

class BattlePlayersTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        UseCombatScene();
        S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
        setup.scenarioWord30 = 1;
        setup.started = 1;
        m_env.SetScenarioSetupUnchecked(setup);
        m_players = CPlayerManager::GetInstance();
        m_players->Prepare();
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        UnitLifeTest::TearDown();
    }
    CBattlePlayer& Player() { return *m_players->GetPlayer(0); }
    // Player 0 controls a family member in slot 0 on side 0.
    CArmy& PlacePlayerUnit(Vector4 at = {1000.0f, 0.0f, 1000.0f, 1.0f}) {
        const CUnitKey key = CUnitKey::Make(3, CUnitKey::kFamilyMember);
        AddType(key, 500);
        CArmy& unit = Place(0, key, 0, at);
        m_players->SetSideIndex(0, 0);
        m_players->SetPlayerArmies(0, 0, 536);
        return unit;
    }
    CArmy& PlaceEnemy(std::uint32_t slot, std::uint16_t id, Vector4 at) {
        const CUnitKey key = CUnitKey::Make(id, CUnitKey::kEnemyMonster);
        if (CUnitTypeManager::GetInstance()->FindUnitType(key) == nullptr) AddType(key, 100);
        return Place(slot, key, 1, at);
    }

    CPlayerManager* m_players = nullptr;
};
