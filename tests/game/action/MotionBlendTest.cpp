// The blending motion module: interpolations between held poses, chained and queued
// motions, cross motions and sub-motion fades.
#include "game/action/actions/ModuleBases.h"
#include "game/action/model/MotionModuleInter.h"
#include "tests/game/action/MotionModuleFixture.h"

#include <cmath>

namespace {

using namespace motiontest;

// Each test drives its own m_inter through Advance and then checks the getters or the operations
// that RecordPose writes to m_log.
class MotionBlendTest : public MotionModuleTest {
protected:
    // The weight of the last recorded blend towards the to-motion.
    float ToWeight() {
        // The log collects operations over calls, so it is emptied first. After ToWeight returns,
        // m_log.ops holds this one pose, and the tests index into it.
        m_log.ops.clear();
        m_inter.RecordPose(&m_log, 0);
        EXPECT_FALSE(m_log.ops.empty());
        // EXPECT_FALSE doesn't leave the function, so the empty case needs its own answer here. No
        // expected weight is negative, so -1 makes the caller's comparison fail instead of reading
        // back() of an empty vector.
        return m_log.ops.empty() ? -1.0f : m_log.ops.back().weight;
    }
    CVeskModuleMotionInter m_inter;
};

TEST_F(MotionBlendTest, AnInterpolationBlendsByElapsedFramesAndThenPlaysTheNewMotion) {
    m_inter.PlayMotion(Walk(), nullptr, 30.0f, -1.0f, true);
    // The blend lasts 10 frames and the new motion is held at frame 2. The old one stays at frame
    // 30, where PlayMotion put it.
    m_inter.StartInterpolatedMotion(Short(), nullptr, 10.0f, 0.0f, 2.0f, -1.0f);
    ASSERT_TRUE(m_inter.IsInterpolating());
    EXPECT_EQ(ToWeight(), 0.0f);
    ASSERT_EQ(m_log.ops.size(), 2u);
    EXPECT_EQ(m_log.ops[0].kind, 'M'); // the old motion held where it was left
    EXPECT_EQ(m_log.ops[0].holder, Walk());
    EXPECT_FLOAT_EQ(m_log.ops[0].seconds, 30.0f * 0.016666668f);
    EXPECT_EQ(m_log.ops[1].kind, 'O'); // the new one held at its start frame
    EXPECT_FLOAT_EQ(m_log.ops[1].seconds, 2.0f * 0.016666668f);
    // The weight is elapsed frames over blend length, so step 3 gives 3 / 10 = 0.3. The loop stops
    // at 9 because the tenth step ends the blend.
    for (int i = 1; i < 10; ++i) {
        // While the blend runs, the end test stays false even for a step of 1000 frames.
        EXPECT_FALSE(m_inter.HasReachedEnd(1000.0f));
        EXPECT_FALSE(m_inter.Advance(1.0f));
        EXPECT_FLOAT_EQ(ToWeight(), 0.1f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(m_log.ops[1].seconds, 2.0f * 0.016666668f) << "held, not played";
    }
    // The tenth step lands exactly on the blend length. Nothing is left over, so the new motion
    // takes over still at its start frame 2.
    EXPECT_FALSE(m_inter.Advance(1.0f));
    EXPECT_EQ(m_inter.GetBlendState(), -1);
    EXPECT_EQ(m_inter.GetMotion(), Short());
    EXPECT_EQ(m_inter.GetFrame(false), 2.0f);
    EXPECT_FLOAT_EQ(m_inter.GetEndFrame(), kShortLength);
}

TEST_F(MotionBlendTest, TheStepBeyondTheBlendLengthCarriesIntoTheNewMotion) {
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    m_inter.StartInterpolatedMotion(Walk(), nullptr, 10.0f, 0.0f, 4.0f, -1.0f);
    // Three steps of 3 reach frame 9 of 10, so the blend is still running. The fourth reaches 12,
    // which is 2 past the length.
    for (int i = 0; i < 3; ++i) {
        m_inter.Advance(3.0f);
        EXPECT_TRUE(m_inter.IsInterpolating()) << i;
    }
    m_inter.Advance(3.0f);
    EXPECT_FALSE(m_inter.IsInterpolating());
    EXPECT_EQ(m_inter.GetFrame(false), 6.0f); // start 4 + the 2 frames over
    // The start frame moves along with the carried step, so it reads 6 and not the 4 that was
    // asked for.
    EXPECT_EQ(m_inter.GetStartFrame(), 6.0f);
}

TEST_F(MotionBlendTest, TheNodesLengthOutlivesTheInterpolation) {
    std::vector<std::uint8_t> node(64, 0);
    node[16] = 45; // longer than the motion (L 9.999)
    // A holder points to a motion pointer, and here that pointer is null. The second round of the
    // loop thus blends to a motion with no data, where the end frame can come only from the node.
    const fzgl::CMotionData2* const unloaded = nullptr;
    for (const MotionHolder holder : {Short(), MotionHolder{&unloaded}}) {
        m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
        m_inter.StartInterpolatedMotion(holder, node.data(), 2.0f, 0.0f, 0.0f, -1.0f);
        // Two steps of 1 use up the blend of 2 frames exactly, so the motion then stands at frame
        // 0 with 45 frames to go.
        m_inter.Advance(1.0f);
        m_inter.Advance(1.0f);
        EXPECT_EQ(m_inter.GetBlendState(), -1);
        EXPECT_EQ(m_inter.GetEndFrame(), 45.0f);
        EXPECT_FALSE(m_inter.Advance(1.0f)); // plays on to the node's end
    }
}

TEST_F(MotionBlendTest, ARestartedInterpolationChainsTheOldTargetAtTheProgressReached) {
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    m_inter.StartInterpolatedMotion(Short(), nullptr, 10.0f, 0.0f, 1.0f, -1.0f);
    // Four of ten frames leave the first blend at weight 0.4, the value the from-slot must keep
    // when the next blend starts.
    for (int i = 0; i < 4; ++i) m_inter.Advance(1.0f);
    m_inter.StartInterpolatedMotion(Walk(), nullptr, 5.0f, 0.0f, 8.0f, -1.0f);
    EXPECT_EQ(m_inter.GetFromSlot().secondary, Short());
    EXPECT_FLOAT_EQ(m_inter.GetFromSlot().weight, 0.4f);
    EXPECT_EQ(m_inter.GetFromSlot().primary, Walk()); // the from-motion stays
    m_log.ops.clear();
    m_inter.RecordPose(&m_log, 0);
    // The pose is built in order: the from-motion, the interrupted target at its frozen 0.4, then
    // the new target at 0. Keeping the middle layer means the pose doesn't jump at the restart.
    ASSERT_EQ(m_log.ops.size(), 3u);
    EXPECT_EQ(m_log.ops[1].holder, Short());
    EXPECT_FLOAT_EQ(m_log.ops[1].weight, 0.4f);
    EXPECT_EQ(m_log.ops[2].holder, Walk());
    EXPECT_EQ(m_log.ops[2].weight, 0.0f);
}

TEST_F(MotionBlendTest, ACrossMotionGrowsToItsEndFrameAndTheFirstToEndTakesOver) {
    m_inter.PlayMotion(Walk(), nullptr, 50.0f, -1.0f, true);
    // A cross motion's weight is its own frame over its end frame, so starting at 5 with end 25
    // gives 5 / 25 = 0.2 at once, not 0.
    m_inter.StartCrossMotion(Walk(), nullptr, 5.0f, 25.0f);
    ASSERT_TRUE(m_inter.IsCrossMotion());
    EXPECT_FLOAT_EQ(ToWeight(), 0.2f);
    EXPECT_EQ(m_log.ops[0].kind, 'M');
    // A cross motion asked for during one changes nothing.
    m_inter.StartCrossMotion(Short(), nullptr, 0.0f, 5.0f);
    EXPECT_EQ(m_inter.GetToSlot().primary, Walk());
    // An empty secondary shows that the second request wasn't queued either.
    EXPECT_EQ(m_inter.GetToSlot().secondary, nullptr);
    // Both play on: the from-motion reaches its end (L = 58.999) after 9 frames.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(m_inter.Advance(1.0f));
    EXPECT_TRUE(m_inter.IsCrossMotion());
    // Eight steps move the to-motion from 5 to 13 and the from-motion from 50 to 58, just short of
    // its end.
    EXPECT_FLOAT_EQ(ToWeight(), 13.0f / 25.0f);
    m_inter.Advance(1.0f);
    EXPECT_FALSE(m_inter.IsCrossMotion());
    EXPECT_EQ(m_inter.GetMotion(), Walk());
    EXPECT_EQ(m_inter.GetFrame(false), 14.0f);
    EXPECT_FLOAT_EQ(m_inter.GetEndFrame(), kWalkLength); // the full length, not 25
}

TEST_F(MotionBlendTest, ACrossMotionWeightReachesOneAtItsEndFrame) {
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    m_inter.StartCrossMotion(Walk(), nullptr, 5.0f, 25.0f);
    // Here the from-motion starts at 0 and is only at 19 after the loop, far from its end, so the
    // to-motion at 24 is the one that will finish first.
    for (int i = 0; i < 19; ++i) m_inter.Advance(1.0f);
    EXPECT_FLOAT_EQ(ToWeight(), 24.0f / 25.0f);
    m_inter.Advance(1.0f); // the to-motion reaches 25: it ends the cross motion
    EXPECT_FALSE(m_inter.IsCrossMotion());
    EXPECT_EQ(m_inter.GetFrame(false), 25.0f);
}

TEST_F(MotionBlendTest, BlendsOfNoLengthWeighOneAndNeverNaN) {
    // An interpolation over 0 frames and a cross motion whose end is its start.
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    // With a length of 0 the weight can't come from a division, as 0 / 0 is NaN. The blend counts
    // as complete but stays active until the next Advance.
    m_inter.StartInterpolatedMotion(Short(), nullptr, 0.0f, 0.0f, 3.0f, -1.0f);
    EXPECT_EQ(ToWeight(), 1.0f);
    EXPECT_EQ(m_inter.GetInterpolationWeight(), 1.0f);
    m_inter.Advance(1.0f);
    EXPECT_FALSE(m_inter.IsInterpolating()); // ended in the next advance
    // None of the step is used up by the empty blend, so all of it reaches the new motion: 3 + 1 =
    // 4.
    EXPECT_EQ(m_inter.GetFrame(false), 4.0f);

    m_inter.StartCrossMotion(Walk(), nullptr, 0.0f, 0.0f);
    EXPECT_EQ(ToWeight(), 1.0f);
    EXPECT_EQ(m_inter.GetInterpolationWeight(), 1.0f);
    // These are the operations left in the log by the ToWeight call above.
    for (const RecordedOp& op : m_log.ops) EXPECT_FALSE(std::isnan(op.weight));
    CVeskModulePositionBase position;
    // A NaN weight would spread into the position, so the applied result is checked as well as the
    // weight.
    m_inter.ApplyToPosition(&position);
    EXPECT_FALSE(std::isnan(position.m_position.x) || std::isnan(position.m_position.z));
}

TEST_F(MotionBlendTest, SettingAMotionDirectlyCancelsTheBlend) {
    for (const bool cross : {false, true}) {
        m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
        if (cross)
            m_inter.StartCrossMotion(Short(), nullptr, 0.0f, 5.0f);
        else
            m_inter.StartInterpolatedMotion(Short(), nullptr, 6.0f, 0.0f, 0.0f, -1.0f);
        // Setting a motion must end either kind of blend and empty the to-slot, otherwise the old
        // target could still take over later.
        m_inter.SetMotion(Walk(), 3.0f, false);
        EXPECT_EQ(m_inter.GetBlendState(), -1) << cross;
        EXPECT_EQ(m_inter.GetToSlot().primary, nullptr) << cross;
        EXPECT_EQ(m_inter.GetFrame(false), 3.0f) << cross;
    }
}

TEST_F(MotionBlendTest, ASubMotionFadesInByTheStepAndOutToNothing) {
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    // A fade over 20 frames changes the weight by 1 / 20 = 0.05 for each frame advanced.
    m_inter.FadeSubMotion(Short(), 20.0f);
    EXPECT_EQ(m_inter.GetFadeState(), 0);
    EXPECT_EQ(m_inter.GetSubMotionWeight(), 0.0f);
    for (int i = 1; i < 20; ++i) {
        m_inter.Advance(1.0f);
        EXPECT_NEAR(m_inter.GetSubMotionWeight(), 0.05f * static_cast<float>(i), 1e-6f) << i;
    }
    m_inter.Advance(1.0f);
    EXPECT_EQ(m_inter.GetFadeState(), -1);
    EXPECT_EQ(m_inter.GetSubMotionWeight(), 1.0f);
    // Fading the one that plays changes nothing.
    const float frame = m_inter.GetSubMotionFrame();
    m_inter.FadeSubMotion(Short(), 20.0f);
    EXPECT_EQ(m_inter.GetSubMotionWeight(), 1.0f);
    // An unchanged frame shows that the sub-motion was not restarted.
    EXPECT_EQ(m_inter.GetSubMotionFrame(), frame);
    EXPECT_EQ(m_inter.GetFadeState(), -1);

    // A null holder asks for a fade out. The sub-motion stays in place while its weight falls by 1
    // / 4 a frame, so it is still recorded at 0.75.
    m_inter.FadeSubMotion(nullptr, 4.0f);
    EXPECT_EQ(m_inter.GetFadeState(), 1);
    m_inter.Advance(1.0f);
    EXPECT_FLOAT_EQ(m_inter.GetSubMotionWeight(), 0.75f);
    m_log.ops.clear();
    m_inter.RecordSubMotion(&m_log, 0);
    ASSERT_EQ(m_log.ops.size(), 1u);
    EXPECT_EQ(m_log.ops[0].kind, 'L');
    EXPECT_FLOAT_EQ(m_log.ops[0].weight, 0.75f);
    // Three more steps bring the weight from 0.75 to 0, and only then is the sub-motion dropped.
    for (int i = 0; i < 3; ++i) m_inter.Advance(1.0f);
    EXPECT_EQ(m_inter.GetSubMotion(), nullptr);
}

TEST_F(MotionBlendTest, FadingNothingWithoutASubMotionClearsTheLayerAtOnce) {
    // No sub-motion was set on this module, so there is nothing to fade and the state must not
    // become 1.
    m_inter.FadeSubMotion(nullptr, 10.0f);
    EXPECT_EQ(m_inter.GetFadeState(), -1);
    EXPECT_EQ(m_inter.GetSubMotion(), nullptr);
    m_inter.RecordSubMotion(&m_log, 0);
    EXPECT_TRUE(m_log.ops.empty());
}

TEST_F(MotionBlendTest, AQueuedCrossMotionIsDroppedWhenTheInterpolationEnds) {
    m_inter.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, true);
    m_inter.StartInterpolatedMotion(Short(), nullptr, 4.0f, 0.0f, 1.0f, -1.0f);
    m_inter.StartCrossMotion(Walk(), nullptr, 2.0f, 12.0f); // queued: state 1
    EXPECT_TRUE(m_inter.IsCrossMotion());
    // Restarting the interpolation switches the state back from the queued cross motion, yet that
    // motion stays queued and its end frame is still the one reported.
    m_inter.StartInterpolatedMotion(Walk(), nullptr, 2.0f, 0.0f, 3.0f, -1.0f);
    EXPECT_TRUE(m_inter.IsInterpolating());
    EXPECT_FLOAT_EQ(m_inter.GetEndFrame(), 12.0f); // the queued motion's end
    // Two frames finish the second interpolation with nothing over. Its own target plays from
    // frame 3, and the queued motion is gone instead of starting.
    m_inter.Advance(2.0f);
    EXPECT_EQ(m_inter.GetBlendState(), -1);
    EXPECT_EQ(m_inter.GetToSlot().secondary, nullptr);
    EXPECT_EQ(m_inter.GetFrame(false), 3.0f);
}

} // namespace
