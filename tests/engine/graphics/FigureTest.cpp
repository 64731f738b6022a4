/*
 * Builds simple solid figures on a test graphics device and checks what they allocate, reference
 * and record. A table of creators and expected sizes drives the main test, which takes a figure
 * from creation through two draws to its release. Commands are judged by noting the device's write
 * position, drawing, and reading back what was recorded since. The device remembers what is bound,
 * so the expected commands depend on nothing being bound at the start, and tests that draw unbind
 * the streams at their end.
 */
#include "engine/core/System.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <functional>

namespace gfxtest {
namespace {

using namespace fzgl;

using Figure = GfxFixture;

// One row of the table. The wrapper gives Create functions with different parameters one
// signature, so a single loop can run them all.
struct FigureCase {
    const char* name;
    std::function<CFigureBase*(CDX11GraphicsDevice*, IMemoryAllocator*)> create;
    // Vertex count times stride: the box has 36 vertices of 28 bytes, 1008 in all, and the plane 6
    // of 36 bytes, 216.
    std::uint64_t vertexBytes;
    std::uint32_t indices; // 0: drawn without an index stream
    // Third word of the draw command: indices when there is an index stream, otherwise vertices.
    // The sphere's 5 slices in two stacks give 10 triangles, so 30.
    std::uint32_t drawCount;
};

// Clamped requests: a cylinder of 2 segments and 0 rings is 3 x 1, a sphere of one
// stack has two, a spot of 2 slices and 0 segments is 3 x 1.
const FigureCase kFigureCases[] = {
    {"box", [](CDX11GraphicsDevice* g, IMemoryAllocator* s) { return CFigureBox::Create(g, nullptr, 0xFFFFFFFFu, 2, 2, 2, s); },
     1008, 0, 36},
    {"plane", [](CDX11GraphicsDevice* g, IMemoryAllocator* s) { return CFigurePlane::Create(g, nullptr, 0xFF000000u, 2, 2, s); },
     216, 0, 6},
    {"cylinder", [](CDX11GraphicsDevice* g, IMemoryAllocator* s) { return CFigureCylinder::Create(g, nullptr, 1, 1, 1, 2, 0, s); },
     14 * 28, 36, 36},
    {"sphere", [](CDX11GraphicsDevice* g, IMemoryAllocator* s) { return CFigureSphere::Create(g, nullptr, 1, 1, 5, 1, s); },
     7 * 28, 30, 30},
    {"hemisphere", [](CDX11GraphicsDevice* g, IMemoryAllocator* s) { return CFigureHemisphere::Create(g, nullptr, 1, 1, 4, 2, s); },
     9 * 28, 36, 36},
    {"spot", [](CDX11GraphicsDevice* g, IMemoryAllocator*) { return CFigureSpot::Create(g, nullptr, 1, 1, 1, 2, 0); },
     10 * 28, 18, 18},
};

TEST_F(Figure, BuiltWithAndWithoutScratchThenDrawnOnceBound) {
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    for (const FigureCase& c : kFigureCases) {
        // A null scratch allocator must give the same figure as a real one, so both runs share
        // every expectation below.
        for (IMemoryAllocator* scratch : {static_cast<IMemoryAllocator*>(nullptr), heap}) {
            const std::uint64_t usedBefore = heap->GetUsedBytes();
            const std::uint32_t deviceRefs = gfx->m_refCount;
            CFigureBase* figure = c.create(gfx, scratch);
            ASSERT_NE(figure, nullptr) << c.name;
            EXPECT_EQ(figure->m_refCount, 1u);
            EXPECT_EQ(gfx->m_refCount, deviceRefs + 1) << c.name << ": the figure holds its context";
            EXPECT_EQ(figure->GetKind(), 3u);
            ASSERT_NE(figure->m_vertexStream, nullptr);
            EXPECT_EQ(figure->m_vertexStream->m_size, c.vertexBytes) << c.name;
            if (c.indices) {
                ASSERT_NE(figure->m_indexStream, nullptr) << c.name;
                EXPECT_EQ(figure->m_indexStream->m_indexCount, c.indices) << c.name;
            } else {
                EXPECT_EQ(figure->m_indexStream, nullptr) << c.name;
            }

            const std::uint32_t* from = gfx->m_write;
            ASSERT_TRUE(figure->Draw());
            auto first = RecordedSince(from);
            // The order is part of the check: the index stream is bound first when there is one,
            // then the declaration and the vertex stream, and the draw comes last.
            const std::vector<std::uint32_t> bound =
                c.indices ? std::vector<std::uint32_t>{kGfxSetIndexStream, kGfxSetVertexDeclaration, kGfxSetVertexStream,
                                                       kGfxDrawIndexed}
                          : std::vector<std::uint32_t>{kGfxSetVertexDeclaration, kGfxSetVertexStream, kGfxDraw};
            EXPECT_EQ(OpsOf(first), bound) << c.name;
            const std::uint32_t stride = c.vertexBytes == 216 ? 36u : 28u;
            // The command before the draw binds the vertex stream and carries the stride in the
            // top 8 bits of its first word.
            EXPECT_EQ(first[first.size() - 2].words[0] >> 24, stride) << c.name;
            EXPECT_EQ(first.back().words,
                      (std::vector<std::uint32_t>{GfxWord(c.indices ? kGfxDrawIndexed : kGfxDraw, 3), 0, c.drawCount}))
                << c.name;
            // Nothing has changed since the first draw, so the second records the draw command
            // alone.
            from = gfx->m_write;
            figure->Draw();
            EXPECT_EQ(OpsOf(RecordedSince(from)), (std::vector<std::uint32_t>{bound.back()})) << c.name;

            ReleaseRefLocked(figure);
            EXPECT_EQ(gfx->m_refCount, deviceRefs) << c.name;
            EXPECT_EQ(heap->GetUsedBytes(), usedBefore) << c.name << ": everything returned";
            gfx->SetVertexStream(0, nullptr, 0, 0); // freed streams must not match a later one's cache
            gfx->SetIndexStream(nullptr);
            // Without this the next figure could find its declaration already bound, and its first
            // draw would record one command fewer than expected.
            gfx->SetVertexDeclaration(nullptr);
        }
    }
}

TEST_F(Figure, InstancedDrawUsesTheWholeIndexStream) {
    CFigureSphere* sphere = CFigureSphere::Create(gfx, nullptr, 0xFFFFFFFFu, 1, 8, 8, nullptr);
    ASSERT_NE(sphere, nullptr);
    const std::uint32_t* from = gfx->m_write;
    // The command holds just the instance count, 5, as the index count comes from the bound
    // stream. Unlike in Draw, the index stream is bound last.
    sphere->DrawInstanced(5);
    const auto commands = RecordedSince(from);
    EXPECT_EQ(OpsOf(commands), (std::vector<std::uint32_t>{kGfxSetVertexDeclaration, kGfxSetVertexStream,
                                                           kGfxSetIndexStream, kGfxDrawIndexedInstancedAll}));
    EXPECT_EQ(commands.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDrawIndexedInstancedAll, 3), 5}));
    ReleaseRefLocked(sphere);
    gfx->SetVertexStream(0, nullptr, 0, 0);
    gfx->SetIndexStream(nullptr);
}

TEST_F(Figure, NewFigureIsOpaqueBlackAndTheConeAxisPointsDown) {
    struct Probe final : CFigureBase {
        bool Draw() override { return true; }
    } probe;
    EXPECT_EQ(probe.m_color, 0xFF000000u);
    const Vector4 axis = CFigureSpot::GetAxis();
    EXPECT_EQ(axis.y, -1.0f);
    EXPECT_EQ(axis.x + axis.z + axis.w, 0.0f);
    // A null device makes Create return null.
    EXPECT_EQ(CFigureBox::Create(nullptr, nullptr, 0, 1, 1, 1, nullptr), nullptr);
}

} // namespace
} // namespace gfxtest
