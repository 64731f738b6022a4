// The coordinator's lights on actors: made the step after they are asked for, moved
// with a live actor, left where they were once it goes, given back after one cycle.
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionLightManager.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingLights final : public IActionLightManager {
public:
    std::uint32_t AddPointLight(const Vector4& position, std::int32_t colour, std::int32_t range,
                                std::int32_t intensity, std::uint32_t) override {
        if (full) return kNoPointLight;
        // Packs the call into one vector: x is the position's x, y the colour, z the range and w
        // the intensity.
        added.push_back({position.x, static_cast<float>(colour), static_cast<float>(range),
                         static_cast<float>(intensity)});
        // Counted after the push, so the first light gets 41, the handle the release check
        // expects.
        return 40 + static_cast<std::uint32_t>(added.size());
    }
    void ReleaseLight(std::uint32_t index, bool fade) override {
        released.push_back(index);
        EXPECT_FALSE(fade);
    }
    void SetPointLightPosition(std::uint32_t, const Vector4& position) override { moves.push_back(position); }
    // Only preset 11 has a length, so a lifetime of 5 also shows which preset was asked for.
    float GetPresetCycleLength(std::int32_t preset) const override { return preset == 11 ? 5.0f : 0.0f; }
    std::vector<Vector4> added;
    std::vector<std::uint32_t> released;
    std::vector<Vector4> moves;
    bool full = false;
};

class ActorDrawLightsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        SetFrameStep(1);
        SetActionLightManager(&lights);
    }
    void TearDown() override {
        // The manager is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetActionLightManager(nullptr);
        ActionSystemTest::TearDown();
    }
    CVeskActorDrawCoordinator& Coordinator() { return GetActionSystem()->m_drawCoordinator; }
    RecordingLights lights;
};

TEST_F(ActorDrawLightsTest, ALightFollowsItsActorForOneCycleOfPresetEleven) {
    InitActionSystem();
    CVeskDataBase* actor = MakeUnit(0, 3);
    ASSERT_NE(actor, nullptr);
    actor->GetPositionModule()->SetPosition(Vector4{100, 0, 0, 1});
    // The offset is the light's position less the actor's: (100, 50) - (100, 0) gives (0, 50),
    // which later puts the light at (120, 50).
    Coordinator().AttachLight(actor, Vector4{100, 50, 0, 1});
    const auto& record = Coordinator().GetAttachedLight(0);
    EXPECT_FLOAT_EQ(record.lifetime, 5.0f);
    EXPECT_FLOAT_EQ(record.offset.y, 50.0f);
    // The first update makes it, with colour 10, range 0 and intensity 11.
    Coordinator().UpdateAttachedLights();
    ASSERT_EQ(lights.added.size(), 1u);
    EXPECT_FLOAT_EQ(lights.added[0].y, 10.0f);
    EXPECT_FLOAT_EQ(lights.added[0].z, 0.0f);
    EXPECT_FLOAT_EQ(lights.added[0].w, 11.0f);
    actor->GetPositionModule()->SetPosition(Vector4{120, 0, 0, 1});
    Coordinator().UpdateAttachedLights();
    ASSERT_EQ(lights.moves.size(), 1u);
    EXPECT_FLOAT_EQ(lights.moves[0].x, 120.0f);
    EXPECT_FLOAT_EQ(lights.moves[0].y, 50.0f);
    // Being removed, the actor no longer carries it: it stays where it was.
    actor->GetStatusModule()->SetState(1ull << 2);
    actor->GetPositionModule()->SetPosition(Vector4{300, 0, 0, 1});
    // These are updates three to five; the light was made in the first, so the sixth is the fifth
    // step after it.
    for (int i = 0; i < 3; ++i) Coordinator().UpdateAttachedLights();
    EXPECT_EQ(lights.moves.size(), 1u);
    EXPECT_TRUE(lights.released.empty());
    // Five sixtieths after it was made it goes back, and the record is free again.
    Coordinator().UpdateAttachedLights();
    EXPECT_EQ(lights.released, std::vector<std::uint32_t>{41});
    EXPECT_EQ(Coordinator().GetAttachedLight(0).slot, -1);
    EXPECT_EQ(Coordinator().GetAttachedLight(0).remaining, 0.0f);
}

TEST_F(ActorDrawLightsTest, TwentyLightsRunAtOnceAndAFullPoolMakesTheRecordWait) {
    InitActionSystem();
    // One request more than there are records; x numbers each, so the loop below shows that the
    // last displaced none. With no actor, the given position is kept as it is.
    for (int i = 0; i < 21; ++i) Coordinator().AttachLight(nullptr, Vector4{static_cast<float>(i), 0, 0, 1});
    for (std::uint32_t i = 0; i < CVeskActorDrawCoordinator::kAttachedLights; ++i)
        EXPECT_FLOAT_EQ(Coordinator().GetAttachedLight(i).position.x, static_cast<float>(i));
    lights.full = true;
    Coordinator().UpdateAttachedLights();
    EXPECT_EQ(Coordinator().GetAttachedLight(0).slot, -1);
    // The countdown has not begun: a refused light keeps its whole cycle for the next try.
    EXPECT_FLOAT_EQ(Coordinator().GetAttachedLight(0).remaining, 5.0f);
    lights.full = false;
    Coordinator().UpdateAttachedLights();
    EXPECT_EQ(lights.added.size(), 20u);
}

} // namespace
