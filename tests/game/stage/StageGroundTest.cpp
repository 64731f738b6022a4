// The ground under a point on the battle collision world: a bridge object (a stage
// object's box, tagged with its index) over the terrain, found by one downward ray where
// the model bits say an object is near, and nothing over the void.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageQueries.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stage object 5 is a ground surface.
bool StageGroundModels(std::uint16_t slot, SStageModelCollision* out) {
    if (slot == 5) *out = {1, 1, 1};
    return slot == 5;
}

class StageGroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_scope.IsReady());
        SBattleCollisionStageHooks hooks;
        hooks.getStageModel = StageGroundModels;
        SetBattleCollisionStageHooks(hooks);
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        CStageAreaData* area = CreateStageAreaData();
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(area->Setup(&m_heap));
        // 20 x 20 open cells; cell (3, 2) is void. Model-ground bits under the bridge,
        // which spans x 1000..2000, z 1000..1300 with its top at 300.
        auto w = std::make_unique<fixtures::StageAreaWriter>();
        w->Size(20, 20);
        // Nothing overhead but what a ray meets.
        fixtures::StageAreaWriter::SCell openCell;
        openCell.baseHeight = 30000;
        w->Cells(0, 0, 19, 19, openCell);
        fixtures::StageAreaWriter::SCell voidCell = openCell;
        voidCell.kindA = 14;
        w->Cells(3, 2, 3, 2, voidCell);
        for (std::uint32_t x = 10; x < 20; ++x)
            for (std::uint32_t z = 10; z < 13; ++z) w->Bit(x, z, 0);
        const fixtures::Bytes bytes = w->Build();
        ASSERT_TRUE(area->LoadPackage(0, bytes.data(), bytes.size()));
        SetStageAreaGrids(area->GetGrids());
        const std::uint32_t bridge = RegisterOrientedBoxFromRotation({1500, 295, 1150, 1}, {0, 0, 0, 1}, {500, 5, 150, 0}, 3,
                                                                     kBattleCollisionOnly);
        ASSERT_NE(bridge, kBattleCollisionNone);
        GetBattleCollisionWorld()->SetObjectTag(bridge, 5);
        UpdateBattleCollisionWorld();
    }
    void TearDown() override {
        SetStageAreaGrids(nullptr);
        DestroyStageAreaData();
        SetBattleCollisionStageHooks(SBattleCollisionStageHooks{});
    }

    BattleCollisionScope m_scope;
    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
};

TEST_F(StageGroundTest, TheBridgeOverTheTerrainUnderItAndTheVoid) {
    Vector4 normal{};
    std::int32_t object = 0;
    // On the bridge: its top and its index.
    EXPECT_NEAR(GetGroundHeight({1200, 310, 1150, 1}, &normal, &object), 300.0f, 1e-2f);
    EXPECT_EQ(object, 5);
    EXPECT_GT(normal.y, 0.99f);
    // Under it (its top above the ray's start 50 over the point): the terrain wins.
    object = 0;
    EXPECT_EQ(GetGroundHeight({1200, 100, 1150, 1}, &normal, &object), 0.0f);
    EXPECT_EQ(object, -1);
    // The bridge also stands over the void cell, where no ground counts.
    object = 0;
    normal = {};
    EXPECT_EQ(GetGroundHeight({1700, 310, 1150, 1}, &normal, &object), 0.0f);
    EXPECT_EQ(normal.y, 1.0f);
    // Without model bits no ray is cast: a point beside the bridge's squares.
    EXPECT_EQ(CastGroundRay({1200, 310, 1400, 1}, &normal, &object, true), 0.0f);
    EXPECT_EQ(object, -1);
    // A deployment on the bridge stands on it.
    std::int32_t onTerrain = -1;
    float height = -1;
    EXPECT_TRUE(CheckDeployPoint({1200, 0, 1150, 1}, &onTerrain, &height));
    EXPECT_NEAR(height, 300.0f, 1e-2f);
    EXPECT_EQ(onTerrain, 0);
}

TEST_F(StageGroundTest, UnderTheBridgeOnlyATwoLevelCellsLowerSideMeetsItsUnderside) {
    // The battle's field: cell (2, 2) (x and z 1000..1500) of two levels, the bridge's
    // first half over it; cell (3, 2) under the bridge's other half is a plain cell.
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    SFieldCell* cells = battle->GetFieldTables().cells;
    SFieldCell& layered = cells[FieldRecordIndex(2, 2)];
    layered.bytes[0] = 1;
    layered.bytes[1] = 2;
    layered.bytes[10] = 5;
    cells[FieldRecordIndex(3, 2)].bytes[10] = 0;
    constexpr float open = 30000.0f;
    struct SCase {
        Vector4 at;
        bool ownZone;
        float ceiling;
    };
    const SCase cases[] = {
        {{1200, 100, 1150, 1}, true, 290.0f},   // under the bridge on the lower side: its underside
        {{1200, 100, 1400, 1}, true, open},     // the same cell beside the bridge: nothing above
        {{1600, 100, 1150, 1}, false, open},    // under the bridge on a plain cell: no ray
        {{-10, 100, 1150, 1}, false, open},     // off the field
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(IsOwnZonePoint(c.at), c.ownZone) << c.at.x << ", " << c.at.z;
        EXPECT_NEAR(GetCeilingHeight(c.at), c.ceiling, 1e-2f) << c.at.x << ", " << c.at.z;
    }
    CBattle::SetInstance(nullptr);
}

} // namespace
