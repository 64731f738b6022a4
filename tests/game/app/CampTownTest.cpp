// The camp's markers and character talks over the town rules.
#include "TownWorld.h"

#include "game/app/town/CampMarkersTown.h"
#include "game/app/town/CampTalkTown.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/camp/CampMarkers.h"
#include "source/system/FrameStep.h"

namespace {

// Fixture that joins a marker layer to the town rules. The recorder's services are copied into a
// member, the layer is bound into that copy, and the rules then get a pointer to it, so the copy
// has to live as long as the test.
class CampTown : public TownWorld {
protected:
    void SetUp() override {
        TownWorld::SetUp();
        SetFrameStep(1);
        services = TownRecorder::Services();
        BindTownMarkers(services, &layer);
        SetTownServices(&services);
    }
    void TearDown() override {
        // Unbinding comes first, since the layer is a member and goes away with the fixture.
        BindTownMarkers(services, nullptr);
        SetCampConversation(nullptr);
        TownWorld::TearDown();
    }

    STownServices services;
    CCampMarkerLayer layer;
};

TEST_F(CampTown, SavedStoryMarkersBecomeStoryNoticesThatOnlyTheirHidingRemoves) {
    // The bit position is the marker number: bits 5 and 12 give notices 5 and 12.
    Block().words6204[0] = 1u << 5 | 1u << 12;
    Town().ApplySavedObjectFlags();
    EXPECT_EQ(layer.GetNoticeKind(5), 1);
    EXPECT_EQ(layer.GetNoticeKind(12), 1);
    layer.RemoveNotice(5, false); // a shop's visit
    EXPECT_TRUE(layer.HasNotice(5));
    // The town's own service removes the story notice that RemoveNotice with false left standing.
    services.hideMarker(5);
    EXPECT_FALSE(layer.HasNotice(5));
    BindTownMarkers(services, nullptr);
    services.showMarker(7);
    EXPECT_FALSE(layer.HasNotice(7)) << "unbound, the services do nothing";
}

TEST_F(CampTown, ACharacterTalkAsksTheTownRulesQuestionAndHandsThemTheAnswer) {
    InstallCampTalkTown();
    ASSERT_NE(GetCampConversation(), nullptr);
    Town().SetTalkMode(2);
    const std::uint32_t unit = Rec().AddUnit(2);
    CTalkWindow message;
    CUITalkYesNoWnd yesNo;
    yesNo.Setup();
    CCampCharacterTalk talk;
    talk.Open(&message, &yesNo, 2, unit);
    EXPECT_EQ(Town().GetTalkEntry(0), 125) << "the family's first talk of the list";
    talk.Update();
    EXPECT_EQ(talk.GetLineStatus(), 0);
    EXPECT_EQ(Town().GetCurrentTalk(), -1) << "the line was taken";
    // Setting advanced by hand stands for the player moving on from the shown line.
    message.textBox.advanced = 1;
    talk.Update();
    talk.Update();
    ASSERT_EQ(talk.GetState(), 2) << "the list asks its question after its last line";
    // The window is not driven here: the answer is stored as result 0, yes, and the window's
    // callback is then called directly.
    yesNo.result = 0;
    yesNo.notifyCallback(yesNo.notifyContext);
    EXPECT_EQ(Town().GetTalkEntry(0), 126) << "yes goes on with the family's next list";
    talk.Update();
    EXPECT_EQ(talk.GetState(), 0) << "and the talk with it";
    message.textBox.advanced = 1;
    talk.Update();
    talk.Update();
    talk.Update();
    EXPECT_EQ(talk.GetState(), CCampCharacterTalk::kClosed) << "no question follows the second list";
    talk.Close();
    EXPECT_EQ(Town().GetTalkEntry(0), -1) << "closing empties the list";

    // From here on there is no town manager; it is created again at the end so that the fixture's
    // tear-down finds one, as after SetUp.
    CTownManager::Destroy();
    CCampCharacterTalk alone;
    alone.Open(&message, &yesNo, 2, unit);
    alone.Update();
    EXPECT_EQ(alone.GetLineStatus(), 0) << "without a town manager the talk fails: one empty line";
    CTownManager::Create();
}

} // namespace
