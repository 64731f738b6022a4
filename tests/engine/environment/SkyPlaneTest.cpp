// The sky plane on recorded command words: its defaults, the half-texel sizes from the
// texture records, one strip per pass with the camera's ray and planet constants, and
// both textures at pixel slots 0 and 1.
#include "engine/environment/SkyPlane.h"
#include "engine/environment/SkyPlaneValues.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// The parameter set must be put into the library before it is written out. It holds setBytes / 4
// zero words: 12 bytes make two flags and a number, 8 bytes make the flags alone.
CSkyPlane* MakeSky(ShaderRig& rig, std::uint32_t setBytes = 12) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    shadertest::SetParameterWords(lib, std::vector<std::uint32_t>(setBytes / 4, 0));
    return static_cast<CSkyPlane*>(rig.Make<CSkyPlane>(fixtures::WriteShaderLibrary(lib), &CSkyPlane::ConstantTable()));
}

TEST(SkyPlane, SetupWritesTheDefaultsAndTexturesTheirHalfTexels) {
    ShaderRig rig;
    AccessoryShader a{rig, MakeSky(rig)};
    auto* sky = static_cast<CSkyPlane*>(a.shader);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->PlanetRadius, 6.378e6f);
    EXPECT_EQ(sky->AtmosphereHeight, 10000.0f);
    // A tolerance of 0 asks for the exact float, which works for defaults that are stored and not
    // computed.
    shadertest::ExpectNear4(a.Own("vSkyColour1"), {1, 1, 1, 1}, 0, "colour 1");
    shadertest::ExpectNear4(a.Own("vSkyFactors"), {-0.2f, 1.0f, 0, 0}, 0, "factors");
    shadertest::ExpectNear4(a.Own("vSunDirection"), {0, 1, 0, 0}, 0, "sun");
    shadertest::ExpectNear4(a.Own("vSunColour"), {1, 0, 0, 1}, 0, "sun colour");
    // The ramp is a line in the sine of the elevation. With sin 15 = 0.2588, k is about -1.9319
    // and the second term is 0.5, so it gives 0 at 15 degrees up and 1 at 15 down.
    const float k = -1.0f / (2.0f * std::sin(15.0f * 3.1415927f / 180.0f));
    shadertest::ExpectNear4(a.Own("vSunRamp"), {k, -k * std::sin(15.0f * 3.1415927f / 180.0f), 0, 0}, 1e-5f, "ramp");

    CDX11Texture* texA = rig.gfx->CreateShaderTexture(256, 128, 1, 0, 0);
    CDX11Texture* texB = rig.gfx->CreateShaderTexture(64, 32, 1, 0, 0);
    ASSERT_NE(texA, nullptr);
    ASSERT_NE(texB, nullptr);
    const std::uint32_t refsA = texA->m_refCount;
    sky->SetTextureA(&texA->m_binding, texA);
    sky->SetTextureB(&texB->m_binding, texB);
    EXPECT_EQ(texA->m_refCount, refsA + 1);
    // One constant serves both textures, B's half texels in x and y and A's in z and w, so setting
    // either must leave the other's pair alone. The sizes are powers of two, so the quotients are
    // exact.
    shadertest::ExpectNear4(a.Own("vSkyHalfTexel"), {0.5f / 64, 0.5f / 32, 0.5f / 256, 0.5f / 128}, 0, "half texels");
    sky->SetTextureA(nullptr, nullptr);
    EXPECT_EQ(texA->m_refCount, refsA) << "the old texture released";

    // The direction is given with length 2 and must be stored with length 1.
    sky->SetSun(Vector4{0, 0, 2, 0}, Vector4{1, 0.5f, 0.25f, 1}, 0.0f, 0.5f);
    shadertest::ExpectNear4(a.Own("vSunDirection"), {0, 0, 1, 0}, 0, "normalised");
    ReleaseRefLocked(texA);
    ReleaseRefLocked(texB);
}

TEST(SkyPlane, DrawsOneStripWithTheCamerasRayAndPlanet) {
    ShaderRig rig;
    AccessoryShader a{rig, MakeSky(rig)};
    auto* sky = static_cast<CSkyPlane*>(a.shader);
    ASSERT_NE(sky, nullptr);
    CDX11Texture* texA = rig.gfx->CreateShaderTexture(8, 8, 1, 0, 0);
    ASSERT_NE(texA, nullptr);
    sky->SetTextureA(&texA->m_binding, texA);

    // This is a reference to the camera that Draw reads, so its fields are edited in place.
    // Nothing recomputes one from another: eye and view have to be kept in step by hand.
    S_CAMERA& camera = sky->m_stateManager->m_defaultCamera;
    camera.eye = Vector4{0, 5000, 0, 1};
    Matrix44Identity(&camera.view);
    // Translation sits in the last row, and a view matrix takes world to camera, so an eye at y =
    // 5000 needs -5000 here.
    camera.view.m[3][1] = -5000.0f;
    MatrixPerspectiveFov(&camera.projection, 1.0f, 16.0f / 9.0f, 1.0f, 1000.0f, 2, 1.0f);
    // The mark comes after SetTextureA, so a texture command found below was recorded by Draw
    // itself.
    const std::uint32_t* from = rig.Mark();
    sky->Draw();
    const auto words = rig.Since(from);
    const auto draws = shadertest::OfOp(words, kGfxDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].High(), 4u);
    EXPECT_EQ(draws[0].words[2], 4u);
    Matrix44 expected;
    // The expected matrix comes from the same function Draw is checked against, so this proves
    // that the right view and projection reach it. The arithmetic itself is tested in
    // SkyPlaneValuesTest.cpp.
    BuildSkyRayMatrix(&expected, camera.view, camera.projection);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(sky->m_ray.m[r][c], expected.m[r][c], 1e-6f);
    shadertest::ExpectNear4(a.Own("vSkyFarDepth"), {1, 0, 0, 0}, 0, "the far plane under convention 2");
    // The eye's 5000 is added to the planet's radius and taken from the 10000 of atmosphere: a =
    // 6,383,000 and b = 5000. The third term, 2ab + b x b, is then 63,855,000,000. Floats of that
    // size lie thousands apart, so the tolerance of 1 in effect asks for the same float.
    const float a5 = 6.378e6f + 5000.0f, b5 = 5000.0f;
    shadertest::ExpectNear4(a.Own("vSkyPlanet"), {-a5, a5 * a5, 2 * a5 * b5 + b5 * b5, 0}, 1.0f, "planet");
    int textured = -1;
    // The high part of the command packs the stage in its low byte and the slot above it. The
    // sampler word tells texture A from others, and -1 is left if it was never bound.
    for (const auto& c : shadertest::OfOp(words, kGfxSetTexture))
        if ((c.High() & 0xFF) == kGfxPixelStage && c.Operand64(1) == texA->m_binding.m_samplerWord)
            textured = static_cast<int>(c.High() >> 8);
    EXPECT_EQ(textured, 1) << "texture A at pixel slot 1";

    // The flag goes through the same reference, so the next Draw must work out the far depth again
    // and not reuse the 1 from the first.
    camera.flags |= S_CAMERA::kReversedDepth;
    sky->Draw();
    shadertest::ExpectNear4(a.Own("vSkyFarDepth"), {0, 0, 0, 0}, 0, "reversed depth under convention 2");
    sky->SetTextureA(nullptr, nullptr);
    ReleaseRefLocked(texA);
}

TEST(SkyPlane, NumberIsKeptOnlyInASetLongEnough) {
    ShaderRig rig;
    CSkyPlane* shortSet = MakeSky(rig, 8);
    ASSERT_NE(shortSet, nullptr);
    // Read as little-endian words these are {1, 0, 3} and {2, 0, 4}. The first words differ but
    // are both non-zero, and byte 8 begins the number, just past the end of an 8-byte set.
    std::uint8_t a[12] = {1, 0, 0, 0, 0, 0, 0, 0, 3}, b[12] = {2, 0, 0, 0, 0, 0, 0, 0, 4};
    EXPECT_TRUE(shortSet->MatchesParameterSet(a, b));
    CSkyPlane* full = MakeSky(rig, 12);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->MatchesParameterSet(a, b));
    // The numbers now agree, which leaves 1 against 2 in the first flag as the sole difference.
    b[8] = 3;
    EXPECT_TRUE(full->MatchesParameterSet(a, b)) << "flags as booleans";
}

} // namespace
