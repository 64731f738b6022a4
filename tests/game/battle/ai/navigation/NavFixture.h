#pragma once
// A battle field for the AI's navigation: the battle world's areas and cells from a
// stage file, the stage's area data from an area package, the AI manager with its
// layers, the environment and the area distance tables, all installed.
#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

class NavTest : public SmallSystemHeapTest {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        CBattle::SetInstance(m_battle.get());
        CBattleEnv::SetInstance(&m_env);
        CAlgManager::SetInstance(m_ai.get());
        ResetStageAreaGrids(m_stage.get());
        SetStageAreaGrids(m_stage.get());
        CreateAreaRouteTable(m_battle->GetArea(0));
    }
    void TearDown() override {
        DestroyAreaRouteTable();
        SetStageAreaGrids(nullptr);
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
    // Area 1 over columns 0..19 and area 2 over 20..39 (rows 0..39), linked both ways
    // with every class open and bordering along columns 19 and 20; area 3 (columns
    // 40..49) has no link.
    void LoadTwoLinkedAreas() {
        const std::array<std::uint8_t, 4> open = {2, 2, 2, 2};
        fixtures::StageWriter field;
        field.Area(1, 0, 10, 10).Area(2, 0, 30, 10).Area(3, 0, 45, 10);
        field.Cells(0, 0, 19, 39, 1, 1, 0).Cells(20, 0, 39, 39, 2, 2, 0).Cells(40, 0, 49, 39, 3, 3, 0);
        field.CellMasks(19, 0, 19, 39, {1, 1, 1, 1}, {1, 1, 1, 1}).CellMasks(20, 0, 20, 39, {1, 1, 1, 1}, {1, 1, 1, 1});
        field.Link(1, 0, 2, open, open).Link(2, 0, 1, open, open);
        LoadField(field);
    }
    void SetBattleFlag(std::uint32_t bit) { m_env.SetFlags(m_env.GetFlags() | (1ull << bit)); }
    CAlgNavGrid& Grid() { return m_ai->m_pathHelper; }
    S_BATTLE_AREA& AreaRecord(std::uint32_t a) { return *m_battle->GetArea(a); }

    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
    std::unique_ptr<CAlgManager> m_ai = std::make_unique<CAlgManager>();
    std::unique_ptr<StageAreaGrids> m_stage = std::make_unique<StageAreaGrids>();
    CBattleEnv m_env;
};
