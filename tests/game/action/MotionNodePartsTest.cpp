// What the motion-node controller changes on the unit's body: part resources swapped
// through the part-set record (event kind 7 and the army's part-swap list), the army
// flag that record's flag bit 3 clears, and the weapon-hold record of the clock.
#include "game/data/ModelResourceFixData.h"
#include "tests/game/action/MotionNodeFrameFixture.h"
#include "tools/fixtures/StoredRecords.h"

namespace {

using fixtures::MotionCartridgeWriter;

// A unit that keeps its six part resources itself.
class PartsStatus : public CVeskModuleStatusUnitCommon {
public:
    std::int32_t GetPartResourceId(std::int32_t index) const override { return parts[index]; }
    void SetPartResourceId(std::int32_t index, std::int32_t id) override { parts[index] = id; }
    std::int32_t parts[6] = {310, 320, 330, -1, -1, -1};
};

class MotionNodePartsTest : public MotionNodeFrameTest {
protected:
    void SetUp() override {
        MotionNodeFrameTest::SetUp();
        // Part-set record 7: entries 0..3 are part models 10, 20, 30 and 500; record 8
        // has flag bit 3.
        CAllBodyModelResourceData::Create();
        fixtures::Bytes all;
        for (std::int16_t id : {7, 8}) {
            CBodyModelResourceData body;
            body.Reset();
            body.id = id;
            const std::int16_t models[4] = {10, 20, 30, 500};
            for (std::uint32_t i = 0; i < 4; ++i) body.partsModelIds[i] = models[i];
            body.attributes = id == 8 ? 0x08 : 0x00;
            fixtures::Append(all, fixtures::WriteRecord(body));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllBodyModelResourceData::GetInstance(), all));
        m_parts.SetIdentity(nullptr, 0, 5, 0);
        m_parts.m_unitKey = CUnitKey::Make(1, 0);
        m_ctl.m_status = &m_parts;
        m_world.costume = 7;
    }
    void TearDown() override {
        CAllBodyModelResourceData::Destroy();
        MotionNodeFrameTest::TearDown();
    }
    PartsStatus m_parts;
};

TEST_F(MotionNodePartsTest, PartSwapsMapThroughThePartSetRecord) {
    struct Case {
        std::uint8_t first, second;
        std::int32_t parts[3];
    };
    const Case cases[] = {
        {1, 2, {310, 330, 330}}, // 320 becomes 330
        {0, 255, {-1, 320, 330}}, // 255 is none: the part is cleared
        {3, 0, {310, 320, 330}},  // part model 500 is no part resource: nothing matches -1
        {255, 0, {310, 320, 330}},
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddItem3(w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0})), NodeEvent(10, 7, 5, {c.first, c.second}));
        Load(w);
        Enter(0, 12.0f, 1.0f);
        const std::int32_t before[6] = {310, 320, 330, -1, -1, -1};
        std::copy(before, before + 6, m_parts.parts);
        m_ctl.RunNodeEvents();
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(m_parts.parts[i], c.parts[i]) << int(c.first) << " " << i;
    }
    // Without a costume value nothing is swapped.
    m_world.costume = -1;
    m_ctl.SwapPartResource(1, 2);
    EXPECT_EQ(m_parts.parts[1], 320);

    // The army's list swaps each entry and raises state bit 42 for flag bit 4.
    m_world.costume = 7;
    m_world.partSwaps = {{4, {0, 2, 0x10}}, {9, {1, 3, 0}}};
    m_ctl.ApplyPartSwapList();
    EXPECT_EQ(m_parts.parts[0], 330);
    EXPECT_EQ(m_parts.parts[1], -1);
    EXPECT_TRUE(State(42));
}

TEST_F(MotionNodePartsTest, ArmyFlag36FollowsThePartSetRecordAndTheNode) {
    MotionCartridgeWriter w;
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0}));
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 1, .category = 23}));
    Load(w);
    struct Case {
        std::int32_t costume;
        std::int32_t node;
        bool set;
    };
    for (const Case c : {Case{7, 0, true}, Case{8, 0, false}, Case{8, 1, true}, Case{-1, 0, true}}) {
        m_world.costume = c.costume;
        Enter(c.node, 0.0f, 1.0f);
        m_ctl.UpdateArmyFlag36();
        EXPECT_EQ((m_world.armyFlags[5].load() & FrameBit(36)) != 0, c.set) << c.costume << " node " << c.node;
    }
}

fixtures::Bytes HoldRecord(std::int16_t start, std::int16_t end, std::uint8_t weaponA, std::uint8_t flags = 0) {
    fixtures::Bytes bytes(48, 0);
    bytes[0] = static_cast<std::uint8_t>(start);
    bytes[1] = static_cast<std::uint8_t>(start >> 8);
    bytes[2] = weaponA;
    bytes[3] = 255;
    bytes[4] = static_cast<std::uint8_t>(end);
    bytes[5] = static_cast<std::uint8_t>(end >> 8);
    bytes[10] = flags;
    return bytes;
}

TEST_F(MotionNodePartsTest, TheHoldRecordFollowsTheClock) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0}));
    w.AddItem4(n, HoldRecord(100, 100, 1));       // the set's default
    w.AddItem4(n, HoldRecord(0, 10, 2));
    w.AddItem4(n, HoldRecord(10, 20, 3, 0x20)); // also the one requests 49 and 50 ask for
    Load(w);
    Enter(0, 0.0f, 1.0f);
    m_ctl.OnSpawned();
    m_ctl.m_actionStep = 1.0f;
    struct Step {
        float clock;
        std::uint8_t weapon;
    };
    for (const Step step : {Step{5.0f, 2}, Step{9.5f, 2}, Step{10.0f, 3}, Step{25.0f, 1}}) {
        m_ctl.m_actionClock = step.clock;
        m_ctl.UpdateHoldRecord();
        ASSERT_NE(m_ctl.GetCurrentHoldRecord(), nullptr) << step.clock;
        EXPECT_EQ(m_ctl.GetCurrentHoldRecord()[2], step.weapon) << step.clock;
    }
    // Request bit 49 takes the flagged record, whatever the clock.
    m_ctl.m_actionClock = 5.0f;
    m_ctl.m_requestFlags |= FrameBit(49);
    m_ctl.UpdateHoldRecord();
    EXPECT_EQ(m_ctl.GetCurrentHoldRecord()[2], 3);

    // A thrown weapon applies the flagged record at once; the one it replaced is kept
    // as the one before.
    m_ctl.m_requestFlags &= ~FrameBit(49);
    m_ctl.UpdateHoldRecord();
    ASSERT_EQ(m_ctl.GetCurrentHoldRecord()[2], 2);
    m_ctl.ApplyRequestedHoldRecord();
    EXPECT_EQ(m_ctl.GetCurrentHoldRecord()[2], 3);
    ASSERT_NE(m_ctl.GetPreviousHoldRecord(), nullptr);
    EXPECT_EQ(m_ctl.GetPreviousHoldRecord()[2], 2);
}

} // namespace
