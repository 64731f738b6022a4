// The water program on the OpenGL backend: the standard material's quad drawn as water
// under a sun straight above, its reflection texel mixed by the Fresnel terms with the
// water's body colour, probed against the same terms worked out here.
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/WaterShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;

using WaterShaderGl = gltest::MaterialGlScene;

TEST_F(WaterShaderGl, TheWaterPlaneMixesItsReflectionAndBodyAsWorkedOutHere) {
    const fixtures::Bytes library = StandardLibraryWith("StandardMaterial.ps.hlsl", "Water.ps.hlsl");
    ASSERT_FALSE(library.empty());
    auto* water = MakeShaderFrom<CWaterShaderBase>(library, &CWaterShaderBase::ConstantTable());
    ASSERT_NE(water, nullptr);
    // The reflection looked up at (0.5, 0.5) wherever the point lies: rows (0, 0, 0, 0.5),
    // (0, 0, 0, 0.5), (0, 0, 0, 1).
    water->m_textureMatrixStorage[0] = {0, 0, 0, 0.5f};
    water->m_textureMatrixStorage[1] = {0, 0, 0, 0.5f};
    water->m_textureMatrixStorage[2] = {0, 0, 0, 1};
    const std::uint8_t red[4] = {255, 0, 0, 255};
    CDX11Texture* reflection = MakeFilledTexture(4, 4, red);
    ASSERT_NE(reflection, nullptr);
    water->SetResourceEx(CWaterShaderBase::kReflectionResource, &reflection->m_binding, reflection, 0);
    ReleaseRefLocked(reflection);

    // A white sun straight down in place of the scene's.
    const S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {1, 1, 1, 1}};
    const std::uint8_t texel[4] = {204, 102, 51, 255};
    const std::vector<std::uint8_t> image = DrawQuad(1, 1, texel, [&] {
        S_SCENE_VIEW_BLOCK* scene = water->m_stateManager->GetSceneContext();
        scene->m_lightCounts[kLightDirectional] = 1;
        scene->m_lights[kLightDirectional] = &sun;
        water->m_constantSet->MarkDirty(CWaterShaderBase::kW2T);
        water->m_constantSet->WidenDirty(CWaterShaderBase::kW2T, 0, 3);
    });
    ASSERT_FALSE(image.empty());

    // Material alpha 1 (held to 0.9999), depth 1: k = ln(0.0001) x -0.5; extinction e = k
    // + c; r = k / e. Sun at cosine 1: T = 0.9796279; ambient 0.2: a = 0.8267001 x 0.2;
    // the camera looks level: q = 1. Body = L T r + a q r 2^(-1.442695 e / cosine);
    // F0 = 0.0203721, F1 = 0.9796279; the reflection is red.
    const double k = std::log(1 - 0.9999) * -0.5;
    const double c[3] = {0.001842068, 0.0011512926, 0.000921034};
    int want[3];
    for (int i = 0; i < 3; ++i) {
        const double e = k + c[i], r = k / e;
        const double body = 0.9796279 * r + 0.8267001 * 0.2 * r * std::exp2(-1.442695 * e);
        const double value = 0.0203721 * (i == 0 ? 1.0 : 0.0) + 0.9796279 * body;
        want[i] = static_cast<int>(std::lround(value * 255));
    }
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(want[0]), static_cast<std::uint8_t>(want[1]),
                                 static_cast<std::uint8_t>(want[2])};
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 40, 32, {rgb[0], rgb[1], rgb[2], 255}, 2},
        {"quad near its left edge", 34, 26, {rgb[0], rgb[1], rgb[2], 255}, 2},
        {"outside the quad", 24, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
