// 2D mode and the 2D batch: vertices read back from the batch buffer's bytes.
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/StreamSet2D.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/ReplayFixture.h"

#include <cstring>

namespace {

using gfxtest::Cmd;
using gfxtest::FloatWord;
using plat::GpuOp;

// Mirrors one 24-byte vertex of the batch buffer: position at byte 0, colour at 12 and texture
// coordinates at 16, the same offsets as the fixture's vertex declaration. It is filled by memcpy,
// so the field order and sizes must stay as they are.
struct Vertex2D {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Runs each test inside 2D mode with the back buffer as the render target. Tests feed command
// words to Run, then look either at the device calls through Of or at the written vertices through
// VertexAt and IndexAt.
class Replay2D : public gfxtest::ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        fzgl::CDX11Surface* color = &backBuffer;
        r->ExecPushRenderTargetsAndClear(&color, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        Run(Cmd(0x44, 0, {}));
        // Drops the calls made by the set-up, so a test's trace holds only what the test itself
        // caused.
        Forget();
    }
    void TearDown() override {
        // The state pointer stays null when the base set-up could not create the context.
        // Otherwise 2D mode ends before its target is popped, the reverse of SetUp, and both come
        // before the base class releases the context.
        if (r) {
            r->ExecEnd2D();
            r->ExecPopRenderTargets(0);
        }
        ReplayFixture::TearDown();
    }
    // Operands are the four edges, the texture coordinates 0,0 to 1,1, the colour and a depth of
    // 0.5 that ends up as z in all four vertices.
    std::vector<std::uint32_t> Rect(float l, float t, float rr, float b, std::uint32_t color) {
        return Cmd(0x49, 0, {FloatWord(l), FloatWord(t), FloatWord(rr), FloatWord(b), FloatWord(0), FloatWord(0),
                             FloatWord(1), FloatWord(1), color, FloatWord(0.5f)});
    }
    std::vector<std::uint32_t> Line(float x0, float y0, float x1, float y1) {
        return Cmd(0x4E, 0, {FloatWord(x0), FloatWord(y0), FloatWord(x1), FloatWord(y1), 0xFF0000FFu, 0});
    }
    // Reads the buffer resource, not the mapped memory, so Execute must have run after the
    // vertices were recorded. The index counts 24-byte vertices from the start of the buffer.
    Vertex2D VertexAt(std::uint32_t index) {
        const std::vector<std::uint8_t> bytes = BufferBytes(r->BatchVertexStream()->m_buffer);
        Vertex2D v;
        std::memcpy(&v, bytes.data() + 24 * index, 24);
        return v;
    }
    std::uint16_t IndexAt(std::uint32_t index) {
        const std::vector<std::uint8_t> bytes = BufferBytes(r->BatchIndexStream()->m_buffer);
        std::uint16_t i;
        std::memcpy(&i, bytes.data() + 2 * index, 2);
        return i;
    }
    std::vector<plat::GpuCall> Of(GpuOp op) {
        std::vector<plat::GpuCall> out;
        for (const plat::GpuCall& call : Trace()) {
            if (call.op == op) out.push_back(call);
        }
        return out;
    }
};

TEST_F(Replay2D, RectanglesExpandInCornerOrderAndLinesMoveToPixelCentres) {
    Run(Rect(0, 0, 64, 32, 0x11223344u));
    // The line's two ends follow the rectangle's four vertices in the same buffer, so they are
    // vertices 4 and 5. Half a pixel is added to both coordinates: 10, 20 becomes 10.5, 20.5.
    Run(Line(10, 20, 30, 20));
    Execute();
    const Vertex2D expected[4] = {{0, 0, 0.5f, 0x11223344u, 0, 0},
                                  {0, 32, 0.5f, 0x11223344u, 0, 1},
                                  {64, 32, 0.5f, 0x11223344u, 1, 1},
                                  {64, 0, 0.5f, 0x11223344u, 1, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Vertex2D v = VertexAt(i);
        // A byte comparison is good enough here because all expected values are exact in float.
        EXPECT_EQ(std::memcmp(&v, &expected[i], 24), 0) << i << ": " << v.x << "," << v.y << " " << v.u << "," << v.v;
    }
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(IndexAt(i), indices[i]);
    EXPECT_FLOAT_EQ(VertexAt(4).x, 10.5f);
    EXPECT_FLOAT_EQ(VertexAt(4).y, 20.5f);
    EXPECT_FLOAT_EQ(VertexAt(5).x, 30.5f);
    EXPECT_FLOAT_EQ(VertexAt(5).y, 20.5f);
}

TEST_F(Replay2D, OneDrawPerRunOfAKindAndLinesDrawWithTheColourShader) {
    // Selects the pixel shader in slot 3, which must be bound again once the line has been drawn
    // with slot 0.
    Run(Cmd(0x46, 3, {0, 0}));
    Run(Rect(0, 0, 4, 4, 1));
    Run(Rect(4, 4, 8, 8, 2));
    EXPECT_TRUE(Of(GpuOp::DrawIndexed).empty());
    // The quads stay in one open batch until a different kind arrives. The line then forces them
    // out as a single draw of 2 x 6 = 12 indices.
    Run(Line(0, 0, 5, 5));
    const std::vector<plat::GpuCall> quads = Of(GpuOp::DrawIndexed);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].u, (std::vector<std::uint32_t>{12, 0, 0}));
    EXPECT_EQ(r->BatchKind(), 1u);
    Forget();
    r->Flush2DBatch();
    // Slot 0's shader for the line, then the caller's selection again.
    const std::vector<plat::GpuCall> trace = Trace();
    std::vector<plat::GpuObject*> pixel;
    std::size_t drawAt = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].op == GpuOp::SetShader && trace[i].stage == 4) pixel.push_back(trace[i].objects[0]);
        // Keeps the number of pixel shaders bound before the draw. The expected 1 of 2 proves that
        // slot 0 was bound before the line and slot 3 after it.
        if (trace[i].op == GpuOp::Draw) drawAt = pixel.size();
    }
    ASSERT_EQ(pixel.size(), 2u);
    EXPECT_EQ(drawAt, 1u);
    EXPECT_EQ(pixel[0], ps2D[0]->shader);
    EXPECT_EQ(pixel[1], ps2D[3]->shader);
    // Two vertices starting at 8, since the two quads before them took 4 each.
    EXPECT_EQ(Of(GpuOp::Draw)[0].u, (std::vector<std::uint32_t>{2, 8}));
    EXPECT_EQ(ctx->m_batchDrawCount, 2u);
    EXPECT_EQ(ctx->m_drawCount, 0u);
}

TEST_F(Replay2D, AFullBatchIsDrawnAndTheNextQuadStartsADiscardedBuffer) {
    // 256 quads fill the batch with 256 x 6 = 1536 indices without drawing them; the next quad
    // finds no room.
    for (int i = 0; i < 256; ++i) Run(Rect(0, 0, 1, 1, 0));
    Forget();
    Run(Rect(0, 0, 2, 2, 7));
    const std::vector<plat::GpuCall> draws = Of(GpuOp::DrawIndexed);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].u, (std::vector<std::uint32_t>{1536, 0, 0}));
    std::vector<plat::GpuCall> maps;
    for (const plat::GpuCall& call : Of(GpuOp::Map)) {
        // The index buffer may be mapped as well, so only maps of the vertex buffer count.
        if (call.objects[0] == r->BatchVertexStream()->m_buffer) maps.push_back(call);
    }
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].u[1], static_cast<std::uint32_t>(plat::GpuMap::WriteDiscard));
    // The new quad sits at the start of the discarded buffer, so the batch ends at vertex 4 and
    // not at 1028.
    EXPECT_EQ(r->BatchEndVertex(), 4u);
    // After a flush without wrapping, the next batch appends without overwrite.
    r->Flush2DBatch();
    Forget();
    Run(Rect(0, 0, 2, 2, 7));
    ASSERT_FALSE(Of(GpuOp::Map).empty());
    EXPECT_EQ(Of(GpuOp::Map)[0].objects[0], r->BatchVertexStream()->m_buffer);
    EXPECT_EQ(Of(GpuOp::Map)[0].u[1], static_cast<std::uint32_t>(plat::GpuMap::WriteNoOverwrite));
}

TEST_F(Replay2D, ViewportConstantFollowsTheViewport) {
    const std::int32_t viewport[4] = {0, 0, 1920, 1080};
    r->ExecSetViewport(viewport, 0.0f, 1.0f);
    float value[4];
    std::memcpy(value, ctx->m_constantShadows[0][0], 16);
    // The constant holds 2/1920 and -2/1080 as scales with -1 and 1 as offsets. Pixel x 1920 gives
    // 2 - 1 = 1 and pixel y 1080 gives -2 + 1 = -1, so y is flipped.
    EXPECT_FLOAT_EQ(value[0], 0.0010416667f);
    EXPECT_FLOAT_EQ(value[1], -0.0018518518f);
    EXPECT_EQ(value[2], -1.0f);
    EXPECT_EQ(value[3], 1.0f);
}

TEST_F(Replay2D, StreamSetsDrawQuadsAndFansThroughSharedIndices) {
    fzgl::CDX112DStreamset* set = gfx->Create2DStreamset(6, 64, 1);
    ASSERT_NE(set, nullptr);
    struct Row {
        std::uint32_t kind, first, count;
        GpuOp op;
        std::vector<std::uint32_t> args; // empty: nothing drawn
    };
    // Draw arguments are count and start; indexed ones are index count, first index and base
    // vertex. Kind 6 uses 6 indices per 4 vertices, so 10 vertices give 12. Kind 5 is a fan with 3
    // indices for each vertex after the second, so 5 vertices give 9. Kind 3 passes its range on
    // unchanged, and kind 8 draws nothing.
    const Row rows[] = {
        {6, 0, 10, GpuOp::DrawIndexed, {12, 0, 0}},   // two quads; the spare vertices are ignored
        {6, 8, 4, GpuOp::DrawIndexed, {6, 0, 8}},     // the first vertex becomes the base vertex
        {5, 4, 5, GpuOp::DrawIndexed, {9, 0, 4}},
        {5, 0, 2, GpuOp::DrawIndexed, {}},            // a fan of fewer than 3 vertices
        {6, 0, 65540, GpuOp::DrawIndexed, {}},        // past 16-bit indices
        {7, 2, 10, GpuOp::Draw, {8, 2}},
        {8, 0, 12, GpuOp::Draw, {}},
        {3, 3, 6, GpuOp::Draw, {6, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.kind << " " << row.count);
        // The kind is read from the set when the command runs, so one set can serve all the rows.
        set->m_param0 = row.kind;
        std::vector<std::uint32_t> words = Cmd(0x48, 0, {row.first, row.count});
        gfxtest::PutPointer(words, set);
        Forget();
        Run(words);
        const std::vector<plat::GpuCall> draws = Of(row.op);
        if (row.args.empty()) {
            EXPECT_TRUE(draws.empty());
        } else {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].u, row.args);
        }
    }
    fzgl::ReleaseRefLocked(set);
}

TEST_F(Replay2D, InlineVerticesDrawTheOpenBatchFirst) {
    Run(Rect(0, 0, 4, 4, 1));
    // The high part packs 3 with a stride of 12 bytes, and the operand is the vertex count. The
    // nine floats that follow are those 3 x 12 bytes.
    std::vector<std::uint32_t> words = Cmd(0x34, 3u | (12u << 8), {3});
    for (int i = 0; i < 9; ++i) words.push_back(FloatWord(static_cast<float>(i)));
    Run(words);
    const std::vector<plat::GpuCall> trace = Trace();
    std::vector<GpuOp> draws;
    for (const plat::GpuCall& call : trace) {
        if (call.op == GpuOp::Draw || call.op == GpuOp::DrawIndexed) draws.push_back(call.op);
    }
    EXPECT_EQ(draws, (std::vector<GpuOp>{GpuOp::DrawIndexed, GpuOp::Draw}));
    Execute();
    // Vertex 4 starts at byte 96, just behind the quad's 4 x 24 bytes, and its first two floats
    // are the inline values 0 and 1.
    Vertex2D v = VertexAt(4);
    EXPECT_EQ(v.x, 0.0f) << "the copy lands behind the drawn quad";
    EXPECT_EQ(v.y, 1.0f);
}

TEST_F(Replay2D, LeavingUnbindsTheShadersAndRestoresTheStates) {
    EXPECT_EQ(ctx->m_states.cullMode, 1u);
    EXPECT_EQ(ctx->m_states.depthTest, 0u);
    Run(Cmd(0x45, 0, {}));
    EXPECT_EQ(ctx->m_vertexShader, nullptr);
    EXPECT_EQ(ctx->m_pixelShader, nullptr);
    EXPECT_EQ(ctx->m_states.cullMode, 2u);
    EXPECT_EQ(ctx->m_states.depthTest, 1u);
    // No vertex shader is bound after leaving 2D mode, so a draw is refused.
    EXPECT_FALSE(r->PrepareDraw(3));
    // Enters 2D mode again, because TearDown ends it.
    Run(Cmd(0x44, 0, {}));
}

} // namespace
