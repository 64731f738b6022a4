// The story battle's deckhand on the generated data: the party side's unit that the
// scenario places on the deck of the harbour's moving ship, watched from the input's frame
// hook while the battle runs as nobody plays it (the play-through's keys up to the
// battle's first message, then none). Once the paragraphs set the ship sailing, the
// deckhand's actor is carried round the water with the deck, keeping its spot on it in the
// ship's own space. The deckhand stands some 100 m from the leader, beyond the distance at
// which the default "Character" detail gives a unit its actor, so the run takes the highest
// detail, which gives every unit in view its actor at any distance.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "tests/game/app/StoryThenQuit.h"
#include "tests/tools/datagen/UnfoughtBattleScript.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/data/SaveDataManager.h"
#include "game/ui/UIPlayLog.h"
#include "platform/InputScript.h"
#include "source/system/Random.h"
#include "tools/datagen/PlayThroughWriter.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/main/Main.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageObjectManager.h"
#include "engine/math/Math.h"
#include "platform/InputHeadless.h"
#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The scenario's deckhand and the ship it stands on (tools/datagen: battle/scenarios.txt,
// StageObjects.cpp).
constexpr std::uint32_t kDeckhandSlot = 15;
constexpr std::int32_t kMoveShipId = 87;
// Room for the paragraphs' wait before the ship sets sail and its 21-second round.
constexpr int kFrameLimit = 6000;
// A float's step some 40 km from the origin, over the round's 1,300-odd steps, and the
// actor's own settling on the deck: well inside the hull's 3 m width.
constexpr float kDeckDrift = 30.0f;

struct SDeckWatch {
    bool placed = false;     // the deckhand's actor stood on the field
    bool sailed = false;     // the ship reached its sailing state with the deckhand aboard
    bool arrived = false;    // and came back to its track's end
    Vector4 spot{};          // the deckhand's place in the ship's space as it set sail
    Vector4 start{};         // and in the world
    float worst = 0.0f;      // farthest off that spot while sailing
    float farthest = 0.0f;   // farthest from where it set out, in the world
    std::uint32_t sailingFrames = 0;
    bool quit = false;
};
SDeckWatch g_deck;

Vector4 InShipSpace(const Matrix44& world, const Vector4& p) {
    Matrix44 inverse;
    (void)Matrix44InverseCopy(&inverse, &world);
    Vector4 out;
    Vector3TransformPoint(&out, &inverse, &p);
    return out;
}

void WatchDeck(int frame) {
    SDeckWatch& w = g_deck;
    if (w.quit) return;
    if (frame > kFrameLimit || w.arrived) {
        w.quit = true;
        CMain::Instance()->SetQuitFlag(1);
        return;
    }
    const CBattle* battle = CBattle::GetInstance();
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    if (battle == nullptr || gimmicks == nullptr) return;
    const CArmy* unit = battle->GetArmyOrNull(kDeckhandSlot);
    auto* ship = dynamic_cast<CGimmickMoveShip*>(gimmicks->FindById(kMoveShipId));
    if (unit == nullptr || ship == nullptr || ship->group == nullptr || GetActorById(unit->GetActorId()) == nullptr) return;
    w.placed = true;
    const Vector4 at = GetActorPosition(unit->GetActorId());
    const Vector4 there = InShipSpace(ship->group->world, at);
    if (ship->trackPart.state == SShipTrack::kSailing) {
        if (!w.sailed) {
            w.sailed = true;
            w.spot = there;
            w.start = at;
        }
        ++w.sailingFrames;
        w.worst = std::max(w.worst, std::hypot(there.x - w.spot.x, there.y - w.spot.y, there.z - w.spot.z));
        w.farthest = std::max(w.farthest, std::hypot(at.x - w.start.x, at.z - w.start.z));
    } else if (w.sailed && ship->trackPart.state == SShipTrack::kArrived) {
        w.arrived = true;
    }
}

std::int32_t RunDeckBattle(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, kStoryBattleFightLimit);
}

void QuitTheDeckRun() { CMain::Instance()->SetQuitFlag(1); }

CGameflow* DeckBattleThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

SFlowFrameRunners g_deckRunners;

class GeneratedBattleDeck : public GeneratedDataFixture {
protected:
    // Steps counted, not timed, and one threaded step in four drawn (nothing here looks at
    // the pictures): the case costs its steps' work, not their real time.
    HeadlessStepping stepping_{4};
    void TearDown() override {
        GameSettings().Set(SettingId::Character, m_character);
        plat::SetHeadlessInputFrameHook(nullptr);
        plat::StopInputScript();
        plat::SetInputScriptQuitHandler(nullptr);
        SetGameflowFactory(nullptr);
        SetFlowFrameRunners(nullptr);
        GeneratedDataFixture::TearDown();
    }
    std::uint32_t m_character = GameSettings().Get(SettingId::Character);
};

TEST_F(GeneratedBattleDeck, TheDeckhandIsCarriedRoundTheWaterByTheSailingShip) {
    // The stage's models need a device: the recording one, in a headless window.
    HeadlessNullGpuWindow window("BATTLE_DECK");
    ASSERT_TRUE(window.made);
    g_deck = SDeckWatch{};
    g_deckRunners = DefaultFlowFrameRunners();
    g_deckRunners.runBattleScene = RunDeckBattle;
    g_deckRunners.runCampScene = nullptr;
    ASSERT_TRUE(CMain::Instance()->Init());
    GameSettings().Set(SettingId::Character, 0);
    // A new game's party: its leader is player 0 on the field.
    CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
    SetFlowFrameRunners(&g_deckRunners);
    const std::string text = datagentest::CutToTheUnfoughtBattle(datagen::PlayThroughBattleFightScript()).text;
    plat::InputScript script;
    plat::InputScriptError error;
    ASSERT_TRUE(plat::ParseInputScript(text.data(), text.size(), &script, &error));
    plat::SetInputScriptQuitHandler(QuitTheDeckRun);
    SetRandomState(1);
    plat::StartInputScript(script);
    plat::SetHeadlessInputFrameHook(WatchDeck);
    SetGameflowFactory(DeckBattleThenQuit);
    CMain::Instance()->RunFlows();
    plat::SetHeadlessInputFrameHook(nullptr);
    plat::StopInputScript();
    plat::SetInputScriptQuitHandler(nullptr);
    SetGameflowFactory(nullptr);
    SetFlowFrameRunners(nullptr);
    CMain::Instance()->Term();
    const SDeckWatch& w = g_deck;
    ASSERT_TRUE(w.placed) << "the deckhand's actor took the field";
    ASSERT_TRUE(w.sailed) << "the ship set sail with the deckhand aboard";
    EXPECT_TRUE(w.arrived) << "and sailed its whole track";
    EXPECT_GT(w.sailingFrames, 600u);
    // The hull's top lies 160 above its keel in the ship's space: the deckhand was placed
    // on it, not on the sea's floor inside the hull.
    EXPECT_NEAR(w.spot.y, 160.0f, 5.0f) << "the deckhand stands on the deck's top";
    EXPECT_LT(w.worst, kDeckDrift) << "the deckhand kept its spot on the deck";
    EXPECT_GT(w.farthest, 2500.0f) << "and went round the water with it";
    RecordProperty("worst_off_deck", std::to_string(w.worst));
    RecordProperty("farthest", std::to_string(w.farthest));
}

} // namespace
