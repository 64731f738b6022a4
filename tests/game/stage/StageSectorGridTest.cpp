// The sector grid on a writer-made area of three eye regions side by side (cells 0-3,
// 4-7 and 8-11 along x, four rows): groups filed under the regions their boxes touch, a
// view's visible list from the regions its eye region sees whose ground meets its
// frustum, the far list for every view, each group once, and the node and group limits.
#include "engine/model/Camera.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageSectorGrid.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using fixtures::StageAreaWriter;

class SectorGrid : public ::testing::Test {
protected:
    void SetUp() override {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        ASSERT_TRUE(m_area->Setup(&m_heap));
        StageAreaWriter w;
        w.Size(12, 4);
        for (std::uint32_t r = 0; r < 3; ++r) {
            StageAreaWriter::SCell cell;
            cell.eyeRegion = static_cast<std::int8_t>(r + 1);
            w.Cells(4 * r, 0, 4 * r + 3, 3, cell);
        }
        // Region 1 sees itself and region 2; region 2 only itself.
        const std::uint32_t fromOne[4] = {0x6, 0, 0, 0}, fromTwo[4] = {0x4, 0, 0, 0};
        w.RegionA(1, fromOne).RegionA(2, fromTwo);
        const fixtures::Bytes package = w.Build();
        ASSERT_TRUE(m_area->LoadPackage(0, package.data(), package.size()));
    }

    // A group over x0..x1 (units) in the middle rows.
    static SStageObjectGroup Group(std::int32_t index, float x0, float x1, std::uint32_t flags = 0) {
        SStageObjectGroup g;
        g.Clear();
        g.index = index;
        g.boxMin = {x0, 0.0f, 600.0f, 1.0f};
        g.boxMax = {x1, 100.0f, 1400.0f, 1.0f};
        g.flags = flags;
        return g;
    }

    // A camera looking down +z onto x = 1000 (region 1 only) or, wide, over all three.
    static Matrix44 Camera(bool wide) {
        fzgl::CCamera camera;
        const float x = wide ? 3000.0f : 1000.0f;
        camera.Set({x, 1000.0f, wide ? -9000.0f : -3000.0f, 1}, {x, 0.0f, 1000.0f, 1}, {0, 1, 0, 0}, 0, wide ? 0.9f : 0.2f,
                   10.0f, 100000.0f, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        return camera.viewProjection;
    }

    std::vector<std::int32_t> Visible(std::uint32_t view) const {
        std::vector<std::int32_t> out;
        for (std::uint16_t n = m_grid->visibleHead[view]; n != SStageSectorGrid::kNone; n = m_grid->NextVisible(view, n))
            out.push_back(m_grid->GroupOf(n)->index);
        return out;
    }
    static std::set<std::int32_t> Set(const std::vector<std::int32_t>& v) { return {v.begin(), v.end()}; }

    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    std::unique_ptr<CStageAreaData> m_area = std::make_unique<CStageAreaData>();
    std::unique_ptr<SStageSectorGrid> m_grid = std::make_unique<SStageSectorGrid>();
};

TEST_F(SectorGrid, AViewTakesTheRegionsItsEyeRegionSeesInsideItsFrustumAndTheFarListAlways) {
    // 0 in region 1, 1 in region 3, 2 over all three, 3 a far group in region 3, 4 a water
    // group in region 1.
    std::vector<SStageObjectGroup> groups = {Group(0, 500, 700), Group(1, 5000, 5200), Group(2, 1500, 4500),
                                             Group(3, 5000, 5200, SStageObjectGroup::kFarClass),
                                             Group(4, 800, 900, SStageObjectGroup::kWater)};
    m_grid->Build(groups.data(), static_cast<std::uint32_t>(groups.size()), m_area.get());
    EXPECT_EQ(m_grid->CountNodesInUse(), 1u + 1u + 3u + 1u + 2u) << "three nodes for the group over three regions";
    ASSERT_NE(m_grid->waterHead, SStageSectorGrid::kNone);
    EXPECT_EQ(m_grid->GroupOf(m_grid->waterHead)->index, 4);
    EXPECT_EQ(m_grid->Next(m_grid->waterHead), SStageSectorGrid::kNone);
    const std::uint8_t one[4] = {0, 0, 3, 3}, empty[4] = {255, 255, 0, 0};
    EXPECT_EQ(std::memcmp(m_grid->regionRect[1], one, 4), 0);
    EXPECT_EQ(std::memcmp(m_grid->regionRect[5], empty, 4), 0) << "a region no cell names";

    struct Case {
        const char* what;
        std::int32_t eyeRegion;
        bool alternate, wide;
        std::set<std::int32_t> seen;
    };
    const Case cases[] = {
        {"region 1 sees 1 and 2; only 1 lies in the frustum", 1, false, false, {0, 2, 3, 4}},
        {"region 2 sees only itself, outside the frustum", 2, false, false, {3}},
        {"no eye region: every region, the frustum still culls", -1, false, false, {0, 2, 3, 4}},
        {"alternate lighting: every region whatever the eye's", 2, true, false, {0, 2, 3, 4}},
        {"a wide view over everything", -1, false, true, {0, 1, 2, 3, 4}},
        {"a wide view from region 2", 2, false, true, {2, 3}},
    };
    for (const Case& c : cases) {
        m_grid->BuildVisible(1, Camera(c.wide), c.eyeRegion, c.alternate, m_area.get());
        const std::vector<std::int32_t> seen = Visible(1);
        EXPECT_EQ(Set(seen), c.seen) << c.what;
        EXPECT_EQ(seen.size(), c.seen.size()) << c.what << ": each group once";
    }
    // The two views keep lists of their own.
    m_grid->BuildVisible(0, Camera(false), 2, false, m_area.get());
    EXPECT_EQ(Set(Visible(0)), (std::set<std::int32_t>{3}));
    EXPECT_EQ(Set(Visible(1)), (std::set<std::int32_t>{2, 3}));
}

TEST_F(SectorGrid, GroupsPastTheNodesOrTheVisitedSetsAreNotFiled) {
    // Each group over three regions takes three nodes: 3,413 groups fill 10,239 of them,
    // the next gets one and fails, the rest none.
    std::vector<SStageObjectGroup> groups;
    for (std::int32_t i = 0; i < 3500; ++i) groups.push_back(Group(i, 1500, 4500));
    m_grid->Build(groups.data(), 0, m_area.get());
    std::uint32_t filed = 0;
    for (const SStageObjectGroup& g : groups) filed += m_grid->Insert(g, m_area.get());
    EXPECT_EQ(filed, 3413u);
    EXPECT_EQ(m_grid->CountNodesInUse(), SStageSectorGrid::kNodes);
    m_grid->groups = groups.data();
    m_grid->groupCount = static_cast<std::uint32_t>(groups.size());
    m_grid->BuildVisible(0, Camera(true), -1, false, m_area.get());
    EXPECT_EQ(Visible(0).size(), 3414u) << "the part-filed group still shows from its one region";

    m_grid->Build(groups.data(), 0, m_area.get());
    const SStageObjectGroup late = Group(5120, 500, 700, SStageObjectGroup::kFarClass);
    EXPECT_FALSE(m_grid->Insert(late, m_area.get())) << "past the visited sets";
    EXPECT_EQ(m_grid->CountNodesInUse(), 0u);
}

TEST_F(SectorGrid, WithoutAreaDataTheRegionGroupsGoOnTheAlwaysList) {
    std::vector<SStageObjectGroup> groups = {Group(0, 500, 700), Group(1, 5000, 5200)};
    m_grid->Build(groups.data(), 2, nullptr);
    m_grid->BuildVisible(0, Camera(false), 1, false, nullptr);
    EXPECT_EQ(Set(Visible(0)), (std::set<std::int32_t>{0, 1}));
}

} // namespace
