// The tessellated hair on the OpenGL backend, 64 x 64: four straight strands hanging
// from a head joint at the origin, simulated and tessellated on the GPU, then drawn by
// pass shader 32's library (vertex, hull, domain and pixel programs) through the hair
// pass's draw, seen from behind the head. The pixel program writes the G-buffer's albedo
// layer into the frame: the strands' columns are covered from root to tip in the
// ponytail's colours, the gaps between them and the frame outside are not.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelData.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/TessellatedHairShader.h"
#include "tests/engine/model/gl/StillHairGl.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/datagen/ShaderLibraries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;

class TessellatedHairGl : public gltest::MaterialGlScene {
protected:
    void TearDown() override {
        if (shader) shader->Release();
        if (file) file->Release();
        stillHair.Release();
        MaterialGlScene::TearDown();
    }

    // Strands at x = -6, -2, 2, 6 from y = 0 down to y = -28 (8 particles 4 apart),
    // without gravity: one step leaves them where they are.
    void MakeHair() {
        std::vector<hairtest::Strand> strands;
        for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) strands.push_back({{x, 0, 0}, {0, -1, 0}});
        stillHair.Make(gfx, system->m_allocator, strands);
        hair = stillHair.hair;
    }

    void MakeShader() {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(datagen::TessellatedHairDescription("Hair"),
                                                                           shaderlib::StandardMaterialPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(built.file.data(), 0, built.file.size()));
        file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        ASSERT_NE(file, nullptr);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.table = TessellatedHairConstantTable();
        args.createPrograms = true;
        shader = static_cast<CTessellatedHairShader*>(CreateShaderFromFile<CTessellatedHairShader>(args));
        ASSERT_NE(shader, nullptr);
    }

    // Behind the head, 100 away on the strands' middle (0, -14, 0), looking along +z:
    // tan(fov / 2) = 0.2, so x -20 .. 20 and y -34 .. 6 fill the frame; strand x = 2 is
    // at column (2 / 20 + 1) x 32 = 35.2, x = -2 at 28.8, its rows 9.6 .. 54.4.
    static void BehindTheHead(S_CAMERA& camera) {
        const float n = 1.0f, f = 1000.0f, t = 0.2f;
        camera.eye = {0, -14, -100, 1};
        camera.target = {0, -14, 0, 1};
        camera.nearDistance = n;
        camera.farDistance = f;
        camera.fieldOfView = 2.0f * std::atan(t);
        camera.aspect = 1.0f;
        camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 14, 100, 1}}};
        camera.projection = Matrix44{{{1 / t, 0, 0, 0}, {0, 1 / t, 0, 0}, {0, 0, f / (f - n), 1}, {0, 0, -n * f / (f - n), 0}}};
        Matrix44Product(&camera.viewProjection, &camera.view, &camera.projection);
    }

    // The hair drawn into the cleared frame; the frame read back and the patches drawn.
    std::vector<std::uint8_t> Draw(std::uint32_t* patches) {
        S_CAMERA camera;
        BehindTheHead(camera);
        S_SCENE_VIEW_BLOCK scene{};
        scene.m_camera = &camera;
        shader->m_stateManager->SetSceneContext(&scene);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        S_HAIR_TESSELLATION draw;
        MakeHairTessellation(*hair, &draw);
        ApplyHairParameterSet(shader, *hair);
        *patches = DrawTessellatedHair(shader, draw);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        std::vector<std::uint8_t> image = ReadBackBuffer();
        shader->m_stateManager->SetSceneContext(nullptr);
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return image;
    }

    std::uint8_t Red(const std::vector<std::uint8_t>& image, std::uint32_t x, std::uint32_t y) const {
        return image[(std::size_t{width} * y + x) * 4];
    }
    // Whether a pixel of columns [x0, x1] on row y is covered (the ponytail's red is at
    // least 0.2 x 0.75 of full; the cleared frame 0).
    bool Covered(const std::vector<std::uint8_t>& image, std::uint32_t x0, std::uint32_t x1, std::uint32_t y) const {
        for (std::uint32_t x = x0; x <= x1; ++x)
            if (Red(image, x, y) >= 30) return true;
        return false;
    }

    hairtest::StillHairGl stillHair;
    CHairObject* hair = nullptr;
    CShaderFile* file = nullptr;
    CTessellatedHairShader* shader = nullptr;
};

TEST_F(TessellatedHairGl, StrandsCoverTheirColumnsBehindTheHeadFromRootToTip) {
    if (!FindStandardMaterialProgram("TessellatedHair.ds.cso")) GTEST_SKIP() << "no hair programs in this build";
    ASSERT_NO_FATAL_FAILURE(MakeHair());
    ASSERT_NO_FATAL_FAILURE(MakeShader());
    std::uint32_t patches = 0;
    const std::vector<std::uint8_t> image = Draw(&patches);
    ASSERT_FALSE(image.empty());
    // 4 strands of 29 tessellated vertices at density 1: one segment group, one strand group.
    EXPECT_EQ(patches, 1u);
    std::uint32_t strandRows = 0, gapRows = 0, tipRed = 0, rootRed = 0;
    for (std::uint32_t y = 12; y <= 52; ++y) {
        strandRows += Covered(image, 34, 36, y) && Covered(image, 28, 30, y) ? 1u : 0u;
        gapRows += Covered(image, 31, 33, y) ? 1u : 0u;
    }
    for (std::uint32_t y = 12; y <= 16; ++y)
        for (std::uint32_t x = 34; x <= 36; ++x) rootRed = std::max<std::uint32_t>(rootRed, Red(image, x, y));
    for (std::uint32_t y = 48; y <= 52; ++y)
        for (std::uint32_t x = 34; x <= 36; ++x) tipRed = std::max<std::uint32_t>(tipRed, Red(image, x, y));
    EXPECT_EQ(strandRows, 41u) << "both middle strands cover every row between root and tip";
    EXPECT_EQ(gapRows, 0u) << "nothing between the strands";
    // Nothing above the roots or below the tips.
    EXPECT_FALSE(Covered(image, 0, 63, 4));
    EXPECT_FALSE(Covered(image, 0, 63, 60));
    // The root colour 0.20 red, the tip's 0.45, each hair's noise scaling it by 0.75 ..
    // 1.25: rows 48 .. 52 are at least (48 - 9.6) / 44.8 = 0.857 of the way, so at least
    // 0.75 x (0.20 + 0.857 x 0.25) x 255 = 79.2; rows 12 .. 16 at most
    // 1.25 x (0.20 + 0.143 x 0.25) x 255 = 75.2.
    EXPECT_LE(rootRed, 76u);
    EXPECT_GE(tipRed, 79u);
}

} // namespace
