// One slice of a render-texture array bound through its own view on the OpenGL backend:
// two slices cleared to different colours, each sampled in turn by a pixel program.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using TextureSliceGl = gltest::FlatProgramGl;

TEST_F(TextureSliceGl, TheBoundSliceIsTheOneSampled) {
    ASSERT_NE(MakeShader("SliceFlat.ps.cso", {}), nullptr);
    CDX11Texture* array = gfx->CreateRenderTextureArray(4, 4, 2, 1, 0, 0, 0, true);
    ASSERT_NE(array, nullptr);
    const float quad[6][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
    const S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
    ASSERT_TRUE(MakeVertices(quad, sizeof quad, element, 1));
    struct Case {
        std::uint32_t slice;
        std::uint8_t rgb[3];
    } const cases[] = {{1, {0, 0, 255}}, {0, {255, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = DrawPass(
            0xFF404040u, 12,
            [&] {
                // Clear words hold red in the low byte: slice 0 red, slice 1 blue.
                const std::uint32_t colours[2] = {0xFF0000FFu, 0xFFFF0000u};
                for (std::uint32_t s = 0; s < 2; ++s) {
                    CDX11Surface* surface = &array->m_surfaces[1 + s];
                    ASSERT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 1, colours[s]));
                    gfx->PopRenderTargets(0);
                }
            },
            [&] { gfx->SetTextureSlice(kGfxPixelStage, 0, array, c.slice); });
        const gltest::GlFrameProbe probes[] = {
            {"frame centre", 32, 32, {c.rgb[0], c.rgb[1], c.rgb[2], 255}, 0},
            {"a corner", 3, 60, {c.rgb[0], c.rgb[1], c.rgb[2], 255}, 0},
        };
        ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
    }
    gfx->BindTextureCached(kGfxPixelStage, 0, nullptr);
    ReleaseRefLocked(array);
}

} // namespace
