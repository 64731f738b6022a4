#include "game/sound/SoundPlay.h"
#include "game/ui/hud/ObjectiveAnnouncement.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tests/game/ui/HudPartyStandIn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint32_t> g_announcementSounds;
void HearAnnouncement(std::uint32_t id) { g_announcementSounds.push_back(id); }

TEST(ObjectiveAnnouncementPose, ThePiecesFollowTheirRamps) {
    // Values between the corners pin slopes and rounding. The band grows 268 a frame, so frame 7
    // gives 20 + 7 * 268 = 1896, and it holds at 6720 from frame 25.
    const struct {
        std::int32_t t;
        float band;
        std::int32_t line;
        float glow, sign, signAlpha;
        std::int32_t text;
    } cases[] = {
        {0, 20, 128, 0, 11.15f, 0, 0},          {7, 1896, 255, 0, 8.28f, 0, 0},
        {15, 4040, 189, 0, 5.0f, 0.2f, 0},   {25, 6720, 106, 0, 0.9f, 1, 0},
        {28, 6720, 82, 1.83333f, 0.95f, 1, 0},  {31, 6720, 57, 2.125f, 1, 1, 0},
        {38, 6720, 0, 2, 1, 1, 0},              {64, 6720, 0, 2, 1, 1, 122},
        {65, 6720, 0, 2, 1, 1, 132},            {295, 6720, 0, 2, 1, 0.5f, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const SAnnouncementPose p = AnnouncementPose(c.t);
        // Floats near 6720 lie about 0.0005 apart, so this tolerance is wider than the others.
        EXPECT_NEAR(p.bandWidth, c.band, 1e-3f);
        EXPECT_EQ(p.lineAlpha, c.line);
        EXPECT_NEAR(p.glowScale, c.glow, 1e-4f);
        EXPECT_NEAR(p.signScale, c.sign, 1e-4f);
        EXPECT_NEAR(p.signAlpha, c.signAlpha, 1e-4f);
        EXPECT_EQ(p.textAlpha, c.text);
    }
}

class ObjectiveAnnouncementTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameStep(1);
        SetRandomState(7);
        party.AddMember(10, 3);
        SetHudParty(&party);
        // The list is global and outlives each test, so earlier ids must go.
        g_announcementSounds.clear();
        SetFixedSoundObserver(HearAnnouncement);
    }
    void TearDown() override {
        SetFixedSoundObserver(nullptr);
        // The party dies with the fixture, so the HUD must not keep its address.
        SetHudParty(nullptr);
    }
    HudPartyStandIn party;
    CObjectiveAnnouncement a;
};

TEST_F(ObjectiveAnnouncementTest, TheVoiceFollowsAHundredFramesAfterTheFirstUpdateAndTheMessagePanelFreezesIt) {
    a.StartObjectiveAnnouncement(true);
    for (int k = 0; k < 5; ++k) a.Update(true);
    EXPECT_EQ(a.timer, 0u) << "frozen while the message panel shows a box";
    EXPECT_TRUE(g_announcementSounds.empty());
    for (int k = 0; k < 101; ++k) a.Update(false);
    EXPECT_EQ(g_announcementSounds, (std::vector<std::uint32_t>{14}));
    EXPECT_TRUE(party.voices.empty());
    a.Update(false);
    ASSERT_EQ(party.voices.size(), 1u);
    // Either kind passes; only the member's family is fixed.
    EXPECT_TRUE(party.voices[0].kind == 11 || party.voices[0].kind == 12);
    EXPECT_EQ(party.voices[0].familyId, 3);
    for (int k = 0; k < 300; ++k) a.Update(false);
    EXPECT_EQ(a.shown, 0);
    EXPECT_EQ(party.voices.size(), 1u);
}

TEST_F(ObjectiveAnnouncementTest, WithoutItsVoiceFlagNoVoiceAndItEndsAtThreeHundredFrames) {
    a.StartObjectiveAnnouncement(false);
    // Update 300 still shows it; update 301 ends it.
    for (int k = 0; k < 300; ++k) a.Update(false);
    EXPECT_EQ(a.shown, 1);
    a.Update(false);
    EXPECT_EQ(a.shown, 0);
    EXPECT_TRUE(party.voices.empty());
}

} // namespace
