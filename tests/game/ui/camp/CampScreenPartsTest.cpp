// The camp main screen over its real neighbours: the world map singleton, the three
// conversations on the camp's own windows, and the field's marker layer, party panel
// and notice box.
#include "CampFixture.h"

#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/prim/PrimDrawList.h"
#include "platform/InputHeadless.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/FlatHudView.h"
#include "tests/game/ui/HudSheetStandIn.h"

#include <gtest/gtest.h>

namespace {

using camptest::CampFixture;

// The world map's pad is the test's: cancel on request, the rest neutral.
class CancellingMapScene final : public IWorldMapScene {
public:
    SWorldMapPad ReadPad() override {
        SWorldMapPad pad;
        pad.cancel = cancel;
        return pad;
    }
    bool cancel = false;
};

class CampScreenPartsTest : public CampFixture {
protected:
    void SetUp() override {
        CampFixture::SetUp();
        SetFrameStep(1);
        SetUIViewQuery(FlatHudView);
        CommonSheet = EmptyHudSheet();
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        CUIWorldMapShow::Create();
        CUIWorldMapShow::GetInstance()->SetScene(&scene);
        // The camp set up again over the real parts.
        SetCampMainParts(&real);
        camp->Term();
        camp->Init();
        camp->InitPartySlots();
    }
    void TearDown() override {
        CUIWorldMapShow::Destroy();
        CPrimDrawList::Destroy();
        CommonSheet = nullptr;
        SetUIViewQuery(nullptr);
        CampFixture::TearDown();
    }
    bool RunUntilMode(std::int32_t mode, int limit = 200) {
        for (int i = 0; i < limit && camp->GetMode() != mode; ++i) Frame();
        return camp->GetMode() == mode;
    }
    std::int32_t MapState() const { return real.GetWorldMapState(); }
    // The leader walks into stage 51's departure region; the prompt's lead-in shows in
    // the camp's message window, then the question is asked.
    bool AskDeparture() {
        UseStage(51);
        MoveLeader(9000.0f, 15500.0f, 0.0f);
        Frame();
        if (!RunUntilMode(CUICampMain::kDeparture, 3) || real.GetDeparturePrompt().GetState() != 0) return false;
        camp->GetMessageWindow().textBox.pageDone = 1;
        Frame();
        Frame();
        return real.GetDeparturePrompt().GetState() == 1;
    }

    CCampScreenParts& real = GetCampScreenParts();
    CancellingMapScene scene;
    CPrimDrawList* list = nullptr;
};

TEST_F(CampScreenPartsTest, TheSignpostOpensTheWorldMapWhoseCancelBringsTheFieldBack) {
    Frame();
    ASSERT_EQ(camp->GetMode(), CUICampMain::kField);
    MoveLeader(14000.0f, 10600.0f, 0.0f); // the stage 52 signpost ahead
    Frame();
    ASSERT_TRUE(camp->IsSignpostAhead());
    Decide();
    EXPECT_EQ(CUIWorldMapShow::GetInstance()->GetNextState(), 0u) << "decide starts the map";
    ASSERT_TRUE(RunUntilMode(CUICampMain::kMapOpen));
    ASSERT_TRUE(RunUntilMode(CUICampMain::kMapOpen));
    for (int i = 0; i < 400 && MapState() != 9; ++i) Frame();
    ASSERT_EQ(MapState(), 9) << "the map's own flow reaches its selection";
    scene.cancel = true;
    Frame();
    scene.cancel = false;
    ASSERT_TRUE(RunUntilMode(CUICampMain::kField, 400));
    EXPECT_EQ(MapState(), -1) << "a map left without a battle is stopped";
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1) << "nothing was chosen";
}

// Sprites of the first block queued on the layer that write depth (the map's picture is
// the first block it queues: four tiles).
std::uint32_t PictureDepthWrites(std::uint32_t layer) {
    const CPrimDrawList* list = CPrimDrawList::Get();
    for (std::uint32_t i = 0; list != nullptr && i < list->Count(); ++i) {
        const CPrimDrawList::Entry& entry = list->Entries()[i];
        if (entry.first == nullptr || entry.layer != layer) continue;
        const auto* sprite = reinterpret_cast<const CPrimSprt*>(entry.first);
        const auto* end = reinterpret_cast<const CPrimSprt*>(entry.end);
        std::uint32_t writes = 0;
        for (; sprite < end; ++sprite) writes += sprite->DepthWrite() ? 1u : 0u;
        return writes;
    }
    return 0;
}

// Once battle flag 30 stands the scene draws the movie layer inside the view, under the
// effects: the open map's picture goes there and the rest of the map stays with the HUD's
// screen pass; before the flag (and without it) the whole map is the screen pass's.
TEST_F(CampScreenPartsTest, TheOpenMapsPictureLiesInTheViewOnceFlag30Stands) {
    Frame();
    MoveLeader(14000.0f, 10600.0f, 0.0f);
    Frame();
    ASSERT_TRUE(camp->IsSignpostAhead());
    Decide();
    ASSERT_TRUE(RunUntilMode(CUICampMain::kMapOpen));
    for (int i = 0; i < 400 && MapState() != 9; ++i) Frame();
    ASSERT_EQ(MapState(), 9);
    struct SCase {
        bool flag30;
        std::uint32_t movieEntries;
    };
    for (const SCase c : {SCase{false, 0u}, SCase{true, 1u}}) {
        env.SetFlags((1ull << 29) | (c.flag30 ? 1ull << 30 : 0));
        list->ResetQueue();
        list->SetDefaultLayer(4);
        camp->Draw();
        EXPECT_EQ(list->GetQueued(CPrimDrawList::kMovieLayer), c.movieEntries) << "flag 30 " << c.flag30;
        // The plates, icons, cursor and frame above it in either case.
        EXPECT_GE(list->GetQueued(4), 4u) << "flag 30 " << c.flag30;
        // In the view the picture is the field's backdrop: a depth it wrote would hide the
        // map's effects, drawn after it against the view's depth.
        if (c.flag30) {
            EXPECT_EQ(PictureDepthWrites(CPrimDrawList::kMovieLayer), 0u);
        }
    }
    // The story screens draw the map in their own pass, never in a view; there the picture
    // is a sprite like any other and writes its depth.
    list->ResetQueue();
    list->SetDefaultLayer(4);
    CUIWorldMapShow::GetInstance()->Draw();
    EXPECT_EQ(list->GetQueued(CPrimDrawList::kMovieLayer), 0u);
    EXPECT_EQ(PictureDepthWrites(4), 4u) << "the first block of the pass is the picture's four tiles";
}

TEST_F(CampScreenPartsTest, TheDeparturePromptAsksOnTheCampsWindowsAndYesLeaves) {
    ASSERT_TRUE(AskDeparture());
    const CCampDeparturePrompt& prompt = real.GetDeparturePrompt();
    CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
    ASSERT_NE(yesNo.notifyCallback, nullptr) << "the prompt asks through the camp's yes/no window";
    EXPECT_TRUE(yesNo.hasFocus);
    yesNo.result = 0;
    yesNo.notifyCallback(yesNo.notifyContext);
    ASSERT_TRUE(RunUntilMode(CUICampMain::kDeparting, 5));
    EXPECT_EQ(yesNo.notifyCallback, nullptr) << "closed with its answer";
    EXPECT_TRUE(prompt.IsDone() && prompt.GetAnswer());
}

TEST_F(CampScreenPartsTest, NoToTheDeparturePromptWalksTheLeaderOutWithTheCampsHeading) {
    ASSERT_TRUE(AskDeparture());
    CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
    ASSERT_NE(yesNo.notifyCallback, nullptr);
    yesNo.result = -1; // cancel counts as no
    yesNo.notifyCallback(yesNo.notifyContext);
    Frame();
    float yaw = 0.0f;
    EXPECT_TRUE(camp->GetDepartureHeading(&yaw)) << "the camp walks the leader while the prompt waits";
    EXPECT_EQ(GetCampMain()->walkInStep, 5u);
    MoveLeader(9600.0f, 15000.0f, 0.0f);
    ASSERT_TRUE(RunUntilMode(CUICampMain::kField, 5));
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1);
}

TEST_F(CampScreenPartsTest, ATalkThatCannotStartSaysOneEmptyLineInTheCampsWindowAndEnds) {
    MoveLeader(0.0f, 0.0f, 0.0f);
    PlaceUnit(7, 12, 0.0f, 200.0f, 0.0f); // a party member ahead, no keeper
    Frame();
    ASSERT_EQ(camp->GetTalkUnit(), 7u);
    Decide();
    ASSERT_TRUE(RunUntilMode(CUICampMain::kConversation, 3));
    Frame();
    const CCampCharacterTalk& talk = real.GetCharacterTalk();
    EXPECT_EQ(talk.GetState(), 0);
    EXPECT_EQ(talk.GetFamilyId(), 12);
    EXPECT_EQ(camp->GetMessageWindow().interactive, 0) << "the empty line does not wait";
    camp->GetMessageWindow().textBox.advanced = 1;
    ASSERT_TRUE(RunUntilMode(CUICampMain::kField, 5));
    EXPECT_EQ(talk.GetState(), CCampCharacterTalk::kClosed);
}

TEST_F(CampScreenPartsTest, TheMusicBoxWritesTheCampMusicTheCampThenPlays) {
    UseSaveData();
    save->Reset();
    save->headBytes6196[6] = 11;
    save->campMusic = 24;
    MoveLeader(9470.0f, 11385.0f, 0.0f);
    Frame();
    ASSERT_TRUE(camp->IsMusicBoxAhead());
    Decide();
    ASSERT_TRUE(RunUntilMode(CUICampMain::kMusicBox, 3));
    camp->GetMessageWindow().textBox.pageDone = 1;
    Frame();
    Frame();
    CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
    ASSERT_NE(yesNo.notifyCallback, nullptr);
    yesNo.result = 1; // no: the music stays
    yesNo.notifyCallback(yesNo.notifyContext);
    ASSERT_TRUE(RunUntilMode(CUICampMain::kField, 5));
    EXPECT_EQ(camp->GetPendingCampMusic(), 24) << "the save's word, read on the way out";
    save->campMusic = -1;
    EXPECT_EQ(real.GetCampMusicWord(), 0xFFFFFFFFu) << "a new save's none reads as 240 or more";
}

TEST_F(CampScreenPartsTest, TheFieldDrawsTheMarkerOverTheKeeperAndThePartyPanel) {
    UseSaveData();
    save->Reset();
    MoveLeader(0.0f, 0.0f, 0.0f);
    Keeper(0).SetPosition(Vector4{0.0f, 0.0f, 300.0f, 1.0f});
    Frame();
    ASSERT_EQ(camp->GetTalkUnit(), kKeeperSlot);
    EXPECT_EQ(real.GetMarkers().GetTargetUnit(), kKeeperSlot);
    EXPECT_TRUE(real.GetMarkers().IsShown());
    EXPECT_GT(real.GetMarkers().GetBobTimer(), 0u) << "the field's update steps the marker";
    list->ResetQueue();
    camp->Draw();
    EXPECT_GE(list->Count(), 1u) << "the marker is drawn with the field";
    const std::uint32_t withMarker = list->Count();
    EXPECT_EQ(real.GetPartyPanel().GetLeaderId(), -1) << "an empty party shows no faces";

    MoveLeader(0.0f, 0.0f, 3.14159f); // turned away: no target
    Frame();
    EXPECT_FALSE(real.GetMarkers().IsShown());
    list->ResetQueue();
    camp->Draw();
    EXPECT_LT(list->Count(), withMarker);
}

} // namespace
