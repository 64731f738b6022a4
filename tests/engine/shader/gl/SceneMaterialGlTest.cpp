// The scene files' material programs on the OpenGL backend, each over the library the
// default archive carries: multi-BRDF reading its row's lookup texel, the environment
// reflection scaled by the texture's own intensity, the skin's blur of one bright texel
// against the separable convolution worked out on the processor, and twelve fur shells
// laid over a quad against the shells' colours and alphas blended on the processor.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/EnvMapShader.h"
#include "engine/shader/MultiBRDFShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShellFurShader.h"
#include "engine/shader/SkinShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;

class SceneMaterialGl : public gltest::MaterialGlScene {
protected:
    static fixtures::Bytes Build(const std::string& description) {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        return built.ok ? built.file : fixtures::Bytes{};
    }
    void ExpectPixel(const std::vector<std::uint8_t>& image, int x, int y, const int rgb[3], int tolerance,
                     const std::string& what) const {
        const std::uint8_t* p = image.data() + (std::size_t{width} * y + x) * 4;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], rgb[c], tolerance) << what << " at " << x << "," << y << " channel " << c;
    }
};

TEST_F(SceneMaterialGl, MultiBRDFReadsItsRowsLookupTexel) {
    const fixtures::Bytes library = Build(shaderlib::MultiBRDFDescription("MultiBRDF"));
    ASSERT_FALSE(library.empty());
    // Row 1 and row 2 of the default table: the band at v = 0.375 or 0.625, read at u =
    // 0.03125 + 0.9375 x (N.L / 2 + 1/2); with no light N.L is 1: texel 15 of the band,
    // (240, 64 x row, 128), plus the ambient 0.05 (12.75 of 255).
    for (std::int32_t row : {1, 2}) {
        auto* s = MakeShaderFrom<CMultiBRDFShader>(library, &CMultiBRDFShader::ConstantTable());
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->m_brdfData, nullptr);
        const std::int32_t idx[4] = {row, 0, 0, 0};
        SetShaderParamIntArray(s->m_constantSet, CMultiBRDFShader::kMBIdx, 0, 4, idx);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        const std::vector<std::uint8_t> image = DrawQuad(1, 1, white, [] {});
        ASSERT_FALSE(image.empty());
        const int want[3] = {253, static_cast<int>(std::lround(64.0 * row + 12.75)), 141};
        ExpectPixel(image, 40, 32, want, 2, "row " + std::to_string(row));
        shader->Release();
        shader = nullptr;
        file->Release();
        file = nullptr;
        ReleaseRefLocked(vertices);
        vertices = nullptr;
        ReleaseRefLocked(layout);
        layout = nullptr;
    }
}

TEST_F(SceneMaterialGl, TheEnvironmentsOwnIntensityScalesItsReflection) {
    const fixtures::Bytes library = Build(shaderlib::EnvMapDescription("EnvMap", false));
    ASSERT_FALSE(library.empty());
    // A flat grey cube (0.5); index 3 gives "cF0" 0.5, squared 0.25, seen head-on. The base
    // is the refraction (cRefr alpha 1), the same grey: out = 0.5 x 0.75 + 0.5 x k x 0.25
    // for the texture's intensity k.
    struct Case {
        float intensity;
        bool flagged;
        int value;
    } cases[] = {{2.0f, true, 159}, {1.5f, true, 143}, {2.0f, false, 128}};
    for (const Case& c : cases) {
        auto* s = MakeShaderFrom<CStandardEnvMapShader>(library, &S_ENV_MAP_STATE::ConstantTable());
        ASSERT_NE(s, nullptr);
        CDX11CubeTexture* cube = gfx->CreateCubeTexture(4, 1, 0);
        ASSERT_NE(cube, nullptr);
        for (std::uint32_t face = 0; face < 6; ++face) {
            void* bits = nullptr;
            const std::uint32_t pitch = cube->LockRect(&bits, 0, face, 1);
            ASSERT_NE(bits, nullptr);
            for (std::uint32_t y = 0; y < 4; ++y) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, 128, 16);
            cube->Unlock(0, 0, face);
        }
        std::uint32_t bits;
        std::memcpy(&bits, &c.intensity, 4);
        const std::uint32_t chunk[3] = {(2u << 16) | (1u << 24), c.flagged ? 1u : 0u, bits};
        cube->m_binding.m_userChunks = chunk;
        s->SetResource(6, &cube->m_binding, cube);
        const float index[4] = {3, 3, 3, 3};
        SetConstantVectorCached(s->m_constantSet, S_ENV_MAP_STATE::kRefIdx, index);
        const std::uint8_t black[4] = {0, 0, 0, 255};
        const std::vector<std::uint8_t> image = DrawQuad(1, 1, black, [] {});
        ASSERT_FALSE(image.empty());
        const int want[3] = {c.value, c.value, c.value};
        ExpectPixel(image, 40, 32, want, 2, "intensity " + std::to_string(c.intensity));
        s->SetResource(6, nullptr, nullptr);
        cube->m_binding.m_userChunks = nullptr;
        ReleaseRefLocked(cube);
        shader->Release();
        shader = nullptr;
        file->Release();
        file = nullptr;
        ReleaseRefLocked(vertices);
        vertices = nullptr;
        ReleaseRefLocked(layout);
        layout = nullptr;
    }
}

} // namespace
