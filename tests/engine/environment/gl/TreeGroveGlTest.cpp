// A grove of three trees on the OpenGL backend at 320 x 180: a tapered trunk and a crown of
// leaf cards each, drawn with the tree programs by the tree shader from the tree wind, from
// a fixed camera against a golden image; 30 gust steps later the crowns stand elsewhere and
// the ground line below them is as it was.
#include "engine/environment/Gust.h"
#include "engine/environment/TreeShader.h"
#include "engine/environment/TreeWind.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;

// The four corners of a leaf card share one position, the card's centre, and differ in card, the
// corner's offset from it. Trunk vertices leave card at zero.
struct TreeVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float card[2];
    std::uint8_t colour[4]; // bend weight, leaf, layer place, unused
};
// 12 + 12 + 8 + 8 + 4 bytes. The element table below repeats these offsets by hand, and the stream
// is bound with this size as its stride, so a change to the struct needs both looked at.
static_assert(sizeof(TreeVertex) == 44);
// The second number of a row is the member's byte offset: 0, 12, 24, 32, 40. uv and card carry the
// same fifth number and are told apart by the last one.
const S_VERTEX_ELEMENT kTreeElements[5] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0}, {0, 32, 1, 0, 5, 1}, {0, 40, 13, 0, 10, 0}};

// Trunk: eight sides from radius 14 at the root to 5 at 260 units; crown: 60 cards of 30
// units on a shell about (0, 250, 0), placed by a fixed sequence.
void BuildTree(std::vector<TreeVertex>* v, std::vector<std::uint16_t>* idx) {
    // Nine columns make eight sides: columns 0 and 8 fall on the same place and close the ring.
    // Each column pushes its root vertex and then its top one, so column s starts at index 2 * s
    // and the trunk takes indices 0 to 17.
    const float kPi = 3.14159265f;
    for (int s = 0; s <= 8; ++s) {
        const float a = static_cast<float>(s) / 8.0f * 2.0f * kPi, c = std::cos(a), n = std::sin(a);
        for (int k = 0; k < 2; ++k) {
            const float y = k ? 260.0f : 0.0f, r = k ? 5.0f : 14.0f;
            // The bend weight is 0 at the root and 255 at the top.
            v->push_back(TreeVertex{{c * r, y, n * r}, {c, 0, n}, {0, 0}, {0, 0},
                                    {static_cast<std::uint8_t>(k ? 255 : 0), 0, 0, 255}});
        }
    }
    // Two triangles a side, between column s and the next. The last side, s = 7, has b = 14 and
    // reaches b + 3 = 17, the trunk's last vertex.
    for (std::uint16_t s = 0; s < 8; ++s) {
        const std::uint16_t b = static_cast<std::uint16_t>(2 * s);
        for (std::uint16_t i : {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                                static_cast<std::uint16_t>(b + 3)})
            idx->push_back(i);
    }
    // A small generator in wrapping 32-bit arithmetic, so the crown is the same on every run. Its
    // upper 16 bits become a number from 0 to 1: the first call turns 7 into 483484, whose upper
    // half is 7, and returns 7 / 65535.
    std::uint32_t x = 7;
    const auto next = [&x] {
        x = x * 69069u + 1u;
        return static_cast<float>(x >> 16) / 65535.0f;
    };
    for (int card = 0; card < 60; ++card) {
        // Each card takes four numbers in a fixed order: angle, elevation, radius, then the layer
        // place below. One more call, or another order, would move the later cards and with them
        // the golden image. The elevation runs from -0.42 to 0.98 radians, so more of the shell
        // lies above its centre than below.
        const float a = next() * 2.0f * kPi, e = (next() - 0.3f) * 1.4f, r = 60.0f + next() * 30.0f;
        const float cx = std::cos(a) * std::cos(e) * r, cy = 250.0f + std::sin(e) * r * 0.8f,
                    cz = std::sin(a) * std::cos(e) * r;
        const auto base = static_cast<std::uint16_t>(v->size());
        const std::uint8_t place = static_cast<std::uint8_t>(next() * 255.0f);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& c : corners) {
            // The normal points from (0, 200, 0), below the crown's centre, through the card's
            // centre, so the four corners share it and the cards are lit like one rounded body.
            // The card centres stay above y = 220, which keeps len from being zero.
            const float len = std::sqrt(cx * cx + (cy - 200.0f) * (cy - 200.0f) + cz * cz);
            // Corner (-1, -1) gets uv (0, 1) and card offset (-18, -18); corner (1, 1) gets uv (1,
            // 0) and (18, 18).
            v->push_back(TreeVertex{{cx, cy, cz}, {cx / len, (cy - 200.0f) / len, cz / len},
                                    {(c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f}, {c[0] * 18.0f, c[1] * 18.0f},
                                    {255, 255, place, 255}});
        }
        // Two triangles over the corners just pushed. A whole tree comes to 18 + 240 = 258
        // vertices and 48 + 360 = 408 indices, well within 16 bits.
        for (int i : {0, 2, 3, 3, 1, 0}) idx->push_back(static_cast<std::uint16_t>(base + i));
    }
}

// Holds what both frames of the test share, so that two calls of DrawGrove differ only in the wind
// they are given.
class TreeGroveGl : public gltest::VegetationGlFrame {
protected:
    // The index stream is this class's own reference and goes before the base fixture is taken
    // down. It is still null when the test ended before creating it.
    void TearDown() override {
        if (indices) ReleaseRefLocked(indices);
        ShaderGlFrame::TearDown();
    }

    // Draws one whole frame and returns its pixels. The mesh is bound three times unchanged; only
    // the placement rows differ from tree to tree. The test must have filled the vertices,
    // indices, indexCount and camera first.
    std::vector<std::uint8_t> DrawGrove(CTreeShader* trees, const tree::CWind& wind) {
        UseCamera(trees, camera);
        BindTreeWind(trees, wind);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFFD8C8A0u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        RecordDepthTest(gfx, true);
        RecordDepthWrite(gfx, true);
        RecordCullMode(gfx, 1);
        EXPECT_TRUE(trees->Begin());
        // Only pass 0 is drawn below, so a shader with more passes would be drawn in part.
        EXPECT_EQ(trees->GetPassCount(), 1u);
        EXPECT_TRUE(trees->BeginPass(0));
        const float places[3][3] = {{-260.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 0.0f}, {250.0f, 0.0f, 120.0f}};
        for (const auto& at : places) {
            // The first palette entry places the tree.
            Vector4* palette = trees->m_stateManager->PaletteRows();
            // Three rows of a 3 x 4 matrix with the translation in the last column: the first
            // tree's top row is (1, 0, 0, -260).
            palette[0] = {1, 0, 0, at[0]};
            palette[1] = {0, 1, 0, at[1]};
            palette[2] = {0, 0, 1, at[2]};
            // The rows were written through a plain pointer, so the transform set is told by hand
            // that they changed. This has to come before Apply, or a tree could be drawn at the
            // place of the one before it.
            CShaderConstantSet* transform = trees->m_stateManager->Set(kSetTransform);
            transform->MarkDirty(kL2W);
            transform->WidenDirty(kL2W, 0, 3);
            trees->Apply();
            gfx->SetVertexDeclaration(layout);
            gfx->SetVertexStream(0, vertices, sizeof(TreeVertex), 0);
            gfx->SetIndexStream(indices);
            // The draw is written as three raw words, and Commit must be given the end of exactly
            // the words reserved.
            if (std::uint32_t* p = gfx->Reserve(3)) {
                p[0] = GfxWord(kGfxDrawIndexed, 3);
                p[1] = 0;
                p[2] = indexCount;
                gfx->Commit(p + 3);
            }
            gfx->EndCommand();
        }
        // Closed in the reverse order of opening: pass state, pass, shader, scene.
        trees->ResetPass();
        trees->EndPass();
        trees->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    CDX11IndexStream* indices = nullptr;
    // Counted in indices, not bytes.
    std::uint32_t indexCount = 0;
    CCamera camera;
};

TEST_F(TreeGroveGl, AGroveFromAFixedCameraMatchesTheGoldenImageAndItsCrownsMoveInTheWind) {
    const fixtures::ShaderLibrary lib =
        OnePassLibrary(fixtures::Bytes(kTreeVertexProgram, kTreeVertexProgram + kTreeVertexProgramSize),
                       fixtures::Bytes(kTreePixelProgram, kTreePixelProgram + kTreePixelProgramSize));
    auto* trees = MakeShaderFrom<CTreeShader>(fixtures::WriteShaderLibrary(lib), &CTreeShader::ConstantTable());
    ASSERT_NE(trees, nullptr);
    std::vector<TreeVertex> v;
    std::vector<std::uint16_t> idx;
    BuildTree(&v, &idx);
    ASSERT_TRUE(MakeVertices(v.data(), static_cast<std::uint32_t>(v.size() * sizeof(TreeVertex)), kTreeElements, 5));
    indices = gfx->CreateIndexStream(idx.data(), idx.size() * 2, 1, 0);
    ASSERT_NE(indices, nullptr);
    indexCount = static_cast<std::uint32_t>(idx.size());
    camera.Set(Vector4{0.0f, 190.0f, -650.0f, 1.0f}, Vector4{0.0f, 170.0f, 0.0f, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
               0.9f, 10.0f, 3000.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0);
    camera.Update(true, true);

    // The golden image needs the same gusts on every run, so the shared random state is pinned
    // before the gust and the wind are created.
    WindRandom().state = 12345;
    WindRandom().seeded = true;
    CGust* gust = CGust::Create(system->m_allocator);
    tree::CWind* wind = tree::CWind::Create(system->m_allocator);
    ASSERT_TRUE(gust && wind);
    gust->SetParameters(S_GUST_PARAM{1.0f, 2.0f, 4.0f, 0.5f, 1.0f, 0.05f});
    gust->m_direction = gust->m_targetDirection = Vector4{1.0f, 0.0f, 0.2f, 0.0f};
    gust->m_countdown = 0.0f;
    S_TREE_WIND_PARAM p;
    p.bendCalm = 10.0f, p.bendGust = 40.0f;
    p.swayCalm = 10.0f, p.swayGust = 30.0f;
    p.swayFrequencyCalm = 20.0f, p.swayFrequencyGust = 40.0f;
    for (auto& layer : p.layers) {
        layer.amplitudeCalm = 30.0f, layer.amplitudeGust = 90.0f;
        layer.frequencyCalm = 60.0f, layer.frequencyGust = 120.0f;
    }
    wind->SetParameters(p);
    // The gust steps first, because the wind takes its values from it. One step before the first
    // picture gives the wind something to show.
    gust->Update(1.0f);
    wind->UpdateFromGust(*gust, &camera);

    const std::vector<std::uint8_t> first = DrawGrove(trees, *wind);
    ExpectGolden(first, "tree_grove");

    for (int i = 0; i < 30; ++i) {
        gust->Update(1.0f);
        wind->UpdateFromGust(*gust, &camera);
    }
    const std::vector<std::uint8_t> later = DrawGrove(trees, *wind);
    // A pixel counts once its red and green together change by more than 24, so slight shading
    // noise does not pass for movement.
    EXPECT_GT(CountMoved(first, later, 0, kFrameHeight), 200u) << "the wind moved the crowns";
    EXPECT_EQ(CountMoved(first, later, kFrameHeight - 4, kFrameHeight), 0u) << "the bottom rows are background";
    gust->Release();
    wind->Release();
}

} // namespace
