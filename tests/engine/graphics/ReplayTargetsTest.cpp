// Scenes, render-target sets and clears.
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/ReplayFixture.h"

#include <cstring>

namespace {

using gfxtest::Cmd;
using gfxtest::FloatWord;
using plat::GpuOp;

// Exercises the stack of render-target sets: scenes and pushes that clear, pops, and copies out of
// the current target. Clears and scaled copies may be drawn as quads through the 2D batch, so the
// cases also check that this borrowed drawing puts the caller's state back. Commands go in through
// Run or the Exec methods; Of then filters the calls recorded since the last Forget, and
// QuadPositions reads vertices back from the batch buffer. Each push is paired with a pop so that
// one case or row does not leave its set to the next.
class ReplayTargets : public gfxtest::ReplayFixture {
protected:
    std::vector<plat::GpuCall> Of(GpuOp op) {
        std::vector<plat::GpuCall> out;
        for (const plat::GpuCall& call : Trace()) {
            if (call.op == op) out.push_back(call);
        }
        return out;
    }
    // Positions of the batch's first quad, in the order written.
    std::vector<float> QuadPositions() {
        // The recorded work has to be executed before the buffer is read, or its bytes would not
        // yet hold the quad.
        Execute();
        const std::vector<std::uint8_t> bytes = BufferBytes(r->BatchVertexStream()->m_buffer);
        std::vector<float> out;
        for (int i = 0; i < 4; ++i) {
            float xy[2];
            // Vertices are 24 bytes apart and begin with x and y as two floats; the other 16 bytes
            // are not looked at.
            std::memcpy(xy, bytes.data() + 24 * i, 8);
            out.push_back(xy[0]);
            out.push_back(xy[1]);
        }
        return out;
    }
};

// Flag 0x01 asks for the colour clear and 0x10 for depth, so 0x11 does both. As the whole surface
// is covered, the device's clear calls serve and no quad is needed.
TEST_F(ReplayTargets, SceneClearsTheWholeBackBufferWithoutADraw) {
    Run(Cmd(0x00, 0x11, {0x80FF0000u, FloatWord(1.0f)}));
    EXPECT_EQ(Of(GpuOp::SetTargets).size(), 1u);
    const std::vector<plat::GpuCall> colors = Of(GpuOp::ClearTarget);
    ASSERT_EQ(colors.size(), 1u);
    // The low byte of the colour word becomes component 0 and the byte at bit 16, here 0xFF,
    // component 2. The top byte 0x80 becomes alpha, 128/255.
    EXPECT_FLOAT_EQ(colors[0].f[0], 0.0f);
    EXPECT_FLOAT_EQ(colors[0].f[2], 1.0f);
    EXPECT_NEAR(colors[0].f[3], 128 * 0.003921569f, 1e-6f);
    const std::vector<plat::GpuCall> depth = Of(GpuOp::ClearDepth);
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(depth[0].u[0], 1u);
    EXPECT_EQ(Of(GpuOp::DrawIndexed).size(), 0u);
    Run(Cmd(0x01, 0, {0}));
    EXPECT_FALSE(ctx->HasRenderTargetSet());
    EXPECT_EQ(ctx->m_states.dirty & 7u, 7u);
}

// Rectangles are x, y, width, height. The expected quad lists its corners as left top, left
// bottom, right bottom, right top: scissor {100, 50, 200, 100} spans x 100 to 300 and y 50 to 150.
struct ClearRow {
    const char* name;
    std::int32_t viewport[4];
    std::int32_t scissor[4];
    std::vector<float> quad; // empty: nothing drawn
};

TEST_F(ReplayTargets, PartialClearsDrawAQuadInViewportCoordinates) {
    backBuffer.m_width = backBuffer.m_height = 2048; // sizes only: the quad is read from the batch
    const ClearRow rows[] = {
        {"scissored", {0, 0, 1920, 1080}, {100, 50, 200, 100}, {100, 50, 100, 150, 300, 150, 300, 50}},
        // The scissor's left edge does not move x; the quad sits at the viewport's origin.
        {"shifted viewport", {50, 0, 100, 100}, {0, 0, 60, 100}, {0, 0, 0, 100, 60, 100, 60, 0}},
        {"viewport at 16,16", {16, 16, 32, 32}, {16, 16, 32, 32}, {0, 0, 0, 32, 32, 32, 32, 0}},
        {"empty", {0, 0, 64, 64}, {70, 0, 10, 10}, {}},
    };
    // The scissor rectangles in the rows limit the clear only while the scissor test is on.
    Run(Cmd(0x13, 1, {}));
    for (const ClearRow& row : rows) {
        SCOPED_TRACE(row.name);
        fzgl::CDX11Surface* color = &backBuffer;
        Forget();
        r->ExecPushRenderTargetsAndClear(&color, 1, nullptr, row.viewport, row.scissor, 0x01, 0xFF00FF00u, 0.0f, 0);
        // In the empty row the scissor starts at x = 70, beyond the viewport's right edge at 64,
        // so nothing is left to clear.
        if (row.quad.empty()) {
            EXPECT_EQ(Of(GpuOp::DrawIndexed).size(), 0u);
        } else {
            EXPECT_EQ(Of(GpuOp::DrawIndexed).size(), 1u);
            EXPECT_EQ(QuadPositions(), row.quad);
        }
        EXPECT_EQ(ctx->m_in2D, 0u) << "the clear leaves 2D mode as it found it";
        r->ExecPopRenderTargets(0);
    }
}

// A partial depth clear has to be drawn, and that quad would also paint colour unless its write
// masks were zero. The case reads the mask from the blend state bound for the quad and then checks
// that the mirror holds the caller's values again.
TEST_F(ReplayTargets, DepthOnlyPartialClearWritesNoColourAndRestoresTheMasks) {
    fzgl::CDX11Surface* color = &backBuffer;
    const std::int32_t viewport[4] = {0, 0, 8, 8};
    Run(Cmd(0x07, 0x0300, {})); // red and green only on target 0
    r->ExecPushRenderTargetsAndClear(&color, 1, &backDepth, viewport, viewport, 0, 0, 0, 0);
    Forget();
    std::uint32_t blendMaskAtDraw = 0xFFFFFFFFu;
    Run(Cmd(0x04, 0x10, {0xFFFFFFFFu, FloatWord(0.25f)}));
    const std::vector<plat::GpuCall> blends = Of(GpuOp::SetBlend);
    ASSERT_EQ(blends.size(), 1u) << "the quad's; the caller's masks come back at its next draw";
    const auto* state = static_cast<const plat::GpuBlendState*>(blends[0].objects[0]);
    ASSERT_NE(state, nullptr);
    blendMaskAtDraw = state->GetDesc().target[0].writeMask;
    EXPECT_EQ(blendMaskAtDraw, 0u);
    // Mask 3 is what the command at the start set. Had the clear left its own zero mask here, the
    // caller's next draw would write no colour.
    EXPECT_EQ(ctx->m_states.colorWrite[0], 3u);
    EXPECT_EQ(ctx->m_states.depthTest, 1u);
    EXPECT_EQ(ctx->m_states.depthFunc, 1u);
    r->ExecPopRenderTargets(0);
}

// Batched quads carry no record of their target, so the batch must be flushed before the target
// set changes. Otherwise a quad added under one set would be drawn into another.
TEST_F(ReplayTargets, PushesAndPopsDrawPendingPrimitivesIntoTheirOwnSet) {
    fzgl::CDX11Surface* color = &backBuffer;
    r->ExecPushRenderTargetsAndClear(&color, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    r->ExecBegin2D();
    const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::uint32_t colors[4] = {};
    r->AddQuad2D(corners, corners, colors, 0);
    Forget();
    fzgl::CDX11Surface other;
    MakeSurface(other, false);
    fzgl::CDX11Surface* second = &other;
    r->ExecPushRenderTargetsAndClear(&second, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    std::vector<GpuOp> order;
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::DrawIndexed || call.op == GpuOp::SetTargets) order.push_back(call.op);
    }
    EXPECT_EQ(order, (std::vector<GpuOp>{GpuOp::DrawIndexed, GpuOp::SetTargets}));
    // The second quad belongs to the pushed set, so the pop has to draw it before binding the
    // first set again.
    r->AddQuad2D(corners, corners, colors, 0);
    Forget();
    r->ExecPopRenderTargets(0);
    order.clear();
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::DrawIndexed || call.op == GpuOp::SetTargets) order.push_back(call.op);
    }
    EXPECT_EQ(order, (std::vector<GpuOp>{GpuOp::DrawIndexed, GpuOp::SetTargets}));
    r->ExecEnd2D();
    r->ExecPopRenderTargets(0);
    // A pop of an empty stack does nothing.
    Forget();
    r->ExecPopRenderTargets(0);
    EXPECT_TRUE(Trace().empty());
}

// The source is the current colour target. A 16 by 16 destination matches the source rectangle and
// is copied by the device; an 8 by 8 one needs scaling, so it is drawn as a quad that samples the
// source.
TEST_F(ReplayTargets, CopiesAreDirectWhenShapesAgreeAndDrawnScaledOtherwise) {
    fzgl::CDX11Surface* color = &backBuffer;
    const std::int32_t viewport[4] = {2, 2, 10, 10};
    r->ExecPushRenderTargetsAndClear(&color, 1, nullptr, viewport, viewport, 0, 0, 0, 0);
    const float marker = 42.0f;
    // Leaves a recognisable value in the first constants of pixel slot 0, which the drawn copy has
    // to put back.
    std::memcpy(ctx->m_constantShadows[4][0], &marker, 4);
    fzgl::CDX11Surface same, half;
    MakeSurface(same, false, 16);
    MakeSurface(half, false, 8);
    const auto copy = [&](fzgl::CDX11Surface* destination, std::int32_t size) {
        std::vector<std::uint32_t> words = Cmd(0x4F, 0, {0, 0, 16, 16, 0, 0, static_cast<std::uint32_t>(size),
                                                         static_cast<std::uint32_t>(size)});
        gfxtest::PutPointer(words, destination);
        Forget();
        Run(words);
    };
    copy(&same, 16);
    EXPECT_EQ(Of(GpuOp::CopySubresourceRegion).size(), 1u);
    EXPECT_EQ(Of(GpuOp::DrawIndexed).size(), 0u);

    copy(&half, 8);
    EXPECT_EQ(Of(GpuOp::CopySubresourceRegion).size(), 0u);
    EXPECT_EQ(Of(GpuOp::DrawIndexed).size(), 1u);
    bool sampledSource = false;
    for (const plat::GpuCall& call : Of(GpuOp::SetShaderViews)) {
        // Slots can also be bound to null, so the view is tested before it is compared with the
        // source's.
        if (call.stage == 4 && call.objects[0] && call.objects[0] == backBuffer.m_textureView) sampledSource = true;
    }
    EXPECT_TRUE(sampledSource);
    // Everything the copy changed is back: pixel slot 0, the target set, its rectangles and the shadow.
    EXPECT_EQ(ctx->m_views[4][0], nullptr);
    // All ones stands for the default sampler, so the slot is as empty as it was before the copy.
    EXPECT_EQ(ctx->m_samplerWords[4][0], ~0ull);
    EXPECT_EQ(ctx->CurrentEntry()->colors[0], &backBuffer);
    EXPECT_EQ(std::vector<std::int32_t>(ctx->CurrentEntry()->viewport, ctx->CurrentEntry()->viewport + 4),
              (std::vector<std::int32_t>{2, 2, 10, 10}));
    float back = 0;
    std::memcpy(&back, ctx->m_constantShadows[4][0], 4);
    EXPECT_EQ(back, marker);
    EXPECT_EQ(ctx->m_in2D, 0u);
    // Without a destination nothing happens.
    std::vector<std::uint32_t> none = Cmd(0x4F, 0, {0, 0, 16, 16, 0, 0, 8, 8, 0, 0});
    Forget();
    Run(none);
    EXPECT_TRUE(Trace().empty());
    r->ExecPopRenderTargets(0);
}

} // namespace
