/*
 * Drives the arms-operation HUD with a test-made world and a flat view, then reads the display's
 * fields to see what each pass decided. The fixture installs the world, the view query and the
 * frame step as global services; a test edits the world's fields, calls Show, Update or a draw,
 * and checks the outcome. Update advances the times by the frame step and fills the unit list,
 * DrawWorld places the rings, and DrawScreen places the reticle and the commander arrow. A world
 * point (x, y) lands at screen (960 + x, 540 - y) here.
 */
#include "game/ui/hud/ArmsOperateDisplay.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"

#include "tests/game/ui/FlatHudView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Player 0's side as a list of slots; a slot is an arms unit when it is listed in arms.
class ArmsWorld : public IHudArmsUnits {
public:
    bool GetArmsState(std::uint32_t slot, SArmsState& out) const override {
        // The operated slot answers with the state a test has set, even when its number is below
        // 100 (the tests operate slot 7); another slot answers with a default state if it is an
        // arms unit and fails otherwise.
        if (slot != operated) return IsArmsUnit(slot) ? (out = SArmsState{}, true) : false;
        out = state;
        return true;
    }
    std::uint32_t GetSideUnitCount() const override { return static_cast<std::uint32_t>(side.size()); }
    std::uint32_t GetSideUnit(std::uint32_t i) const override { return side[i]; }
    bool IsArmsUnit(std::uint32_t slot) const override { return slot >= 100; }
    bool GetFirstAnchor(std::uint32_t, float out[3]) const override {
        out[0] = out[1] = out[2] = 0.0f;
        return true;
    }
    bool GetCommander(SCommander& out) const override {
        out = commander;
        return hasCommander;
    }
    bool GetPlayerAimPosition(float out[3]) const override {
        out[0] = 100.0f, out[1] = -40.0f, out[2] = 0.0f;
        return true;
    }
    std::vector<std::uint32_t> side;
    std::uint32_t operated = 536;
    SArmsState state;
    SCommander commander;
    bool hasCommander = true;
};

class ArmsOperateDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHudArmsUnits(&world);
        SetUIViewQuery(FlatHudView);
        SetFrameStep(1);
    }
    void TearDown() override {
        // The world dies with the fixture, so the global pointer to it is dropped first; the frame
        // step is global too and goes back to 1 for later tests.
        SetHudArmsUnits(nullptr);
        SetUIViewQuery(nullptr);
        SetFrameStep(1);
    }
    ArmsWorld world;
    CArmsOperateDisplay display;
};

TEST_F(ArmsOperateDisplayTest, OnlyTheFirstSixteenArmsUnitsOfTheSideGetRings) {
    world.side = {3, 100, 4};
    // The side now holds 3, 100, 4, 101 to 116. Slots 3 and 4 are skipped without using up an
    // entry, so the sixteen entries hold 100 to 115.
    for (std::uint32_t i = 1; i <= 16; ++i) world.side.push_back(100 + i); // 17 arms units in all
    SetFrameStep(2);
    display.Update();
    EXPECT_EQ(display.armsList[0], 100u);
    EXPECT_EQ(display.armsList[15], 115u); // 116 is the 17th
    EXPECT_EQ(display.overviewTime, 2u);
    display.DrawWorld();
    EXPECT_FALSE(display.rings[15].frame.IsHidden());
    EXPECT_FLOAT_EQ((display.rings[0].frame.rect[0] + display.rings[0].frame.rect[2]) / 2.0f, 960.0f);
    // With no arms unit left, the first entry must stop naming slot 100 and the ring drawn for it
    // must be hidden again.
    world.side = {3, 4};
    display.Update();
    EXPECT_EQ(display.armsList[0], 536u);
    EXPECT_EQ(display.overviewTime, 2u); // nothing listed: the time waits
    display.DrawWorld();
    EXPECT_TRUE(display.rings[0].frame.IsHidden());
}

// Each case is a charge state seen through two updates of three frames, which is why a running
// time reads 6. A gauge of 1 out of 4 gives 0.25, and -1 means no gauge is shown. Record 2 at 40
// percent goes by the charges left and ignores usableCharge, while the same record at 50 percent
// goes by the gauge like a unit without a record.
TEST_F(ArmsOperateDisplayTest, TheOperatedUnitsChargesDecideItsGaugeAndUsableTime) {
    struct Case {
        const char* name;
        std::int32_t recordId, percent, charges;
        bool usableCharge;
        float ratio;
        bool notUsable;
    } cases[] = {
        {"empty", -1, 100, 0, false, -1.0f, true},
        {"charging", -1, 100, 3, false, 0.25f, true},
        {"ready", -1, 100, 3, true, 0.25f, false},
        {"quick reload, charges left", 2, 40, 3, false, -1.0f, false},
        {"quick reload, empty", 2, 40, 0, false, -1.0f, true},
        {"slow reload record", 2, 50, 3, true, 0.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The times add up across updates, so without a reset the second case would read 12
        // instead of 6.
        display.Reset();
        world.operated = 7;
        world.state = IHudArmsUnits::SArmsState{};
        world.state.armsKind = true;
        world.state.recordId = c.recordId;
        world.state.recordPercent = c.percent;
        world.state.charges = c.charges;
        world.state.hasGauge = true;
        world.state.gaugeCurrent = 1.0f;
        world.state.gaugeTotal = 4.0f;
        world.state.usableCharge = c.usableCharge;
        display.Show(7);
        SetFrameStep(3);
        display.Update();
        display.Update();
        EXPECT_FLOAT_EQ(display.reloadRatio, c.ratio);
        EXPECT_EQ(display.notUsable != 0, c.notUsable);
        EXPECT_EQ(display.usableTime, c.notUsable ? 0u : 6u);
        EXPECT_EQ(display.shownTime, 6u);
    }
    // Shown again, the usable time starts over while the shown time runs on.
    display.Show(7);
    EXPECT_EQ(display.usableTime, 0u);
    EXPECT_EQ(display.shownTime, 6u);
    display.Hide();
    EXPECT_EQ(display.shown, 0);
}

// The commander stays monster 12 throughout; a case changes its place, kind or state. An x of 5000
// maps to screen x 5960, far past the right side, and kinds 1 and 2 count as monsters while 3 does
// not. An arrowMonster of -1 means no arrow, and the arrow picture is then hidden.
TEST_F(ArmsOperateDisplayTest, TheCommanderArrowShowsOnlyForAnOffScreenMonster) {
    struct Case {
        const char* name;
        float x;
        std::uint32_t kind;
        bool held, character;
        std::int32_t monster;
        bool left;
    } cases[] = {
        {"to the right", 5000.0f, 1, false, true, 12, false},
        {"to the left", -5000.0f, 2, false, true, 12, true},
        {"on screen", 200.0f, 1, false, true, -1, false},
        {"not a monster", 5000.0f, 3, false, true, -1, false},
        {"held", 5000.0f, 1, true, true, -1, false},
        {"not a character", 5000.0f, 1, false, false, -1, false},
    };
    display.Show(536);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.commander = IHudArmsUnits::SCommander{};
        world.commander.present = true;
        world.commander.held = c.held;
        world.commander.character = c.character;
        world.commander.position[0] = c.x;
        world.commander.typeKind = c.kind;
        world.commander.monsterId = 12;
        display.DrawScreen();
        EXPECT_EQ(display.arrowMonster, c.monster);
        EXPECT_EQ(display.arrowToLeft, c.left);
        EXPECT_EQ(display.view.arrow.arrow.IsHidden(), c.monster < 0);
    }
    // Above the screen is not off it: only the sides and the depth count.
    world.commander.held = false;
    world.commander.character = true;
    world.commander.position[0] = 0.0f;
    // This puts the point at screen y 5540, outside the 1080 rows, while its x stays in the middle
    // at 960.
    world.commander.position[1] = -5000.0f;
    display.DrawScreen();
    EXPECT_EQ(display.arrowMonster, -1);
}

TEST_F(ArmsOperateDisplayTest, TheReticleFollowsTheAimWhileTheUnitStandsInTheField) {
    world.operated = 7;
    world.state.armsKind = true;
    world.state.charges = 1;
    world.state.usableCharge = true;
    display.Show(7);
    display.Update();
    display.DrawScreen();
    // The pointer refers to the live rectangle, so the checks after the second draw read the new
    // position without fetching it again.
    const float* r = display.view.reticle.reticle.rect;
    EXPECT_FLOAT_EQ((r[0] + r[2]) / 2.0f, 960.0f);
    // With fieldState at 0 the reticle stood at the centre; at 1 it goes to the aim point (100,
    // -40), which is screen (1060, 580).
    world.state.fieldState = 1;
    display.DrawScreen();
    EXPECT_FLOAT_EQ((r[0] + r[2]) / 2.0f, 1060.0f);
    EXPECT_FLOAT_EQ((r[1] + r[3]) / 2.0f, 580.0f);
}

TEST(ArmsHorizontalAngle, LeftOfTheViewIsPositive) {
    const float camera[3] = {0.0f, 0.0f, 0.0f}, ahead[3] = {0.0f, 0.0f, 1.0f};
    // The last point lies behind and slightly to the right, so its angle is about -3.04: still
    // negative like the right side, and just short of -pi.
    const float left[3] = {-1.0f, 0.0f, 0.0f}, right[3] = {1.0f, 0.0f, 0.0f}, behind[3] = {0.1f, 0.0f, -1.0f};
    EXPECT_NEAR(ArmsHorizontalAngle(camera, ahead, left), 1.5707963f, 1e-5f);
    EXPECT_NEAR(ArmsHorizontalAngle(camera, ahead, right), -1.5707963f, 1e-5f);
    EXPECT_LT(ArmsHorizontalAngle(camera, ahead, behind), -3.0f); // wrapped, not past -pi
}

} // namespace
