// The standard material on the OpenGL backend: a 64 x 64 frame with one textured quad
// lit by a directional and a point light, ambient light and linear fog, placed by a
// palette translation and an orthographic projection that only the row-major,
// row-vector reading of both puts where the probes look.
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using StandardMaterialGl = gltest::MaterialGlScene;

TEST_F(StandardMaterialGl, ATexturedQuadIsLitFoggedAndPlacedAsWorkedOutByHand) {
    const fixtures::Bytes library = shaderlib::BuildStandardMaterialLibrary("StandardMaterial");
    ASSERT_FALSE(library.empty());
    ASSERT_NE(MakeShader(library), nullptr);
    // Texel (0.8, 0.4, 0.2).
    const std::uint8_t texel[4] = {204, 102, 51, 255};
    const std::vector<std::uint8_t> image = DrawQuad(1, 1, texel, [] {});
    ASSERT_FALSE(image.empty());

    // The quad covers world x 0.5 .. 1.5, y -0.5 .. 0.5: clip x 0 .. 0.5, pixels x 32 .. 48,
    // y 24 .. 40.
    // Lights: sun 0.5 (facing), lamp 0.25 red (1000 away along the normal, attenuation
    // 1), ambient 0.5 x 0.2 = 0.1: (0.85, 0.6, 0.6) times the texel = (0.68, 0.24, 0.12).
    // The eye is about 10 away: linear fog 10 / 40 = 0.25 of blue:
    // (0.51, 0.18, 0.09 + 0.25) = bytes (130, 46, 87).
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 40, 32, {130, 46, 87, 255}, 2},
        {"quad near its left edge", 34, 26, {130, 46, 87, 255}, 2},
        {"quad near its right edge", 46, 38, {130, 46, 87, 255}, 2},
        {"where the quad would be without the palette's translation", 24, 32, {32, 32, 32, 255}, 0},
        {"above the quad", 40, 20, {32, 32, 32, 255}, 0},
        {"right of the quad", 50, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
