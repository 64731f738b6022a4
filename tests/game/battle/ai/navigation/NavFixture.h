#pragma once
// A battle field for the AI's navigation: the battle world's areas and cells from a
// stage file, the stage's area data from an area package, the AI manager with its
// layers, the environment and the area distance tables, all installed.
#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ai/navigation/StageAreaData.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <memory>

class NavTest : public SmallSystemHeapTest {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        CBattle::SetInstance(m_battle.get());
        CBattleEnv::SetInstance(&m_env);
        CAlgManager::SetInstance(m_ai.get());
        ResetStageAreaData(m_stage.get());
        SetStageAreaData(m_stage.get());
        CreateAreaRouteTable(m_battle->GetArea(0));
    }
    void TearDown() override {
        DestroyAreaRouteTable();
        SetStageAreaData(nullptr);
        CAlgManager::SetInstance(nullptr);
        CBattleEnv::SetInstance(nullptr);
        CBattle::SetInstance(nullptr);
        SmallSystemHeapTest::TearDown();
    }
    // The field's areas and cells; every area in use gets level 1 and its links their
    // opened states.
    void LoadField(const fixtures::StageWriter& writer) {
        const fixtures::Bytes bytes = writer.Build();
        ASSERT_TRUE(m_battle->LoadStageBytes(bytes.data(), bytes.size()));
        S_BATTLE_AREA* areas = m_battle->GetArea(0);
        ResetAreaLinkStates(areas);
        for (std::uint32_t a = 0; a < CBattle::kAreaCount; ++a)
            if (areas[a].IsValid()) areas[a].kind = 1;
    }
    void LoadStage(const fixtures::StageAreaWriter& writer) {
        const fixtures::Bytes bytes = writer.Build();
        ASSERT_TRUE(LoadStageAreaPackage(m_stage.get(), bytes.data(), bytes.size()));
    }
    void SetBattleFlag(std::uint32_t bit) { m_env.SetFlags(m_env.GetFlags() | (1ull << bit)); }
    CAlgNavGrid& Grid() { return m_ai->m_pathHelper; }
    S_BATTLE_AREA& AreaRecord(std::uint32_t a) { return *m_battle->GetArea(a); }

    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
    std::unique_ptr<CAlgManager> m_ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CStageAreaData> m_stage = std::make_unique<CStageAreaData>();
    CBattleEnv m_env;
};
