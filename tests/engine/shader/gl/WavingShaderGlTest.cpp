// The waving vertex program on the OpenGL backend: the standard material's lit quad with
// its trunk bent along the wind, every vertex moved by the offset worked out here from
// the shader's own terms, and the pixels it covers probed.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/WavingAnimationShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using WavingShaderGl = gltest::MaterialGlScene;

TEST_F(WavingShaderGl, TheTrunkBendMovesTheQuadByTheOffsetWorkedOutHere) {
    const fixtures::Bytes library = StandardLibraryWith("StandardMaterial.vs.hlsl", "WavingAnimation.vs.hlsl");
    ASSERT_FALSE(library.empty());
    auto* waving = MakeShaderFrom<CWavingAnimationShader>(library, &WavingConstantTable());
    ASSERT_NE(waving, nullptr);
    ASSERT_NE(waving->m_waveSet, nullptr);

    // Trunk (period 1, b 1, c 4.8, d 1): "waTatt" = (phase, 1, 2.4, 0.8); wind (1, 0, 0)
    // over cycle 1: "waWNum" = (1, 0, 0, 0). Timer 0.125: phase 0.125 and "waPhs" 0.125,
    // so the sine is sin(pi / 2) = 1.
    const float trunk[4] = {1, 1, 4.8f, 1}, wind[4] = {1, 0, 0, 0}, timer[4] = {0.125f, 0, 0, 0};
    SetConstantVectorCached(waving->m_constantSet, kWaTrnk, trunk);
    SetConstantVectorCached(waving->m_waveSet, kWaWind, wind);
    SetConstantVectorCached(GlobalSet(waving), kTimer, timer);
    const std::uint8_t texel[4] = {204, 102, 51, 255};
    const std::vector<std::uint8_t> image = DrawQuad(1, 1, texel, [] {});
    ASSERT_FALSE(image.empty());

    // Bend at h: 2.4 h^2 + 0.8 h^3: the top corners (h 0.5) move 0.7 in world x, the
    // bottom ones (h -0.5) 0.5; at 16 pixels a world unit the quad's top edge runs from
    // x 43.2 to 59.2 and its bottom edge from 40 to 56 (it was 32 .. 48).
    const gltest::GlFrameProbe probes[] = {
        {"inside, near the top right", 58, 25, {130, 46, 87, 255}, 2},
        {"inside, near the bottom right", 55, 39, {130, 46, 87, 255}, 2},
        {"inside, the middle", 48, 32, {130, 46, 87, 255}, 2},
        {"left of the moved top edge", 41, 25, {32, 32, 32, 255}, 0},
        {"where the unmoved quad's left edge was", 34, 32, {32, 32, 32, 255}, 0},
        {"right of the moved bottom edge", 57, 39, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
