// The world map's states by script, from the start to state 44.
#include "WorldMapFixture.h"

namespace wmaptest {

// A visit is played in a fixed order: StartToSelection, a Frame, DecideToList, ChooseFromList. The
// ASSERTs in these helpers return from the helper only, so after a failure the test body goes on
// with the map in some other state.
class WorldMapFlowTest : public WorldMapFixture {
protected:
    // Starts the map and runs it to the selection with the cursor on the current location.
    void StartToSelection() {
        // RunTo returns as soon as the state is 9. Tests that go on to decide run one more Frame
        // first, so that the selection takes its step and has a selected location.
        map->Start();
        ASSERT_TRUE(RunTo(9));
    }
    // Decides on the selected location and runs to the battle list.
    void DecideToList() {
        // A list left open by an earlier visit closes before the map reads input again.
        for (int i = 0; i < 30 && map->GetBattleList().IsRegistered(); ++i) Frame();
        // The press survives a single pad read, so it comes after the wait above. Set earlier, it
        // could be used up while the old list is still closing.
        scene.pad.decide = true;
        ASSERT_TRUE(RunTo(12, 50));
        Frame();
        ASSERT_TRUE(map->GetBattleList().IsRegistered()) << "the battle list is open";
    }
    // The battle list's decide, as its row decide reports it.
    void ChooseFromList(std::int32_t battle) {
        CMenuWMapBattle& list = map->GetBattleList();
        ASSERT_NE(list.onDecideCallback, nullptr);
        // The callback gets the context stored beside it and a battle number, not a row, so the
        // order of the list does not matter to the caller.
        list.onDecideCallback(list.onDecideContext, battle);
    }
    // Holds the rows of the whole test in the order they were shown, since the messages are not
    // emptied between visits. Callers that take back() need at least one message.
    std::vector<std::int32_t> MessageRows() const {
        std::vector<std::int32_t> rows;
        for (const SWorldMapMessage& m : scene.messages) rows.push_back(m.textRow);
        return rows;
    }
};

// Plays a complete visit. States 3 to 5 are missing from the first trace because nothing is
// offered at location 12, and the result is read once the map stands in 44.
TEST_F(WorldMapFlowTest, AChosenAndConfirmedBattleEndsTheMapWithIt) {
    Offer(40, 3);
    map->Start();
    EXPECT_TRUE(scene.Logged("textures 5617"));
    EXPECT_EQ(Trace(200), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 39, 9}));
    EXPECT_TRUE(Opened(3));
    EXPECT_TRUE(Opened(0) && Opened(1)) << "0 and 1 are always opened";
    EXPECT_EQ(block->currentLocation, 3) << "no current location becomes 3";
    EXPECT_TRUE(scene.markerSpawned);
    EXPECT_TRUE(scene.Logged("flag set 30"));
    EXPECT_EQ(map->GetView().cursor[0], 977.0f);
    EXPECT_EQ(map->GetView().cursor[1], 597.0f);
    Frame();
    EXPECT_EQ(map->GetView().selected, 3);
    EXPECT_EQ(scene.effectsPlayed.size(), 36u) << "every map effect, battle 45 not cleared";

    DecideToList();
    EXPECT_EQ(scene.systemSounds, std::vector<std::uint32_t>{1});
    EXPECT_EQ(scene.previews, std::vector<std::uint32_t>{5703}) << "movies off: the still of location 3";
    EXPECT_EQ(map->GetBattleList().location, 3);
    ChooseFromList(40);
    ASSERT_TRUE(RunTo(15, 10));
    Frame();
    EXPECT_TRUE(scene.Logged("question"));
    EXPECT_EQ(MessageRows().back(), 3104);
    // An answer of 0 confirms and 1 declines. It is given after the frame in which state 15 opened
    // the question, not before.
    map->OnStartAnswered(0);
    EXPECT_EQ(Trace(200), (std::vector<std::uint32_t>{23, 40, 43, 44}));
    EXPECT_EQ(map->GetResultBattle(), 40);
    EXPECT_FALSE(scene.markerSpawned);
    EXPECT_TRUE(scene.Logged("release textures"));
    EXPECT_EQ(block->currentLocation, 3);
    map->Stop();
    EXPECT_EQ(map->GetState(), CUIWorldMapShow::kStopped);
}

// Declining drops the choice but keeps the preview. The forty idle frames show that battle 40 is
// not taken a second time by itself; only a new choice leads to state 15 again.
TEST_F(WorldMapFlowTest, DecliningTheStartReturnsToTheListWithThePreviewStillShown) {
    Offer(40, 3);
    StartToSelection();
    Frame();
    DecideToList();
    ChooseFromList(40);
    ASSERT_TRUE(RunTo(15, 10));
    Frame();
    map->OnStartAnswered(1);
    Frame();
    EXPECT_EQ(map->GetState(), 12u);
    EXPECT_EQ(map->GetResultBattle(), -1);
    EXPECT_EQ(scene.previews.size(), 1u) << "the same preview, not loaded again";
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(map->GetState(), 12u) << "waiting for a new decision";
    ChooseFromList(40);
    ASSERT_TRUE(RunTo(15, 10));
    Frame();
    map->OnStartAnswered(0);
    ASSERT_TRUE(RunTo(44));
    EXPECT_EQ(map->GetResultBattle(), 40);
}

TEST_F(WorldMapFlowTest, CancellingFadesOutRestoresTheCameraAndFinishesWithoutABattle) {
    Offer(40, 3);
    StartToSelection();
    // Emptied after the start, so the comparison below holds the requests of the cancel alone, in
    // order: the camera changes after the fade out and before the fade in.
    scene.log.clear();
    scene.pad.cancel = true;
    // 9 stands first because the map is still in the selection after the first traced frame.
    EXPECT_EQ(Trace(60), (std::vector<std::uint32_t>{9, 11, 42, 41, 43, 44}));
    EXPECT_EQ(map->GetResultBattle(), -1);
    // Adding 0u makes the comparison unsigned: -1 becomes 4294967295, so one check for 500 or more
    // also covers the case of no battle.
    EXPECT_GE(map->GetResultBattle() + 0u, 500u) << "none reads as 500 or more, unsigned";
    EXPECT_EQ(scene.log, (std::vector<std::string>{"fade out 10", "normal camera", "flag set 31", "fade in 10", "release textures"}));
}

// The map can be back in state 9 while the list is still closing, so the two are waited for apart:
// up to 20 frames for the state, then up to 30 for the list to leave the registered windows.
TEST_F(WorldMapFlowTest, CancellingTheBattleListGoesBackToTheSelection) {
    Offer(40, 3);
    StartToSelection();
    Frame();
    DecideToList();
    map->GetBattleList().onCancelCallback(map->GetBattleList().onCancelContext, -1);
    ASSERT_TRUE(RunTo(9, 20));
    for (int i = 0; i < 30 && map->GetBattleList().IsRegistered(); ++i) Frame();
    EXPECT_FALSE(map->GetBattleList().IsRegistered()) << "closed on the way back";
}

// The battle list's decide and cancel count only while the map waits on the list
// (state 12); in the selection they leave the map as it was.
TEST_F(WorldMapFlowTest, TheListsAnswersCountOnlyWhileTheMapWaitsOnTheList) {
    Offer(40, 3);
    StartToSelection();
    Frame();
    // Both answers go straight to the map, past the list. A choice remembered here would show up
    // as a preview, a state change or a result; the ordinary decision further down shows that the
    // ignored calls left nothing behind.
    map->OnBattleChosen(40);
    map->OnBattleListCancelled();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(map->GetState(), 9u);
    EXPECT_EQ(map->GetResultBattle(), -1);
    EXPECT_TRUE(scene.previews.empty()) << "no battle was taken as chosen";
    DecideToList();
    ChooseFromList(40);
    EXPECT_TRUE(RunTo(15, 10));
}

// Battle 192 reaches the question only with families 0 and 11 and nobody else. Party {1} holds
// family 11 and lacks 0, so row 3105 names 0; an empty party gets row 3106 with both names; a
// third member is refused by row 3132, which names no one.
TEST_F(WorldMapFlowTest, Battle192AsksForTheTwoProtagonistsAlone) {
    // Character index 0 is family 0, index 1 family 11, index 4 family 2.
    struct Case {
        std::array<std::int8_t, 4> party;
        std::uint32_t state;
        std::int32_t row;
        std::int32_t names[2];
    } const cases[] = {
        {{0, 1, -1, -1}, 15, 3104, {-1, -1}},
        {{1, -1, -1, -1}, 24, 3105, {0, -1}},
        {{-1, -1, -1, -1}, 24, 3106, {0, 11}},
        {{0, 1, 4, -1}, 24, 3132, {-1, -1}},
    };
    Offer(192, 3);
    for (const Case& c : cases) {
        Party(c.party);
        // Each case is a new visit. On the first pass the map has not been started yet, so Stop
        // has to accept that too.
        map->Stop();
        StartToSelection();
        Frame();
        DecideToList();
        ChooseFromList(192);
        ASSERT_TRUE(RunTo(c.state, 10)) << int(c.party[0]);
        Frame();
        if (c.state == 24) {
            ASSERT_FALSE(scene.conversations.empty());
            const SWorldMapMessage& m = scene.conversations.back();
            EXPECT_EQ(m.textRow, c.row);
            EXPECT_EQ(m.names[0], c.names[0]);
            EXPECT_EQ(m.names[1], c.names[1]);
            EXPECT_EQ(map->GetState(), 12u) << "the hidden box returns to the list";
        } else {
            EXPECT_EQ(MessageRows().back(), c.row);
        }
        // Emptied so that back() in the next case cannot return a message of this one.
        scene.conversations.clear();
    }
}

// Ids 0 to 99 count as members, 0 included. For {2, 120} the 120 is dropped, the count is 1 and
// family 2 is missing, so the map goes to 24. For {0, 11} both count; index 0 brings family 0 but
// nobody brings 11, so it is 24 again with a count of 2.
TEST_F(WorldMapFlowTest, RequiredMembersAreIdsBelowAHundredAndNoneRefusesNothing) {
    struct Case {
        std::int16_t ids[2];
        std::uint32_t state;
        std::uint32_t required;
    } const cases[] = {
        {{-1, -1}, 15, 0},  // 0xFFFF in the record: no member required
        {{2, 120}, 24, 1},  // 120 is no member; family 2 is not in the party
        {{0, -1}, 15, 1},   // the party holds family 0
        {{0, 11}, 24, 2},
    };
    Party({0, -1, -1, -1});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each pass adds a battle to location 3 while the earlier ones stay offered, 40 to 43 in
        // the end. Choosing by number picks the right one among them.
        CBtlSnFixData r = querytest::Scenario(static_cast<std::int16_t>(40 + i), 3);
        r.guestFamilyIds[0] = c.ids[0];
        r.guestFamilyIds[1] = c.ids[1];
        querytest::AddFixtureRecord<CAllBtlSnFixData>(r);
        block->scenarioStates[40 + i] = 1;
        map->Stop();
        StartToSelection();
        Frame();
        DecideToList();
        ChooseFromList(static_cast<std::int32_t>(40 + i));
        EXPECT_TRUE(RunTo(c.state, 10)) << i;
        EXPECT_EQ(map->GetRequiredMemberCount(), c.required) << i;
    }
}

// Battle 60 stands at location 7 but its mark offers it at 12, which brings states 3 to 5 in
// between 2 and 6. The opened bit is kept in the block and not in the map, so it survives Stop and
// the second visit skips those states although 60 is still offered.
TEST_F(WorldMapFlowTest, LocationTwelveIsRevealedBeforeTheFirstEventCheck) {
    Offer(40, 3);
    Offer(60, 7, 1, 1, true); // marked any-location: offered at 12
    map->Start();
    EXPECT_EQ(Trace(400), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 39, 9}));
    EXPECT_TRUE(Opened(12));
    EXPECT_EQ(block->currentLocation, 12);
    EXPECT_NE(std::find(scene.effectsPlayed.begin(), scene.effectsPlayed.end(), 2583u), scene.effectsPlayed.end());
    EXPECT_EQ(scene.soundEffects, std::vector<std::uint32_t>{13});
    ASSERT_FALSE(scene.events.empty());
    EXPECT_EQ(scene.events.front(), (std::pair<std::uint32_t, std::int32_t>{1, 1}));
    const auto talk = std::find(scene.log.begin(), scene.log.end(), "talk 2 2426");
    EXPECT_NE(talk, scene.log.end()) << "state 5's talk";

    // The next visit finds 12 opened: straight to the events.
    map->Stop();
    map->Start();
    EXPECT_EQ(Trace(200), (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 39, 9}));
}

// Width follows x and height follows y, each on its own. Among these locations x 1711 is not wide
// and 2200 is, while y 634 is not tall and 1253 is.
TEST_F(WorldMapFlowTest, WideAndTallAreJudgedApart) {
    struct Case {
        std::int16_t location;
        std::int8_t wide, tall;
    } const cases[] = {
        {28, 1, 0}, // (2200, 634)
        {20, 0, 1}, // (1711, 1887)
        {5, 1, 1},  // (2935, 1253): wide does not keep the map from being tall
        {3, 0, 0},
    };
    for (const Case& c : cases) {
        // Opened bits and both flags outlast a visit in the block. Without this reset location 28
        // of the first case would still be open, and could keep the map wide, when location 20 is
        // tried.
        block->locationOpened[0] = block->locationOpened[1] = 0;
        block->mapWide = block->mapTall = 0;
        Offer(static_cast<std::int16_t>(100 + c.location), c.location);
        map->Stop();
        StartToSelection();
        EXPECT_EQ(block->mapWide, c.wide) << c.location;
        EXPECT_EQ(block->mapTall, c.tall) << c.location;
        // State 0 withdraws the battle, so the next case has only its own location on offer.
        block->scenarioStates[100 + c.location] = 0;
    }
}

// Location 28 lies far right but not low, so the map becomes wide and not tall. Only x has room to
// scroll, 1920 px, and y has none, which is why the vertical scroll must still be 0 after 120
// frames of stick.
TEST_F(WorldMapFlowTest, AWideOpeningScrollsHorizontallyAtZoomOne) {
    Offer(40, 3);
    Offer(41, 28);
    StartToSelection();
    ASSERT_EQ(block->mapWide, 1);
    EXPECT_EQ(map->GetMaxScrollX(), 1920.0f);
    EXPECT_EQ(map->GetMaxScrollY(), 0.0f);
    scene.pad.stickX = 254;
    for (int i = 0; i < 120; ++i) {
        scene.pad.stickX = 254;
        Frame();
    }
    EXPECT_GT(map->GetView().scroll[0], 0.0f);
    EXPECT_EQ(map->GetView().scroll[1], 0.0f);
}

TEST_F(WorldMapFlowTest, EventLocationsAreRevealedOneByOneWithAScrollBeforeEach) {
    // The battle-list tutorial is allowed and already given: state 8 goes to 28, where
    // the locations that hold a battle of kind 4 or 7 open, each revealed with a message.
    block->scenarioFlags = 1u << 14;
    block->flagWords3428[0] = 0x800;
    block->mapWide = 1;
    Offer(40, 3);
    Offer(70, 23, 4); // (3437, 958), far right
    CAllDungeonFixData::GetInstance()->FlagDungeonScenarios();
    map->Start();
    const std::vector<std::uint32_t> states = Trace(800);
    // Needs at least twelve recorded states. The second 28 is the return after the reveal: the map
    // looks for a further event location, finds none and goes on to the selection.
    const std::vector<std::uint32_t> head(states.begin(), states.begin() + 12);
    EXPECT_EQ(head, (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 28, 29, 30, 31, 32, 28}));
    EXPECT_EQ(states.back(), 9u);
    EXPECT_TRUE(Opened(23));
    // Battle 70 is bit 6 of word 2, as 70 / 32 is 2 and 70 % 32 is 6.
    EXPECT_TRUE(block->battleNoticeShown[70 / 32] & (1u << (70 % 32))) << "its first battle's notice is shown";
    EXPECT_EQ(MessageRows(), (std::vector<std::int32_t>{3110, 3109}));
    EXPECT_EQ(scene.messages[0].names[0], 23);
    EXPECT_EQ(scene.messages[1].names[0], 23);
    EXPECT_EQ(std::count(scene.effectsPlayed.begin(), scene.effectsPlayed.end(), 2583u), 1);
}

TEST_F(WorldMapFlowTest, ARevealScrollsUntilTheLocationIsCentredThenLandsTheCursorOnIt) {
    block->scenarioFlags = 1u << 14;
    block->flagWords3428[0] = 0x800;
    block->mapWide = 1;
    Offer(40, 3);
    Offer(70, 23, 4);
    CAllDungeonFixData::GetInstance()->FlagDungeonScenarios();
    map->Start();
    ASSERT_TRUE(RunTo(30));
    int frames = 0;
    float last = map->GetView().scroll[0];
    // The cap of 400 ends the loop if the scroll never arrives. 1920 px at 20 a frame take 96
    // frames, so the lower bound of 90 leaves a little room and still catches a jump.
    while (map->GetState() == 30 && frames < 400) {
        Frame();
        const float s = map->GetView().scroll[0];
        EXPECT_LE(s - last, 20.0f) << "at most 20 px a frame";
        last = s;
        ++frames;
    }
    EXPECT_EQ(map->GetRevealedLocation(), 23);
    EXPECT_EQ(map->GetView().scroll[0], 1920.0f) << "the scroll limit, short of centring 3437";
    // The cursor is in screen pixels, the location's x on the map less the scroll: 3437 - 1920 =
    // 1517.
    EXPECT_EQ(map->GetView().cursor[0], 3437.0f - 1920.0f);
    EXPECT_GT(frames, 90) << "1920 px at 20 a frame";
}

} // namespace wmaptest

namespace wmaptest {

// The notice goes to the battle with the lowest key, not to the first record: 71 has key 1 and 70
// has key 5 although it was added before. In word 2 that sets bit 7 and leaves bit 6 clear.
TEST_F(WorldMapFlowTest, AnEventLocationsFirstBattleBySortKeyHasItsNoticeShown) {
    block->scenarioFlags = 1u << 14;
    block->flagWords3428[0] = 0x800;
    Offer(40, 3);
    Offer(70, 23, 4, 1, false, 5); // first in the table, second by its key
    Offer(71, 23, 4, 1, false, 1);
    CAllDungeonFixData::GetInstance()->FlagDungeonScenarios();
    map->Start();
    // By state 29 the battle has been picked and its bit written, so the reveal itself need not be
    // played.
    ASSERT_TRUE(RunTo(29));
    EXPECT_TRUE(block->battleNoticeShown[71 / 32] & (1u << (71 % 32)));
    EXPECT_FALSE(block->battleNoticeShown[70 / 32] & (1u << (70 % 32)));
}

} // namespace wmaptest

namespace wmaptest {

// Without an active camera state 2 goes straight to the leaving states, with no selection and no
// input from the player. The visit ends like a cancelled one, with -1 as its result.
TEST_F(WorldMapFlowTest, WithoutTheWorldMapCameraTheMapLeavesAtOnce) {
    Offer(40, 3);
    scene.cameraActive = false;
    map->Start();
    EXPECT_EQ(Trace(100), (std::vector<std::uint32_t>{0, 1, 2, 42, 41, 43, 44}));
    EXPECT_EQ(map->GetResultBattle(), -1);
    EXPECT_FALSE(scene.markerSpawned) << "removed with the scene resources";
}

// The scene answers false to every projection, so no effect or sound is played. The reveal must
// still move the current location to 12 and reach the selection; if it waited for its effect, the
// map would hang here.
TEST_F(WorldMapFlowTest, ARevealWhoseIconMissesThePlaneStillCounts) {
    Offer(40, 3);
    Offer(60, 7, 1, 1, true);
    scene.projects = false;
    map->Start();
    ASSERT_TRUE(RunTo(9));
    EXPECT_EQ(block->currentLocation, 12) << "revealed";
    EXPECT_TRUE(scene.effectsPlayed.empty()) << "no effect, and no map effects either";
    EXPECT_TRUE(scene.soundEffects.empty());
}

// The lists take their storage from the camp's pools, which the camp makes at each stay
// and drops at its end (the map lives on through the program).
TEST_F(WorldMapFlowTest, TheBattleListIsFullAtEveryOpeningOfEveryStayWithoutGrowingThePools) {
    Offer(40, 3);
    Offer(41, 3);
    for (int stay = 0; stay < 3; ++stay) {
        SCOPED_TRACE(stay);
        // Init opens a stay and Term below ends it. The twenty visits in between have to share the
        // storage taken for the lists, while the scene handed over in SetUp serves all three
        // stays.
        map->Init();
        std::uint32_t elements = 0, values = 0;
        for (int visit = 0; visit < 20; ++visit) {
            SCOPED_TRACE(visit);
            StartToSelection();
            Frame();
            DecideToList();
            ASSERT_EQ(map->GetBattleList().list.count, 2u);
            EXPECT_NE(map->GetBattleList().monsters.list.items, nullptr) << "the monster list set up with it";
            // The first opening sets the mark for the stay. A later one that took fresh storage
            // instead of reusing it would go past the mark, and enough visits would drain the
            // pools.
            if (visit == 0) {
                elements = GetListElementPoolUsed();
                values = GetMenuValuePoolUsed();
                EXPECT_GT(elements, 0u);
            }
            EXPECT_EQ(GetListElementPoolUsed(), elements) << "an opening takes nothing more";
            EXPECT_EQ(GetMenuValuePoolUsed(), values);
            map->GetBattleList().onCancelCallback(map->GetBattleList().onCancelContext, -1);
            ASSERT_TRUE(RunTo(9, 20));
            // The list closes and the preview fades out before the map reads input again.
            for (int i = 0; i < 60; ++i) Frame();
            scene.pad.cancel = true;
            ASSERT_TRUE(RunTo(44, 200));
            map->Stop();
        }
        // The camp ends: the map lets its lists go, then the pools end with the camp
        // (the value pool's block goes back to the heap, where writes would land).
        map->Term();
        // Reset before the value pool goes, so that no window of the ended stay is left registered
        // with the screen.
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        ClearListElementPool();
        // Made again with the sizes of SetUp, for the next stay and, after the last one, for
        // TearDown, which ends both pools once more.
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetListElementPool(kListElements, listElements);
    }
}

} // namespace wmaptest
