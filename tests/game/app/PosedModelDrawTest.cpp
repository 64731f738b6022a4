// The posed-model hand-over between the recording thread and the main thread's draw:
// a recording never writes the frame the draw holds or the newest one, the draw takes
// the newest, and a draw that asks only for new frames sees each one once.
#include "game/app/PosedModelDraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Frames by the target word they were recorded with; what the draw is handed.
std::vector<std::int32_t> Take(CPosedModelDraw& pass, bool newOnly) {
    std::vector<std::int32_t> seen;
    pass.WithFrame(newOnly, [&](const CPosedModelDraw::SFrame& frame) { seen.push_back(frame.view.target); });
    return seen;
}

void Record(CPosedModelDraw& pass, std::int32_t target) {
    CPosedModelDraw::SFrame& frame = pass.BeginFrame();
    EXPECT_EQ(frame.count, 0u);
    EXPECT_EQ(frame.view.target, -1) << "a reused frame keeps nothing of its last recording";
    frame.view.target = target;
    pass.PublishFrame(frame);
}

TEST(PosedModelDraw, TheDrawTakesTheNewestFrameAndANewOnlyDrawSeesEachOnce) {
    auto pass = std::make_unique<CPosedModelDraw>();
    EXPECT_TRUE(Take(*pass, false).empty()) << "nothing recorded yet";
    Record(*pass, 1);
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{1});
    EXPECT_TRUE(Take(*pass, true).empty()) << "frame 1 was drawn already";
    EXPECT_EQ(Take(*pass, false), std::vector<std::int32_t>{1}) << "the battle redraws the last frame";
    // Two recordings between draws: the draw skips to the newer.
    Record(*pass, 2);
    Record(*pass, 3);
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{3});
    pass->Clear();
    EXPECT_TRUE(Take(*pass, false).empty()) << "a clear leaves no frame to draw";
}

TEST(PosedModelDraw, ARecordingNeverWritesTheFrameHeldOrTheNewest) {
    auto pass = std::make_unique<CPosedModelDraw>();
    Record(*pass, 1);
    // Frame 1 is held by the draw while two more are recorded: the third frame written
    // is neither the held one nor the newest.
    pass->WithFrame(true, [&](const CPosedModelDraw::SFrame& held) {
        EXPECT_EQ(held.view.target, 1);
    });
    CPosedModelDraw::SFrame* written[3] = {};
    for (std::int32_t i = 0; i < 3; ++i) {
        CPosedModelDraw::SFrame& frame = pass->BeginFrame();
        written[i] = &frame;
        frame.view.target = 10 + i;
        pass->PublishFrame(frame);
    }
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(written[2], written[0]) << "two frames besides the held one take turns";
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{12});
    EXPECT_EQ(pass->GetDrawnFrames(), 0u) << "no model was drawn, only handed over";
}

} // namespace
