// The generated final post-effect package on the OpenGL backend: the scene through the
// tone map with the bloom spread around a bright spot, the luminance it measured left in
// its second working texture, and the mid-frame package's light shafts added.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "engine/shader/ToneMapAccessory.h"
#include "game/render/PostEffectFunctorSetVP.h"
#include "game/render/PostEffectManager.h"
#include "game/render/PostEffectReadBack.h"
#include "source/system/SceneRender.h"
#include "source/system/WorkTexManager.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/PostEffectPackages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class PostEffectPackagesGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        effects = fzgl::CPostEffectSystem::Create(system->m_allocator, gfx);
        creator = fzgl::CPostEffectTextureCreator::Create(system->m_allocator, gfx, 16);
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(creator, nullptr);
        effects->SetTextureCreator(creator);
        RegisterPostEffectFunctorSetVP(effects);
        // Left half mid grey, right half black with a white 6 x 6 spot at (48, 32).
        scene = gfx->CreateShaderTexture(width, height, 1, 0, 0);
        ASSERT_NE(scene, nullptr);
        Paint([&](std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
            const bool spot = x >= 45 && x < 51 && y >= 29 && y < 35;
            const std::uint8_t v = x < width / 2 ? 128 : (spot ? 255 : 0);
            texel[0] = texel[1] = texel[2] = v;
            texel[3] = 255;
        });
        creator->SetTexture(scene, 0);
        const fixtures::Bytes bytes = datagen::FinalPostEffectPackage();
        fzgl::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(const_cast<std::uint8_t*>(bytes.data()), 0, bytes.size()));
        effect = effects->CreatePostEffect(&stream, nullptr);
        ASSERT_NE(effect, nullptr) << "the generated package does not load";
        container = effect->CreateParamContainer(0);
        ASSERT_NE(container, nullptr);
    }
    void TearDown() override {
        readBack.Release();
        fzgl::PostEffectDrop(container);
        fzgl::PostEffectDrop(effect);
        fzgl::PostEffectDropShared(scene);
        fzgl::PostEffectDrop(creator);
        fzgl::PostEffectDrop(effects);
        ReplayGlFrame::TearDown();
    }
    template <class F>
    void Paint(F texelAt) {
        void* bits = nullptr;
        const std::uint32_t pitch = scene->LockRect(&bits, 0, 1);
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) texelAt(x, y, static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x);
        scene->UnlockRect(0);
    }
    std::vector<std::uint8_t> Frame(std::uint32_t technique) {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        EXPECT_TRUE(effect->Render(scene, technique, container));
        (void)readBack.Poll(gfx);
        if (container->PrivateCount() == 3 && readBack.Request(gfx, container->PrivateRecord(1)->texture)) ++requests;
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDispatcherIdle();
        return ReadBackBuffer();
    }
    int Red(const std::vector<std::uint8_t>& image, std::uint32_t x, std::uint32_t y) const {
        return image[(std::size_t{width} * y + x) * 4];
    }

    fzgl::CPostEffectSystem* effects = nullptr;
    fzgl::CPostEffectTextureCreator* creator = nullptr;
    fzgl::CPostEffect* effect = nullptr;
    fzgl::CPostEffectParamContainer* container = nullptr;
    fzgl::CDX11Texture* scene = nullptr;
    CPostEffectReadBack readBack;
    int requests = 0;
};

TEST_F(PostEffectPackagesGl, TheSceneIsToneMappedWithBloomAroundTheBrightSpot) {
    ASSERT_EQ(container->PrivateCount(), 3u) << "three working textures";
    std::vector<std::uint8_t> image;
    for (int f = 0; f < 3; ++f) image = Frame(0);
    // The read-back never waits: the frames go on until the copy is done.
    float adapted = 0.0f;
    for (int f = 0; f < 40 && !readBack.Take(&adapted); ++f) {
        gfx->WaitDispatcherIdle();
        (void)readBack.Poll(gfx);
        if (readBack.Take(&adapted)) break;
        (void)Frame(0);
    }
    ASSERT_FALSE(image.empty());
    // Far from the spot the black half stays black; beside it the bloom lights it.
    EXPECT_LT(Red(image, 60, 5), 8) << "black far from the spot";
    EXPECT_GT(Red(image, 53, 32), Red(image, 60, 5) + 20) << "bloom beside the spot";
    EXPECT_GT(Red(image, 48, 32), 200) << "the spot itself";
    // The grey half is mapped, not copied: the curve and the exposure move it.
    EXPECT_GT(Red(image, 10, 32), 20);
    EXPECT_NE(Red(image, 10, 32), 128);
    EXPECT_EQ(image[(std::size_t{width} * 32 + 10) * 4 + 3], 255);
    // The measured and adapted luminance reached the second working texture: the
    // dispatcher read it back after the run.
    EXPECT_GT(requests, 0);
    EXPECT_GT(adapted, 0.0f);
    EXPECT_LT(adapted, 1.0f);
}

// A showcase picture: one thin figure over a see-through background. The eye adapts to
// the figure alone, however thin it is and wherever it stands.
TEST_F(PostEffectPackagesGl, AThinFigureOverASeeThroughPictureIsMeasuredByItself) {
    Paint([](std::uint32_t x, std::uint32_t, std::uint8_t* texel) {
        const bool figure = x >= 6 && x < 9;
        texel[0] = texel[1] = texel[2] = figure ? 128 : 0;
        texel[3] = figure ? 255 : 0;
    });
    ASSERT_EQ(container->PrivateCount(), 3u);
    CPostEffectReadBack measuredBack;
    float measured = -1.0f;
    for (int f = 0; f < 40; ++f) {
        (void)Frame(0);
        (void)measuredBack.Poll(gfx);
        if (measuredBack.Take(&measured)) break;
        (void)measuredBack.Request(gfx, container->PrivateRecord(0)->texture);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDispatcherIdle();
    }
    measuredBack.Release();
    // The figure's grey (128 of 255) as the luminance weights give it, not the
    // background's floor of 0.0001.
    EXPECT_NEAR(measured, 0.5021f, 0.005f);
}

TEST_F(PostEffectPackagesGl, TheRadialBlurSmearsTowardTheBlurSpot) {
    // A fixed exposure of 1, so the grey is not driven into white.
    const float range[2] = {1.0f, 1.0f};
    ASSERT_TRUE(container->SetValue("vExposureRange", range, 8));
    const float weight = 1.0f;
    ASSERT_TRUE(container->SetValue("fBlurWeight", &weight, 4));
    const float spot[2] = {48.5f / 64.0f, 32.0f / 64.0f};
    ASSERT_TRUE(container->SetValue("vBlurSpotUV", spot, 8));
    const std::vector<std::uint8_t> plain = Frame(0);
    const std::vector<std::uint8_t> blurred = Frame(1);
    ASSERT_FALSE(plain.empty() || blurred.empty());
    // Each pixel takes the scene up to a quarter of its way to the spot: at x 30 (grey,
    // two pixels from the black half) half the taps are black, so it darkens; far left
    // the taps stay on grey.
    EXPECT_LT(Red(blurred, 30, 32), Red(plain, 30, 32) - 10);
    EXPECT_NEAR(Red(blurred, 4, 32), Red(plain, 4, 32), 3);
}

// The mid-frame package streams the bright spot toward the sun placed on it; the final
// package adds those shafts only while their weight says they are this frame's.
TEST_F(PostEffectPackagesGl, TheLightShaftsStreamFromTheSunIntoTheFinalPicture) {
    const fixtures::Bytes bytes = datagen::MidFramePostEffectPackage();
    fzgl::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(const_cast<std::uint8_t*>(bytes.data()), 0, bytes.size()));
    fzgl::CPostEffect* mid = effects->CreatePostEffect(&stream, nullptr);
    ASSERT_NE(mid, nullptr) << "the generated mid-frame package does not load";
    fzgl::CPostEffectParamContainer* shafts = mid->CreateParamContainer(0);
    ASSERT_NE(shafts, nullptr);
    float weights[16], sum = 0.0f;
    for (int i = 0; i < 16; ++i) sum += weights[i] = std::exp(-0.02f * static_cast<float>(i * i));
    for (float& w : weights) w /= sum;
    EXPECT_TRUE(shafts->SetValue("vLightShaftBlurWeights", weights, sizeof weights));
    // The sun on the spot: uv (48.5 / 64, 0.5) in the screen's -1..1 with y up.
    const float sun[3] = {2.0f * 48.5f / 64.0f - 1.0f, 0.0f, 0.5f};
    EXPECT_TRUE(shafts->SetValue("vLightViewPos", sun, 12));
    const float power[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(shafts->SetValue("vLightShaftPower", power, 16));
    const std::int32_t on = 1;
    EXPECT_TRUE(shafts->SetValue("isLightShaftEnable", &on, 4));
    const auto frame = [&](float weight) {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        EXPECT_TRUE(mid->Render(scene, 0, shafts));
        fzgl::CDX11Texture* texture = mid->TextureList() != nullptr ? mid->TextureList()->FindByName("texLightShaft") : nullptr;
        EXPECT_NE(texture, nullptr);
        EXPECT_TRUE(container->SetTexture("texLightShaft", texture != nullptr ? &texture->m_binding : nullptr));
        EXPECT_TRUE(container->SetValue("fLightShaftWeight", &weight, 4));
        EXPECT_TRUE(effect->Render(scene, 0, container));
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDispatcherIdle();
        return ReadBackBuffer();
    };
    // A fixed exposure of 1: the two pictures differ by the shafts alone.
    const float range[2] = {1.0f, 1.0f};
    ASSERT_TRUE(container->SetValue("vExposureRange", range, 8));
    const std::vector<std::uint8_t> without = frame(0.0f);
    const std::vector<std::uint8_t> with = frame(1.0f);
    fzgl::PostEffectDrop(shafts);
    fzgl::PostEffectDrop(mid);
    ASSERT_FALSE(without.empty() || with.empty());
    // Beside the spot a pixel's taps toward the sun cross it: the shafts light it. Far
    // below it (its taps on black all the way) nothing changes.
    for (const std::uint32_t x : {44u, 51u}) EXPECT_GT(Red(with, x, 32), Red(without, x, 32) + 10) << x;
    EXPECT_NEAR(Red(with, 60, 60), Red(without, 60, 60), 2);
}

// The game's manager with both generated packages over a grey scene: the luminance the
// final package measured comes back through the dispatcher without the draw waiting, and
// the exposure takes it as the next view begins, not in the frame that read it.
class PostEffectManagerGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fzgl::ResetToneMapStateForTest();
        WorkTexManager::Create();
    }
    void TearDown() override {
        manager.Term();
        WorkTexManager::Destroy();
        fzgl::ResetToneMapStateForTest();
        ReplayGlFrame::TearDown();
    }
    // One frame of view 0: the scene target begun, painted grey, the final package run.
    void Frame() {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        // The scene target has the resolution's size and the fixture's depth its own, so
        // the view's scope does not open; the frame paints the target itself.
        (void)manager.BeginView(0);
        exposureAtBegin = manager.ToneMapParameter()->m_exposure;
        fzgl::CDX11Surface* scene = manager.Pfx().SceneInput()->m_surfaces;
        if (PushRenderTargets(&scene, nullptr, 1, 1, 1, 0xFF808080u, 1.0f, 0)) PopRenderTargets(1);
        manager.EndView(0);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDispatcherIdle();
    }
    CPostEffectManager manager;
    float exposureAtBegin = 0.0f;
};

TEST_F(PostEffectManagerGl, TheMeasuredLuminanceSetsTheNextFramesExposure) {
    const fixtures::Bytes final = datagen::FinalPostEffectPackage(), mid = datagen::MidFramePostEffectPackage();
    const SPfxPackageBytes bytes{final.data(), static_cast<std::uint32_t>(final.size()), mid.data(),
                                 static_cast<std::uint32_t>(mid.size()), nullptr, 0};
    ASSERT_TRUE(manager.CreateFromBytes(bytes));
    ASSERT_NE(manager.Pfx().SceneInput(), nullptr);
    int frames = 0;
    // The map never waits for the GPU: on a loaded machine the copy can take many frames.
    while (manager.Pfx().LuminanceReads() == 0 && frames < 600) {
        Frame();
        ++frames;
        // Until a value arrives the exposure stays at the floor it started from.
        EXPECT_FLOAT_EQ(exposureAtBegin, 0.01f) << frames;
    }
    ASSERT_GT(manager.Pfx().LuminanceReads(), 0u) << "no value came back in 600 frames";
    EXPECT_GT(frames, 1) << "a value read back in the frame that asked for it";
    const float measured = manager.Pfx().GetMeasuredLuminance(0);
    // The adapted grey (starting from 0.1 toward the scene's), well above the floor.
    EXPECT_GT(measured, 0.02f);
    EXPECT_LT(measured, 1.0f);
    EXPECT_FLOAT_EQ(manager.ToneMapParameter()->m_exposure, 0.01f) << "taken only as the next view begins";
    Frame();
    EXPECT_FLOAT_EQ(exposureAtBegin, measured);
}

} // namespace
