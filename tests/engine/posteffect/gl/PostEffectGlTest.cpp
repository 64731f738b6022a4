// Post-effect techniques through recording, the dispatcher and replay onto the OpenGL
// backend: the default functor's copy pass onto the back buffer, the lens flare's
// ghosts copied out of their target by a second pass, the five-level blur's merge, the
// star's streaks, the brightness-and-contrast values arriving one frame later, the
// depth-of-field merge writing only the scene's alpha, the hexagonal blur's two targets
// and chains of functors, checked at named probes; the whole chain against golden images.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectFunctorDOF.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "tests/engine/graphics/gl/ExpectGolden.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/fixtures/PostEffectPackageWriter.h"
#include "engine/core/ByteArrayInputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

fixtures::Bytes PostEffectGlTestProgram(const char* name) {
    std::ifstream in(std::string(OVT_POSTEFFECT_TEST_PROGRAMS) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fixtures::Bytes PostEffectGlProgram(const char* name) {
    const fzgl::S_EMBEDDED_FILE* f = fzgl::FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

// A pass of the copy program reading package texture `texture` through "smpInput".
fixtures::PostEffectPass PostEffectGlCopyPass(const char* functor, std::uint32_t sampler) {
    fixtures::PostEffectPass pass;
    pass.name = "Copy";
    pass.functor = functor;
    pass.samplers = {sampler};
    return pass;
}

class PostEffectGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        heap = system->m_allocator;
        effects = fzgl::CPostEffectSystem::Create(heap, gfx);
        creator = fzgl::CPostEffectTextureCreator::Create(heap, gfx, 16);
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(creator, nullptr);
        effects->SetTextureCreator(creator);
        // Left half red, right half blue.
        scene = gfx->CreateShaderTexture(width, height, 1, 0, 0);
        ASSERT_NE(scene, nullptr);
        void* bits = nullptr;
        const std::uint32_t pitch = scene->LockRect(&bits, 0, 1);
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t texel[4] = {static_cast<std::uint8_t>(x < width / 2 ? 255 : 0), 0,
                                               static_cast<std::uint8_t>(x < width / 2 ? 0 : 255), 255};
                std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
            }
        }
        scene->UnlockRect(0);
        creator->SetTexture(scene, 0);
    }
    void TearDown() override {
        if (input) fzgl::ReleaseRefLocked(input);
        fzgl::PostEffectDrop(container);
        fzgl::PostEffectDrop(effect);
        fzgl::PostEffectDropShared(scene);
        fzgl::PostEffectDrop(creator);
        fzgl::PostEffectDrop(effects);
        ReplayGlFrame::TearDown();
    }

    fixtures::PostEffectPackage BasePackage() const {
        fixtures::PostEffectPackage p;
        p.textures = {{"texInput", "INPUT_SCENE", 0, 0}};
        p.textureSizes = {{0}};
        p.samplers = {{"smpInput", "", 0, {1, 1, 1, 1}}};
        p.pixelPrograms = {PostEffectGlProgram("PostEffectCopy.ps.cso")};
        p.vertexPrograms = {{4, 0, PostEffectGlProgram("PostEffectSampling1.vs.cso")}};
        EXPECT_FALSE(p.pixelPrograms[0].empty() || p.vertexPrograms[0].code.empty()) << "programs missing";
        return p;
    }

    // The technique drawn onto the cleared back buffer and read back.
    std::vector<std::uint8_t> Draw(const fixtures::PostEffectPackage& p) {
        const fixtures::Bytes bytes = fixtures::WritePostEffectPackage(p);
        fzgl::CByteArrayInputStream stream;
        EXPECT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
        effect = effects->CreatePostEffect(&stream, nullptr);
        EXPECT_NE(effect, nullptr);
        if (!effect) return {};
        container = effect->CreateParamContainer(0);
        EXPECT_NE(container, nullptr);
        if (!container) return {};
        beforeEffect();
        return Frame();
    }
    // One more frame of the technique made by Draw.
    std::vector<std::uint8_t> Frame() {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        beforeRender();
        EXPECT_TRUE(effect->Render(input ? input : scene, 0, container));
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    fzgl::IMemoryAllocator* heap = nullptr;
    fzgl::CPostEffectSystem* effects = nullptr;
    fzgl::CPostEffectTextureCreator* creator = nullptr;
    fzgl::CPostEffect* effect = nullptr;
    fzgl::CPostEffectParamContainer* container = nullptr;
    fzgl::CDX11Texture* scene = nullptr;
    // The technique's input when not the scene, and what a frame draws before it.
    fzgl::CDX11Texture* input = nullptr;
    std::function<void()> beforeRender = [] {};
    // What the test gives the new container before the first frame.
    std::function<void()> beforeEffect = [] {};
};

TEST_F(PostEffectGl, DefaultPassCopiesTheSceneOntoTheBackBuffer) {
    fixtures::PostEffectPackage p = BasePackage();
    p.techniques = {{"Copy", {PostEffectGlCopyPass("PostEffectFunctorDefault", 0)}}};
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    const gltest::GlFrameProbe probes[] = {
        {"left", 8, 32, {255, 0, 0, 255}, 2},
        {"right", 56, 32, {0, 0, 255, 255}, 2},
        {"left of the seam", 31, 5, {255, 0, 0, 255}, 2},
        {"right of the seam", 32, 60, {0, 0, 255, 255}, 2},
    };
    ExpectProbes(image, probes, std::size(probes));
}

// Left half grey `left`, right half grey `right`, alpha 255.
void PostEffectGlFillHalves(fzgl::CDX11Texture* texture, std::uint32_t width, std::uint32_t height, std::uint8_t left,
                            std::uint8_t right) {
    void* bits = nullptr;
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
    ASSERT_NE(bits, nullptr);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t g = x < width / 2 ? left : right;
            const std::uint8_t texel[4] = {g, g, g, 255};
            std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
        }
    }
    texture->UnlockRect(0);
}

fixtures::PostEffectConstant PostEffectGlFloats(const char* name, const char* semantic, std::initializer_list<float> v) {
    fixtures::PostEffectConstant c;
    c.name = name;
    c.semantic = semantic;
    c.type = v.size() == 3 ? 24u : 21u;
    c.size = static_cast<std::uint32_t>(4 * v.size());
    c.value.resize(c.size);
    std::memcpy(c.value.data(), v.begin(), c.size);
    return c;
}

// The star program's weights and merge weight, zero: the functor writes them per draw.
std::vector<fixtures::PostEffectConstant> PostEffectGlStarConstants() {
    fixtures::PostEffectConstant weights;
    weights.name = "g_vStarWeight";
    weights.type = 25;
    weights.elementCount = 8;
    weights.isParameter = 0;
    weights.size = 128;
    weights.value.assign(128, 0);
    fixtures::PostEffectConstant merge;
    merge.name = "g_fStarMergeWeight";
    merge.isParameter = 0;
    merge.value.assign(4, 0);
    return {weights, merge};
}

TEST_F(PostEffectGl, BrightnessAndContrastValuesShowFromTheSecondFrame) {
    PostEffectGlFillHalves(scene, width, height, 64, 192);
    fixtures::PostEffectPackage p = BasePackage();
    p.pixelPrograms = {PostEffectGlTestProgram("ColourScale.ps.cso")};
    ASSERT_FALSE(p.pixelPrograms[0].empty()) << "no colour program";
    p.constants = {PostEffectGlFloats("ccSc", "", {1, 1, 1}), PostEffectGlFloats("ccOff", "", {0, 0, 0}),
                   PostEffectGlFloats("cBrightness", "", {0.1f, 0.1f, 0.1f}),
                   PostEffectGlFloats("cContrast", "", {-0.5f, -0.5f, -0.5f}),
                   PostEffectGlFloats("cAverage", "", {0.5f, 0.5f, 0.5f})};
    fixtures::PostEffectPass pass = PostEffectGlCopyPass("BrightnessAndContrast", 0);
    pass.constants = {0, 1};
    p.techniques = {{"Colour", {pass}}};
    // Frame 1 draws with the package's scale 1 and offset 0: the scene as it is.
    const std::vector<std::uint8_t> first = Draw(p);
    ASSERT_FALSE(first.empty());
    const gltest::GlFrameProbe copied[] = {
        {"frame 1, left", 8, 32, {64, 64, 64, 255}, 2},
        {"frame 1, right", 56, 32, {192, 192, 192, 255}, 2},
    };
    ExpectProbes(first, copied, std::size(copied));
    // Contrast -0.5 about 0.5 with brightness 0.1: scale 1.5, offset -0.15, so 64 gives
    // 255 x (1.5 x 64 / 255 - 0.15) = 57.75 and 192 gives 249.75.
    const std::vector<std::uint8_t> second = Frame();
    ASSERT_FALSE(second.empty());
    const gltest::GlFrameProbe derived[] = {
        {"frame 2, left", 8, 32, {58, 58, 58, 255}, 2},
        {"frame 2, right", 56, 32, {250, 250, 250, 255}, 2},
    };
    ExpectProbes(second, derived, std::size(derived));
}

TEST_F(PostEffectGl, TheDepthOfFieldMergeWritesOnlyAlphaFromItsTable) {
    // The merge draws into the scene itself, so the scene is a target here, painted each
    // frame white on the left half and black on the right. The depth texture, a parameter,
    // holds depth 1 on the left and 0 on the right. A second pass shows the scene's alpha
    // in red and its red in green.
    PostEffectGlFillHalves(scene, width, height, 255, 0);
    input = gfx->CreateRenderTexture(width, height, 1, 0, 0, 0);
    ASSERT_NE(input, nullptr);
    beforeRender = [&] {
        fzgl::CDX11Surface* surface = input->m_surfaces;
        ASSERT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
        ASSERT_TRUE(gfx->Begin2D());
        Select2DPixelShader(0);
        Rect(0, 0, width / 2.0f, static_cast<float>(height), 0xFFFFFFFFu);
        Rect(width / 2.0f, 0, static_cast<float>(width), static_cast<float>(height), 0xFF000000u);
        gfx->End2D();
        gfx->PopRenderTargets(0);
    };
    fixtures::PostEffectPackage p = BasePackage();
    p.textures.push_back({"texWeight", "", 5, 1});
    p.textureSizes.push_back({1, 16, 1});
    p.textures.push_back({"texDepth", "", 5, 0xFFFF});
    p.samplers.push_back({"smpWeight", "", 1, {1, 1, 1, 1}});
    p.samplers.push_back({"smpDepth", "", 2, {1, 1, 1, 1}});
    p.pixelPrograms.push_back(PostEffectGlTestProgram("DofAlpha.ps.cso"));
    p.pixelPrograms.push_back(PostEffectGlTestProgram("AlphaShown.ps.cso"));
    ASSERT_FALSE(p.pixelPrograms[1].empty() || p.pixelPrograms[2].empty()) << "no merge programs";
    const float fov = 2.0f * std::atan(0.5f);
    p.constants = {PostEffectGlFloats("fFocus", "CAMERA_PARAM_EYE_TO_AT_LENGTH", {10}),
                   PostEffectGlFloats("fFov", "CAMERA_PARAM_FOV", {fov}),
                   PostEffectGlFloats("fAperture", "CAMERA_PARAM_APERTURE", {1}),
                   PostEffectGlFloats("fNear", "CAMERA_PARAM_NEAR", {1}),
                   PostEffectGlFloats("fFar", "CAMERA_PARAM_FAR", {100})};
    fixtures::PostEffectPass merge = PostEffectGlCopyPass("PostEffectFunctorDOFMerge", 0);
    merge.name = "Merge";
    merge.samplers = {1, 2};
    merge.pixelShader = 1;
    fixtures::PostEffectPass shown = PostEffectGlCopyPass("PostEffectFunctorDefault", 0);
    shown.name = "Shown";
    shown.pixelShader = 2;
    p.techniques = {{"Merge", {merge, shown}}};
    beforeEffect = [&] { EXPECT_TRUE(container->SetTexture("texDepth", &scene->m_binding)); };
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    // The table's ends, worked out for this camera and the frame's height.
    std::uint8_t table[16 * 4] = {};
    fzgl::CPostEffectFunctorDOFMerge::FillWeightTable(table, 16, 4, {10, fov, 1, 1, 100},
                                                       static_cast<float>(height), 0.0f, 1.0f);
    ASSERT_NE(table[0], table[15 * 4]) << "the two depths must blur differently";
    const gltest::GlFrameProbe probes[] = {
        {"far side: the table's last texel, red kept", 8, 32, {table[15 * 4], 255, 0, 255}, 2},
        {"near side: its first texel, the merge's white kept out", 56, 32, {table[0], 0, 0, 255}, 2},
    };
    ExpectProbes(image, probes, std::size(probes));
    // The next frame reads the other table, filled the same way.
    const std::vector<std::uint8_t> next = Frame();
    ASSERT_FALSE(next.empty());
    ExpectProbes(next, probes, std::size(probes));
}

TEST_F(PostEffectGl, TheHexagonalBlurAddsThreeGroupsIntoBothOfItsTargets) {
    // Every blur pass copies its source at the pass's weight: the three groups add up to
    // the scene in each target (3 x 85 = 255), which a last pass shows side by side.
    fixtures::PostEffectPackage p = BasePackage();
    p.textures.push_back({"texHexA", "", 3, 1});  // id 1
    p.textures.push_back({"texHexB", "", 3, 1});  // id 2
    p.textureSizes.push_back({0, width, height});
    p.samplers.push_back({"smpFirst", "", 1, {1, 1, 1, 1}});
    p.samplers.push_back({"smpSecond", "", 2, {1, 1, 1, 1}});
    fixtures::PostEffectConstant weight = PostEffectGlFloats("fWeight", "HEX_DOF_PARAM_RENDER_WEIGHT", {0});
    weight.isParameter = 0;
    p.constants = {weight, PostEffectGlFloats("fScale", "HEX_DOF_PARAM_SCALE", {2.0f})};
    p.pixelPrograms.push_back(PostEffectGlTestProgram("HexBlur.ps.cso"));
    p.pixelPrograms.push_back(PostEffectGlTestProgram("TwoShown.ps.cso"));
    ASSERT_FALSE(p.pixelPrograms[1].empty() || p.pixelPrograms[2].empty()) << "no hexagon programs";
    p.vertexPrograms.push_back({4, 2, PostEffectGlProgram("PostEffectSampling8.vs.cso")});
    fixtures::PostEffectPass hex = PostEffectGlCopyPass("PostEffectFunctorRenderHexDOF", 0);
    hex.name = "Hex";
    hex.pixelShader = 1;
    hex.vertexShader = 1;
    hex.targetId = 1;
    hex.constants = {0};
    hex.arguments[0] = 2.0f;  // the second output
    hex.arguments[1] = 0.0f;  // source A: the scene
    hex.arguments[2] = 2.0f;  // source B
    fixtures::PostEffectPass shown = PostEffectGlCopyPass("PostEffectFunctorDefault", 1);
    shown.name = "Shown";
    shown.pixelShader = 2;
    shown.samplers = {1, 2};
    p.techniques = {{"Hex", {hex, shown}}};
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    const gltest::GlFrameProbe probes[] = {
        {"left: red in both targets", 8, 32, {255, 255, 0, 255}, 2},
        {"right: blue in the first", 56, 32, {0, 0, 255, 255}, 2},
    };
    ExpectProbes(image, probes, std::size(probes));
}

TEST_F(PostEffectGl, LensFlareGhostsAreAddedAboutTheCentre) {
    fixtures::PostEffectPackage p = BasePackage();
    p.textures.push_back({"texFlare", "", 3, 1});
    p.textureSizes.push_back({0, width, height});
    p.samplers.push_back({"smpInput", "", 1, {1, 1, 1, 1}});
    fixtures::PostEffectPass flare = PostEffectGlCopyPass("PostEffectFunctorRenderLensFlare", 0);
    flare.name = "Flare";
    flare.targetId = 1;
    p.techniques = {{"Flare", {flare, PostEffectGlCopyPass("PostEffectFunctorDefault", 1)}}};
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    // The 2D copy program adds every ghost as it is. Outside ghost 0 only the halo
    // (-6: turned by half a turn, six times the size) is seen: blue left, red right.
    // Inside ghost 0 (0.7) its mirror (-0.7) adds the other half: magenta on both sides.
    const gltest::GlFrameProbe probes[] = {
        {"halo, left", 4, 32, {0, 0, 255, 255}, 2},
        {"halo, right", 59, 32, {255, 0, 0, 255}, 2},
        {"halo, top left", 1, 1, {0, 0, 255, 255}, 2},
        {"ghosts, left", 16, 32, {255, 0, 255, 255}, 2},
        {"ghosts, right", 47, 32, {255, 0, 255, 255}, 2},
    };
    ExpectProbes(image, probes, std::size(probes));
}

TEST_F(PostEffectGl, BlurLevelsAddUpIntoTheMergeTarget) {
    // Every pass copies: the merge adds five ever smaller copies of the scene, each
    // stretched over the target, so both halves saturate in their own colour.
    fixtures::PostEffectPackage p = BasePackage();
    for (const char* name : {"texBase", "texWork", "texMerge"}) p.textures.push_back({name, "", 3, 1});
    p.textureSizes.push_back({0, width, height});
    for (std::uint32_t t = 1; t <= 3; ++t) p.samplers.push_back({"smpInput", "", t, {1, 1, 1, 1}});
    fixtures::PostEffectPass down = PostEffectGlCopyPass("PostEffectFunctorMGF", 0);
    down.targetId = 1;
    for (int k = 0; k < 3; ++k) down.functorOptions[k] = static_cast<std::uint8_t>(k + 1);
    std::vector<fixtures::PostEffectPass> passes = {down};
    const std::uint16_t outputs[3] = {2, 1, 3};
    const std::uint32_t reads[3] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        fixtures::PostEffectPass sub = PostEffectGlCopyPass("", reads[k]);
        sub.targetId = outputs[k];
        passes.push_back(sub);
    }
    passes.push_back(PostEffectGlCopyPass("PostEffectFunctorDefault", 3));
    p.techniques = {{"Blur", passes}};
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    const gltest::GlFrameProbe probes[] = {
        {"left", 8, 32, {255, 0, 0, 255}, 2},
        {"right", 56, 32, {0, 0, 255, 255}, 2},
    };
    ExpectProbes(image, probes, std::size(probes));
}

TEST_F(PostEffectGl, StarStreaksRunAlongItsFourLines) {
    // One white texel at the centre of a black scene.
    void* bits = nullptr;
    const std::uint32_t pitch = scene->LockRect(&bits, 0, 1);
    ASSERT_NE(bits, nullptr);
    for (std::uint32_t y = 0; y < height; ++y) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, 0, 4 * width);
    std::memset(static_cast<std::uint8_t*>(bits) + 32 * pitch + 4 * 32, 255, 4);
    scene->UnlockRect(0);
    fixtures::PostEffectPackage p = BasePackage();
    p.textures.push_back({"texStar", "", 3, 1});
    p.textureSizes.push_back({0, width, height});
    p.samplers.push_back({"smpInput", "", 1, {1, 1, 1, 1}});
    p.constants = PostEffectGlStarConstants();
    p.pixelPrograms.push_back(PostEffectGlTestProgram("StarBlur.ps.cso"));
    ASSERT_FALSE(p.pixelPrograms.back().empty()) << "no star program";
    p.vertexPrograms.push_back({4, 2, PostEffectGlProgram("PostEffectSampling8.vs.cso")});
    fixtures::PostEffectPass star = PostEffectGlCopyPass("PostEffectFunctorRenderStar", 0);
    star.name = "Star";
    star.pixelShader = 1;
    star.vertexShader = 1;
    star.targetId = 1;
    star.arguments[0] = 4.0f;
    star.constants = {0, 1};
    p.techniques = {{"Star", {star, PostEffectGlCopyPass("PostEffectFunctorDefault", 1)}}};
    const std::vector<std::uint8_t> image = Draw(p);
    ASSERT_FALSE(image.empty());
    const auto red = [&](float degrees, float distance) {
        const float a = degrees * 0.017453292f;
        const int x = static_cast<int>(std::lround(32.0f + std::sin(a) * distance));
        const int y = static_cast<int>(std::lround(32.0f + std::cos(a) * distance));
        return static_cast<int>(image[(std::size_t{width} * y + x) * 4]);
    };
    // Taps reach back along each line, so the streaks run both ways along 25, 115,
    // 205 and 295 degrees (u along x, v along y) and stay dark half-way between.
    for (float line : {25.0f, 115.0f, 205.0f, 295.0f}) {
        for (float d : {4.0f, 8.0f}) {
            EXPECT_GT(red(line, d), red(line + 45.0f, d) + 8) << line << " at " << d;
        }
    }
}

// A chain at 320 x 180 over a dark gradient with two bright spots: a bright pass (the
// brightness-and-contrast functor at contrast 0.8 about 0.9: scale 5, offset -3.6, so only
// the spots survive), the four-line star and the lens flare from the bright image, and
// the scene with both added onto the back buffer; two frames.
class PostEffectChainGl : public PostEffectGl {
protected:
    PostEffectChainGl() {
        width = 320;
        height = 180;
    }
    static constexpr int kSpotA[2] = {80, 60}, kSpotB[2] = {220, 140};
    static std::uint8_t Gradient(std::uint32_t x) { return static_cast<std::uint8_t>(8 + 24 * x / 320); }
    void FillScene() {
        void* bits = nullptr;
        const std::uint32_t pitch = scene->LockRect(&bits, 0, 1);
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t g = Gradient(x);
                for (const int* spot : {kSpotA, kSpotB}) {
                    if (std::abs(static_cast<int>(x) - spot[0]) <= 1 && std::abs(static_cast<int>(y) - spot[1]) <= 1) g = 255;
                }
                const std::uint8_t texel[4] = {g, g, g, 255};
                std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
            }
        }
        scene->UnlockRect(0);
    }
    fixtures::PostEffectPackage ChainPackage() const {
        fixtures::PostEffectPackage p = BasePackage();
        for (const char* name : {"texBright", "texStar", "texFlare"}) p.textures.push_back({name, "", 3, 1});
        p.textureSizes.push_back({0, width, height});
        for (std::uint32_t t = 1; t <= 3; ++t) p.samplers.push_back({"smpInput", "", t, {1, 1, 1, 1}});
        p.samplers.push_back({"smpStar", "", 2, {1, 1, 1, 1}});
        p.samplers.push_back({"smpFlare", "", 3, {1, 1, 1, 1}});
        p.constants = PostEffectGlStarConstants();
        p.constants.insert(p.constants.end(), {PostEffectGlFloats("ccSc", "", {5, 5, 5}), PostEffectGlFloats("ccOff", "", {-3.6f, -3.6f, -3.6f}),
                       PostEffectGlFloats("cBrightness", "", {0, 0, 0}), PostEffectGlFloats("cContrast", "", {0.8f, 0.8f, 0.8f}),
                       PostEffectGlFloats("cAverage", "", {0.9f, 0.9f, 0.9f})});
        p.pixelPrograms.push_back(PostEffectGlTestProgram("ColourScale.ps.cso"));
        p.pixelPrograms.push_back(PostEffectGlTestProgram("StarBlur.ps.cso"));
        p.pixelPrograms.push_back(PostEffectGlTestProgram("Compose.ps.cso"));
        p.vertexPrograms.push_back({4, 2, PostEffectGlProgram("PostEffectSampling8.vs.cso")});
        // Samplers: 0 the scene, 1 bright, 2 star, 3 flare (as "smpInput"), 4 star, 5 flare.
        fixtures::PostEffectPass bright = PostEffectGlCopyPass("BrightnessAndContrast", 0);
        bright.name = "Bright";
        bright.pixelShader = 1;
        bright.constants = {2, 3};
        bright.targetId = 1;
        fixtures::PostEffectPass star = PostEffectGlCopyPass("PostEffectFunctorRenderStar", 1);
        star.name = "Star";
        star.pixelShader = 2;
        star.vertexShader = 1;
        star.targetId = 2;
        star.arguments[0] = 4.0f;
        star.arguments[1] = 1.0f;  // the bright image
        star.constants = {0, 1};
        fixtures::PostEffectPass flare = PostEffectGlCopyPass("PostEffectFunctorRenderLensFlare", 1);
        flare.name = "Flare";
        flare.targetId = 3;
        flare.arguments[0] = 1.0f;  // the bright image
        fixtures::PostEffectPass compose = PostEffectGlCopyPass("PostEffectFunctorDefault", 0);
        compose.name = "Compose";
        compose.pixelShader = 3;
        compose.samplers = {0, 4, 5};
        p.techniques = {{"Chain", {bright, star, flare, compose}}};
        for (const auto& program : p.pixelPrograms) EXPECT_FALSE(program.empty()) << "a chain program is missing";
        return p;
    }
    // The brightest red in the 5 x 5 pixels around (x, y).
    int BrightestAround(const std::vector<std::uint8_t>& image, int x, int y) const {
        int best = -1;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= static_cast<int>(width) || py >= static_cast<int>(height)) continue;
                best = std::max(best, static_cast<int>(image[(std::size_t{width} * py + px) * 4]));
            }
        }
        return best;
    }
};

TEST_F(PostEffectChainGl, TheBrightSpotsGrowStreaksAndGhostsOverTheUntouchedScene) {
    FillScene();
    const fixtures::PostEffectPackage p = ChainPackage();
    std::vector<std::vector<std::uint8_t>> frames = {Draw(p)};
    frames.push_back(Frame());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::vector<std::uint8_t>& image = frames[f];
        ASSERT_FALSE(image.empty());
        const auto red = [&](float degrees, float distance) {
            const float a = degrees * 0.017453292f;
            const int x = static_cast<int>(std::lround(static_cast<float>(kSpotA[0]) + std::sin(a) * distance));
            const int y = static_cast<int>(std::lround(static_cast<float>(kSpotA[1]) + std::cos(a) * distance));
            return static_cast<int>(image[(std::size_t{width} * y + x) * 4]);
        };
        // Four streaks through spot A at the star's angles, dark between them.
        for (float line : {25.0f, 115.0f, 205.0f, 295.0f}) {
            EXPECT_GT(red(line, 6.0f), red(line + 45.0f, 6.0f) + 8) << "frame " << f + 1 << ", line " << line;
        }
        // Ghosts of each spot mirrored about the centre (160, 90) at -0.7 and kept on its
        // side at 0.7, well above the gradient there.
        for (const int* spot : {kSpotA, kSpotB}) {
            for (float scale : {0.7f, -0.7f}) {
                const int x = static_cast<int>(std::lround(160 + scale * static_cast<float>(spot[0] - 160)));
                const int y = static_cast<int>(std::lround(90 + scale * static_cast<float>(spot[1] - 90)));
                EXPECT_GT(BrightestAround(image, x, y), Gradient(static_cast<std::uint32_t>(x)) + 24)
                    << "frame " << f + 1 << ", ghost " << scale << " of the spot at " << spot[0] << ", " << spot[1];
            }
        }
        // Away from the spots, their streaks and ghosts the scene is as it was.
        const gltest::GlFrameProbe untouched[] = {
            {"the gradient, lower left", 20, 170, {Gradient(20), Gradient(20), Gradient(20), 255}, 2},
            {"the gradient, upper right", 300, 10, {Gradient(300), Gradient(300), Gradient(300), 255}, 2},
        };
        ExpectProbes(image, untouched, std::size(untouched));
    }
}

// The whole chain at 320 x 180: a bright pass, the five-level bloom, the four-line star
// and the lens flare from the bright image, the colour pass adding them to the scene
// (brightness 0.1 from frame 2), the depth-of-field merge into the scene's alpha from a
// depth ramp of sixteen bands (band 7 in focus) and the hexagonal blur of the coloured
// image, mixed by that alpha onto the back buffer. The dark gradient carries a +-6
// checker so that blurring shows as lost variance.
class PostEffectWholeChainGl : public PostEffectChainGl {
protected:
    static constexpr std::uint32_t kFocusBand = 7, kBands = 16;
    static int Checker(std::uint32_t x, std::uint32_t y) { return ((x + y) & 1) ? 6 : -6; }
    // The scene's grey at (x, y): gradient and checker, the two spots white.
    std::uint8_t SceneGrey(std::uint32_t x, std::uint32_t y) const {
        for (const int* spot : {kSpotA, kSpotB}) {
            if (std::abs(static_cast<int>(x) - spot[0]) <= 1 && std::abs(static_cast<int>(y) - spot[1]) <= 1) return 255;
        }
        return static_cast<std::uint8_t>(Gradient(x) + Checker(x, y));
    }
    static std::uint32_t Band(std::uint32_t y) { return y * kBands / 180; }
    void SetUp() override {
        PostEffectChainGl::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Fill(scene, [&](std::uint32_t x, std::uint32_t y) { return SceneGrey(x, y); });
        scene->m_binding.m_samplerWord = 0x00000111ull; // clamp, point: copied texel for texel
        // Depth in the red channel: band b of sixteen at b / 15.
        depth = gfx->CreateShaderTexture(width, height, 1, 0, 0);
        ASSERT_NE(depth, nullptr);
        Fill(depth, [](std::uint32_t, std::uint32_t y) { return static_cast<std::uint8_t>(Band(y) * 255 / (kBands - 1)); });
        // The merge writes the scene's alpha, so the technique's input is a target that
        // gets the scene each frame.
        input = gfx->CreateRenderTexture(width, height, 1, 0, 0, 0);
        ASSERT_NE(input, nullptr);
        beforeRender = [&] {
            fzgl::CDX11Surface* surface = input->m_surfaces;
            ASSERT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
            ASSERT_TRUE(gfx->Begin2D());
            Select2DPixelShader(3);
            gfx->BindTextureCached(4, 0, &scene->m_binding);
            Rect(0, 0, static_cast<float>(width), static_cast<float>(height), 0xFFFFFFFFu);
            gfx->End2D();
            gfx->PopRenderTargets(0);
        };
        beforeEffect = [&] {
            EXPECT_TRUE(container->SetTexture("texDepth", &depth->m_binding));
            for (const auto& [name, value] : {std::pair{"cBrightness", 0.1f}, {"cContrast", 0.0f}, {"cAverage", 0.5f}}) {
                const float v[3] = {value, value, value};
                EXPECT_TRUE(container->SetValue(name, v, sizeof v)) << name;
            }
        };
    }
    void TearDown() override {
        fzgl::PostEffectDropShared(depth);
        PostEffectChainGl::TearDown();
    }
    template <class Grey>
    void Fill(fzgl::CDX11Texture* texture, Grey grey) {
        void* bits = nullptr;
        const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t g = grey(x, y);
                const std::uint8_t texel[4] = {g, g, g, 255};
                std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
            }
        }
        texture->UnlockRect(0);
    }
    // The camera whose focus lies at band 7's depth.
    static float FocusDistance() {
        const float z = static_cast<float>(kFocusBand) / static_cast<float>(kBands - 1);
        return 1.0f / (z * (1.0f - 100.0f) / 100.0f + 1.0f);
    }
    fixtures::PostEffectPackage WholePackage() const {
        fixtures::PostEffectPackage p = BasePackage();
        // Ids: 1 bright, 2-4 the bloom's base, work and merge, 5 star, 6 flare, 7 the
        // coloured image, 8-9 the hexagon's outputs, 10 the weight table, 11 the depth.
        for (const char* name : {"texBright", "texBase", "texWork", "texMerge", "texStar", "texFlare", "texLit", "texHexA",
                                 "texHexB"}) {
            p.textures.push_back({name, "", 3, 1});
        }
        p.textures.push_back({"texWeight", "", 5, 2});
        p.textures.push_back({"texDepth", "", 5, 0xFFFF});
        p.textureSizes.push_back({0, width, height});
        p.textureSizes.push_back({1, kBands, 1});
        // Samplers 0-8 read ids 0-8 as "smpInput"; 9-11 the colour pass's bloom, star and
        // flare, 12-13 the merge's table and depth, 14-15 the last pass's blur and scene.
        for (std::uint32_t t = 1; t <= 8; ++t) p.samplers.push_back({"smpInput", "", t, {1, 1, 1, 1}});
        for (const auto& [name, id] : {std::pair{"smpBloom", 4u}, {"smpStar", 5u}, {"smpFlare", 6u}, {"smpWeight", 10u},
                                       {"smpDepth", 11u}, {"smpBlur", 8u}, {"smpScene", 0u}}) {
            p.samplers.push_back({name, "", id, {1, 1, 1, 1}});
        }
        p.constants = PostEffectGlStarConstants(); // 0, 1
        fixtures::PostEffectConstant weight = PostEffectGlFloats("fWeight", "HEX_DOF_PARAM_RENDER_WEIGHT", {0});
        weight.isParameter = 0;
        const float fov = 2.0f * std::atan(0.5f);
        p.constants.insert(p.constants.end(),
                           {PostEffectGlFloats("ccSc", "", {1, 1, 1}), PostEffectGlFloats("ccOff", "", {0, 0, 0}), // 2, 3
                            PostEffectGlFloats("cBrightness", "", {0, 0, 0}), PostEffectGlFloats("cContrast", "", {0, 0, 0}),
                            PostEffectGlFloats("cAverage", "", {0.5f, 0.5f, 0.5f}), weight, // 7
                            PostEffectGlFloats("fScale", "HEX_DOF_PARAM_SCALE", {2.0f}),
                            PostEffectGlFloats("fFocus", "CAMERA_PARAM_EYE_TO_AT_LENGTH", {FocusDistance()}),
                            PostEffectGlFloats("fFov", "CAMERA_PARAM_FOV", {fov}),
                            PostEffectGlFloats("fAperture", "CAMERA_PARAM_APERTURE", {1}),
                            PostEffectGlFloats("fNear", "CAMERA_PARAM_NEAR", {1}),
                            PostEffectGlFloats("fFar", "CAMERA_PARAM_FAR", {100})});
        // Programs: 0 copy, 1 bright, 2 star, 3 colour, 4 merge, 5 hexagon, 6 last.
        for (const char* name : {"BrightPass.ps.cso", "StarBlur.ps.cso", "ComposeColour.ps.cso", "DofAlpha.ps.cso",
                                 "HexTapBlur.ps.cso", "DofCompose.ps.cso"}) {
            p.pixelPrograms.push_back(PostEffectGlTestProgram(name));
            EXPECT_FALSE(p.pixelPrograms.back().empty()) << name;
        }
        p.vertexPrograms.push_back({4, 2, PostEffectGlProgram("PostEffectSampling8.vs.cso")});

        fixtures::PostEffectPass bright = PostEffectGlCopyPass("PostEffectFunctorDefault", 0);
        bright.name = "Bright";
        bright.pixelShader = 1;
        bright.targetId = 1;
        fixtures::PostEffectPass down = PostEffectGlCopyPass("PostEffectFunctorMGF", 1);
        down.name = "Bloom";
        down.targetId = 2;
        for (int k = 0; k < 3; ++k) down.functorOptions[k] = static_cast<std::uint8_t>(k + 2);
        std::vector<fixtures::PostEffectPass> passes = {bright, down};
        const std::uint16_t outputs[3] = {3, 2, 4};
        const std::uint32_t reads[3] = {2, 3, 2};
        for (int k = 0; k < 3; ++k) {
            fixtures::PostEffectPass sub = PostEffectGlCopyPass("", reads[k]);
            sub.targetId = outputs[k];
            passes.push_back(sub);
        }
        fixtures::PostEffectPass star = PostEffectGlCopyPass("PostEffectFunctorRenderStar", 1);
        star.name = "Star";
        star.pixelShader = 2;
        star.vertexShader = 1;
        star.targetId = 5;
        star.clear = 1;
        star.arguments[0] = 4.0f;
        star.arguments[1] = 1.0f;
        star.constants = {0, 1};
        fixtures::PostEffectPass flare = PostEffectGlCopyPass("PostEffectFunctorRenderLensFlare", 1);
        flare.name = "Flare";
        flare.targetId = 6;
        flare.arguments[0] = 1.0f;
        fixtures::PostEffectPass colour = PostEffectGlCopyPass("BrightnessAndContrast", 0);
        colour.name = "Colour";
        colour.pixelShader = 3;
        colour.samplers = {0, 9, 10, 11};
        colour.constants = {2, 3};
        colour.targetId = 7;
        fixtures::PostEffectPass merge = PostEffectGlCopyPass("PostEffectFunctorDOFMerge", 12);
        merge.name = "Merge";
        merge.pixelShader = 4;
        merge.samplers = {12, 13};
        fixtures::PostEffectPass hex = PostEffectGlCopyPass("PostEffectFunctorRenderHexDOF", 7);
        hex.name = "Hex";
        hex.pixelShader = 5;
        hex.vertexShader = 1;
        hex.targetId = 8;
        hex.clear = 1; // the additive blurs start from black every frame
        hex.constants = {7};
        hex.arguments[0] = 9.0f; // the second output
        hex.arguments[1] = 7.0f; // source A: the coloured image
        hex.arguments[2] = 9.0f; // source B
        fixtures::PostEffectPass last = PostEffectGlCopyPass("PostEffectFunctorDefault", 7);
        last.name = "Focus";
        last.pixelShader = 6;
        last.samplers = {7, 14, 15};
        passes.insert(passes.end(), {star, flare, colour, merge, hex, last});
        p.techniques = {{"Whole", passes}};
        return p;
    }
    void ExpectGolden(const std::vector<std::uint8_t>& rgba, const std::string& name) {
        gltest::ExpectFrameMatchesGolden(rgba, width, height, OVT_GOLDEN_DIR, name);
    }
    // The variance of the red channel over a box of the picture, ends exclusive.
    template <class Red>
    static double Variance(const gltest::GoldenBox& box, Red red) {
        double sum = 0, squares = 0;
        for (std::uint32_t y = box.y0; y < box.y1; ++y) {
            for (std::uint32_t x = box.x0; x < box.x1; ++x) {
                const double v = red(x, y);
                sum += v;
                squares += v * v;
            }
        }
        const double n = static_cast<double>((box.x1 - box.x0) * (box.y1 - box.y0));
        return squares / n - (sum / n) * (sum / n);
    }

    fzgl::CDX11Texture* depth = nullptr;
};

TEST_F(PostEffectWholeChainGl, MatchesItsGoldenImagesWithTheFocusBandSharpAndTheRestBlurred) {
    const fixtures::PostEffectPackage p = WholePackage();
    std::vector<std::vector<std::uint8_t>> frames = {Draw(p)};
    frames.push_back(Frame());
    frames.push_back(Frame());
    for (const auto& image : frames) ASSERT_EQ(image.size(), std::size_t{width} * height * 4);
    // Frame 1 draws the package's colour values (none), frame 2 on the application's
    // brightness of 0.1; frame 3 reads the other depth-of-field table and looks the same.
    ExpectGolden(frames[0], "chain_frame1");
    ExpectGolden(frames[1], "chain_frame2");
    ExpectGolden(frames[2], "chain_frame2");
    // Band 7 (rows 79-89) in focus, away from the spots' streaks and ghosts.
    const gltest::GoldenBox focus{260, 80, 310, 89}, blurred{200, 12, 260, 22};
    ASSERT_EQ(Band(focus.y0), kFocusBand);
    ASSERT_EQ(Band(focus.y1 - 1), kFocusBand);
    const int offsets[3] = {0, 26, 26};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto red = [&](std::uint32_t x, std::uint32_t y) {
            return static_cast<int>(frames[f][(std::size_t{width} * y + x) * 4]);
        };
        int worst = 0;
        for (std::uint32_t y = focus.y0; y < focus.y1; ++y) {
            for (std::uint32_t x = focus.x0; x < focus.x1; ++x) {
                worst = std::max(worst, std::abs(red(x, y) - SceneGrey(x, y) - offsets[f]));
            }
        }
        EXPECT_LE(worst, 2) << "frame " << f + 1 << ": the in-focus band is the input, brightened from frame 2";
        const double input = Variance(blurred, [&](std::uint32_t x, std::uint32_t y) { return SceneGrey(x, y); });
        const double output = Variance(blurred, red);
        EXPECT_LE(output, input / 2) << "frame " << f + 1 << ": the blurred band keeps its checker";
    }
}

} // namespace
