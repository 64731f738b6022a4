// The camp's marker over the talk target, its notice balloons and the rules that post
// them, and the party's faces.
#include "game/ui/camp/CampMarkers.h"

#include "game/battle/Battle.h"
#include "game/data/CharacterIndex.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/FlatHudView.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/SheetLayoutCheck.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCampTestUnit = 5;

class CampMarkersTest : public querytest::QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        SetFrameStep(1);
        // The flat view turns one world unit into one pixel around (960, 540), with y pointing up.
        // The expected rectangles below follow from that: a head at (100, 180, 0) lands on (1060,
        // 360).
        SetUIViewQuery(FlatHudView);
        CommonSheet = EmptyHudSheet();
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        CBattle::Create();
        battle = CBattle::GetInstance();
        ResetCampKeepers(keepers);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, with the base fixture last. The sheet pointer
        // and the view query are globals and are cleared so that a later test does not draw
        // through them.
        CBattle::Destroy();
        CPrimDrawList::Destroy();
        CommonSheet = nullptr;
        SetUIViewQuery(nullptr);
        QueryFixture::TearDown();
    }
    // A unit of the player's side standing at (x, 0, z), without an actor.
    CArmy& PlaceUnit(std::uint32_t slot, float x, float z) {
        CArmy& army = battle->GetArmy(slot);
        army.SetFlags(1);
        army.SetSide(0);
        // With no actor to ask, the head is placed from the position alone, 180 units above the
        // ground.
        army.SetActorId(-1);
        army.SetPosition({x, 0.0f, z, 1.0f});
        return army;
    }
    // The cast holds because the markers and balloons drawn here are sprites. The pointers belong
    // to the draw list, so tests fetch them again after ResetQueue.
    std::vector<const CPrimSprt*> Drawn() {
        std::vector<const CPrimSprt*> out;
        for (std::uint32_t i = 0; i < list->Count(); ++i)
            out.push_back(static_cast<const CPrimSprt*>(list->Entries()[i].first));
        return out;
    }

    CPrimDrawList* list = nullptr;
    CBattle* battle = nullptr;
    CampKeeperTable keepers;
    CCampMarkerLayer layer;
};

TEST_F(CampMarkersTest, AStoryNoticeOutranksAShopNoticeAndOnlyForceRemovesIt) {
    // Kinds are 0 for a shop notice and 1 for a story notice. A character holds one entry, which
    // is raised in place and not lowered again.
    layer.AddNotice(3, CCampMarkerLayer::kShopNotice);
    layer.AddNotice(3, CCampMarkerLayer::kStoryNotice);
    EXPECT_EQ(layer.GetNoticeKind(3), 1) << "a story notice replaces a shop notice";
    layer.AddNotice(3, CCampMarkerLayer::kShopNotice);
    EXPECT_EQ(layer.GetNoticeKind(3), 1) << "a shop notice never replaces a story notice";
    layer.RemoveNotice(3, false);
    EXPECT_TRUE(layer.HasNotice(3)) << "a shop's visit leaves the story notice";
    layer.RemoveNotice(3, true);
    EXPECT_FALSE(layer.HasNotice(3));

    layer.AddNotice(4, CCampMarkerLayer::kShopNotice);
    layer.RemoveNotice(4, false);
    EXPECT_FALSE(layer.HasNotice(4));
    // Usable ids run from 0 to 99. 100 is the first one past the end, and 536 is the slot value
    // for no unit, which is no character either.
    for (std::int32_t id : {-1, 100, 536}) {
        layer.AddNotice(id, CCampMarkerLayer::kStoryNotice);
        EXPECT_FALSE(layer.HasNotice(id)) << id << " names no character";
    }
}

TEST_F(CampMarkersTest, SixtyFourEntriesThenNewNoticesAreDropped) {
    for (std::int32_t id = 0; id < 64; ++id) layer.AddNotice(id, CCampMarkerLayer::kShopNotice);
    // The list is full with ids 0 to 63. Even a story notice does not push out a shop notice of
    // another character; it is dropped.
    layer.AddNotice(64, CCampMarkerLayer::kStoryNotice);
    EXPECT_FALSE(layer.HasNotice(64));
    layer.AddNotice(10, CCampMarkerLayer::kStoryNotice);
    EXPECT_EQ(layer.GetNoticeKind(10), 1) << "a full list still upgrades an entry";
    layer.RemoveNotice(20, false);
    layer.AddNotice(64, CCampMarkerLayer::kShopNotice);
    EXPECT_TRUE(layer.HasNotice(64)) << "the freed entry is taken";
    layer.Reset();
    // Runs to 64 inclusive, because that id took the entry freed by 20.
    for (std::int32_t id = 0; id <= 64; ++id) EXPECT_FALSE(layer.HasNotice(id));
}

TEST_F(CampMarkersTest, RuleBitsBeyondTheFiveAreIgnored) {
    for (std::int32_t r = 0; r < 5; ++r) layer.SetRuleDone(r, true);
    // Indices outside 0 to 4 set nothing and read as false, so the five real bits stay as they
    // were.
    layer.SetRuleDone(5, true);
    layer.SetRuleDone(-1, true);
    for (std::int32_t r = 0; r < 5; ++r) EXPECT_TRUE(layer.IsRuleDone(r)) << r;
    EXPECT_FALSE(layer.IsRuleDone(5));
    EXPECT_FALSE(layer.IsRuleDone(-1));
    layer.SetRuleDone(2, false);
    EXPECT_FALSE(layer.IsRuleDone(2));
    layer.ClearRulesDone();
    EXPECT_FALSE(layer.IsRuleDone(0));
}

TEST_F(CampMarkersTest, TheFirstFiveRulesPostOncePerReset) {
    keepers.keeperFamilyId[2] = 21; // church: its first notice is still due on fresh data
    keepers.keeperFamilyId[10] = 30; // theater: the same
    layer.RefreshNotices(keepers);
    EXPECT_TRUE(layer.HasNotice(21));
    // Indices count from 0, so index 3 is the church's rule, called rule 4 in the message below.
    EXPECT_TRUE(layer.IsRuleDone(3));
    EXPECT_TRUE(layer.HasNotice(30));

    layer.RemoveNotice(21, false); // the church was visited
    layer.RemoveNotice(30, false);
    // The two rules part here. The church's was marked done and does not post again after the
    // visit, while the theater's has no such mark and puts its notice back as long as its bit is
    // clear.
    layer.RefreshNotices(keepers);
    EXPECT_FALSE(layer.HasNotice(21)) << "rule 4 posted once this stay";
    EXPECT_TRUE(layer.HasNotice(30)) << "the theater's rule runs at every refresh";

    // Bit 0 belongs to the church and bit 14 to the theater. A set bit does more than stop new
    // posts: the refresh also takes down the theater's shop notice that is already up.
    block->words6232[0] |= 1u << 14 | 1u; // both first notices given
    layer.RefreshNotices(keepers);
    EXPECT_FALSE(layer.HasNotice(30));
    // Clears both the notices and the done marks. With bit 0 cleared as well, the church's rule is
    // due again.
    layer.Reset();
    block->words6232[0] &= ~1u;
    layer.RefreshNotices(keepers);
    EXPECT_TRUE(layer.HasNotice(21)) << "a reset lets the rule post again";
}

TEST_F(CampMarkersTest, FeatureRulesFollowTheirBitsAndLeaveStoryNotices) {
    struct Case {
        // A row names the keeper's index, the bit in flagWords3388 that opens the feature, and the
        // bit in words6232 that records the first notice as given.
        std::uint32_t keeper, feature, notice;
    };
    // Commendations, alchemist, medals, bar.
    const Case cases[] = {{7, 4, 5}, {8, 3, 4}, {4, 6, 3}, {5, 2, 7}};
    block->words6232[0] = 1u << 14 | 1u; // keep the church and theater quiet
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keeper);
        // The done marks and the keeper table are cleared for each round, so just the rule of this
        // row has a keeper to post on.
        layer.Reset();
        ResetCampKeepers(keepers);
        keepers.keeperFamilyId[c.keeper] = 40;
        // Refreshing while the feature is closed must not use up the rule: after the bit is set,
        // the notice still appears without a Reset in between.
        block->flagWords3388[0] = 0;
        layer.RefreshNotices(keepers);
        EXPECT_FALSE(layer.HasNotice(40)) << "the feature is not open";
        block->flagWords3388[0] = 1u << c.feature;
        layer.RefreshNotices(keepers);
        EXPECT_EQ(layer.GetNoticeKind(40), 0);
        block->words6232[0] |= 1u << c.notice;
        layer.RefreshNotices(keepers);
        EXPECT_FALSE(layer.HasNotice(40)) << "its first notice was given";
        // The same rule that just took down the shop notice runs again and leaves this one, as its
        // removal is not a forced one.
        layer.AddNotice(40, CCampMarkerLayer::kStoryNotice);
        layer.RefreshNotices(keepers);
        EXPECT_EQ(layer.GetNoticeKind(40), 1) << "a story notice stays";
        // Gives the bit back, so the next round starts with the church and theater bits alone.
        block->words6232[0] &= ~(1u << c.notice);
    }
    ResetCampKeepers(keepers);
    keepers.keeperFamilyId[7] = 100;
    // The feature is open and its first notice still due, so the id of 100 is the one thing that
    // can stop this rule.
    block->flagWords3388[0] = 1u << 4;
    layer.Reset();
    layer.RefreshNotices(keepers);
    EXPECT_FALSE(layer.HasNotice(100)) << "a keeper id above 99 skips its rule";
}

TEST_F(CampMarkersTest, TheMarkerBobsOverAPointAndIsNotDrawnOffScreenOrFar) {
    const float point[4] = {0.0f, 0.0f, 1000.0f, 1.0f}; // screen (960, 540), depth 0.6
    layer.SetTarget(CCampMarkerLayer::kNoUnit, point);
    layer.DrawTarget();
    ASSERT_EQ(list->Count(), 1u);
    const CPrimSprt* marker = Drawn()[0];
    // Centred on x 960, the marker reaches 24 pixels to either side and stands with its bottom on
    // the point: 540 minus 60 gives 480.
    EXPECT_FLOAT_EQ(marker->rect[0], 936.0f); // the 48 x 60 point marker centred
    EXPECT_FLOAT_EQ(marker->rect[1], 480.0f);
    EXPECT_FLOAT_EQ(marker->rect[2], 984.0f);
    EXPECT_FLOAT_EQ(marker->rect[3], 540.0f);
    EXPECT_FLOAT_EQ(marker->uv[0], CampMarkerSpriteTable()[1].x / 1024.0f) << "the point marker";
    EXPECT_NEAR(marker->depth, 0.5f, 1e-6f) << "0.6 is pulled in by 0.1";
    EXPECT_EQ(marker->PixelShader(), 7u);

    // The marker rises by 20 times the sine of pi times frame over 45. Frame 15 is 60 degrees, so
    // it stands 17.3 pixels up; at frame 45 the sine is 0 again and the next bob begins.
    for (int i = 0; i < 15; ++i) layer.Update();
    list->ResetQueue();
    layer.DrawTarget();
    EXPECT_NEAR(Drawn()[0]->rect[1], 480.0f - 20.0f * std::sqrt(3.0f) / 2.0f, 1e-3f) << "15 of 45 frames up";
    for (int i = 0; i < 30; ++i) layer.Update();
    list->ResetQueue();
    layer.DrawTarget();
    EXPECT_NEAR(Drawn()[0]->rect[1], 480.0f, 1e-3f) << "back down after 45 frames";

    // Depth is 0.5 at z 0 and 0.6 at z 1000. At that rate -6000 gives -0.1, in front of the view,
    // and 4950 gives 0.995, which already counts as too far. The third point lands at x 1960, off
    // the right side.
    const float away[][4] = {{0.0f, 0.0f, -6000.0f, 1.0f}, {0.0f, 0.0f, 4950.0f, 1.0f}, {1000.0f, 0.0f, 0.0f, 1.0f}};
    for (const auto& p : away) {
        list->ResetQueue();
        layer.SetTarget(CCampMarkerLayer::kNoUnit, p);
        layer.DrawTarget();
        EXPECT_EQ(list->Count(), 0u) << p[0] << " " << p[2];
    }
    list->ResetQueue();
    layer.SetTarget(CCampMarkerLayer::kNoUnit, point);
    layer.ClearTarget();
    layer.DrawTarget();
    EXPECT_EQ(list->Count(), 0u) << "a cleared target is not drawn";
}

TEST_F(CampMarkersTest, TheMarkerOverAUnitFollowsItsHead) {
    PlaceUnit(kCampTestUnit, 100.0f, 0.0f);
    // A deliberately wrong point. With a unit as the target, Update replaces it by the unit's
    // head, so a marker left at the origin would show that the unit was ignored.
    const float stale[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    layer.SetTarget(kCampTestUnit, stale);
    layer.Update();
    EXPECT_FLOAT_EQ(layer.GetTargetPoint()[0], 100.0f);
    EXPECT_FLOAT_EQ(layer.GetTargetPoint()[1], 180.0f) << "the head is 180 units up";
    layer.DrawTarget();
    ASSERT_EQ(list->Count(), 1u);
    const CPrimSprt* marker = Drawn()[0];
    // 960 plus the unit's x of 100 is 1060, less half of the 72 pixels. The one Update also
    // started the bob, which lifts the bottom edge by 20 times sin(pi / 45), about 1.4 pixels.
    EXPECT_FLOAT_EQ(marker->rect[0], 1060.0f - 36.0f); // the 72 x 72 unit marker
    EXPECT_FLOAT_EQ(marker->rect[3], 360.0f - 20.0f * std::sin(3.14159265f / 45.0f));
    EXPECT_FLOAT_EQ(marker->uv[0], CampMarkerSpriteTable()[0].x / 1024.0f) << "the unit marker";
    EXPECT_FALSE(GetUnitHeadPosition(const_cast<float*>(stale), 536));
}

TEST_F(CampMarkersTest, BalloonsStandBesideUnitsThatMayShowThem) {
    PlaceUnit(kCampTestUnit, 0.0f, 0.0f);
    // Notices are kept by character and units by slot, so this link is what gives character 3 a
    // place on screen. Character 4 has none and its notice is skipped.
    battle->SetFamilyUnitSlot(3, kCampTestUnit);
    layer.AddNotice(3, CCampMarkerLayer::kStoryNotice);
    layer.AddNotice(4, CCampMarkerLayer::kShopNotice); // has no unit
    layer.DrawNotices();
    ASSERT_EQ(list->Count(), 1u);
    const CPrimSprt* balloon = Drawn()[0];
    // The left edge stands 32 pixels to the right of the head at 960. Unlike the target marker,
    // the balloon is not pulled forward in depth.
    EXPECT_FLOAT_EQ(balloon->rect[0], 992.0f);
    EXPECT_FLOAT_EQ(balloon->rect[1], 360.0f - 72.0f);
    EXPECT_FLOAT_EQ(balloon->rect[3], 360.0f) << "the balloon's bottom at the head";
    EXPECT_FLOAT_EQ(balloon->uv[0], CampMarkerSpriteTable()[3].x / 1024.0f) << "the story balloon";
    EXPECT_FLOAT_EQ(balloon->depth, 0.5f) << "at the head's own depth";

    // Either flag hides the balloon by itself. The notice stays in the layer, so clearing the flag
    // is enough before the next one is tried.
    for (std::uint64_t blocking : {0x40ull, 0x4000ull}) {
        list->ResetQueue();
        battle->GetArmy(kCampTestUnit).SetFlags(blocking);
        layer.DrawNotices();
        EXPECT_EQ(list->Count(), 0u) << blocking;
        battle->GetArmy(kCampTestUnit).ClearFlags(blocking);
    }
    list->ResetQueue();
    battle->GetArmy(kCampTestUnit).SetSide(2);
    layer.DrawNotices();
    EXPECT_EQ(list->Count(), 0u) << "a unit outside the two sides";
}

// The generated common sheet carries the layer's four sprites as cells of their own: a
// sprite cut where no cell was painted, or where another screen's frame lies, draws a
// plain block of whatever is there. Each is painted (a pin's head and point, a balloon's
// body and mark in its light shade) and transparent outside its shape.
TEST(CampMarkerSprites, TheCommonSheetPaintsEachOnTexelsOfItsOwn) {
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", false, &layout,
                                         error))
        << error;
    const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, 0);
    for (std::uint32_t i = 0; i < kCampMarkerSprites; ++i) {
        const SpriteDef& def = CampMarkerSpriteTable()[i];
        SCOPED_TRACE("camp sprite " + std::to_string(i));
        // The sheet numbers the game's own sprite cells from kOwnSpriteCells, so the table's cell
        // is an offset to be added first.
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(), [&](const datagen::SheetCell& c) {
            return c.number == kOwnSpriteCells + def.cell;
        });
        // An assert, because the iterator is dereferenced right below.
        ASSERT_NE(cell, layout.cells.end());
        EXPECT_EQ(def.textureIndex, cell->texture);
        EXPECT_EQ(std::vector<std::uint32_t>({def.x, def.y, def.w, def.h}),
                  std::vector<std::uint32_t>({cell->x, cell->y, cell->w, cell->h}));
        EXPECT_EQ(def.sheetWidth, layout.width[0]);
        EXPECT_EQ(def.sheetHeight, layout.height[0]);
        // Takes a position as a fraction of the sprite and returns the alpha of that texel. Pixels
        // are four bytes each, row by row, with alpha last. A sprite 48 wide at 0.5 reads its
        // column 24; fractions below 1 stay within the sprite.
        const auto alpha = [&](float fu, float fv) {
            const std::uint32_t u = def.x + static_cast<std::uint32_t>(fu * def.w);
            const std::uint32_t v = def.y + static_cast<std::uint32_t>(fv * def.h);
            return pixels[(std::size_t{v} * layout.width[0] + u) * 4 + 3];
        };
        // Sprites 0 and 1 are the pins, 2 and 3 the balloons. A pin has its point at the bottom
        // centre, a balloon its tail at the lower left, so the two need different probes.
        const bool balloon = i >= 2;
        EXPECT_EQ(alpha(0.5f, balloon ? 0.4f : 0.1f), 255) << "the body";
        EXPECT_EQ(balloon ? alpha(0.12f, 0.85f) : alpha(0.5f, 0.92f), 255) << "the tail or point";
        EXPECT_EQ(alpha(0.95f, 0.92f), 0) << "the lower right corner";
        EXPECT_EQ(alpha(0.05f, 0.05f), 0) << "the upper left corner";
    }
    // And no other cell of the sheet lies over them.
    ExpectNoCellsOverlap(layout);
}

TEST_F(CampMarkersTest, APartyOfTwoLeavesTheUpperRowsEmpty) {
    // Everyone has joined, so the empty rows below can come from the formation alone.
    for (std::int32_t i = 0; i < 13; ++i) block->characters[i].joined = 1;
    CPartyFormation& party = block->party;
    party.Reset();
    // Positions hold character indices, while the panel reports family ids. Position 0 is the
    // leader and position 1 becomes member 0. Index 0 is a real character here; an empty row reads
    // -1.
    party.positions[0] = 3;
    party.positions[1] = 0;
    CCampPartyPanel panel;
    panel.Update();
    EXPECT_EQ(panel.GetLeaderId(), CharacterIndexToFamilyId(3));
    EXPECT_EQ(panel.GetMemberId(0), CharacterIndexToFamilyId(0));
    EXPECT_EQ(panel.GetMemberId(1), -1);
    EXPECT_EQ(panel.GetMemberId(2), -1);
    panel.Draw();
    // One entry for the leader and one for the single member; rows with -1 add nothing.
    EXPECT_EQ(list->Count(), 2u);
    // Reset empties the panel's own copy. The formation still names two characters, but they do
    // not show until Update reads it again.
    panel.Reset();
    list->ResetQueue();
    panel.Draw();
    EXPECT_EQ(list->Count(), 0u);
}

} // namespace
