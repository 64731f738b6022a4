#include "game/data/CharacterFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/ui/Curves2D.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/FieldMarkLayer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/StatusPopups.h"
#include "game/ui/hud/TargetPointer.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tools/fixtures/StoredRecords.h"
#include "tests/game/ui/HudViewStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Units 0..7: 0 and 1 on the player's side, the rest enemies, all present with actors
// whose reference joints stand 2,000 units in front of the camera.
class PopupUnits : public IHudUnits {
public:
    // The range check comes before the array access because the tests also use unit 536, which
    // stands for no unit and lies far past the eight flags.
    bool IsPresent(std::uint32_t slot) const override { return slot < 8 && present[slot]; }
    bool IsDisplayable(std::uint32_t slot) const override { return slot < 8; }
    std::uint32_t GetSide(std::uint32_t slot) const override { return slot < 2 ? 0 : 1; }
    bool GetReferenceJoint(std::uint32_t slot, float out[3]) const override {
        if (slot >= 8) return false;
        // The joints stand 100 apart in x, so a unit's place can be told from its number: unit 7
        // is at 700. A slot past the table answers false and leaves out unwritten.
        out[0] = 100.0f * static_cast<float>(slot);
        out[1] = 0.0f;
        out[2] = 2000.0f;
        return true;
    }
    // Unit 7 is monster 42, which has a personal record; unit 6 is monster 43, whose
    // record is no personal one.
    std::int32_t GetMonsterId(std::uint32_t slot) const override { return slot == 7 ? 42 : slot == 6 ? 43 : -1; }
    bool KeepsPopupDepth(std::uint32_t) const override { return false; }
    std::uint32_t GetPlayerUnit() const override { return player; }
    std::uint32_t GetPartyUnit(std::uint32_t partySlot) const override { return partySlot < 2 ? partySlot : 536; }
    bool GetPosition(std::uint32_t slot, float out[3]) const override {
        if (!GetReferenceJoint(slot, out)) return false;
        out[1] = 0.0f;
        return true;
    }
    std::uint32_t GetLockOnUnit() const override { return lockOn; }
    // Unit 1 alone can be switched to, which is why only party place 1 gets a marker in the
    // highlight test.
    bool IsSwitchable(std::uint32_t slot) const override { return slot == 1; }
    std::uint32_t lockOn = 536;
    // The ground steps up to 50 beyond z 5000, so a height taken from the ground can be told from
    // a constant one.
    float GetGroundHeight(float, float z) const override { return z > 5000.0f ? 50.0f : 0.0f; }
    std::uint32_t player = 536;
    bool present[8] = {true, true, true, true, true, true, true, true};
};

class DamagePopupLayerTest : public SystemHeapTest {
protected:
    void SetUp() override {
        // The base set-up runs before the tables are created and its tear-down after they are
        // destroyed. Keep this nesting when adding global state here.
        SystemHeapTest::SetUp();
        SetFrameStep(1);
        SetHudUnits(&units);
        SetUIViewQuery(ForwardHudView);
        layer = std::make_unique<CDamagePopupLayer>();
        // Monsters 42..46 name personal records 5..9; only 5 is a whole personal record
        // (6 lacks its byte, 7 is past the ids, 8 is missing, 9 has family 100).
        CAllMonsterData::Create();
        fixtures::Bytes monsters;
        for (std::int16_t id = 42; id <= 46; ++id) {
            CMonsterData m{};
            m.Reset();
            m.id = id;
            // The word names the personal record: 42 gives 5, 43 gives 6, 45 gives 8 and 46 gives
            // 9, while 44 is sent to 150.
            m.words[32 - 4] = static_cast<std::int16_t>(id == 44 ? 150 : id - 37);
            // The records are written out as bytes and read back through the tables' own reading,
            // so the tests depend on the stored form as well as on the fields.
            fixtures::Append(monsters, fixtures::WriteRecord(m));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), monsters));
        CAllPersonalFixData::Create();
        fixtures::Bytes personals;
        // Id, family and flag of the three records present. Id 8 is left out on purpose, and 6 and
        // 9 each break one condition.
        for (const auto& [id, family, flag] : {std::tuple{5, 3, 1}, std::tuple{6, 3, 0}, std::tuple{9, 100, 1}}) {
            CPersonalFixData r{};
            r.Reset();
            r.id = static_cast<std::int16_t>(id);
            r.familyId = static_cast<std::int16_t>(family);
            r.byte14 = static_cast<std::uint8_t>(flag);
            fixtures::Append(personals, fixtures::WriteRecord(r));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllPersonalFixData::GetInstance(), personals));
    }
    void TearDown() override {
        CAllPersonalFixData::Destroy();
        CAllMonsterData::Destroy();
        SetHudUnits(nullptr);
        SetUIViewQuery(nullptr);
        // Restores the global step, so a test may change it and leave it changed.
        SetFrameStep(1);
        SystemHeapTest::TearDown();
    }
    void Hit(std::int32_t value, std::uint32_t unit, std::uint8_t immediate = 0, std::uint8_t recovery = 0) {
        const float at[3] = {0.0f, 50.0f, 2000.0f};
        // The hit point is the same for all calls of Hit. A unit of the table collects its hits in
        // a stack first; with unit 536 there is nothing to stack on and the number enters the ring
        // at once, without an update.
        layer->AddDamage(value, at, 0.0f, unit, 0, recovery, 0, 0, immediate);
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) layer->Update();
    }
    // The active popups' values, in ring order.
    std::vector<std::uint32_t> Shown() const {
        std::vector<std::uint32_t> values;
        // Ring order is not age order: once the ring has wrapped, the newest number can stand
        // first.
        for (const CDamagePopupLayer::SPopup& p : layer->popups) {
            if (!p.active) continue;
            std::uint32_t v = 0;
            // The digits are stored highest first, so 1, 6, 2 reads as 162. A zero popup answers 0
            // whatever its digits hold.
            for (std::uint32_t j = 0; j < p.digitCount; ++j) v = v * 10 + p.digits[j];
            values.push_back(p.zero ? 0 : v);
        }
        return values;
    }

    PopupUnits units;
    std::unique_ptr<CDamagePopupLayer> layer;
};

TEST_F(DamagePopupLayerTest, HitsOnOneEnemyAddUpUntilEighteenQuietFrames) {
    Hit(120, 4);
    Updates(5);
    Hit(35, 4);
    Updates(5);
    Hit(7, 4);
    // The quiet count starts again at each hit: 27 updates have passed since the first one, yet
    // nothing shows. The sum is 120 + 35 + 7 = 162.
    Updates(17);
    EXPECT_TRUE(Shown().empty());
    Updates(1);
    EXPECT_EQ(Shown(), std::vector<std::uint32_t>{162}) << "18 frames after the last hit";
    Hit(50, 5, 1);
    Updates(1);
    EXPECT_EQ(Shown(), (std::vector<std::uint32_t>{162, 50})) << "an immediate hit shows at the next update";
}

TEST_F(DamagePopupLayerTest, AHoldOfOneHundredEightyFramesCutsAnEndlessRunOfHits) {
    for (int frame = 1; frame <= 200; ++frame) {
        // A hit in each frame keeps the quiet count from ever running out, so only the 180-frame
        // hold can release the stack. The 20 hits of frames 181 to 200 then collect in a new one.
        Hit(1, 3);
        layer->Update();
        if (frame == 179) {
            EXPECT_TRUE(Shown().empty());
        }
        if (frame == 180) {
            EXPECT_EQ(Shown(), std::vector<std::uint32_t>{180});
        }
    }
    EXPECT_EQ(Shown(), std::vector<std::uint32_t>{180}) << "the next hit began a new stack";
    EXPECT_EQ(layer->enemyStacks[3].value, 20);
}

TEST_F(DamagePopupLayerTest, AlliedRecoveriesStackForThirtyQuietFramesAndShowOverTheUnit) {
    // The last argument makes this a recovery, and unit 1 is on the player's side, which gives the
    // longer wait of 30. The second recovery restarts it, so 40 and 2 come out as 42.
    Hit(40, 1, 0, 1);
    Updates(10);
    Hit(2, 1, 0, 1);
    Updates(29);
    EXPECT_TRUE(Shown().empty());
    Updates(1);
    ASSERT_EQ(Shown(), std::vector<std::uint32_t>{42});
    EXPECT_FALSE(layer->HasRecoveryPopup(1)) << "not drawn yet";
    // The recovery query answers from what the last draw showed, so an update alone is not enough
    // to turn it true.
    layer->Draw();
    EXPECT_TRUE(layer->HasRecoveryPopup(1));
    EXPECT_FALSE(layer->HasRecoveryPopup(536));
    units.present[1] = false; // gone: its stack and its number's drawing stop
    Hit(5, 1, 0, 1);
    layer->Draw();
    EXPECT_FALSE(layer->HasRecoveryPopup(1));
}

TEST_F(DamagePopupLayerTest, TheRingKeepsSixtyFourAndAZeroShowsOnlyItsLabel) {
    // The 65th number wraps round onto index 0, which leaves the write index at 1 and number 2 as
    // the oldest left.
    for (std::int32_t v = 1; v <= 65; ++v) Hit(v, 536);
    EXPECT_EQ(layer->ringIndex, 1u);
    std::vector<std::uint32_t> shown = Shown();
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(shown[0], 65u) << "the 65th replaced the oldest";
    EXPECT_EQ(shown[1], 2u);
    layer->Reset();
    // A negative value turns into a zero popup. 12345 keeps its remainder by 10000, which is 2345.
    Hit(-5, 536);
    Hit(12345, 536);
    EXPECT_EQ(Shown(), (std::vector<std::uint32_t>{0, 2345})) << "the last four digits";
    layer->Draw();
    ASSERT_EQ(layer->drawSetsUsed, 2u);
    for (std::uint32_t s = 0; s < 2; ++s) {
        // Draw sets follow the sorted draw order, not the ring, so the popup behind a set must be
        // looked up through order.
        const bool zero = layer->popups[layer->order[s]].zero != 0;
        EXPECT_EQ(layer->drawSets[s].digits[0].IsHidden(), zero) << s;
        EXPECT_EQ(layer->drawSets[s].digits[3].IsHidden(), zero) << s;
    }
}

TEST_F(DamagePopupLayerTest, HitPositionsStackOnlyForUnitsOfTheTable) {
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // Both numbers lie past the stacks. A value of -1 marks an empty stack, so the loop shows that
    // neither call touched one.
    layer->SetHitPosition(at, 536);
    layer->SetHitPosition(at, 60000);
    for (const CDamagePopupLayer::SEnemyStack& s : layer->enemyStacks) EXPECT_EQ(s.value, -1);
    const float hit[3] = {730.0f, 80.0f, 2000.0f}; // unit 7's joint is at (700, 0, 2000)
    layer->SetHitPosition(hit, 7);
    const CDamagePopupLayer::SEnemyStack& s = layer->enemyStacks[7];
    // The position alone opens the stack with a value of 0, which is different from the empty -1;
    // the damage that follows is added to it.
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.noUnit, 1);
    EXPECT_EQ(s.hasOffset, 1);
    // The offset from the joint is kept in tens of units: (730 - 700) / 10 = 3 and 80 / 10 = 8.
    // The popup's x is built back from it as 700 + 3 * 10 = 730.
    EXPECT_EQ(s.offset[0], 3);
    EXPECT_EQ(s.offset[1], 8);
    layer->AddDamage(9, hit, 0.0f, 7, 0, 0, 0, 0, 0);
    Updates(18);
    ASSERT_EQ(Shown(), std::vector<std::uint32_t>{9});
    EXPECT_EQ(layer->popups[0].unit, 536u) << "placed where it was hit, not following the unit";
    EXPECT_FLOAT_EQ(layer->popups[0].position[0], 730.0f);
    layer->SetHitPosition(hit, 6);
    EXPECT_EQ(layer->enemyStacks[6].hasOffset, 0) << "monster 43's personal record lacks its byte";
}

TEST_F(DamagePopupLayerTest, OnlyAMonsterWithAWholePersonalRecordHasOne) {
    // In order: the whole record, no flag, an id past the range, a missing record, a family out of
    // range, then three ids without a monster record.
    const std::pair<std::int32_t, bool> cases[] = {{42, true},  {43, false}, {44, false}, {45, false},
                                                   {46, false}, {41, false}, {-1, false}, {200, false}};
    for (const auto& [monster, expected] : cases) EXPECT_EQ(IsMonsterWithPersonalRecord(monster), expected) << monster;
    CAllPersonalFixData::Destroy();
    EXPECT_FALSE(IsMonsterWithPersonalRecord(42)) << "no personal table";
}

TEST_F(DamagePopupLayerTest, TimersAndBouncesFollowTheFrameStep) {
    SetFrameStep(2);
    Hit(88, 536);
    layer->Update();
    // This reference stays on ring entry 0, so the later checks see the same popup grow older.
    const CDamagePopupLayer::SPopup& p = layer->popups[0];
    EXPECT_EQ(p.age, 2u);
    // The first digit launched at 10 and stepped twice under gravity 1: 10, then 19.
    EXPECT_FLOAT_EQ(p.height[0], 19.0f);
    // Each step adds the velocity to the height before gravity lowers it: 10 and then 9 make a
    // height of 19 and leave a velocity of 8.
    EXPECT_FLOAT_EQ(p.velocity[0], 8.0f);
    // With these the popup has had 38 updates. The last of them began at age 74, still under 75,
    // and so took it to 76; the next one finds the lifetime over.
    for (int i = 0; i < 37; ++i) layer->Update();
    EXPECT_TRUE(p.active) << "76 frames old, still shown for this update";
    layer->Update();
    EXPECT_FALSE(p.active) << "a lifetime of 75 frames ends at the 39th update at 30 frames a second";
}

TEST_F(DamagePopupLayerTest, FarNumbersHideUnlessTheScenarioKeepsEnemyNumbersInSight) {
    const float far[3] = {0.0f, 0.0f, 9000.0f};
    // Entry 0 is a damage number and entry 1 a recovery, both at depth 9000. The flag set below
    // lets the first through and leaves the second hidden.
    layer->AddDamage(5, far, 0.0f, 536, 0, 0, 0, 0, 1);
    layer->AddDamage(6, far, 0.0f, 536, 0, 1, 0, 0, 1);
    layer->Draw();
    EXPECT_EQ(layer->drawSetsUsed, 0u) << "beyond 6000";
    layer->farEnemyScenario = true;
    layer->Draw();
    ASSERT_EQ(layer->drawSetsUsed, 1u) << "the enemy number only";
    EXPECT_FALSE(layer->popups[1].visible);
    EXPECT_FLOAT_EQ(layer->popups[0].scale, 0.4f);
}

TEST_F(DamagePopupLayerTest, VisibleNumbersDrawFarthestFirstAndEqualDepthsInRingOrder) {
    // Entries 0 and 2 share a depth. The sort must keep them in ring order, or numbers at the same
    // depth could swap places.
    const float z[4] = {1000.0f, 3000.0f, 1000.0f, 2000.0f};
    for (float d : z) {
        const float at[3] = {0.0f, 0.0f, d};
        layer->AddDamage(1, at, 0.0f, 536, 0, 0, 0, 0, 1);
    }
    layer->Draw();
    ASSERT_EQ(layer->drawSetsUsed, 4u);
    EXPECT_EQ(std::vector<int>(layer->order, layer->order + 4), (std::vector<int>{1, 3, 0, 2}));
}

TEST(HudMarkDepthTest, DepthsArePulledInFrontByBand) {
    struct Row {
        float depth;
        bool drawn;
        float lowered;
    };
    // The pull is 0.2 at 0.5, 0.1 at 0.7 and 0.01 at 0.92. In the last band it shrinks in a
    // straight line towards 0.003 at 0.995: at 0.95 it is 0.045 / 0.055 * 0.005 + 0.003, about
    // 0.0071. From 0.995 on, nothing is drawn.
    const Row rows[] = {{0.1f, true, 0.0f},    {0.5f, true, 0.3f},   {0.7f, true, 0.6f}, {0.92f, true, 0.91f},
                        {0.95f, true, 0.95f - (0.045f / 0.055f * 0.005f + 0.003f)}, {0.995f, false, 0.0f},
                        {1.0f, false, 0.0f}};
    for (const Row& r : rows) {
        // The starting -1 lies outside the expected results, so a drawn row whose output was not
        // written fails.
        float lowered = -1.0f;
        EXPECT_EQ(LowerHudMarkDepth(r.depth, &lowered), r.drawn) << r.depth;
        if (r.drawn) {
            EXPECT_NEAR(lowered, r.lowered, 1e-6f) << r.depth;
        }
    }
}

// Reuses the units and the number layer, since the status icons take their cue from the layer's
// recovery numbers.
class StatusPopupsTest : public DamagePopupLayerTest {
protected:
    void SetUp() override {
        DamagePopupLayerTest::SetUp();
        HudSheet = EmptyHudSheet();
    }
    void TearDown() override {
        HudSheet = nullptr;
        DamagePopupLayerTest::TearDown();
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            // The order matters: the draw settles whether a recovery number is visible, and the
            // icons' update then asks the layer about it. Without the draw the icons would not
            // wait.
            layer->Update();
            layer->Draw();
            popups.Update(*layer);
        }
    }
    CStatusPopups popups;
};

TEST_F(StatusPopupsTest, ARingTakesSixteenAndDropsRepeatsOfAColouredIcon) {
    // Icons 100 to 115 fill place 2's ring and bring the write index back to 0. Icon 116 meets the
    // occupied entry 0 and is dropped, so the index does not move.
    for (int i = 0; i < 17; ++i) popups.AddStatusPopup(100 + i, 0, 2);
    EXPECT_EQ(popups.writeIndex[2], 0);
    EXPECT_EQ(popups.entries[2][0].icon, 100) << "the seventeenth found its entry still taken";
    popups.AddStatusPopup(5, 1, 4); // no fifth place
    popups.AddStatusPopup(-1, 1, 0);
    EXPECT_EQ(popups.writeIndex[0], 0);
    popups.AddConditionPopup(6, true, 0);
    popups.AddConditionPopup(5, true, 0); // the same coloured icon: a repeat
    popups.AddStatusPopup(170, 0, 0);     // colour 0 never repeats
    popups.AddConditionPopup(13, false, 0);
    popups.AddConditionPopup(40, false, 0);
    popups.AddConditionPopup(9, false, 0);
    popups.AddRecoveryPopup(0);
    popups.AddRecoveryPopup(0);
    std::vector<std::int32_t> icons;
    for (const CStatusPopups::SEntry& e : popups.entries[0])
        if (e.occupied) icons.push_back(e.icon);
    // The first 170 comes from condition 6 and the second from the uncoloured call. Of the five
    // calls after it, only 171 and 173 remain.
    EXPECT_EQ(icons, (std::vector<std::int32_t>{170, 170, 171, 173}));
}

TEST_F(StatusPopupsTest, AMembersIconsWaitWhileItsRecoveryNumberShowsAndOnlyTheControlledOnesDraw) {
    // The controlled member is in place 0, so the icon in place 1 runs its time without being
    // drawn.
    units.player = 0;
    popups.AddStatusPopup(171, 77, 1);
    const float at[3] = {100.0f, 0.0f, 2000.0f};
    layer->AddPopup(30, at, 0.0f, 1, {0, 1, 0, 0}, false, false); // unit 1 is party place 1
    Step(10);
    EXPECT_EQ(popups.entries[1][0].timer, 0u) << "frozen while the number shows";
    // Eighty updates in total outlast the number's 75 frames, so the icon's timer has started by
    // now.
    Step(70);
    EXPECT_FALSE(layer->HasRecoveryPopup(1));
    EXPECT_GT(popups.entries[1][0].timer, 0u);
    popups.Draw(*layer);
    EXPECT_EQ(popups.batchCount, 0u) << "place 1 is not the controlled member";
    Step(60);
    EXPECT_FALSE(popups.entries[1][0].active) << "its second is over";
    EXPECT_EQ(popups.readIndex[1], 1);

    popups.AddStatusPopup(172, 78, 0);
    popups.Update(*layer);
    popups.Draw(*layer);
    ASSERT_EQ(popups.batchCount, 1u);
    EXPECT_EQ(popups.batch[0].PixelShader(), 7u);
    // A tenth of 255 is 25.5, which is cut to 25.
    EXPECT_EQ(popups.batch[0].color.a, 25) << "one frame into its ten-frame fade-in";
}

TEST_F(StatusPopupsTest, APromptLastsTenFramesAfterItsLastCallAndABeaconPulsesOffScreen) {
    HudGaugeSheet = EmptyHudSheet();
    // Ten updates of one frame or five of two come to the same ten frames, so the prompt's length
    // does not depend on the step.
    for (const auto& [step, updates] : {std::pair{1u, 10}, std::pair{2u, 5}}) {
        SetFrameStep(step);
        CTargetPointer pointer;
        const float at[3] = {0.0f, 200.0f, 2000.0f};
        pointer.ShowPromptAt(at);
        for (int i = 0; i < updates - 1; ++i) pointer.Update();
        EXPECT_GT(pointer.promptTimer, 0) << step;
        pointer.Update();
        EXPECT_EQ(pointer.promptTimer, 0) << step;
        // The fourth component tells whether the prompt is shown: 1 while it is, negative after.
        // It turns one update after the timer reaches 0, so the last frame can still be drawn.
        EXPECT_EQ(pointer.promptPosition[3], 1.0f) << "kept until the next update";
        pointer.Update();
        EXPECT_LT(pointer.promptPosition[3], 0.0f) << step;
    }
    SetFrameStep(1);
    CTargetPointer pointer;
    pointer.SetBeacon(100.0f, 6000.0f);
    EXPECT_FLOAT_EQ(pointer.beaconPosition[1], 250.0f) << "200 over the ground";
    pointer.Update();
    pointer.DrawBeacon();
    EXPECT_FALSE(pointer.beacon[0].IsHidden());
    // The pulse is a cosine with a period of 50 frames. At phase 1 it gives just under 254, which
    // is cut to 253.
    EXPECT_EQ(pointer.beacon[1].color.a, static_cast<std::uint8_t>((std::cos(6.2831853f / 50.0f) * 0.5f + 0.5f) * 255.0f));
    pointer.SetBeacon(100.0f, -3000.0f); // behind the camera
    // Hidden by hand, so that a draw of the beacon would show itself by clearing the flag.
    pointer.beacon[0].SetHidden(true);
    for (int i = 0; i < 60; ++i) pointer.Update();
    pointer.DrawBeacon();
    EXPECT_TRUE(pointer.beacon[0].IsHidden()) << "not drawn";
    EXPECT_EQ(pointer.beaconPhase, 10u) << "its pulse ran on";
    pointer.ClearBeacon();
    pointer.Update();
    EXPECT_EQ(pointer.beaconPhase, 0u);
    HudGaugeSheet = nullptr;
}

TEST_F(StatusPopupsTest, TargetMarksPopInByPairsAndStampOnceWhateverTheFrameStep) {
    for (const std::uint32_t step : {1u, 2u, 3u}) {
        SetFrameStep(step);
        CFieldMarkLayer marks;
        std::int32_t shownAt[6], stampedAt[6], stampAge[6];
        for (int i = 0; i < 6; ++i) shownAt[i] = stampedAt[i] = stampAge[i] = -1;
        // 120 frames are enough for the last mark, which is shown at 30 and stamped from 70 on.
        for (std::int32_t frame = 0; frame < 120; frame += static_cast<std::int32_t>(step)) {
            for (std::uint32_t i = 0; i < 6; ++i) {
                const float at[3] = {100.0f * static_cast<float>(i), 0.0f, 2000.0f};
                // The marks must be renewed as the loop goes; left alone, they would run out
                // before their stamps.
                marks.SetMark(i, at);
            }
            marks.Draw();
            for (int i = 0; i < 6; ++i) {
                const CFieldMarkLayer::SMark& m = marks.marks[i];
                // A countdown above 100 is the delay still running, so 100 - countdown is the
                // mark's age and stays negative until it appears. With step 3, mark 1 is first
                // seen at frame 12 with age 2 and is stamped at frame 51 with age 41.
                if (shownAt[i] < 0 && 100 - m.countdown >= 0) shownAt[i] = frame;
                if (stampedAt[i] < 0 && m.soundPlayed) {
                    stampedAt[i] = frame;
                    stampAge[i] = 100 - m.countdown;
                }
            }
            // The update comes after the reading, so the ages belong to the frame just drawn.
            marks.Update();
        }
        const std::int32_t delays[6] = {0, 10, 10, 20, 20, 30};
        for (int i = 0; i < 6; ++i) {
            // Shown within one step of its delay; stamped at the first draw 40 or more
            // frames into its showing, even when the step passes over 40.
            EXPECT_GE(shownAt[i], delays[i]) << step << " mark " << i;
            EXPECT_LT(shownAt[i], delays[i] + static_cast<std::int32_t>(step)) << step << " mark " << i;
            EXPECT_GE(stampAge[i], 40) << step << " mark " << i;
            EXPECT_LT(stampAge[i], 40 + static_cast<std::int32_t>(step)) << step << " mark " << i;
            EXPECT_EQ(stampedAt[i], delays[i] + stampAge[i]) << step << " mark " << i;
        }
    }
    SetFrameStep(1);
    CFieldMarkLayer marks;
    const float at[3] = {0.0f, 0.0f, 2000.0f};
    marks.SetMark(40, at);
    marks.SetMark(3, at);
    for (int i = 0; i < 8; ++i) marks.Update();
    // An alive count of 0 is not yet the end; the ninth update takes it to -1.
    EXPECT_EQ(marks.marks[3].alive, 0) << "8 frames after its last renewal";
    marks.Update();
    EXPECT_EQ(marks.marks[3].alive, -1);
}

TEST_F(StatusPopupsTest, TheHighlightBreathesBetweenTwentyAndFiftyNineWhileFlashed) {
    CFieldMarkLayer marks;
    std::int32_t lowest = 1000, highest = 0;
    for (int frame = 0; frame < 200; ++frame) {
        marks.Flash();
        marks.Update();
        // The first 60 frames are left out because the counter climbs from 0 and would pull the
        // lowest value under 20.
        if (frame >= 60) {
            lowest = std::min(lowest, marks.highlightCounter);
            highest = std::max(highest, marks.highlightCounter);
        }
    }
    EXPECT_EQ(lowest, 20);
    EXPECT_EQ(highest, 59);
    // Without a new flash the highlight dies away within 11 updates.
    for (int i = 0; i < 11; ++i) marks.Update();
    EXPECT_EQ(marks.highlightCounter, 0) << "the flash ran out";
    // The lock-on is read from the units during the update, and so are the party markers: a place
    // that cannot be switched to holds 536.
    units.lockOn = 3;
    marks.Update();
    EXPECT_EQ(marks.lockOnUnit, 3u);
    EXPECT_EQ(marks.partyMarkers[1].unit, 1u) << "party place 1 can be switched to";
    EXPECT_EQ(marks.partyMarkers[0].unit, 536u);
}

} // namespace
