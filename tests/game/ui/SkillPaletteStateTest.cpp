#include "game/sound/SoundPlay.h"
#include "game/ui/hud/SkillPalette.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/HudPartyStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<std::uint32_t> g_paletteSounds;
void HearPaletteSound(std::uint32_t id) { g_paletteSounds.push_back(id); }

class SkillPaletteStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One frame per update, so the update counts in these tests are also frame counts.
        SetFrameStep(1);
        party.AddMember(10, 0);
        // 25 MP pays for the skills costing 10 and 20 but not for the one costing 40.
        party.members[10].mp = 25;
        // Slot 0 charges through skills 5, 6 and 7 (costs 10, 20, 40); slot 1 holds 8, 9.
        const std::int32_t slot0[3] = {5, 6, 7}, slot1[3] = {8, 9, 250};
        for (int l = 0; l < 3; ++l) {
            party.panel[0][l] = slot0[l];
            party.panel[1][l] = slot1[l];
        }
        party.costs = {{5, 10}, {6, 20}, {7, 40}};
        party.skillInputActive = true;
        party.performing = 5;
        // The party has to be registered before the first update, which reads the unit from it.
        SetHudParty(&party);
        palette->Reset();
        palette->Update(); // takes the unit in; a new unit resets the slots
        g_paletteSounds.clear();
        SetFixedSoundObserver(HearPaletteSound);
    }
    void TearDown() override {
        // The observer and the party pointer are cleared before the fixture's members are
        // destroyed, so neither stays registered afterwards.
        SetFixedSoundObserver(nullptr);
        SetHudParty(nullptr);
    }
    // Writes the input again before each update, so the slot counts as held throughout, whatever
    // an update does to these fields.
    void Hold(std::uint32_t slot, int updates) {
        for (int k = 0; k < updates; ++k) {
            palette->enabled = 1;
            palette->slots[slot].held = 1;
            palette->Update();
        }
    }
    // Declared before the palette and therefore destroyed after it.
    HudPartyStandIn party;
    std::unique_ptr<CSkillPalette> palette = std::make_unique<CSkillPalette>();
};

TEST_F(SkillPaletteStateTest, ChargingStopsAtTheLevelTheMpAffordsUnlessInBurst) {
    // Levels count from 0. With 25 MP the 20-point skill is affordable and the 40-point one is
    // not, so charging ends at level 1. With 5 MP even the first skill is too dear, yet level 0
    // still fills; in burst the MP does not limit the level.
    const struct {
        std::int32_t mp;
        bool burst;
        std::int32_t level;
    } cases[] = {{25, false, 1}, {45, false, 2}, {5, false, 0}, {5, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mp << (c.burst ? " in burst" : ""));
        party.members[10].mp = c.mp;
        party.members[10].gaugeFullInBurst = c.burst;
        palette->Reset();
        Hold(0, 60);
        EXPECT_EQ(palette->slots[0].level, c.level);
        EXPECT_FLOAT_EQ(palette->slots[0].charge, 1.0f) << "held full at the last level reached";
        EXPECT_EQ(palette->input.shown, 0);
        EXPECT_TRUE(palette->charging);
    }
}

TEST_F(SkillPaletteStateTest, ASlotChargesOnlyWhileTheActorPerformsItsSkill) {
    // A negative charge means the slot is not charging at all; 0 is already a started charge.
    party.performing = 7; // slot 0's third level
    Hold(0, 3);
    EXPECT_LT(palette->slots[0].charge, 0.0f) << "an ordinary slot answers only to its first skill";
    party.slotKinds[0] = 3;
    Hold(0, 3);
    EXPECT_GE(palette->slots[0].charge, 0.0f) << "a slot of separate skills answers to any of them";
}

TEST_F(SkillPaletteStateTest, WhileOneSlotIsShownTheOthersFallBackAndDoNotCharge) {
    party.performing = 5;
    palette->slots[1].charge = 0.5f;
    palette->slots[1].level = 1;
    Hold(0, 1);
    EXPECT_EQ(palette->input.shown, 0);
    EXPECT_FLOAT_EQ(palette->slots[1].charge, -1.0f);
    EXPECT_EQ(palette->slots[1].level, 0);
    party.performing = 8; // slot 1's skill, but slot 0 was shown
    // Slot 1 is held too and its own skill is performed, so what keeps it at -1 is that slot 0 was
    // already shown.
    palette->slots[1].held = 1;
    Hold(0, 1);
    EXPECT_FLOAT_EQ(palette->slots[1].charge, -1.0f);
}

TEST_F(SkillPaletteStateTest, ReleaseLingersAndReopeningThereReplaysNoOpening) {
    Hold(0, 20);
    EXPECT_EQ(g_paletteSounds, (std::vector<std::uint32_t>{25}));
    party.skillInputActive = false;
    palette->enabled = 0;
    palette->slots[0].held = 0;
    int visible = 0;
    // Counts the updates after which the palette is still visible; the limit of 100 ends the loop
    // if it never closes.
    while (palette->visible && visible < 100) {
        palette->Update();
        visible += palette->visible;
    }
    EXPECT_EQ(visible, 15) << "the release update and 14 lingering ones";
    EXPECT_EQ(palette->enabled, 0);

    party.skillInputActive = true;
    // The palette had closed completely, so this is a real opening and plays the second sound. The
    // release and five updates that follow stay within the 14 lingering ones, so the third hold
    // continues the frame count and adds no sound.
    Hold(0, 5);
    party.skillInputActive = false;
    palette->enabled = 0;
    palette->slots[0].held = 0;
    for (int k = 0; k < 5; ++k) palette->Update();
    const std::int32_t frame = palette->frame;
    party.skillInputActive = true;
    Hold(0, 1);
    EXPECT_EQ(palette->frame, frame + 1) << "reopened while lingering";
    EXPECT_EQ(g_paletteSounds.size(), 2u);
}

TEST_F(SkillPaletteStateTest, AUsedSkillKeepsItsSlotShownForThirtyFrames) {
    Hold(0, 15);
    palette->MarkSkillUsed(99);
    EXPECT_EQ(palette->coolDown, 0) << "no slot holds the skill";
    // Skill 6 is the second level of slot 0, so a use is matched against all levels of a slot and
    // not just its first.
    palette->MarkSkillUsed(6);
    EXPECT_EQ(palette->slots[0].useTimer, 0);
    EXPECT_EQ(palette->coolDown, 60);
    party.skillInputActive = false;
    palette->enabled = 0;
    palette->slots[0].held = 0;
    const std::int32_t level = palette->slots[0].level;
    // 29 updates leave the use running and the thirtieth ends it, dropping the charge. Lingering
    // starts from 14 on the update after that, not during the use.
    for (int k = 0; k < 29; ++k) palette->Update();
    EXPECT_EQ(palette->slots[0].level, level);
    EXPECT_EQ(palette->linger, -1) << "still open by the use";
    palette->Update();
    EXPECT_EQ(palette->slots[0].useTimer, -1);
    EXPECT_FLOAT_EQ(palette->slots[0].charge, -1.0f);
    palette->Update();
    EXPECT_EQ(palette->linger, 14);
}

} // namespace
