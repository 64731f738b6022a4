// The generated motion sets' idle node over a unit actor: a unit the AI steers turns in
// place toward its target while it stands (its facing request, a move angle, turns no
// node of category 0), and a player's unit standing with the stick at rest keeps its
// facing.
#include "tests/game/action/MotionNodeFrameFixture.h"
#include "game/action/core/StateBits.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MotionCartridges.h"
#include "tools/datagen/ParameterWriter.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

constexpr float kTurnDeg = 0.017453292f;

class GeneratedIdleTurnTest : public MotionNodeFrameTest {
protected:
    void TearDown() override {
        m_ctl.m_status = &m_status;
        m_ctl.m_position = nullptr;
        m_ctl.m_input = nullptr;
        MotionNodeFrameTest::TearDown();
    }
    // The default archive's first motion set and the common action parameters, as the
    // generator writes them.
    void LoadGeneratedSet() {
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteMotionCartridges(sink)) << sink.Error();
        ASSERT_TRUE(datagen::WriteParameterBlocks(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        const std::vector<std::uint8_t>* cartridge = sink.Archive().RawEntry(datagen::kFirstMotionCartridgeId);
        ASSERT_NE(cartridge, nullptr);
        m_bytes = *cartridge;
        ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
        m_ctl.SetNodeSet(&m_set);
        m_ctl.Init();
        const std::vector<std::uint8_t>* common = sink.Archive().RawEntry(GameParameterBlocks::GetBlockFileId(2));
        ASSERT_NE(common, nullptr);
        SetCommonWord(0, 0);
        const std::size_t bytes = std::min<std::size_t>(common->size(), GameParameterBlocks::GetBlockSize(2) * 4u);
        std::memcpy(const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2)), common->data(), bytes);
    }
    // Unit 5 and its foe, unit 9.
    void MakeUnits() {
        m_unit = UseActor(5);
        m_ctl.m_position = m_unit->GetPositionModule();
        m_ctl.m_input = m_unit->GetInputModule();
        m_foe = MakeUnit(0, 9);
        ASSERT_NE(m_foe, nullptr);
    }
    // Unit 5 standing at the origin facing +z in the idle node, its foe `off` radians
    // from its facing; `steered` leaves it to the AI, else player 0 holds it.
    void StandFacingAFoe(float off, bool steered) {
        CVeskModuleStatusBase* status = m_unit->GetStatusModule();
        steered ? status->ClearState(actorstate::kPlayerControlled) : status->SetState(actorstate::kPlayerControlled);
        m_unit->GetPositionModule()->m_rotation.y = 0.0f;
        m_foe->GetPositionModule()->SetPosition({300.0f * std::sin(off), 0.0f, 300.0f * std::cos(off), 1.0f});
        m_world.leaderTargetSlot = 9;
        Enter(0, 0.0f, 1.0f);
    }
    // One frame's turning, with the AI's facing request (code 43's turn onto the
    // target) set as the army's output sets it (6.2831855: none).
    void TurnFrame(float request) {
        m_unit->GetInputModule()->SetMoveAngle(request);
        m_ctl.UpdatePositionPre(m_unit->GetPositionModule());
    }
    float Yaw() const { return m_unit->GetPositionModule()->m_rotation.y; }

    CVeskDataBase* m_unit = nullptr;
    CVeskDataBase* m_foe = nullptr;
};

TEST_F(GeneratedIdleTurnTest, AUnitTheAiSteersTurnsInPlaceOntoItsFoeWhileItStands) {
    LoadGeneratedSet();
    const CVeskMotionEntry* idle = m_set.GetMotion(0);
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->nodeRecord[52], 0) << "the idle node is the category every idle test reads";
    // 0.8 rad is 45.84 degrees: at 6 degrees a frame, 7 frames leave 0.0670 rad and the
    // eighth ends on the foe; the direction of the turn follows the side of the foe.
    MakeUnits();
    for (const float off : {0.8f, -0.8f}) {
        StandFacingAFoe(off, true);
        for (int frame = 0; frame < 7; ++frame) TurnFrame(off);
        EXPECT_NEAR(Yaw(), std::copysign(7.0f * 6.0f * kTurnDeg, off), 1e-4f) << off;
        TurnFrame(off);
        EXPECT_NEAR(Yaw(), off, 1e-4f) << off;
        EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
        // Facing its foe it stays so.
        for (int frame = 0; frame < 20; ++frame) TurnFrame(off);
        EXPECT_NEAR(Yaw(), off, 1e-4f) << off;
    }
}

TEST_F(GeneratedIdleTurnTest, NothingTurnsAStandingUnitWithoutAFoeOrUnderThePlayersHand) {
    LoadGeneratedSet();
    const struct {
        const char* name;
        bool steered;
        bool foe;
        float request;
    } cases[] = {
        {"the player's unit, stick at rest", false, true, 6.2831855f},
        {"the player's unit, a facing set by a script", false, true, 0.8f},
        {"a unit the AI steers with no foe, asked to turn", true, false, 0.8f},
    };
    MakeUnits();
    for (const auto& c : cases) {
        StandFacingAFoe(0.8f, c.steered);
        if (!c.foe) m_world.leaderTargetSlot = 536;
        for (int frame = 0; frame < 30; ++frame) TurnFrame(c.request);
        EXPECT_NEAR(Yaw(), 0.0f, 1e-6f) << c.name;
    }
}

} // namespace
