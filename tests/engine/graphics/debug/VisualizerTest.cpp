/*
 * Draws debug figures through FzglUT over a null graphics rig and checks the command words that
 * come out. A case typically notes the recorder's write pointer, draws, and decodes the words
 * written since; some also map a figure's vertices and read them back. Queued wrappers, the shared
 * line and triangle primitive, the mesh cache and the timing graph are reached through one global
 * visualizer, which the fixture creates and terminates around each case. The allocator must end at
 * the byte count it started with, so a figure that outlives its case fails it.
 */
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphTiming.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/debug/DrawWrapper.h"
#include "engine/graphics/debug/FigurePrimitive.h"
#include "engine/graphics/debug/Visualizer.h"
#include "engine/shader/Shader.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace fzgl;
using gfxtest::DecodedCommand;
using gfxtest::OpsOf;

// The shader is set up without programs, so there are no constants to look up and these locations
// are simply two distinct values. The palette one is expected back as word 1 of a constant upload.
constexpr std::uint32_t kPaletteLocation = 0x20000000u;
constexpr std::uint32_t kColorLocation = 0x30000000u;

class Visualizer : public ::testing::Test {
protected:
    void SetUp() override {
        heap = GetSystem()->m_allocator;
        // The rig is a member and already built by now, so its own allocations are part of this
        // figure. Only what comes from Initialize onwards has to be returned.
        usedBefore = heap->GetUsedBytes();
        ASSERT_TRUE(FzglUT::Initialize(rig.gfx, nullptr, 8, 4));
        shader.Setup(rig.gfx, nullptr, nullptr, kPaletteLocation, kColorLocation);
    }
    void TearDown() override {
        // Replay's mirror holds the figures' streams it bound until a scene's end forgets
        // them; these cases draw outside a scene, so the mirror is made to forget as the
        // end of one would, once everything recorded has been replayed.
        rig.ForgetReplayBindings();
        FzglUT::Terminate();
        EXPECT_EQ(FzglUT::GetInstance(), nullptr);
        EXPECT_EQ(heap->GetUsedBytes(), usedBefore) << "everything returned";
    }
    // Decodes the words from the given pointer up to the current write position. Both must lie in
    // the same run of memory, so the pointer is taken right before the draw and nothing that moves
    // the recorder to another buffer may come between.
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }
    // Draw commands and fill modes only, as "d" and "f<mode>".
    static std::vector<std::string> Outline(const std::vector<DecodedCommand>& commands) {
        // Other commands are dropped, so a change in how streams or constants are bound leaves the
        // expected outline alone. A fill mode of 2 followed by a draw gives "f2", "d".
        std::vector<std::string> out;
        for (const DecodedCommand& c : commands) {
            if (c.op == kGfxSetFillMode) out.push_back("f" + std::to_string(c.High()));
            if (c.op == kGfxDraw || c.op == kGfxDrawIndexed) out.push_back("d");
        }
        return out;
    }

    fixtures::NullGraphics rig{64ull << 20};
    IMemoryAllocator* heap = nullptr;
    std::uint64_t usedBefore = 0;
    CShader shader;
};

TEST_F(Visualizer, WrappersDrawInOrderWithTheirFillModeAndOneShotsGoAfterThePass) {
    const std::uint32_t* from = rig.gfx->m_write;
    FzglUT::DrawWrappers(&shader);
    EXPECT_EQ(rig.gfx->m_write, from) << "an empty pass records nothing";

    const S_INTERVAL_BOX box{{1, 1, 1}, {-1, -1, -1}};
    S_SPHERE sphere{};
    sphere.radius = 2.0f;
    FzglUT::AddIntervalBox(box, 0x80FF0000u, true, true);
    FzglUT::AddSphere(sphere, 0xFF00FF00u, false, false);
    FzglUT::AddSphere(Vector4{5, 6, 7, 9}, 1.0f, 0xFF0000FFu, true);
    ASSERT_EQ(FzglUT::GetInstance()->m_wrappers->Count(), 3u);

    from = rig.gfx->m_write;
    FzglUT::DrawWrappers(&shader);
    // A fill mode is recorded only where it changes: the box brings mode 2, the first sphere mode
    // 3, and the second sphere draws in the mode already set.
    EXPECT_EQ(Outline(Since(from)), (std::vector<std::string>{"f2", "d", "f3", "d", "d"}));
    EXPECT_EQ(FzglUT::GetInstance()->m_color, 0xFF0000FFu) << "the last wrapper's colour";
    // Bytes 0-2 are the colour factors, byte 3 the alpha.
    const Vector4* parameters = shader.GetParameters();
    EXPECT_EQ(shader.GetVertexFormat(), 0x333u);
    // The last colour is 0xFF0000FF: byte 0 is 0xFF and gives x = 1, byte 2 is 0 and gives z = 0,
    // byte 3 is 0xFF and gives the alpha of 1 in the other parameter.
    EXPECT_FLOAT_EQ(parameters[1].x, 1.0f);
    EXPECT_FLOAT_EQ(parameters[1].z, 0.0f);
    EXPECT_FLOAT_EQ(parameters[0].w, 1.0f);

    ASSERT_EQ(FzglUT::GetInstance()->m_wrappers->Count(), 1u) << "only the lasting sphere stays";
    from = rig.gfx->m_write;
    FzglUT::DrawWrappers(&shader);
    // No fill mode this time: mode 3 is still set from the pass before, and the remaining sphere
    // wants the same.
    EXPECT_EQ(Outline(Since(from)), (std::vector<std::string>{"d"}));
}

TEST_F(Visualizer, AShapesWorldTransformGoesIntoPaletteEntryZero) {
    // Corners (3, 4, 5) and (1, 2, 3): half extents 1, centre (2, 3, 4).
    const S_INTERVAL_BOX box{{3, 4, 5}, {1, 2, 3}};
    const std::uint32_t* from = rig.gfx->m_write;
    FzglUT::DrawIntervalBox(box, &shader);
    const auto recorded = Since(from);
    ASSERT_FALSE(recorded.empty());
    const DecodedCommand* palette = nullptr;
    for (const DecodedCommand& c : recorded) {
        // Keeps the last upload in the range, the one in force when the draw comes. The pointer
        // goes into recorded, which therefore has to outlive it.
        if (c.op == kGfxSetVsConstantArray) palette = &c;
    }
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->words[1], kPaletteLocation);
    // The low half is the first register and the high half the count, so 0 and 3 pack to 0x30000.
    EXPECT_EQ(palette->words[2], 0u | (3u << 16)) << "registers 0 to 2";
    // Three rows of four, with the translation in the last column. For x the scale is (3 - 1) / 2
    // = 1 and the centre (3 + 1) / 2 = 2; y and z work out to centres 3 and 4 the same way.
    const float rows[12] = {1, 0, 0, 2, 0, 1, 0, 3, 0, 0, 1, 4};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(GfxBitsFloat(palette->words[3 + i]), rows[i]) << i;
    // Six faces of two triangles with three vertices each make 36.
    EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDraw, 3), 0, 36})) << "the unit box";
}

TEST_F(Visualizer, SegmentsAndTrianglesStayInThePrimitiveUntilItIsReset) {
    FzglUT::CFigurePrimitive* primitive = FzglUT::GetInstance()->m_primitive;
    const std::uint32_t* from = rig.gfx->m_write;
    EXPECT_TRUE(primitive->Draw());
    EXPECT_EQ(rig.gfx->m_write, from) << "no vertices, nothing drawn";

    const Vector4 a{0, 0, 0, 0}, b{1, 0, 0, 0};
    FzglUT::DrawSegment(a, b, &shader);
    FzglUT::DrawRay(a, Vector4{0, 1, 0, 0}, &shader);
    from = rig.gfx->m_write;
    FzglUT::DrawSegment(a, b, &shader);
    auto recorded = Since(from);
    // Two segments and a ray at two vertices each make 6. The draw starts at vertex 0, so lines
    // appended by earlier calls are drawn along with the new one.
    EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDraw, 1), 0, 6})) << "every line again";
    EXPECT_EQ(primitive->m_vertexCount, 6u);

    // The vertex stream is on the null backend: read the ray's far end and normal back.
    ASSERT_TRUE(primitive->BeginVertices(false));
    // Vertices 0 and 1 are the first segment and 2 and 3 the ray, so the far end starts at byte 3
    // x 48 = 144. Floats 0 to 3 hold the position and 4 to 6 the normal. The pointer is used only
    // between BeginVertices and EndVertices.
    const float* v3 = reinterpret_cast<const float*>(primitive->m_vertices + 3 * 48);
    // The ray's unit direction (0, 1, 0) is carried 20,000 units from its origin.
    EXPECT_FLOAT_EQ(v3[1], 20000.0f);
    EXPECT_FLOAT_EQ(v3[4] * v3[4] + v3[5] * v3[5] + v3[6] * v3[6], 1.0f) << "unit normal";
    // The ray runs along y, so its dot product with the normal is the normal's y alone.
    EXPECT_FLOAT_EQ(v3[5], 0.0f) << "perpendicular to the ray";
    primitive->EndVertices();

    // Full at 1,024 vertices: further appends are refused, the figure still draws.
    while (primitive->m_vertexCount + 2 <= FzglUT::CVisualizer::kPrimitiveVertices) FzglUT::DrawSegment(a, b, &shader);
    // The loop goes from 6 to 1,024 in 509 steps of two. One more segment would need 1,026
    // vertices, so the count has to stay where it is.
    FzglUT::DrawSegment(a, b, &shader);
    EXPECT_EQ(primitive->m_vertexCount, 1024u);

    FzglUT::ResetPrimitive();
    EXPECT_EQ(primitive->m_vertexCount, 0u);
    from = rig.gfx->m_write;
    S_TRIANGLE triangle{};
    triangle.vertex[1] = Vector4{1, 0, 0, 0};
    triangle.vertex[2] = Vector4{0, 0, 1, 0};
    // The plane's normal agrees with the winding: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    triangle.plane.nd = Vector4{0, -1, 0, 0};
    FzglUT::DrawTriangle(triangle, &shader);
    recorded = Since(from);
    // Three vertices from 0: after the reset none of the earlier lines are left, and the same
    // primitive now draws triangles instead of lines.
    EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDraw, 3), 0, 3}));
}

TEST_F(Visualizer, ACollisionMeshIsBuiltOnceAndDrawnFromTheCache) {
    const Vector4 vertices[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    // The winding decides the normal. For 0, 2, 1 the edges are (0, 0, 1) and (1, 0, 0), whose
    // cross product is (0, 1, 0); 1, 2, 3 comes out the same way.
    const std::uint32_t triangles[6] = {0, 2, 1, 1, 2, 3};
    FzglUT::DrawMesh32(vertices, triangles, 2, &shader);
    // Taken after the first call, so the range decoded below holds only the draw that finds its
    // figure in the cache.
    const std::uint32_t* from = rig.gfx->m_write;
    FzglUT::DrawMesh32(vertices, triangles, 2, &shader);
    EXPECT_EQ(FzglUT::GetInstance()->m_meshCount, 1u);
    const auto recorded = Since(from);
    EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDraw, 3), 0, 6}));
    const FzglUT::S_MESH_CACHE_ENTRY& entry = FzglUT::GetInstance()->m_meshes[0];
    // The key is the address of the index array, so the second call finds the entry by passing the
    // same array.
    EXPECT_EQ(entry.key, triangles);
    // Both triangles face up: every vertex carries normal (0, 1, 0).
    ASSERT_TRUE(entry.figure->BeginVertices(false));
    for (int i = 0; i < 6; ++i) {
        // Skips the 16 bytes of position, so n[1] is the normal's y.
        const float* n = reinterpret_cast<const float*>(entry.figure->m_vertices + i * 48 + 16);
        EXPECT_FLOAT_EQ(n[1], 1.0f) << i;
    }
    entry.figure->EndVertices();
}

// The normals as first defined: for every vertex, every triangle is scanned.
std::vector<Vector4> VisualizerScanNormals(const std::vector<Vector4>& p, const std::vector<std::uint32_t>& idx) {
    const float eps = 0.0011920929f;
    const auto tiny = [eps](const Vector4& v) {
        return std::fabs(v.x) < eps && std::fabs(v.y) < eps && std::fabs(v.z) < eps;
    };
    std::vector<Vector4> out(p.size());
    for (std::uint32_t v = 0; v < p.size(); ++v) {
        Vector4 sum{0, 0, 0, 0};
        bool used = false;
        // Comparing t + 2 with the size leaves out an incomplete last triple, and an empty list
        // runs no iteration.
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (idx[t] != v && idx[t + 1] != v && idx[t + 2] != v) continue;
            const Vector4 &a = p[idx[t]], &b = p[idx[t + 1]], &c = p[idx[t + 2]];
            const Vector4 e1{b.x - a.x, b.y - a.y, b.z - a.z, 0}, e2{c.x - a.x, c.y - a.y, c.z - a.z, 0};
            Vector4 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
            const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A triangle without area has length 0, and dividing by it gives NaN, which the next
            // line filters out. Normalising before the sum also makes a small triangle count as
            // much as a large one.
            n = Vector4{n.x / len, n.y / len, n.z / len, 0};
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || tiny(n)) continue;
            const Vector4 next{sum.x + n.x, sum.y + n.y, sum.z + n.z, 0};
            // A normal that would cancel the sum is left out and the sum so far stays: (0, 1, 0)
            // followed by (0, -1, 0) remains (0, 1, 0). The result therefore depends on the order
            // of the triangles.
            if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z) && !tiny(next)) {
                sum = next;
                used = true;
            }
        }
        const float len = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
        out[v] = used ? Vector4{sum.x / len, sum.y / len, sum.z / len, 0} : Vector4{0, 1, 0, 0};
    }
    return out;
}

TEST_F(Visualizer, OnePassHeightFieldNormalsMatchTheScanOverEveryTriangle) {
    // A 16 x 16 field of random heights with both cell splits, and a flat corner whose
    // first triangle is squashed to a line (degenerate).
    constexpr std::uint32_t n = 16, row = n + 1;
    std::mt19937 random(31);
    std::uniform_real_distribution<float> height(-2.0f, 2.0f);
    std::vector<Vector4> positions(row * row);
    for (std::uint32_t r = 0; r < row; ++r)
        for (std::uint32_t c = 0; c < row; ++c) positions[c + r * row] = Vector4{float(c), height(random), float(r), 1};
    // Cell (0, 0) takes the split order, whose triangle b, a, d is 1, 0, 18. With vertices 0 and 1
    // in one place its cross product is zero, so it must add nothing to the normals.
    positions[1] = positions[0];
    std::vector<std::uint32_t> indices;
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t c = 0; c < n; ++c) {
            const std::uint32_t a = c + r * row, b = a + 1, cc = a + row, d = cc + 1;
            const std::uint32_t split[6] = {cc, d, a, b, a, d}, plain[6] = {a, cc, b, d, b, cc};
            // The first order cuts the cell along a-d, the second along b-cc. Both wind so that a
            // flat cell faces up.
            const std::uint32_t* t = (c + r) % 3 == 0 ? split : plain;
            indices.insert(indices.end(), t, t + 6);
        }
    }
    std::vector<Vector4> normals(positions.size());
    FzglUT::ComputeHeightFieldNormals(positions.data(), static_cast<std::uint32_t>(positions.size()), indices.data(),
                                      static_cast<std::uint32_t>(indices.size()), normals.data());
    const std::vector<Vector4> expected = VisualizerScanNormals(positions, indices);
    for (std::size_t i = 0; i < normals.size(); ++i) {
        EXPECT_NEAR(normals[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(normals[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(normals[i].z, expected[i].z, 1e-5f) << i;
    }
    // A vertex no triangle reaches points up.
    Vector4 lone[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {5, 5, 5, 1}};
    // Vertex 3 isn't named by any index, so its normal is the default. The triangle 0, 2, 1 winds
    // upwards, so out[0] reaches the same direction by calculation.
    const std::uint32_t one[3] = {0, 2, 1};
    Vector4 out[4];
    FzglUT::ComputeHeightFieldNormals(lone, 4, one, 3, out);
    EXPECT_EQ(out[3].y, 1.0f);
    EXPECT_FLOAT_EQ(out[0].y, 1.0f);
}

TEST_F(Visualizer, TheGraphEntriesReachTheVisualizersGraph) {
    FzglUT::SetSeries(3, "frame", 0xFF112233u);
    for (int i = 0; i < 10; ++i) FzglUT::AddTimerTicks(3, 0);
    FzglUT::CTimingGraph* graph = FzglUT::GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->m_series[3].color, 0xFF112233u);
    EXPECT_TRUE(graph->m_series[3].InUse());
    FzglUT::SetGraphLayout(1, 2, 3, 4, 0.25f, 64);
    EXPECT_EQ(graph->m_historyLength, 64u);
    FzglUT::SetScaleStep(2.0f);
    EXPECT_EQ(graph->m_scaleStep, 2.0f);
}

} // namespace

namespace {

TEST_F(Visualizer, AHeightFieldIsBuiltOnceAndDrawnIndexedAtItsCurrentSizeAndShift) {
    // 3 x 2 cells: 12 vertices, 36 indices.
    const std::vector<float> heights = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5};
    collisiontest::PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(collisiontest::WriteHeightFieldImage(
        collisiontest::QuantiseHeightField(3, 2, 1.0f, heights, collisiontest::HeightFieldSplits::Checker))));
    // Works on a copy, so the extent and shifts changed below leave the loaded field's own
    // placement as it was.
    fzgl::S_HEIGHTFIELD_PLACEMENT placement = placed.placement;
    FzglUT::DrawHeightField(placement, &shader);
    ASSERT_EQ(FzglUT::GetInstance()->m_meshCount, 1u);
    const FzglUT::CFigurePrimitive* figure = FzglUT::GetInstance()->m_meshes[0].figure;
    EXPECT_EQ(figure->m_vertexCount, 12u);
    EXPECT_EQ(figure->m_indexCount, 36u);

    // Twice as wide and shifted by (2, -, 3): the cached figure, scaled and moved back.
    placement.xExtent *= 2.0f;
    placement.xShift = 2.0f;
    placement.zShift = 3.0f;
    const std::uint32_t* from = rig.gfx->m_write;
    FzglUT::DrawHeightField(placement, &shader);
    // The extent and shifts differ from the first call, yet the same entry is found: they go into
    // the transform, not into the cached vertices.
    EXPECT_EQ(FzglUT::GetInstance()->m_meshCount, 1u) << "not built again";
    const auto recorded = Since(from);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back().words, (std::vector<std::uint32_t>{GfxWord(kGfxDrawIndexed, 3), 0, 36}));
    const DecodedCommand* palette = nullptr;
    for (const DecodedCommand& c : recorded) {
        if (c.op == kGfxSetVsConstantArray) palette = &c;
    }
    ASSERT_NE(palette, nullptr);
    // Doubling the x extent gives the scale of 2, and the shifts of 2 and 3 come in negated and
    // unscaled. A cached x of 1 lands at 2 x 1 - 2 = 0.
    const float rows[12] = {2, 0, 0, -2, 0, 1, 0, 0, 0, 0, 1, -3};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(GfxBitsFloat(palette->words[3 + i]), rows[i]) << i;
}

} // namespace
