#pragma once
// Stage 0's generated ground loaded, a battle world made and initialised on it and the
// scene's battle services installed, for one test; all taken down after.
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/scene/BattleScene.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStage0World.h"

#include <gtest/gtest.h>

class StageBattleTest : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        m_stage.Load();
        ASSERT_TRUE(m_stage.IsLoaded());
        CBattle::Create();
        ASSERT_NE(CBattle::GetInstance(), nullptr);
        CBattle::GetInstance()->Init();
        SetBattleServices(&m_services);
    }
    void TearDown() override {
        SetBattleServices(nullptr);
        if (CBattle::GetInstance() != nullptr) CBattle::GetInstance()->Term();
        CBattle::Destroy();
        m_stage.Unload();
        SystemHeapTest::TearDown();
    }

    GeneratedStage0World m_stage;
    CBattleSceneServices m_services;
};
