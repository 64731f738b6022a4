/*
 * Runs the battle HUD and several of its panels over an empty archive, with small test doubles for
 * the scene and the party. The tests set the scene type, the battle flags and a few member fields,
 * call a step or a pass, and compare the trace of parts taken, the queued primitives or the panel
 * state with what is expected. The HUD, the draw list, the frame step and the installed hooks are
 * global, so each fixture sets up what it uses and undoes it. Most draw tests clear the start
 * delay first, because the HUD stays out of the screen pass until it has run down.
 */
#include "game/battle/BattleEnv.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleCaption.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/WorldMapShow.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/HudPartyStandIn.h"
#include "tests/game/ui/HudViewStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using P = EHudPart;

// Answers the two questions the HUD asks of its scene from plain fields, which a test may change
// between passes.
class HudScene : public IBattle2DScene {
public:
    bool IsEventView() const override { return eventView; }
    std::uint8_t GetScript2DFlags() const override { return script; }
    bool eventView = false;
    std::uint8_t script = 0;
};

// A HUD over an empty archive: every pass and step runs as the scene would call it,
// and the trace shows which parts each took, in order.
class Battle2DTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        // The draw list, the battle, the scene and the trace are all in place before the HUD is
        // created, so whatever it does from then on finds them.
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        CBattleEnv::SetInstance(&env);
        CBattle2D::SetScene(&scene);
        CBattle2D::SetTrace(&trace);
        CBattle2D::Create();
        ASSERT_NE(CBattle2D::GetInstance(), nullptr);
        // Starts each test in an active battle: scene type 1 with bit 29 set.
        UseScene(1, 0, (1ull << 29));
    }
    void TearDown() override {
        // Term and Destroy come first, while the trace, the scene and the battle they may reach
        // still exist; the pointers to these members are cleared afterwards.
        CBattle2D::Term();
        CBattle2D::Destroy();
        CBattle2D::SetTrace(nullptr);
        CBattle2D::SetScene(nullptr);
        CBattleEnv::SetInstance(nullptr);
        CPrimDrawList::Destroy();
        SetFrameStep(1);
        ArchiveFixture::TearDown();
    }
    // Scene type 1 is a battle and 0 the camp. The flags replace the earlier ones: the cases count
    // on a call with 0 making an active battle inactive again.
    void UseScene(std::int32_t sceneType, std::int32_t scenario, std::uint64_t flags) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.scenarioId = scenario;
        setup.sceneType = sceneType;
        env.SetScenarioSetupUnchecked(setup);
        env.SetFlags(flags);
    }
    // Picks the parts of one kind of step in the order they were taken, so order is compared along
    // with content.
    std::vector<P> Taken(SHudTrace::EStep step) const {
        std::vector<P> parts;
        for (std::uint32_t i = 0; i < trace.count; ++i)
            if (trace.entries[i].step == step) parts.push_back(trace.entries[i].part);
        return parts;
    }
    std::vector<P> Screen() {
        // Cleared before the pass, so the answer holds this pass alone and not what earlier ones
        // recorded.
        trace.Clear();
        CBattle2D::DrawScreen();
        EXPECT_EQ(list->GetDefaultLayer(), CPrimDrawList::kNoLayer) << "the pass clears its default layer";
        return Taken(SHudTrace::Screen);
    }
    std::vector<P> World() {
        trace.Clear();
        CBattle2D::DrawWorld(0);
        EXPECT_EQ(list->GetDefaultLayer(), CPrimDrawList::kNoLayer);
        return Taken(SHudTrace::World);
    }
    CBattle2D& Hud() { return *CBattle2D::GetInstance(); }

    CPrimDrawList* list = nullptr;
    CBattleEnv env;
    HudScene scene;
    SHudTrace trace;
};

// Battle flag 29 marks the battle as active; without it just the few parts of the inactive rows
// are taken.
constexpr std::uint64_t kActive = 1ull << 29;

// Each case sets the conditions for one row of the screen pass and lists the parts it must take,
// in order. Several cases also raise conditions of later rows to show which one wins.
TEST_F(Battle2DTest, TheScreenPassTakesTheFirstRowThatHolds) {
    const std::vector<P> fullHud = {P::ObjectiveMarker, P::MiniMap,      P::UnitInfoPanel, P::EnemyFeaturedGauge,
                                    P::MoneyDisplay,    P::MonsterCards, P::CommandCards,  P::OperationGuide,
                                    P::NoticePanel,     P::PartyCallout, P::MessagePanel,  P::RewardLog,
                                    P::ObjectiveAnnouncement, P::HudMessageWindow};
    struct Case {
        const char* name;
        std::int32_t sceneType;
        std::uint64_t flags;
        std::uint8_t script;
        bool eventView, titleShown, armsShown;
        std::vector<P> expected;
    };
    // With title card, event view and arms display all on, the title row wins; with arms and event
    // view on, the arms row wins. The world map row leaves the title card out although it is
    // shown, while the script row draws it among its own parts. Once a destination is confirmed,
    // the message panel takes the place of the guide text bar.
    const std::vector<Case> cases = {
        {"inactive battle", 1, 0, 0, false, true, false, {P::MessagePanel, P::TitleCard}},
        {"inactive battle, script mini-map", 1, 1ull << 20, 4, false, false, false,
         {P::MiniMap, P::MessagePanel, P::Script2D}},
        {"inactive camp", 0, 0, 0, false, false, false, {P::MessagePanel}},
        {"world map", 1, kActive | 1ull << 10, 0, false, true, false, {P::MessagePanel, P::Caption}},
        {"script 2D, every flag", 1, kActive | 1ull << 20, 4 | 8 | 16 | 32, false, true, false,
         {P::MiniMap, P::UnitInfoPanel, P::EnemyFeaturedGauge, P::MonsterCards, P::CommandCards, P::MoneyDisplay,
          P::OperationGuide, P::RewardLog, P::ObjectiveAnnouncement, P::PartyCallout, P::MessagePanel, P::TitleCard,
          P::NoticePanel, P::Script2D}},
        {"title card", 1, kActive, 0, true, true, true, {P::MessagePanel, P::TitleCard}},
        {"destination choosing", 1, kActive | 1ull << 23, 0, false, false, false,
         {P::MiniMap, P::DestinationSelect, P::GuideTextBar, P::NoticePanel}},
        {"destination confirmed", 1, kActive | 1ull << 22 | 1ull << 26, 0, false, false, false,
         {P::MiniMap, P::DestinationSelect, P::MessagePanel, P::NoticePanel}},
        {"arms operation", 1, kActive, 0, true, false, true,
         {P::ArmsOperate, P::EnemyFeaturedGauge, P::OperationGuide, P::RewardLog, P::MessagePanel, P::PartyCallout}},
        {"event view", 1, kActive | 1ull << 13, 0, true, false, false,
         {P::HudMessageWindow, P::SpeakerBox, P::RewardLog}},
        {"battle", 1, kActive, 0, false, false, false, fullHud},
        {"camp, title card", 0, kActive, 0, false, true, false, {P::TitleCard}},
        {"camp without its screen", 0, kActive, 0, false, false, false,
         {P::OperationGuide, P::NoticePanel, P::MessagePanel}},
    };
    for (const Case& c : cases) {
        UseScene(c.sceneType, 0, c.flags);
        scene.script = c.script;
        scene.eventView = c.eventView;
        Hud().titleCard.shown = c.titleShown;
        Hud().armsOperate.shown = c.armsShown;
        // A delay still running would leave the parts of the active rows out of the pass.
        Hud().startDelay = 0;
        EXPECT_EQ(Screen(), c.expected) << c.name;
    }
}

TEST_F(Battle2DTest, TheStartDelayHoldsTheHudForTenFramesOfFrameStep) {
    // Passes without the HUD after a reset: 10 at 60 frames a second, 5 at 30, 4 at 20.
    for (const auto& [step, emptyPasses] : {std::pair{1u, 10}, std::pair{2u, 5}, std::pair{3u, 4}}) {
        SetFrameStep(step);
        CBattle2D::Reset();
        // The delay starts at 10 and each pass takes off the frame step without going below zero.
        // At step 3 it runs 10, 7, 4, 1, 0: four empty passes, and the fifth draws.
        for (int pass = 0; pass < emptyPasses; ++pass) EXPECT_TRUE(Screen().empty()) << step << " " << pass;
        EXPECT_EQ(Screen().size(), 14u) << "the full HUD at step " << step;
        EXPECT_EQ(Hud().startDelay, 0u);
    }
}

// Compares the update step in three settings: an inactive battle steps four parts, the active camp
// thirteen and an active battle twenty-five. The order is part of the check, since the parts are
// listed as they were stepped.
TEST_F(Battle2DTest, AnInactiveHudStepsOnlyTheTitleTheOnlinePanelsAndTheMessagePanel) {
    UseScene(1, 0, 0);
    trace.Clear();
    CBattle2D::Update();
    EXPECT_EQ(Taken(SHudTrace::Update),
              (std::vector<P>{P::TitleCard, P::OnlineNotice, P::MessagePanel, P::OnlineMessage}));
    UseScene(0, 0, kActive);
    trace.Clear();
    CBattle2D::Update();
    EXPECT_EQ(Taken(SHudTrace::Update),
              (std::vector<P>{P::StatusPopups, P::DamagePopups, P::MoneyDisplay, P::RewardLog, P::MessagePanel,
                              P::TitleCard, P::TargetPointer, P::OperationGuide, P::NoticePanel, P::MiniMap,
                              P::HudMessageWindow, P::EndPrompt, P::OnlineMessage}));
    UseScene(1, 0, kActive);
    trace.Clear();
    CBattle2D::Update();
    const std::vector<P> battle = Taken(SHudTrace::Update);
    ASSERT_EQ(battle.size(), 25u);
    // For the full battle just the length and a few positions are held. A part added to the update
    // step, or moved within it, shifts these indices and needs them changed.
    EXPECT_EQ(battle[4], P::FieldMarks);
    EXPECT_EQ(battle[19], P::Caption);
    EXPECT_EQ(battle[20], P::MapVariant);
    EXPECT_EQ(battle.back(), P::OnlineMessage);
}

// While a scene's camera motion holds the view (battle flag 35) the title card neither
// runs on nor draws over the shot; it goes on where it stood once the shot is over.
TEST_F(Battle2DTest, TheTitleCardWaitsWhileASceneCameraHoldsTheView) {
    constexpr std::uint64_t kSceneCamera = 1ull << 35;
    CTitleCard& card = Hud().titleCard;
    // Ten passes at frame step 1 use up the start delay, so an undrawn card later on is due to the
    // flag and not to the delay.
    for (int pass = 0; pass < 10; ++pass) (void)Screen(); // the start delay
    card.shown = 1;
    card.startedSound = 1;
    card.phase = 99; // not a phase the card's timeline has: left as it is while the card is not drawn
    // At its last frame the next step ends the card, unless the shot holds it.
    card.timer = CTitleCard::kFrames;
    // The timer already stands at its last frame, so the update would end the card if it advanced.
    // Both the update and the draw must leave it alone: shown stays 1 and phase stays 99.
    UseScene(1, 0, kActive | kSceneCamera);
    CBattle2D::Update();
    (void)Screen();
    EXPECT_EQ(card.shown, 1u) << "held under the shot";
    EXPECT_EQ(card.phase, 99u) << "not drawn under the shot";
    // A time within the card's run, so that drawing it picks a real phase and overwrites the 99.
    card.timer = 100.0f;
    UseScene(1, 0, kActive);
    (void)Screen();
    EXPECT_NE(card.phase, 99u) << "drawn again";
    card.timer = CTitleCard::kFrames;
    CBattle2D::Update();
    EXPECT_EQ(card.shown, 0u) << "ended once the shot is over";
}

TEST_F(Battle2DTest, TheWorldPassRecordsOnLayerTwoForViewZeroUnlessHidden) {
    // The battle takes seven parts in the world pass. The event view cuts them to the damage
    // popups, and the camp drops the arms display and the field marks.
    EXPECT_EQ(World(), (std::vector<P>{P::ArmsOperate, P::WorldPlates, P::BeaconPointer, P::StatusPopups,
                                       P::DamagePopups, P::FieldMarks, P::PromptPointer}));
    for (std::uint32_t i = 0; i < trace.count; ++i) EXPECT_EQ(trace.entries[i].layer, 2u);
    scene.eventView = true;
    EXPECT_EQ(World(), std::vector<P>{P::DamagePopups});
    scene.eventView = false;
    UseScene(0, 0, kActive);
    EXPECT_EQ(World(), (std::vector<P>{P::WorldPlates, P::BeaconPointer, P::StatusPopups, P::DamagePopups,
                                       P::PromptPointer}));
    trace.Clear();
    CBattle2D::DrawWorld(1);
    EXPECT_EQ(trace.count, 0u) << "only view 0";
    // Four reasons for an empty world pass: an inactive battle, bit 51 (hidden), bit 10 (the world
    // map state) and bit 20 (script 2D).
    for (std::uint64_t flags : {0ull, kActive | 1ull << 51, kActive | 1ull << 10, kActive | 1ull << 20}) {
        UseScene(1, 0, flags);
        EXPECT_TRUE(World().empty()) << flags;
    }
    // Hidden (bit 51): the screen pass is unaffected.
    UseScene(1, 0, kActive | 1ull << 51);
    Hud().startDelay = 0;
    EXPECT_EQ(Screen().size(), 14u);
}

// The objective marker, the message window and the world map as the draw list receives
// them: view 0 looks along +z with screen x = 960 + x and y = 540 - y.
class Battle2DDrawTest : public Battle2DTest {
protected:
    void SetUp() override {
        Battle2DTest::SetUp();
        // Replaces the view with the forward-looking one, on top of the plain HUD set-up, so that
        // marker positions can be worked out by hand.
        SetUIViewQuery(ForwardHudView);
        SetHudParty(&party);
        party.AddMember(3, 0);
        Hud().unitInfo.Init();
        // Cleared here once; a test that resets the HUD gets the delay back.
        Hud().startDelay = 0;
    }
    void TearDown() override {
        // These hooks and pointers reach into the test or this fixture, so they are cleared before
        // the base teardown ends the HUD.
        SetWorldMapOverlayDraw(nullptr);
        SetWorldMapShow(nullptr);
        SetHudParty(nullptr);
        SetUIViewQuery(nullptr);
        Battle2DTest::TearDown();
    }
    // Which of the three queued what on layer 4, in the order of the queue.
    enum class Q { Marker, Window, Map, Other };
    // Runs one screen pass on an emptied queue and names each entry by the address of its first
    // primitive. The marker and the map block are single objects, while the window is matched by
    // any address inside the window object, since it may queue several of its own primitives.
    std::vector<Q> Queued() {
        list->ResetQueue();
        (void)Screen();
        std::vector<Q> q;
        const CPrimStretch3* strip = &Hud().unitInfo.players[0].markerStrip;
        // Byte pointers allow the range test below: an entry belongs to the window when it starts
        // at or after the window's first byte and before its end.
        const auto* window = reinterpret_cast<const std::uint8_t*>(&Hud().messageWindow);
        for (std::uint32_t i = 0; i < list->Count(); ++i) {
            const CPrimDrawList::Entry& e = list->Entries()[i];
            EXPECT_EQ(e.layer, CBattle2D::kScreenLayer);
            const auto* at = reinterpret_cast<const std::uint8_t*>(e.first);
            q.push_back(e.first == strip                                                  ? Q::Marker
                        : at >= window && at < window + sizeof(CTalkWindow)               ? Q::Window
                        : e.first == reinterpret_cast<const CPrim*>(&mapBlock)            ? Q::Map
                                                                                          : Q::Other);
        }
        return q;
    }
    // Static because the overlay hook takes a plain function; the block and the counter it touches
    // are static for the same reason. The counter is shared by all tests and has to be set to 0
    // before use.
    static void QueueMapBlock() {
        ++s_mapDraws;
        if (CPrimDrawList* l = CPrimDrawList::Get()) l->Add(mapBlock);
    }
    void PlacePoint(float x, float y, float z, std::int32_t heading = 0, std::int32_t kind = 0) {
        SHudMarkerPoint p;
        p.position[0] = x;
        p.position[1] = y;
        p.position[2] = z;
        p.headingDegrees = heading;
        p.kind = kind;
        party.markerPoints[5] = p;
        // Setting the marker also renews its life, which ends after two updates, so each placement
        // starts afresh.
        Hud().unitInfo.SetObjectiveMarker(5);
    }
    static inline CPrimSprt mapBlock{};
    static inline int s_mapDraws = 0;
    HudPartyStandIn party;
};

TEST_F(Battle2DDrawTest, TheFullHudMarksTheObjectiveFirstAndShowsTheMessageWindowLast) {
    PlacePoint(0.0f, -120.0f, 100.0f);
    // The window is opened by writing its state, because an idle one queues nothing and could not
    // be found in the queue.
    Hud().messageWindow.state = CTalkWindow::kOpening;
    std::vector<Q> q = Queued();
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q.front(), Q::Marker);
    EXPECT_EQ(q.back(), Q::Window);
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 1);
    // The event view shows the window first and no marker, nor does any other row.
    scene.eventView = true;
    q = Queued();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.front(), Q::Window);
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 0);
    scene.eventView = false;
    Hud().titleCard.shown = 1;
    q = Queued();
    // A title card on screen keeps both the marker and the still open window out of the queue.
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker) + std::count(q.begin(), q.end(), Q::Window), 0);
    Hud().titleCard.shown = 0;
    // An idle window queues nothing.
    Hud().messageWindow.state = CTalkWindow::kIdle;
    q = Queued();
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Window), 0);
    // A reset of the HUD closes the window.
    Hud().messageWindow.state = CTalkWindow::kShown;
    CBattle2D::Reset();
    EXPECT_EQ(Hud().messageWindow.state, CTalkWindow::kIdle);
}

TEST_F(Battle2DDrawTest, TheObjectiveMarkerShowsOnlyWithinItsWindowOfTheScreen) {
    // Raised by 120: screen y = 540 - (y + 120). The window is 320..1440 by 120..840.
    struct Case {
        const char* name;
        float x, y, z;
        bool drawn;
    };
    // Edge cases come in pairs one unit apart, and the edges themselves count as inside. An x of
    // -640 gives 960 - 640 = 320, and 480 gives 1440. A y of 300 gives 540 - 420 = 120, and -420
    // gives 540 + 300 = 840.
    const Case cases[] = {
        {"centre", 0.0f, -120.0f, 100.0f, true},
        {"left edge", -640.0f, -120.0f, 100.0f, true},
        {"left of it", -641.0f, -120.0f, 100.0f, false},
        {"right edge", 480.0f, -120.0f, 100.0f, true},
        {"right of it", 481.0f, -120.0f, 100.0f, false},
        {"top edge", 0.0f, 300.0f, 100.0f, true},
        {"above it", 0.0f, 301.0f, 100.0f, false},
        {"bottom edge", 0.0f, -420.0f, 100.0f, true},
        {"below it", 0.0f, -421.0f, 100.0f, false},
        {"behind the camera", 0.0f, -120.0f, -100.0f, false},
    };
    const CPrimStretch3& strip = Hud().unitInfo.players[0].markerStrip;
    for (const Case& c : cases) {
        PlacePoint(c.x, c.y, c.z);
        const std::vector<Q> q = Queued();
        EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), c.drawn ? 1 : 0) << c.name;
        // The strip keeps the rectangle of an earlier draw when it is not queued, so its place is
        // checked just for drawn cases.
        if (!c.drawn) continue;
        // At animation frame 0 the strip stands centred on the point, 120 x 40.
        EXPECT_FLOAT_EQ((strip.rect[0] + strip.rect[2]) / 2.0f, 960.0f + c.x) << c.name;
        EXPECT_FLOAT_EQ((strip.rect[1] + strip.rect[3]) / 2.0f, 540.0f - (c.y + 120.0f)) << c.name;
        EXPECT_FLOAT_EQ(strip.rect[2] - strip.rect[0], 120.0f) << c.name;
    }
    // Heading 90 degrees turns it a quarter; the kind picks its tint.
    PlacePoint(0.0f, -120.0f, 100.0f, 90, 1);
    (void)Queued();
    EXPECT_NEAR(strip.rotation, 1.5707963f, 1e-5f);
    // A copy of the colour, because strip refers to the live primitive and the next pass
    // overwrites it.
    const Rgba8 red = strip.color;
    PlacePoint(0.0f, -120.0f, 100.0f, 90, 0);
    (void)Queued();
    EXPECT_NE(red.g, strip.color.g);
    // No point, a point past 31, a point the battle does not have, or a hidden display.
    CPlayerInfoDisp& display = Hud().unitInfo.players[0];
    for (std::int32_t point : {-1, 32, 6}) {
        PlacePoint(0.0f, -120.0f, 100.0f);
        // Overwrites the valid point 5 after placing it, so the bad index is the one thing that
        // can keep the marker away. The party double holds a point at 5 and none at 6.
        display.markerPoint = point;
        const std::vector<Q> q = Queued();
        EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 0) << point;
    }
    PlacePoint(0.0f, -120.0f, 100.0f);
    display.visible = 0;
    std::vector<Q> q = Queued();
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 0) << "hidden display";
    display.visible = 1;
    // Two updates after the last call the marker is gone; its counter runs on.
    PlacePoint(0.0f, -120.0f, 100.0f);
    // The first update leaves the marker alive and moves its animation counter, so the strip grows
    // past its resting width of 120. The second clears the point to -1.
    display.Update();
    q = Queued();
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 1) << "one update after";
    EXPECT_GT(strip.rect[2] - strip.rect[0], 120.0f) << "the strip breathes with the counter";
    display.Update();
    EXPECT_EQ(display.markerPoint, -1);
    q = Queued();
    EXPECT_EQ(std::count(q.begin(), q.end(), Q::Marker), 0) << "two updates after";
}

// The overlay needs both a published map and the right state, which is an inactive camp or an
// active battle with bit 10. The table takes away one of them at a time.
TEST_F(Battle2DDrawTest, TheWorldMapOverlayDrawsInTheInactiveCampAndTheWorldMapState) {
    SWorldMapQueryState map{};
    SetWorldMapOverlayDraw(&QueueMapBlock);
    struct Case {
        const char* name;
        std::int32_t sceneType;
        std::uint64_t flags;
        bool published, drawn;
    };
    const Case cases[] = {
        {"inactive camp", 0, 0, true, true},
        {"battle, world map state", 1, kActive | 1ull << 10, true, true},
        {"inactive camp, no map", 0, 0, false, false},
        {"inactive battle", 1, 0, true, false},
        {"plain battle", 1, kActive, true, false},
        {"camp", 0, kActive, true, false},
    };
    for (const Case& c : cases) {
        UseScene(c.sceneType, 0, c.flags);
        // Passing null withdraws the map that an earlier case published.
        SetWorldMapShow(c.published ? &map : nullptr);
        Hud().startDelay = 0;
        s_mapDraws = 0;
        const std::vector<Q> q = Queued();
        EXPECT_EQ(s_mapDraws, c.drawn ? 1 : 0) << c.name;
        if (c.drawn) {
            ASSERT_FALSE(q.empty()) << c.name;
            EXPECT_EQ(q.front(), Q::Map) << c.name << ": the map goes under the rest";
        }
    }
}

// The archive is empty, so the first sheet cannot load and Init gives up there. The test shows
// that nothing after that point ran and that the HUD can still be stepped and drawn.
TEST_F(Battle2DTest, AMissingFirstSheetEndsInitBeforeAnyOtherSheetOrMemberSetUp) {
    // A mark that a member set-up would clear: finding it still 1 afterwards shows that no set-up
    // touched the title card.
    Hud().titleCard.shown = 1;
    trace.Clear();
    EXPECT_FALSE(CBattle2D::Init());
    EXPECT_EQ(FaceIconSheet, nullptr);
    EXPECT_EQ(HudGaugeSheet, nullptr);
    EXPECT_TRUE(Taken(SHudTrace::Setup).empty());
    EXPECT_EQ(Hud().titleCard.shown, 1) << "the members keep what they had";
    EXPECT_EQ(Hud().startDelay, CBattle2D::kStartDelay);
    // Steps and passes still run.
    Hud().startDelay = 0;
    CBattle2D::Update();
    EXPECT_FALSE(Screen().empty());
}

// Counted in globals because the lifetime hooks are plain functions; a test that uses them sets
// both to 0 first.
int s_mapInits = 0, s_mapTerms = 0;
void CountMapInit() { ++s_mapInits; }
void CountMapTerm() { ++s_mapTerms; }

// The world map is set up again by a reset only after an init that set it up, and every
// term ends it, the talk screen's too.
TEST_F(Battle2DTest, TheWorldMapIsSetUpAgainOnlyByTheResetOfAHudThatSetItUpAndEndsWithEitherTerm) {
    const SWorldMapLifetimeCalls calls = {&CountMapInit, &CountMapTerm};
    SetWorldMapLifetimeCalls(&calls);
    s_mapInits = s_mapTerms = 0;
    CBattle2D::Reset();
    EXPECT_EQ(s_mapInits, 0) << "a battle HUD's reset leaves the map alone";
    // Set by hand, since Init cannot get as far as setting the map up over the empty archive.
    Hud().worldMapSetUp = true;
    CBattle2D::Reset();
    EXPECT_EQ(s_mapInits, 1);
    CBattle2D::Term();
    EXPECT_EQ(s_mapTerms, 1);
    // Term clears the mark, which is what keeps the next reset from setting the map up again.
    EXPECT_FALSE(Hud().worldMapSetUp);
    CBattle2D::Reset();
    EXPECT_EQ(s_mapInits, 1) << "ended: the next reset sets nothing up";
    Hud().worldMapSetUp = true;
    CBattle2D::TermForTalkScreen();
    EXPECT_EQ(s_mapTerms, 2);
    EXPECT_FALSE(Hud().worldMapSetUp);
    // Uninstalled while the local calls still exists, because the teardown runs Term once more
    // after this body has ended.
    SetWorldMapLifetimeCalls(nullptr);
    CBattle2D::Term();
    EXPECT_EQ(s_mapTerms, 2) << "no map installed: nothing to end";
}

TEST_F(Battle2DTest, AccessorsAnswerNullWithoutAnInstance) {
    EXPECT_EQ(GetBattle2D(), CBattle2D::GetInstance());
    EXPECT_NE(CBattle2D::GetDamagePopupLayer(), nullptr);
    // The teardown will call Term and Destroy again without an instance, so those two also have to
    // put up with none.
    CBattle2D::Destroy();
    EXPECT_EQ(GetBattle2D(), nullptr);
    EXPECT_EQ(CBattle2D::GetDamagePopupLayer(), nullptr);
    EXPECT_EQ(CBattle2D::GetNoticePanel(), nullptr);
    EXPECT_EQ(CBattle2D::GetTitleCard(), nullptr);
    EXPECT_FALSE(CBattle2D::Init());
    CBattle2D::Update();
    CBattle2D::DrawScreen();
    CBattle2D::DrawWorld(0);
    // None of the calls on the missing HUD may leave a trace entry.
    EXPECT_EQ(trace.count, 0u);
}

} // namespace

namespace {

// Tests the notice panel alone, without a HUD; it needs only the frame step and a battle to read
// the script flags from.
class NoticePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameStep(1);
        CBattleEnv::SetInstance(&env);
    }
    void TearDown() override { CBattleEnv::SetInstance(nullptr); }
    // Updates until the panel reports finished; the count, or -1 past the limit.
    int RunToFinish(int limit) {
        for (int n = 1; n <= limit; ++n) {
            panel.Update();
            if (panel.IsFinished()) return n;
        }
        return -1;
    }
    CBattleEnv env;
    CBattleNoticePanel panel;
};

// Kind 1 is a help and kind 0 a monster; a kind above 1 marks a free place. The first notice goes
// straight to the idle panel and later ones to the queue. A repeat of the same kind and id, an
// unknown kind and a negative id are all refused, so after the first group only queue entries 0
// and 1 are filled.
TEST_F(NoticePanelTest, NoticesQueueOnceEachAndMonstersWaitOutScriptFlags) {
    panel.Enqueue(1, 3);
    EXPECT_EQ(panel.kind, 1u);
    EXPECT_TRUE(panel.IsPending());
    panel.Enqueue(1, 9);
    panel.Enqueue(1, 9);
    panel.Enqueue(0, 9);
    panel.Enqueue(2, 1);
    panel.Enqueue(1, -1);
    EXPECT_EQ(panel.queue[0].id, 9);
    EXPECT_EQ(panel.queue[1].kind, 0u) << "the same id of the other kind is another notice";
    EXPECT_GT(panel.queue[2].kind, 1u);
    // Bits 19 and 20 each refuse monsters while a script runs, so monsters 12 and 13 are lost and
    // help 12 takes entry 2.
    env.SetFlags(1ull << 19);
    panel.Enqueue(0, 12);
    panel.Enqueue(1, 12);
    env.SetFlags(1ull << 20);
    panel.Enqueue(0, 13);
    EXPECT_EQ(panel.queue[2].kind, 1u) << "a help is taken while monsters are refused";
    EXPECT_GT(panel.queue[3].kind, 1u);
    // Three of the eight places are taken, so ids 20 to 24 fill entries 3 to 7 and the remaining
    // five are dropped.
    for (std::int32_t id = 20; id < 30; ++id) panel.Enqueue(1, id);
    EXPECT_EQ(panel.queue[7].id, 24) << "a ninth is dropped";
}

// A notice without pages passes from open to state 2 to finished, one update each. The third
// update also brings in the queued help at state 1, so that one needs just two more updates and
// the count from there is 2.
TEST_F(NoticePanelTest, AHelpWithoutPagesFinishesAtOnceAndTheQueueReopensThePanel) {
    panel.Enqueue(1, 60); // no pages for an id of 50 or more
    panel.Enqueue(1, 5);
    panel.Open();
    panel.Update(); // open
    panel.Update(); // 2
    EXPECT_EQ(panel.noticeId, 60);
    panel.Update(); // finished, and the queued help replaces it in the same update
    EXPECT_EQ(panel.noticeId, 5);
    EXPECT_EQ(panel.state, 1);
    EXPECT_TRUE(panel.shown);
    // Topic 5 has no pages either: nothing is read or shown, no close plays, 2 then 3.
    EXPECT_EQ(RunToFinish(60), 2);
    panel.Close();
    EXPECT_FALSE(panel.shown);
    // A closed panel holds no notice: its kind is back above 1.
    EXPECT_GT(panel.kind, 1u);
}

} // namespace

namespace {

// The time is counted in frames and not in updates, so 300 frames take 300 updates at step 1 and
// 150 at step 2. The loop stops one update short to catch the caption on its last shown frame.
TEST(BattleCaptionTest, ACaptionShowsForThreeHundredFramesAndRowsPast4500AreRefused) {
    for (const auto& [step, updates] : {std::pair{1u, 300}, std::pair{2u, 150}}) {
        SetFrameStep(step);
        CBattleCaption caption;
        caption.Reset();
        EXPECT_FALSE(caption.IsShown());
        // Row 4501 is tried twice: on an empty caption it must show nothing, and on a running one
        // it must not replace the row.
        caption.Show(4501);
        EXPECT_FALSE(caption.IsShown());
        caption.Show(2904);
        caption.Show(4501);
        EXPECT_EQ(caption.row, 2904u) << "the shown caption stays";
        for (int i = 0; i < updates - 1; ++i) caption.Update();
        EXPECT_TRUE(caption.IsShown()) << step;
        caption.Update();
        EXPECT_FALSE(caption.IsShown()) << step;
    }
    SetFrameStep(1);
}

} // namespace

namespace {

class OperationGuideTest : public Battle2DTest {};

TEST_F(OperationGuideTest, AnEmptyGuideDrawsNoBarAndJoinedTextsStopAtAWholeCharacter) {
    COperationGuide& guide = Hud().guide;
    // Kinds outside the known range, above and below, leave the guide without a line.
    for (std::int32_t kind : {16, -1}) {
        guide.SetGuide(kind);
        EXPECT_EQ(guide.lineCount, 0u) << kind;
    }
    // Kind 0, one line (no text is loaded here, so it is measured 0 wide): the bar.
    guide.SetGuide(0);
    ASSERT_EQ(guide.lineCount, 1u);
    list->ResetQueue();
    guide.DrawBar();
    // The text measures 0 here, so 112 is the bar's own width with no line in it.
    EXPECT_FLOAT_EQ(guide.barWidth, 112.0f);
    EXPECT_EQ(list->Count(), 1u) << "the bar";
    // A horizontal plate the line drawn 12 below its top (glyphs 32 high) lies on.
    EXPECT_EQ(guide.bar.horizontal, 1);
    EXPECT_FLOAT_EQ(guide.bar.rect[1], 968.0f);
    // The line starts at 968 + 12 = 980 and its glyphs reach 1012, so the bar's lower side must be
    // at least there.
    EXPECT_GE(guide.bar.rect[3], 980.0f + 32.0f);
    // The camp's screen pass draws the bar form; a battle's does not. The camp clears the
    // guide while a counter talks: no plate stands there empty.
    UseScene(0, 0, kActive);
    Hud().startDelay = 0;
    list->ResetQueue();
    Screen();
    EXPECT_EQ(list->Count(), 1u);
    // Without lines neither the text nor the plate may be queued, and the width goes back to 0.
    guide.Clear();
    list->ResetQueue();
    Screen();
    EXPECT_EQ(list->Count(), 0u) << "an empty plate";
    EXPECT_FLOAT_EQ(guide.barWidth, 0.0f);

    // 40 two-byte characters do not fit 64 bytes: the cut falls between characters.
    std::string longer;
    for (int i = 0; i < 40; ++i) longer += "\xC3\xA9";
    char out[COperationGuide::kComposedBytes];
    JoinWholeCharacters(out, sizeof out, "Press", longer.c_str(), true);
    // The buffer holds 63 bytes and a terminator. "Press" and the space take 6, leaving 57: 28
    // characters of two bytes use 56, and the odd byte stays unused. The last argument asks for
    // the space, so "ab" and "cd" join without one below.
    EXPECT_EQ(std::strlen(out), 5u + 1u + 2u * 28u) << "63 bytes would split a character";
    JoinWholeCharacters(out, sizeof out, "ab", "cd", false);
    EXPECT_STREQ(out, "abcd");
}

// Each row gives the hint flags, how many hints are drawn and where the gauge hint stands. Alone
// it stands at 60; with a card hint before it, it moves to 896. In the third row a further flag is
// set, yet there are still just two hints. While arms are operated one hint is drawn and the gauge
// hint is not placed.
TEST_F(OperationGuideTest, TheCardHintsPushTheGaugeHintRightAndTheArmsHintStandsAlone) {
    auto guide = std::make_unique<COperationGuide>();
    using S = COperationGuide::SHintState;
    const struct {
        S state;
        std::uint32_t drawn;
        float gaugeX;
    } rows[] = {
        {{false, false, false, false}, 1, 60.0f},   {{true, false, false, false}, 2, 896.0f},
        {{false, true, true, false}, 2, 896.0f},    {{true, true, false, false}, 3, 896.0f},
        {{true, true, true, true}, 1, -1.0f}, // operating arms: its hint alone
    };
    for (const auto& row : rows) {
        // A value no drawn hint gets, so a gauge hint left unplaced still reads -1 instead of the
        // position from the row before.
        guide->hints[2].at[0] = -1.0f;
        list->ResetQueue();
        guide->DrawHintRow(row.state);
        EXPECT_EQ(guide->hintsDrawn, row.drawn) << row.drawn;
        EXPECT_EQ(guide->hints[2].at[0], row.gaugeX) << row.drawn;
        EXPECT_EQ(list->Count(), row.drawn) << "one frame per hint without text";
    }
    // Left by the last row: the arms hint takes the left place that the gauge hint has when alone.
    EXPECT_EQ(guide->hints[3].at[0], 60.0f);
    EXPECT_EQ(guide->hints[3].at[1], 980.0f);

    // A battle's screen pass draws the row (the gauge hint alone here), a camp's the bar.
    UseScene(1, 0, kActive);
    Hud().startDelay = 0;
    Screen();
    EXPECT_EQ(Hud().guide.hintsDrawn, 1u);
    // Set back to 0 by hand, so that a 0 after the camp's pass proves the hint row was not drawn
    // again.
    Hud().guide.hintsDrawn = 0;
    UseScene(0, 0, kActive);
    Screen();
    EXPECT_EQ(Hud().guide.hintsDrawn, 0u);
}

} // namespace

namespace {

// Global because the sound observer is a plain function; the list is cleared just before it is
// installed.
std::vector<std::uint32_t> g_panelSounds;
void HearPanelSound(std::uint32_t id) { g_panelSounds.push_back(id); }

TEST(BattleMessagePanelTest, AHeadlineKeepsWholeCharactersWithinItsFieldAndRunsEightShownAndClosingFrames) {
    SetFrameStep(1);
    CBattleMessagePanel panel;
    std::string longer;
    for (int i = 0; i < 100; ++i) longer += "\xC3\xA9"; // 200 bytes
    g_panelSounds.clear();
    SetFixedSoundObserver(HearPanelSound);
    panel.ShowHeadline(longer.c_str());
    SetFixedSoundObserver(nullptr);
    EXPECT_EQ(g_panelSounds, std::vector<std::uint32_t>{24});
    // The field has room for 127 bytes, and 63 characters of two bytes take 126 of them.
    EXPECT_EQ(std::strlen(panel.headline), 126u) << "127 bytes would split a character";
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 8 + 210 + 4; ++i) {
        // The state is read before each update, so the frame right after ShowHeadline counts as
        // the first opening frame. In all 8 opening, 210 shown and 4 closing frames are seen
        // before the state returns to 0.
        states.push_back(panel.headlineState);
        panel.Update();
    }
    EXPECT_EQ(std::count(states.begin(), states.end(), 1u), 8);
    EXPECT_EQ(std::count(states.begin(), states.end(), 2u), 210);
    EXPECT_EQ(std::count(states.begin(), states.end(), 3u), 4);
    EXPECT_EQ(panel.headlineState, 0u);
}

TEST(BattleMessagePanelTest, TheSameNoticeStaysAnotherNinetyFramesAndTheSignShowsOnceReleased) {
    SetFrameStep(1);
    CBattleMessagePanel panel;
    panel.ShowTextId(300, false);
    panel.Update(); // shown
    // Eighty of the ninety shown frames pass before the same notice comes again. Without the
    // renewal it would close ten updates later, but it is still shown after eighty more. The next
    // ten complete the new ninety and start the closing, and one more update clears the id to -1.
    for (int i = 0; i < 80; ++i) panel.Update();
    panel.ShowTextId(300, false);
    for (int i = 0; i < 80; ++i) panel.Update();
    EXPECT_EQ(panel.noticeState, 2u) << "renewed while shown";
    for (int i = 0; i < 10; ++i) panel.Update();
    EXPECT_EQ(panel.noticeState, 3u);
    panel.Update();
    EXPECT_EQ(panel.noticeId, -1);
    panel.ShowTextId(301, true);
    panel.ShowTextId(301, true); // opening: nothing
    EXPECT_EQ(panel.noticeState, 1u);

    // A held sign needs two calls in this order: ReleaseSign allows it and ReleaseHeld then shows
    // it. ReleaseHeld by itself changes nothing, as signHeld staying 1 shows.
    panel.ShowSign(11, true);
    EXPECT_FALSE(panel.IsResultSignShown()) << "held";
    panel.ReleaseHeld();
    EXPECT_EQ(panel.signHeld, 1) << "still hidden";
    panel.ReleaseSign();
    panel.ReleaseHeld();
    EXPECT_TRUE(panel.IsResultSignShown());
    // The sign's frame counter runs from the moment it shows, not from the ShowSign call that held
    // it.
    panel.Update();
    EXPECT_EQ(panel.signFrames, 1u);
    panel.Reset();
    EXPECT_EQ(panel.noticeState, 0u);
    EXPECT_TRUE(panel.IsResultSignShown()) << "a reset leaves the sign";
    // The sign outlives a reset of the panel, so it takes this call to remove it.
    panel.HideSign();
    EXPECT_FALSE(panel.IsSignVisible());
}

} // namespace
