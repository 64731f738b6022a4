/*
 * Checks the timing graph and the float ring beneath it by numbers, without looking at a picture.
 * Samples go into a series, ten of them become one history point, a point can raise the full
 * scale, and Draw turns the points into line commands. The drawing tests note the device's write
 * position, call Draw and decode the words recorded since. Each graph comes from Construct and is
 * given back with Destroy at the end of its test.
 */
#include "engine/core/System.h"
#include "engine/graphics/DebugTextWriter.h"
#include "engine/graphics/GraphTiming.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <deque>
#include <random>

namespace gfxtest {
namespace {

using namespace fzgl;
using FzglUT::CTimingGraph;
using FzglUT::FloatRing;

using GraphTiming = GfxFixture;

// Out of five actions two push at the back, two at the front and one pops, so the ring grows by
// about 0.6 values per step and is compared with the model at many sizes. The fixed seed makes a
// failing step repeat on the next run.
TEST_F(GraphTiming, RingMatchesADequeUnderRandomPushes) {
    FloatRing ring;
    ring.m_allocator = GetSystem()->m_allocator;
    std::deque<float> model;
    std::mt19937 random(3);
    for (int i = 0; i < 3000; ++i) {
        const int action = static_cast<int>(random() % 5);
        const float v = static_cast<float>(i);
        if (action < 2) {
            ring.PushBack(v);
            model.push_back(v);
        } else if (action < 4) {
            ring.PushFront(v);
            model.push_front(v);
        } else {
            // The ring is popped even when empty and must stay empty; the deque needs the guard
            // because pop_back on an empty deque is undefined.
            ring.PopBack();
            if (!model.empty()) model.pop_back();
        }
        ASSERT_EQ(ring.Count(), model.size()) << i;
        // All values are compared after each action, so a misplaced element shows at the step that
        // caused it and not thousands of pushes later.
        for (std::size_t k = 0; k < model.size(); ++k) ASSERT_EQ(ring.At(k), model[k]) << i << " at " << k;
    }
    ring.Free();
    EXPECT_EQ(ring.m_capacity, 0u);
    FloatRing none; // no storage: pushes do nothing
    none.PushBack(1);
    none.PushFront(1);
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(GraphTiming, TenSamplesMakeAPointAndTheScaleGrowsByWholeSteps) {
    CTimingGraph* graph = CTimingGraph::Construct(nullptr);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->m_x, 8);  // the fixture's back buffer is 16 x 16
    EXPECT_EQ(graph->m_width, 4);
    EXPECT_EQ(graph->m_height, 5);
    // Nine samples only collect; the tenth turns them into a point. The scale then goes from the
    // 0.3 point to 0.5 and from the 1.2 point to 1.5, in steps of 0.5.
    for (int i = 0; i < 9; ++i) graph->AddSample(2, 0.3f);
    EXPECT_TRUE(graph->m_series[2].history.Empty());
    graph->AddSample(2, 0.3f);
    ASSERT_EQ(graph->m_series[2].history.Count(), 1u);
    EXPECT_NEAR(graph->m_series[2].history.At(0), 0.3f, 1e-6f);
    EXPECT_EQ(graph->m_fullScale, 0.5f);
    for (int i = 0; i < 10; ++i) graph->AddSample(2, 1.2f);
    EXPECT_EQ(graph->m_fullScale, 1.5f);
    EXPECT_NEAR(graph->m_series[2].history.At(0), 1.2f, 1e-6f) << "newest first";

    graph->SetHistoryLength(3);
    // Adds the points 0.0, 0.1 and 0.2. With room for three and the newest first, index 2 holds
    // 0.0, and the earlier 1.2 and 0.3 are gone.
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 10; ++i) graph->AddSample(2, 0.1f * static_cast<float>(p));
    }
    ASSERT_EQ(graph->m_series[2].history.Count(), 3u);
    EXPECT_NEAR(graph->m_series[2].history.At(2), 0.0f, 1e-6f) << "the oldest points went";

    for (int i = 0; i < 20; ++i) graph->Update();
    EXPECT_EQ(graph->m_series[2].displayed, 0.0f);
    graph->Update();
    EXPECT_NEAR(graph->m_series[2].displayed, 0.2f, 1e-6f) << "refreshed on the 21st call";

    graph->EndTimer(5); // never started: its last value (0) as a sample, now in use
    EXPECT_TRUE(graph->m_series[5].InUse());
    EXPECT_EQ(graph->m_series[5].raw.Count(), 1u);
    graph->Destroy();
}

TEST_F(GraphTiming, DrawsFrameLinesLabelsAndLegend) {
    CTimingGraph* graph = CTimingGraph::Construct(nullptr);
    ASSERT_NE(graph, nullptr);
    // A width of 100 shared by a history of 4 puts neighbouring points 25 apart. The scale step is
    // 0.5, so a point of 1.0 lifts the full scale to 1.5 and not just to 1.0.
    graph->SetLayout(10, 20, 100, 50, 0.5f, 4);
    CDebugTextWriter writer;
    writer.InitDefaultFont(gfx, 0, 0, 80, 8, nullptr, 0);
    const std::uint32_t* from = gfx->m_write;
    graph->Draw(gfx, &writer);
    EXPECT_EQ(OpsOf(RecordedSince(from)), std::vector<std::uint32_t>(4, kGfxDrawLine2D)) << "frame only";

    graph->SetSeries(0, nullptr, 0);
    for (int i = 0; i < 10; ++i) graph->AddSample(0, 1.0f);  // full scale 1.5
    for (int i = 0; i < 10; ++i) graph->AddSample(0, 0.5f);
    from = gfx->m_write;
    graph->Draw(gfx, &writer);
    auto commands = RecordedSince(from);
    std::vector<DecodedCommand> lines;
    for (const auto& c : commands) {
        if (c.op == kGfxDrawLine2D) lines.push_back(c);
    }
    ASSERT_EQ(lines.size(), 5u) << "frame and one segment, no legend without a name";
    // Point 0 (newest 0.5) at x 10, y 20 + (1.5 - 0.5) / 1.5 x 50 = 53.33 -> 53;
    // point 1 (1.0) at x 10 + 25, y 20 + 0.5 / 1.5 x 50 = 36.67 -> 36.
    const auto f = [&](int i) { return GfxBitsFloat(lines[4].words[i]); };
    EXPECT_EQ(f(1), 10.0f);
    EXPECT_EQ(f(2), 53.0f);
    EXPECT_EQ(f(3), 35.0f);
    EXPECT_EQ(f(4), 36.0f);
    EXPECT_EQ(lines[4].words[5], 0xFF0000FFu);

    graph->SetSeries(0, "frame", 0);
    from = gfx->m_write;
    graph->Draw(gfx, &writer);
    std::size_t lineCount = 0;
    for (const auto& c : RecordedSince(from)) lineCount += c.op == kGfxDrawLine2D ? 1 : 0;
    EXPECT_EQ(lineCount, 6u) << "the legend's short line";
    graph->Destroy();
}

TEST_F(GraphTiming, ZeroFullScaleAndHugeValuesStayOnScreenSafely) {
    CTimingGraph* graph = CTimingGraph::Construct(nullptr);
    ASSERT_NE(graph, nullptr);
    graph->SetLayout(0, 0, 100, 40, 0.0f, 1u << 30);  // a step of 0 never grows the scale
    // Makes two points, 0 and then 3.0e38. The float limit is about 3.4e38, so adding just two
    // such samples in float would already give infinity.
    for (int i = 0; i < 20; ++i) graph->AddSample(1, i < 10 ? 0.0f : 3.0e38f);
    const std::uint32_t* from = gfx->m_write;
    graph->Draw(gfx, nullptr);
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 5u);
    // Word 2 is the y of the segment's first end, the newest point: top 0 plus height 40.
    EXPECT_EQ(GfxBitsFloat(commands[4].words[2]), 40.0f) << "a full scale of 0 puts points on the bottom edge";
    graph->Destroy();
}

} // namespace
} // namespace gfxtest
