// The ambient occlusion shader's seven passes on the OpenGL backend, 64 x 64: a window
// depth filled from a surface worked out by hand (camera at the origin looking down +z,
// tan(fov / 2) = 0.5, near 1, far 100), run through pre-pass B, the horizon search and
// either the pixel or the compute blur. A plane, facing the camera or tilted, and a
// ridge leave every pixel unoccluded; a crease (an open book facing the camera) darkens
// the pixels by its fold and leaves those beyond the radius untouched; the two blurs
// agree.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AmbientOcclusionShader.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using namespace fzgl;

// View depth along the ray through pixel centre (x, y): the ray is (rx, ry, 1) x z.
using Surface = std::function<float(float rx, float ry)>;

class AmbientOcclusionGl : public gltest::ShaderGlFrame {
protected:
    void TearDown() override {
        Reset();
        ShaderGlFrame::TearDown();
    }
    // Everything one run made, released before the next run on the same device.
    void Reset() {
        for (CDX11Texture* t : textures) ReleaseRefLocked(t);
        textures.clear();
        if (screenQuad) ReleaseRefLocked(screenQuad);
        if (screenLayout) ReleaseRefLocked(screenLayout);
        screenQuad = nullptr;
        screenLayout = nullptr;
        if (shader) shader->Release();
        if (file) file->Release();
        shader = nullptr;
        file = nullptr;
    }
    CDX11Texture* Keep(CDX11Texture* t) {
        EXPECT_NE(t, nullptr);
        if (t) textures.push_back(t);
        return t;
    }
    // Window depth of a perspective camera, near 1 and far 100: 1 / z = d x -0.99 + 1.
    CDX11Texture* Depth(const Surface& surface) {
        CDX11Texture* t = Keep(gfx->CreateUnorderedAccessTexture(kSize, kSize, 1, 2, 0));
        if (!t) return nullptr;
        void* bits = nullptr;
        const std::uint32_t pitch = t->LockRect(&bits, 0, 1);
        EXPECT_TRUE(bits && pitch >= 4 * kSize);
        if (!bits) return nullptr;
        for (std::uint32_t y = 0; y < kSize; ++y) {
            auto* row = reinterpret_cast<float*>(static_cast<std::uint8_t*>(bits) + std::size_t{pitch} * y);
            for (std::uint32_t x = 0; x < kSize; ++x) {
                const float rx = ((x + 0.5f) / kSize * 2 - 1) * 0.5f, ry = (1 - (y + 0.5f) / kSize * 2) * 0.5f;
                row[x] = (1.0f / surface(rx, ry) - 1.0f) / -0.99f;
            }
        }
        t->UnlockRect(0);
        return t;
    }
    // The whole effect over `depth`; the grey picture of the last pass: the frame read
    // back (pixel blur) or the compute output (compute blur) as bytes.
    std::vector<std::uint8_t> Occlusion(CDX11Texture* depth, bool computeBlur) {
        auto* ao = MakeShaderFrom<CHorizonBasedAmbientOcclusionShader>(shaderlib::BuildAmbientOcclusionLibrary("Hbao"),
                                                                        CHorizonBasedAmbientOcclusionShader::ConstantTable());
        if (!ao || !depth) return {};
        const float screen[6][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        const S_VERTEX_ELEMENT element = {0, 0, 2, 0, 0, 0};
        screenQuad = gfx->CreateVertexStream(screen, sizeof screen, 0);
        screenLayout = gfx->CreateVertexDeclaration(&element, 1);
        CDX11Texture* linear = Keep(gfx->CreateUnorderedRenderTexture(kSize, kSize, 1, 4, 0, 0));
        CDX11Texture* occlusion = Keep(gfx->CreateUnorderedRenderTexture(kSize, kSize, 1, 4, 0, 0));
        CDX11Texture* blur = Keep(gfx->CreateUnorderedRenderTexture(kSize, kSize, 1, 4, 0, 0));
        CDX11Texture* output = Keep(gfx->CreateUnorderedAccessTexture(kSize, kSize, 1, 4, 0));
        if (!screenQuad || !screenLayout || !linear || !occlusion || !blur || !output) return {};
        ao->SetDepthTexture(depth);
        ao->SetPrePassBTarget(linear, 0);
        ao->SetOcclusionTargetAfterB(occlusion);
        ao->SetBlurTarget(blur);
        if (computeBlur) ao->SetComputeOutput(output);
        ao->SetComputeBlur(computeBlur ? 1 : 0);
        // Radius 2 at view depth 10-12: about 11 pixels, held to 0.15 x 64 = 9.6.
        ao->SetRadius(2.0f);
        for (auto& level : ao->m_levels) level.maxRadiusFraction = 0.15f;
        ao->SetSteps(4);
        ao->SetDirections(8, 1);
        ao->SetBlurTaps(9, 1);
        S_CAMERA camera;
        camera.nearDistance = 1;
        camera.farDistance = 100;
        camera.fieldOfView = 2.0f * std::atan(0.5f);
        camera.aspect = 1;
        ao->SetProjection(camera, S_VIEWPORT{kSize, kSize, 0, 0, 0.0f, 1.0f});

        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(screenLayout);
        gfx->SetVertexStream(0, screenQuad, 12, 0);
        EXPECT_TRUE(ao->Begin());
        const std::uint32_t passes = ao->GetPassCount();
        EXPECT_EQ(passes, 4u);
        for (std::uint32_t n = 0; n < passes; ++n) {
            EXPECT_TRUE(ao->BeginPass(n)) << "pass " << n;
            ao->Apply();
            std::uint32_t x = 0, y = 0, z = 0;
            if (ao->GetComputeDispatch(&x, &y, &z)) {
                EXPECT_EQ(x, 1u); // 64 pixels in one run of 320
                EXPECT_EQ(y, kSize);
                Raw({kGfxDispatch, x, y, z});
            } else {
                Raw({GfxWord(kGfxDraw, 3), 0, 6});
            }
            ao->ResetPass();
        }
        ao->EndPass();
        ao->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        if (!computeBlur) return ReadBackBuffer();
        std::vector<std::uint8_t> image(std::size_t{4} * kSize * kSize);
        void* bits = nullptr;
        const std::uint32_t pitch = output->LockRect(&bits, 0, 0);
        EXPECT_NE(bits, nullptr);
        if (!bits) return {};
        for (std::uint32_t y = 0; y < kSize; ++y) {
            const auto* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(bits) + std::size_t{pitch} * y);
            for (std::uint32_t x = 0; x < 4 * kSize; ++x)
                image[std::size_t{4} * kSize * y + x] = static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(row[x], 0.0f), 1.0f) * 255));
        }
        output->UnlockRect(0);
        return image;
    }
    static int Grey(const std::vector<std::uint8_t>& image, int x, int y) { return image[(std::size_t{kSize} * y + x) * 4]; }
    static int Darkest(const std::vector<std::uint8_t>& image) {
        int darkest = 255;
        for (std::size_t i = 0; i < image.size(); i += 4) darkest = std::min<int>(darkest, image[i]);
        return darkest;
    }

    static constexpr std::uint32_t kSize = 64;
    std::vector<CDX11Texture*> textures;
    CDX11VertexStream* screenQuad = nullptr;
    CDX11VertexDeclaration* screenLayout = nullptr;
};

TEST_F(AmbientOcclusionGl, PlanesAndARidgeAreUnoccluded) {
    if (shaderlib::BuildAmbientOcclusionLibrary("Hbao").empty()) GTEST_SKIP() << "no programs in this build";
    const struct {
        const char* what;
        Surface surface;
    } cases[] = {
        {"a plane facing the camera at 10", [](float, float) { return 10.0f; }},
        // z = 10 + 0.5 y: the ray meets it at 10 / (1 - 0.5 ry).
        {"a plane tilted about x", [](float, float ry) { return 10.0f / (1 - 0.5f * ry); }},
        // z = 8 + |x|: the fold comes towards the camera.
        {"a ridge", [](float rx, float) { return 8.0f / (1 - std::fabs(rx)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> image = Occlusion(Depth(c.surface), false);
        ASSERT_FALSE(image.empty());
        EXPECT_GE(Darkest(image), 254);
        Reset();
    }
}

TEST_F(AmbientOcclusionGl, ACreaseDarkensItsFoldAndThePixelAndComputeBlursAgree) {
    if (shaderlib::BuildAmbientOcclusionLibrary("Hbao").empty()) GTEST_SKIP() << "no programs in this build";
    // z = 12 - |x|: two faces at right angles, the fold (x = 0, between columns 31 and
    // 32) farthest away. From a point e from the fold, a ray across it sees the other
    // face rise towards 90 degrees above its tangent plane: of 8 directions the three
    // that cross within the radius gain most of a full rise, the others none.
    const Surface crease = [](float rx, float) { return 12.0f / (1 + std::fabs(rx)); };
    const std::vector<std::uint8_t> pixel = Occlusion(Depth(crease), false);
    ASSERT_FALSE(pixel.empty());
    for (int x : {30, 33}) {
        EXPECT_LT(Grey(pixel, x, 32), 217) << "by the fold, column " << x;
        EXPECT_GT(Grey(pixel, x, 32), 64) << "the fold keeps light from half the directions";
    }
    // Radius 9.6 pixels and blur half-width 4: columns 14 or more from the fold see only
    // their own face.
    for (int x : {4, 17, 46, 60}) EXPECT_GE(Grey(pixel, x, 32), 254) << "column " << x;
    EXPECT_EQ(Grey(pixel, 30, 10), Grey(pixel, 30, 50)) << "the crease is the same all the way down";
    Reset();
    const std::vector<std::uint8_t> compute = Occlusion(Depth(crease), true);
    ASSERT_EQ(compute.size(), pixel.size());
    int worst = 0;
    for (std::size_t i = 0; i < pixel.size(); i += 4) worst = std::max(worst, std::abs(int{pixel[i]} - int{compute[i]}));
    EXPECT_LE(worst, 2) << "largest difference between the blurs";
}

} // namespace
