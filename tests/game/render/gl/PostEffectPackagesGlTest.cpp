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
#include "platform/gpu/GpuNullBackend.h"
#include "source/system/SceneRender.h"
#include "source/system/WorkTexManager.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/PostEffectPackages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    // Writes every texel of `texture` (texelBytes each) through texelAt(x, y, texel).
    template <class F>
    void Paint(fzgl::CDX11Texture* texture, std::uint32_t texelBytes, F texelAt) {
        void* bits = nullptr;
        const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
        ASSERT_NE(bits, nullptr);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                texelAt(x, y, static_cast<std::uint8_t*>(bits) + y * pitch + texelBytes * x);
        texture->UnlockRect(0);
    }
    template <class F>
    void Paint(F texelAt) {
        Paint(scene, 4, texelAt);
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
    void Set(const char* name, float value) { EXPECT_TRUE(container->SetValue(name, &value, 4)) << name; }
    void Switch(const char* name, bool on) {
        const std::int32_t value = on ? 1 : 0;
        EXPECT_TRUE(container->SetValue(name, &value, 4)) << name;
    }
    // A fixed exposure of 1 and no bloom: the pictures differ by the pass under test.
    void Plain() {
        const float range[2] = {1.0f, 1.0f};
        EXPECT_TRUE(container->SetValue("vExposureRange", range, 8));
        Set("fBloomWeight", 0.0f);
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
    // The bloom alone: the whole grey half is above the threshold at the exposure it
    // reaches, and its star and ghosts would light the black half everywhere.
    Set("fStarWeight", 0.0f);
    Set("fFlareWeight", 0.0f);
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

// A black scene with one bright spot: the star's lines run from it (four, turned by the
// inclination of 10 degrees, so nearly up, down, left and right), the ghosts stand
// mirrored through the centre; with their weights at 0 neither shows.
TEST_F(PostEffectPackagesGl, TheStarAndTheGhostsGrowOutOfABrightSpot) {
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
        const bool spot = x >= 45 && x < 51 && y >= 29 && y < 35;
        texel[0] = texel[1] = texel[2] = spot ? 255 : 0;
        texel[3] = 255;
    });
    Set("fBloomWeight", 0.0f);
    const auto draw = [&](float star, float flare) {
        Set("fStarWeight", star);
        Set("fFlareWeight", flare);
        std::vector<std::uint8_t> image;
        for (int f = 0; f < 3; ++f) image = Frame(0);
        return image;
    };
    const std::vector<std::uint8_t> none = draw(0.0f, 0.0f), star = draw(1.0f, 0.0f), flare = draw(0.0f, 0.15f);
    ASSERT_FALSE(none.empty() || star.empty() || flare.empty());
    EXPECT_LT(Red(none, 48, 12), 4) << "nothing above the spot without the star";
    EXPECT_LT(Red(none, 20, 32), 4) << "nothing at the ghost's place without the flare";
    // Along the lines, eight pixels out, the star lights the black; between them not.
    EXPECT_GT(Red(star, 48, 24), Red(none, 48, 24) + 12) << "the line upward";
    EXPECT_GT(Red(star, 40, 32), Red(none, 40, 32) + 12) << "the line leftward";
    EXPECT_LT(Red(star, 38, 22), Red(none, 38, 22) + 8) << "between two lines";
    // The first mirrored ghost (scale -0.7) puts the spot, 16 pixels right of the centre,
    // 11 to its left.
    EXPECT_GT(Red(flare, 21, 32), Red(none, 21, 32) + 10) << "the mirrored ghost";
    EXPECT_LT(Red(flare, 5, 5), Red(none, 5, 5) + 8) << "the corner stays dark";
}

// A diagonal edge between black and white: the anti-aliasing blends the staircase
// along it and leaves the flat parts as they were; switched off, the picture holds the
// two tones alone.
TEST_F(PostEffectPackagesGl, TheAntiAliasingSmoothsTheEdgesAndOffLeavesThePicture) {
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
        texel[0] = texel[1] = texel[2] = x * 2 < y + 16 ? 200 : 0;
        texel[3] = 255;
    });
    Plain();
    Set("fStarWeight", 0.0f);
    Set("fFlareWeight", 0.0f);
    Switch("isFXAAEnable", false);
    const std::vector<std::uint8_t> off = Frame(0);
    Switch("isFXAAEnable", true);
    const std::vector<std::uint8_t> on = Frame(0);
    ASSERT_FALSE(off.empty() || on.empty());
    const int dark = Red(off, 60, 4), light = Red(off, 2, 60);
    ASSERT_GT(light, dark + 100);
    int between = 0, flatMoved = 0;
    for (std::uint32_t y = 2; y < 62; ++y) {
        for (std::uint32_t x = 2; x < 62; ++x) {
            const int r = Red(off, x, y);
            EXPECT_TRUE(r == dark || r == light) << "off: " << x << ", " << y << " is " << r;
            const bool nearEdge = std::abs(static_cast<int>(x * 2) - static_cast<int>(y + 16)) <= 6;
            if (Red(on, x, y) > dark + 20 && Red(on, x, y) < light - 20) ++between;
            if (!nearEdge && Red(on, x, y) != r) ++flatMoved;
        }
    }
    EXPECT_GT(between, 20) << "the staircase is blended along the edge";
    EXPECT_EQ(flatMoved, 0) << "the flat parts are untouched";
}

// The depth of field's camera: near 1, far 10000, a field of view of 40 degrees, and a
// depth texture whose value at each column the test chooses.
class PostEffectPackagesGlFocus : public PostEffectPackagesGl {
protected:
    static constexpr float kNear = 1.0f, kFar = 10000.0f;
    void TearDown() override {
        if (container != nullptr) (void)container->SetTexture("texZ", nullptr);
        fzgl::PostEffectDropShared(depth);
        PostEffectPackagesGl::TearDown();
    }
    // The depth-buffer value at view distance d.
    static float DepthAt(float d) { return (kFar - kNear * kFar / d) / (kFar - kNear); }
    template <class F>
    void Depths(F depthAtColumn) {
        depth = gfx->CreateShaderTexture(width, height, 1, 2, 0);
        ASSERT_NE(depth, nullptr);
        ASSERT_NO_FATAL_FAILURE(Paint(depth, 4, [&](std::uint32_t x, std::uint32_t, std::uint8_t* texel) {
            const float z = depthAtColumn(x);
            std::memcpy(texel, &z, 4);
        }));
        ASSERT_TRUE(container->SetTexture("texZ", &depth->m_binding));
        const float range[4] = {-kNear * kFar, kFar - kNear, kFar, kNear};
        ASSERT_TRUE(container->SetValue("vCamRange", range, 16));
        const float t = std::tan(0.349066f);
        const float info[4] = {2.0f * t, -2.0f * t, kFar / (kNear - kFar), kNear * kFar / (kFar - kNear)};
        ASSERT_TRUE(container->SetValue("vViewInfo", info, 16));
        Set("fFocalPlane", t * 0.027f);
    }
    std::vector<std::uint8_t> Draw(float focus, bool on) {
        Set("fPlaneDist", focus);
        Switch("isDOFEnable", on);
        return Frame(0);
    }
    // The red channel's range over 16 x 16 pixels from (x0, 24).
    int Spread(const std::vector<std::uint8_t>& image, std::uint32_t x0) const {
        int lo = 255, hi = 0;
        for (std::uint32_t y = 24; y < 40; ++y) {
            for (std::uint32_t x = x0; x < x0 + 16; ++x) {
                lo = std::min(lo, Red(image, x, y));
                hi = std::max(hi, Red(image, x, y));
            }
        }
        return hi - lo;
    }
    int Moved(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::uint32_t x0,
              std::uint32_t x1) const {
        int moved = 0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) moved += Red(a, x, y) != Red(b, x, y) ? 1 : 0;
        return moved;
    }
    fzgl::CDX11Texture* depth = nullptr;
};

// A checkered scene in three bands: on the left at the focus (250 from the eye), in the
// middle at the near plane, far in front of it, on the right the sky at the far plane.
// The depth of field blurs the middle band only; the option off, or no focus, leaves the
// picture sharp. A focus closer to the eye than anything drawn, as when the field camera
// presses against its target looking up, keeps the whole picture sharp: the sky and
// whatever stands before it are no more out of focus than the far field ever is.
TEST_F(PostEffectPackagesGlFocus, TheDepthOfFieldBlursWhatComesCloseInFrontOfTheFocusOnly) {
    Paint([](std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
        texel[0] = texel[1] = texel[2] = ((x / 2 + y / 2) % 2) != 0 ? 180 : 40;
        texel[3] = 255;
    });
    const float focus = 250.0f;
    Depths([&](std::uint32_t x) { return x < 24 ? DepthAt(focus) : x < 40 ? 0.0f : 1.0f; });
    Plain();
    Set("fStarWeight", 0.0f);
    Set("fFlareWeight", 0.0f);
    Switch("isFXAAEnable", false);
    const std::vector<std::uint8_t> sharp = Draw(0.0f, true), off = Draw(focus, false), on = Draw(focus, true),
                                    pressed = Draw(0.3f, true);
    ASSERT_FALSE(sharp.empty() || off.empty() || on.empty() || pressed.empty());
    EXPECT_EQ(off, sharp) << "the option off leaves the picture as it was";
    EXPECT_GT(Spread(sharp, 24), 60) << "the checker is sharp without a focus";
    EXPECT_LT(Spread(on, 24), Spread(sharp, 24) / 2) << "in front of the focus the checker is blurred";
    // At the focus and in the sky the scene stays sharp, pixel for pixel, away from the
    // middle band's borders.
    EXPECT_EQ(Moved(on, sharp, 0, 22), 0) << "the focus is blurred";
    EXPECT_EQ(Moved(on, sharp, 42, width), 0) << "the sky far behind the focus is blurred";
    EXPECT_EQ(Moved(pressed, sharp, 0, width), 0) << "a focus at the eye blurs the picture";
}

// The package drawn onto a screen that encodes what it is given, over a scene of half
// floats as the program's scene target holds.
class PostEffectPackagesGlScreen : public PostEffectPackagesGlFocus {
protected:
    PostEffectPackagesGlScreen() { srgbBackBuffer = true; }
    template <class F>
    void HalfScene(F valueAt) {
        fzgl::CDX11Texture* hdr = gfx->CreateShaderTexture(width, height, 1, 3, 0);
        ASSERT_NE(hdr, nullptr);
        ASSERT_NO_FATAL_FAILURE(Paint(hdr, 8, [&](std::uint32_t x, std::uint32_t y, std::uint8_t* texel) {
            const std::uint16_t v = plat::GpuFloatToHalf(valueAt(x, y)), one = plat::GpuFloatToHalf(1.0f);
            const std::uint16_t half[4] = {v, v, v, one};
            std::memcpy(texel, half, 8);
        }));
        fzgl::PostEffectDropShared(scene);
        scene = hdr;
        creator->SetTexture(scene, 0);
    }
};

// A night's sky: a slow dark ramp, a step of 0.0008 a column. The screen's encoding
// spreads the darkest levels wide, so every pass between the scene and the screen must
// keep the ramp's own steps: through the tone map alone, and mixed wholly toward the
// depth of field's blur (all of it far in front of the focus), the ramp reaches the
// screen as a ramp of some forty levels, each column at most a couple above the last,
// not as a few flat blotches a handful of levels apart.
TEST_F(PostEffectPackagesGlScreen, ADarkRampReachesTheScreenWithoutBlotches) {
    HalfScene([](std::uint32_t x, std::uint32_t) { return 0.05f * static_cast<float>(x) / 63.0f; });
    Depths([](std::uint32_t) { return 0.0f; });
    Plain();
    Set("fStarWeight", 0.0f);
    Set("fFlareWeight", 0.0f);
    Switch("isFXAAEnable", false);
    for (const bool blurred : {false, true}) {
        SCOPED_TRACE(blurred ? "through the depth of field's blur" : "through the tone map");
        const std::vector<std::uint8_t> image = Draw(250.0f, blurred);
        ASSERT_FALSE(image.empty());
        int levels = 1, widest = 0;
        for (std::uint32_t x = 9; x < 56; ++x) {
            const int step = Red(image, x, 32) - Red(image, x - 1, 32);
            EXPECT_GE(step, 0) << "the ramp falls at column " << x;
            levels += step != 0 ? 1 : 0;
            widest = std::max(widest, step);
        }
        EXPECT_GE(levels, 30) << "distinct levels over the ramp";
        EXPECT_LE(widest, 2) << "the widest step between neighbouring columns";
    }
}

// A lamp at night: a black scene of half floats with one small spot shining past white.
// The bloom's and the star's work targets keep what shines past white, so a lamp twice
// as bright glows and streaks brighter beside it; cut off at 1 before the blur, the two
// lamps would give the same glow. A few pixels beside the spot and nine above it, the
// glow's and the line's tails are well under white on the screen.
TEST_F(PostEffectPackagesGlScreen, ABrighterLampGlowsAndStreaksBrighter) {
    Plain();
    Switch("isFXAAEnable", false);
    Switch("isDOFEnable", false);
    struct Case {
        const char* name;
        float bloom, star;
        std::uint32_t x, y; // where the glow or the line is probed
    };
    for (const Case& c : {Case{"the bloom", 1.0f, 0.0f, 54, 32}, Case{"the star", 0.0f, 1.0f, 48, 20}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> images[2];
        const float lamps[2] = {2.0f, 4.0f};
        for (int k = 0; k < 2; ++k) {
            ASSERT_NO_FATAL_FAILURE(HalfScene([&](std::uint32_t x, std::uint32_t y) {
                return x >= 45 && x < 51 && y >= 29 && y < 35 ? lamps[k] : 0.0f;
            }));
            Set("fBloomWeight", c.bloom);
            Set("fStarWeight", c.star);
            Set("fFlareWeight", 0.0f);
            for (int f = 0; f < 2; ++f) images[k] = Frame(0);
            ASSERT_FALSE(images[k].empty());
        }
        const int dim = Red(images[0], c.x, c.y), bright = Red(images[1], c.x, c.y);
        EXPECT_GT(dim, 8) << "the lamp's glow reaches the probe";
        EXPECT_LT(bright, 240) << "the probe is in the glow's tail, not under white";
        EXPECT_GT(bright, dim + 12) << "the brighter lamp glows no brighter";
    }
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
    // The final package's passes run between the shafts and their use: none of its
    // textures may be the shafts' own.
    fzgl::CDX11Texture* shaftTexture = mid->TextureList() != nullptr ? mid->TextureList()->FindByName("texLightShaft") : nullptr;
    ASSERT_NE(shaftTexture, nullptr);
    for (std::uint32_t id = 0; id < 32; ++id) EXPECT_NE(effect->TextureList()->Find(id), shaftTexture) << id;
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
    // Nor on the grey half, under the shafts' threshold: had a pass of the final package
    // drawn over the shafts' target, the scene itself would be added there.
    EXPECT_NEAR(Red(with, 10, 32), Red(without, 10, 32), 2);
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
