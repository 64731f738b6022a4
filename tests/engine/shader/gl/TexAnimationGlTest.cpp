// Texture animation on the OpenGL backend: the standard material's quad with a 4 x 1
// texture, black on its left half and coloured on its right, scrolled by S = (0.25, 0,
// 0, 0) at "vTimer" (2, 0, 3600, 0): u moves by 0.5, so the quad's left half shows the
// coloured texels.
#include "engine/shader/StandardMaterialPrograms.h"
#include "engine/shader/TexAnimationAccessory.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using TexAnimationGl = gltest::MaterialGlScene;

TEST_F(TexAnimationGl, AScrollOfAQuarterAtTwoSecondsShiftsTheTextureByHalf) {
    RegisterTexAnimationCreators();
    if (!FindStandardMaterialProgram("StandardMaterial.vs.cso")) GTEST_SKIP() << "no programs in this build";
    shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
        shaderlib::StandardMaterialDescription("Animated") + "accessory TexAnimationColor0 0\n",
        shaderlib::StandardMaterialPrograms());
    ASSERT_TRUE(built.ok);
    ASSERT_NE(MakeShader(built.file), nullptr);
    ASSERT_NE(shader->FindAccessory("TexAnimationColor0"), nullptr);
    const std::uint8_t texels[16] = {0, 0, 0, 255, 0, 0, 0, 255, 204, 102, 51, 255, 204, 102, 51, 255};
    const std::vector<std::uint8_t> image = DrawQuad(4, 1, texels, [&] {
        CShaderConstantSet* global = shader->m_stateManager->Set(kSetGlobal);
        const float timer[4] = {2, 0, 3600, 0};
        SetConstantVectorCached(global, kTimer, timer);
        const float scroll[4] = {0.25f, 0, 0, 0};
        SetConstantVectorCached(shader->m_constantSet,
                                CShaderConstantTable::FindIndex(shader->m_constantSet->m_table, "txC0"), scroll);
    });
    ASSERT_FALSE(image.empty());
    // Lit and fogged as in the standard material's frame: the coloured texel gives
    // (130, 46, 87); a black one only the fog's (0, 0, 64).
    const gltest::GlFrameProbe probes[] = {
        {"left quarter of the quad, u 0.66 after the shift", 34, 32, {130, 46, 87, 255}, 2},
        {"left of centre, u 0.84", 37, 26, {130, 46, 87, 255}, 2},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
