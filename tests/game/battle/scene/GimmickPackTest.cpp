/*
 * Checks how gimmick packs are read from bytes and what applying them does to the links between
 * areas and to the battle's gimmick flags. The fixture joins areas 2 and 3 both ways, then creates
 * the pack singleton. The tests load or refuse a file, apply packs and read the links back from
 * the battle.
 */
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/scene/GimmickPack.h"
#include "tests/game/battle/scene/SceneBattleTest.h"
#include "tools/fixtures/GimmickPackWriter.h"

#include <gtest/gtest.h>

namespace {

class GimmickPackTest : public SceneBattleTest {
protected:
    void SetUp() override {
        SceneBattleTest::SetUp();
        // Areas 2 and 3 joined by a switchable link in both directions.
        for (auto [from, to] : {std::pair{2u, 3u}, std::pair{3u, 2u}}) {
            S_AREA_LINK& link = CBattle::GetInstance()->GetArea(from)->links[0];
            link.neighbour = static_cast<std::uint8_t>(to);
            // States start at 2, so the 0 and 3 written when all links are applied stand out.
            for (std::uint32_t c = 0; c < 4; ++c) link.baseA[c] = link.baseB[c] = 1, link.stateA[c] = link.stateB[c] = 2;
        }
        CGimmickPack::Create();
    }
    void TearDown() override {
        CGimmickPack::Destroy();
        SceneBattleTest::TearDown();
    }
    static CGimmickPack& packs() { return *CGimmickPack::GetInstance(); }
    static const S_AREA_LINK& Link(std::uint32_t from) { return CBattle::GetInstance()->GetArea(from)->links[0]; }
};

TEST_F(GimmickPackTest, WithoutAFileEveryPackIsNoneAndApplyingItOnlyAnswers) {
    EXPECT_FALSE(packs().Load()) << "no environment names an area";
    EXPECT_TRUE(packs().ApplyPack(5));
    // Packs run from 0 to 199, so 200 is refused, while an empty pack in range still answers true.
    EXPECT_FALSE(packs().ApplyPack(200));
    EXPECT_EQ(packs().GetPack(199).gimmick, 200);
    EXPECT_EQ(packs().GetPack(0).links[9].kindBA, 255);
    EXPECT_EQ(CBattle::GetInstance()->GetGimmickFlags(), 0u);
    EXPECT_EQ(Link(2).stateA[0], 2);
    EXPECT_FALSE(packs().LoadBytes(nullptr, 0));
    const std::uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(packs().LoadBytes(junk, sizeof(junk)));
}

TEST_F(GimmickPackTest, KindZeroOpensWhenTriggeredAndClosesAtLoad) {
    fixtures::GimmickPackWriter w;
    // Gimmick 200 means none, so the second pack is passed over by ApplyAllLinks.
    w.Pack(7, 35, 1, {{2, 3, 0, 4}}).Pack(200, 255, 0, {{2, 3, 1, 1}});
    const fixtures::Bytes file = w.Build();
    ASSERT_TRUE(packs().LoadBytes(file.data(), file.size()));
    EXPECT_EQ(packs().GetPack(1).gimmick, 200);
    EXPECT_EQ(packs().GetPack(2).gimmick, 200) << "a short file leaves the rest";
    packs().ApplyAllLinks(); // pack 1 has no gimmick: only pack 0, kind 0 read as 1
    EXPECT_EQ(Link(2).stateA[0], 0);
    EXPECT_EQ(Link(2).stateB[3], 3) << "B to A takes kind 4's row";
    ASSERT_TRUE(packs().ApplyPack(0));
    EXPECT_EQ(Link(2).stateA[0], 2) << "triggered, kind 0 is row 0";
    EXPECT_EQ(CBattle::GetInstance()->GetGimmickFlags(), 1u << 3) << "bit 35 wraps to 3";
    ASSERT_TRUE(packs().ApplyPack(1));
    // Applied by its index, a pack without a gimmick still switches its links.
    EXPECT_EQ(Link(3).stateA[2], 0);
}

} // namespace
