// The world map's notices, tutorials, events that keep the player on the map, the
// reveal queue's limits, the marker and the preview questions.
#include "WorldMapFixture.h"

namespace wmaptest {

class WorldMapNoticesTest : public WorldMapFixture {};

TEST_F(WorldMapNoticesTest, ANewDungeonBattleIsAnnouncedOnceWithItsLocationFocused) {
    // The tutorial is allowed and given; battle 70 (kind 4) at the opened location 23
    // has not been announced: states 33..36 scroll to it and name it, then 33 finds no
    // other and the map goes on to the selection.
    block->scenarioFlags = 1u << 14;
    block->flagWords3428[0] = 0x800;
    block->mapWide = 1;
    Offer(40, 3);
    Offer(70, 23, 4);
    Open(3);
    Open(23);
    scene.messageClosed = false; // the player reads the notice until the test closes it
    map->Start();
    ASSERT_TRUE(RunTo(35));
    for (int i = 0; i < 400 && scene.soundEffects.empty(); ++i) Frame();
    EXPECT_EQ(map->GetView().scroll[0], 1920.0f) << "scrolled towards 23 (3437, 958) as far as it goes";
    scene.messageClosed = true;
    const std::vector<std::uint32_t> states = Trace(400);
    const std::vector<std::uint32_t> want = {35, 36, 33, 39, 9};
    EXPECT_EQ(states, want);
    ASSERT_EQ(scene.messages.size(), 2u);
    EXPECT_EQ(scene.messages[0].textRow, 3110);
    EXPECT_EQ(scene.messages[0].nameKind, 4) << "no item of the bags opens battle 70";
    EXPECT_EQ(scene.messages[0].names[0], 23) << "the notice text of the battle's location";
    EXPECT_EQ(scene.messages[1].textRow, 3108);
    EXPECT_EQ(scene.messages[1].names[0], 70) << "the battle's name";
    EXPECT_EQ(scene.soundEffects, std::vector<std::uint32_t>{830}) << "on arriving at the location";
    EXPECT_TRUE(block->battleNoticeShown[70 / 32] & (1u << (70 % 32)));
    map->Stop();
    scene.messages.clear();
    map->Start();
    EXPECT_EQ(Trace(400), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 28, 33, 39, 9})) << "announced once";
}

TEST_F(WorldMapNoticesTest, TheNoticeNamesTheItemOfTheBagsThatOpensTheBattle) {
    // Item 13 opens another battle and comes first; item 14, in the important bag,
    // opens battle 70: the notice names item 14 instead of the general text.
    CItemFixData other = querytest::Item(13, 0, 1, 1, 0);
    other.battleScenarioId = 71;
    querytest::AddFixtureRecord<CAllItemFixData>(other);
    CItemFixData opener = querytest::Item(14, 1, 0, 0, 0);
    opener.battleScenarioId = 70;
    querytest::AddFixtureRecord<CAllItemFixData>(opener);
    ASSERT_GE(block->materialBag.AddItem(13, 1), 0);
    ASSERT_GE(block->importantBag.AddItem(14, 1), 0);
    block->scenarioFlags = 1u << 14;
    block->flagWords3428[0] = 0x800;
    Offer(40, 3);
    Offer(70, 23, 4);
    Open(3);
    Open(23);
    map->Start();
    ASSERT_TRUE(RunTo(35));
    ASSERT_FALSE(scene.messages.empty());
    EXPECT_EQ(scene.messages[0].textRow, 3110);
    EXPECT_EQ(scene.messages[0].nameKind, 5);
    EXPECT_EQ(scene.messages[0].names[0], 14);
}

TEST_F(WorldMapNoticesTest, TheTutorialsRunOnceAndRaiseTheirBits) {
    // Tutorial allowed but not given, a kind-4 battle available: talk 141 (26), then
    // after 20 frames 28; a kind-7 battle with the kind-7 flag clear: talk 143 (37, 38).
    block->scenarioFlags = 1u << 14;
    Offer(40, 3);
    Offer(70, 3, 4);
    Offer(71, 3, 7);
    map->Start();
    const std::vector<std::uint32_t> states = Trace(800);
    const std::vector<std::uint32_t> want = {0, 1, 2, 6, 7, 8, 26, 27, 28, 33, 34, 35, 36, 33, 37, 38, 39, 9};
    EXPECT_EQ(states, want);
    EXPECT_TRUE(scene.Logged("talk 3 141"));
    EXPECT_TRUE(scene.Logged("talk 3 143"));
    EXPECT_EQ(block->flagWords3428[0] & 0x1800u, 0x1800u);
}

TEST_F(WorldMapNoticesTest, AnEventMayKeepThePlayerOnTheMapOrInTheList) {
    Offer(40, 3);
    map->Start();
    ASSERT_TRUE(RunTo(9));
    Frame();
    scene.stay = true;
    scene.pad.decide = true;
    EXPECT_EQ(Trace(3), (std::vector<std::uint32_t>{9, 10, 9})) << "asked to stay: back to the selection";
    EXPECT_EQ(map->GetView().selected, 3) << "found again by the next selection frame";
    scene.pad.decide = true;
    ASSERT_TRUE(RunTo(12, 10));
    Frame();
    scene.stay = true;
    map->GetBattleList().onDecideCallback(map->GetBattleList().onDecideContext, 40);
    EXPECT_EQ(Trace(3), (std::vector<std::uint32_t>{12, 13, 12})) << "the list again, no battle taken";
    const auto chosen = std::find(scene.events.begin(), scene.events.end(), std::pair<std::uint32_t, std::int32_t>{kWorldMapBattleChosen, 40});
    EXPECT_NE(chosen, scene.events.end()) << "the events heard of the chosen battle";
}

TEST_F(WorldMapNoticesTest, TheRevealQueueHoldsFiftyLocationsBelowFifty) {
    for (int i = 0; i < 60; ++i) map->QueueRevealedLocation(i % 40);
    EXPECT_EQ(map->GetQueuedCount(), 50u);
    map->Init();
    map->QueueRevealedLocation(50);
    map->QueueRevealedLocation(-1);
    EXPECT_EQ(map->GetQueuedCount(), 0u);
}

TEST_F(WorldMapNoticesTest, TheMarkerHidesWhereTheScreenDoesNotMeetThePlaneAndFollowsTheList) {
    Offer(40, 3);
    map->Start();
    ASSERT_TRUE(RunTo(9));
    Frame();
    EXPECT_FALSE(scene.lastPose.hidden);
    EXPECT_FALSE(scene.lastPose.headingSet) << "released outside the list";
    scene.projects = false;
    Frame();
    EXPECT_TRUE(scene.lastPose.hidden);
    scene.projects = true;
    scene.pad.decide = true;
    ASSERT_TRUE(RunTo(12, 10));
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(scene.lastPose.headingSet) << "the list's heading";
    EXPECT_FLOAT_EQ(scene.lastPose.scale, 1.0f) << "217 / 100 with no extra scale";
}

TEST_F(WorldMapNoticesTest, ThePreviewShowsOnlyWithMoviesOnForTheFirstThirteenLocations) {
    EXPECT_FALSE(map->HasLocationPreview(3)) << "movies off";
    scene.movies = true;
    EXPECT_TRUE(map->HasLocationPreview(12));
    EXPECT_FALSE(map->HasLocationPreview(13));
    EXPECT_FALSE(map->HasLocationPreview(-1));
    EXPECT_EQ(map->GetLocationPreviewFileId(2, true, false), 5698u);
    Offer(40, 3);
    map->Start();
    ASSERT_TRUE(RunTo(9));
    EXPECT_FALSE(map->IsPreviewShowing());
    Frame();
    scene.pad.decide = true;
    ASSERT_TRUE(RunTo(12, 10));
    EXPECT_EQ(scene.previews, std::vector<std::uint32_t>{5680}) << "location 3's movie";
    Frame();
    EXPECT_TRUE(map->IsPreviewShowing());
}

} // namespace wmaptest
