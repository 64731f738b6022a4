// The deferred renderer's shading and decals on the OpenGL backend: the renderer built from an
// archive of the generated pass shaders, its G-buffer filled with known values (each layer
// cleared to one colour, the stencil to one class), then its deferred shading drawn into a
// 64 x 64 frame with an ambient and a sun from the frame source. The lit colour is worked
// out by hand: albedo x (ambient + sun x facing x the sun's share kept in the normal layer).
#include "tests/game/render/gl/DeferredLightVolumesRig.h"

#include "engine/effect/element/LightElement.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/model/HairCommands.h"
#include "tests/engine/effect/GpuSpriteBlock.h"
#include "tests/engine/effect/gl/GpuBlockFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {


TEST_F(DeferredRendererGl, TheShadingLightsEachStencilClassFromTheGBufferAndLeavesTheRest) {
    // Albedo bytes (204, 102, 51) = (0.8, 0.4, 0.2). The normal layer keeps n / 2 + 1/2 and,
    // in alpha, the sun's share: -z facing the sun is (128, 128, 0), +z turned away (128,
    // 128, 255). Lit: 0.8 x (0.2 + 0.5) etc. = bytes (143, 71, 36); ambient only: 0.2 x
    // albedo = (41, 20, 10); left alone: the frame's (32, 32, 32).
    // Clear words are 0xAABBGGRR.
    constexpr std::uint32_t kAlbedo = 0xFF3366CCu, kUncovered = 0x003366CCu;
    constexpr std::uint32_t kFacing = 0xFF008080u, kShadowed = 0x00008080u, kAway = 0xFFFF8080u;
    struct Case {
        const char* what;
        std::uint32_t albedo, normal;
        std::uint8_t stencil;
        std::uint8_t rgb[3];
    };
    const Case cases[] = {
        {"class 1 (mask 3) facing the sun", kAlbedo, kFacing, 1, {143, 71, 36}},
        {"class 4 (mask 4)", kAlbedo, kFacing, 4, {143, 71, 36}},
        {"class 2 (mask 6)", kAlbedo, kFacing, 2, {143, 71, 36}},
        {"class 2 with a bit above the masks", kAlbedo, kFacing, 2 | 8, {143, 71, 36}},
        {"the sun's share 0 in the normal layer", kAlbedo, kShadowed, 1, {41, 20, 10}},
        {"a normal turned away from the sun", kAlbedo, kAway, 1, {41, 20, 10}},
        {"stencil 0: no class", kAlbedo, kFacing, 0, {32, 32, 32}},
        {"class 3: lit by the mask-6 pass", kAlbedo, kFacing, 3, {143, 71, 36}},
        {"an uncovered pixel keeps the frame", kUncovered, kFacing, 1, {32, 32, 32}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = Shade(c.albedo, c.normal, c.stencil);
        ASSERT_EQ(image.size(), std::size_t{4} * kSide * kSide) << c.what;
        const std::uint8_t* centre = &image[(std::size_t{kSide} * 32 + 32) * 4];
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(centre[ch], c.rgb[ch], 3) << c.what << " channel " << ch;
    }
    EXPECT_GT(GetDeferredRenderer()->GetDeferredShadingPasses(), 0u);
}

// The indirect pass reads the propagated volume at each pixel's world position into its
// own layer, and the deferred shading adds that layer: a white albedo facing -z with no sun
// share, the ambient 0.2 (byte 51), and every cell of the volume's result holding v in each
// coefficient. Read towards the normal's far side (0, 0, 1): v x (0.282 + 0.489 + twice
// 0.002 for the normal's 8-bit x and y) = 0.7745 v, times the diffuse scale 1 / pi: v = 64
// / 255 adds 0.0619 (bytes 67), v = 128 / 255 twice that (83). Without a volume it adds
// nothing, and the normal layer the pass once wrote over still lights the pixel.
TEST_F(DeferredRendererGl, TheIndirectLayerAddsThePropagatedLightAndDoublesWithIt) {
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kNoSun = 0x00008080u;
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_NE(renderer->GetVolumeSystem(), nullptr);
    // The indirect pass tests stencil against the frame's depth surface: the layers at its size.
    renderer->ReleaseSurfaces();
    renderer->CreateSurfacesSized(kSide, kSide);
    // The view's bindings switch the propagation on, as a stage without a baked volume has it.
    ApplyDeferredRendererView(0);
    ASSERT_TRUE(renderer->IsPropagationEnabled());
    const std::vector<std::uint8_t> none = Shade(kWhite, kNoSun, 1, [] { RenderIndirectLighting(0); });
    ASSERT_EQ(none.size(), std::size_t{4} * kSide * kSide);
    CCascadeLightPropagationVolume* cascade = renderer->GetVolumeSystem()->EnsureCascadeVolume();
    ASSERT_NE(cascade, nullptr);
    // A cascade wide enough to hold whatever the pixel's depth rebuilds.
    CLightPropagationVolumeSystem::UpdateCascades(*cascade, frames_.GetViewCamera(0)->view,
                                                  Vector4{1000.0f, 1000.0f, 1000.0f, 0.0f});
    const auto withVolume = [&](std::uint32_t value) {
        return Shade(kWhite, kNoSun, 1, [&] {
            CCombinedPropagationVolume* result = cascade->Volume(CCascadeLightPropagationVolume::kPropagate);
            fzgl::CDX11Surface* target[1] = {result->CurrentTarget(0)};
            ASSERT_TRUE(gfx_->PushRenderTargets(target, 1, 1, kClearColour, value));
            gfx_->PopRenderTargets(1);
            RenderIndirectLighting(0);
        });
    };
    const std::vector<std::uint8_t> once = withVolume(0x40404040u);
    // The lowest shader quality switches the engine's volume off: the propagated light is
    // not read, however much the volume holds, until a higher setting's frame.
    const std::uint32_t shaderSetting = GameSettings().Get(SettingId::Shader);
    GameSettings().Set(SettingId::Shader, 2);
    UpdatePropagationVolume(0);
    const std::vector<std::uint8_t> off = withVolume(0x80808080u);
    GameSettings().Set(SettingId::Shader, 0);
    UpdatePropagationVolume(0);
    GameSettings().Set(SettingId::Shader, shaderSetting);
    const std::vector<std::uint8_t> twice = withVolume(0x80808080u);
    const std::size_t centre = (std::size_t{kSide} * 32 + 32) * 4;
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(none[centre + ch], 51, 2) << "channel " << ch;
        EXPECT_NEAR(once[centre + ch], 67, 2) << "channel " << ch;
        EXPECT_NEAR(off[centre + ch], 51, 2) << "channel " << ch << ": Shader 2 reads no volume";
        EXPECT_NEAR(twice[centre + ch], 83, 2) << "channel " << ch;
    }
    EXPECT_GE(renderer->GetIndirectPasses(), 6u);
}


TEST_F(DeferredLightVolumesGl, SixtyLightsDrawnAsVolumesLightTheWallAsTheClusterListsDo) {
    std::mt19937 random(114);
    std::uniform_real_distribution<float> x(-1500.0f, 1500.0f), y(-850.0f, 850.0f), z(-600.0f, -100.0f),
        range(300.0f, 800.0f), colour(0.05f, 0.3f), exponent(0.0f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        const Vector4 at{x(random), y(random), z(random), 1};
        const Vector4 tint{colour(random), colour(random), colour(random), 1};
        const std::uint32_t light =
            lights_->GetPointLights().Add(at, tint, {0, 0, 0, 0}, range(random), 1.0f, exponent(random), -1, 0);
        ASSERT_LT(light, CPointLightPool::kLights);
    }
    lights_->UpdateFrame();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_TRUE(renderer->AreBuffersCreated());
    const std::vector<std::uint8_t> listed = Frame(false);
    const std::uint64_t drawnBefore = renderer->GetLightVolumesDrawn();
    const std::vector<std::uint8_t> volumes = Frame(true);
    ASSERT_EQ(listed.size(), std::size_t{4} * width_ * height_);
    ASSERT_EQ(volumes.size(), listed.size());
    // Each light's two passes (stencil class 1, then classes 2 and 3) draw its sphere.
    EXPECT_EQ(renderer->GetLightVolumesDrawn() - drawnBefore, 120u);
    // Ambient alone gives 0.1 x 0.69 = byte 18: the lists must light much of the wall.
    std::uint32_t lit = 0, apart = 0, worst = 0;
    for (std::size_t p = 0; p < listed.size(); p += 4) {
        lit += listed[p] > 30 ? 1u : 0u;
        std::uint32_t d = 0;
        for (int c = 0; c < 3; ++c) d = std::max<std::uint32_t>(d, static_cast<std::uint32_t>(std::abs(listed[p + c] - volumes[p + c])));
        apart += d > 3 ? 1u : 0u;
        worst = std::max(worst, d);
    }
    EXPECT_GT(lit, width_ * height_ / 4) << "the lights reach the wall";
    EXPECT_EQ(apart, 0u) << "pixels more than 3 apart; the worst " << worst;
}

// A light whose sphere holds the eye: its front faces lie behind the eye, so the volume is
// drawn by its back faces where they lie behind the wall, and the wall is lit all the same.
TEST_F(DeferredLightVolumesGl, ALightAroundTheEyeLightsTheWallAsTheListsDo) {
    // 462 from the eye, reaching 2500: the wall 1800 away gets 1 - (1800 / 2500)^2 = 0.48
    // of it at the centre.
    ASSERT_LT(lights_->GetPointLights().Add({0, 0, -1800, 1}, {0.5f, 0.4f, 0.3f, 1}, {0, 0, 0, 0}, 2500.0f, 1.0f, 0.0f,
                                            -1, 0),
              CPointLightPool::kLights);
    lights_->UpdateFrame();
    const std::vector<std::uint8_t> listed = Frame(false);
    const std::vector<std::uint8_t> volumes = Frame(true);
    ASSERT_EQ(listed.size(), std::size_t{4} * width_ * height_);
    ASSERT_EQ(volumes.size(), listed.size());
    const std::size_t centre = (std::size_t{height_ / 2} * width_ + width_ / 2) * 4;
    EXPECT_GT(listed[centre], 50) << "the light reaches the wall";
    std::uint32_t apart = 0;
    for (std::size_t p = 0; p < listed.size(); p += 4)
        for (int c = 0; c < 3; ++c) apart += std::abs(listed[p + c] - volumes[p + c]) > 3 ? 1u : 0u;
    EXPECT_EQ(apart, 0u);
}

// A frame whose point upload cannot be mapped lists no point lights: every frame's buffers
// still hold the lights of their last frame, and a count kept from then would light the
// wall with them. The ambient alone lights it then (byte 18), and the next frame that maps
// lists the lights again.
TEST_F(DeferredLightVolumesGl, AFrameWhosePointUploadFailsToMapListsNoPointLights) {
    ASSERT_LT(lights_->GetPointLights().Add({0, 0, -1800, 1}, {0.5f, 0.4f, 0.3f, 1}, {0, 0, 0, 0}, 2500.0f, 1.0f, 0.0f,
                                            -1, 0),
              CPointLightPool::kLights);
    lights_->UpdateFrame();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    const std::size_t centre = (std::size_t{height_ / 2} * width_ + width_ / 2) * 4;
    // Every frame's buffers and count hold the light.
    for (std::uint32_t f = 0; f < CClusteredShadingMgr::kFrames; ++f) {
        const std::vector<std::uint8_t> lit = Frame(false);
        ASSERT_EQ(lit.size(), std::size_t{4} * width_ * height_);
        ASSERT_GT(lit[centre], 50) << "the light reaches the wall";
    }
    // An open lock on each frame's uploaded positions makes the upload's map fail.
    fzgl::CDX11Buffer* positions[CClusteredShadingMgr::kFrames] = {
        renderer->GetPointBuffer(0, CClusteredShadingMgr::kPointPositions, true),
        renderer->GetPointBuffer(1, CClusteredShadingMgr::kPointPositions, true),
        renderer->GetPointBuffer(2, CClusteredShadingMgr::kPointPositions, true)};
    for (fzgl::CDX11Buffer* b : positions) {
        ASSERT_NE(b, nullptr);
        void* held = nullptr;
        ASSERT_NE(b->LockAll(&held, 3), 0u);
    }
    const std::vector<std::uint8_t> failed = Frame(false);
    for (fzgl::CDX11Buffer* b : positions) b->Unlock();
    std::uint32_t empty = 0;
    for (std::uint32_t f = 0; f < CClusteredShadingMgr::kFrames; ++f) empty += renderer->GetPointCount(f) == 0 ? 1u : 0u;
    ASSERT_EQ(failed.size(), std::size_t{4} * width_ * height_);
    EXPECT_EQ(empty, 1u) << "the failed frame's count, and only its, is 0";
    EXPECT_LE(failed[centre], 20) << "the wall was lit by the elements an earlier frame left";
    const std::vector<std::uint8_t> again = Frame(false);
    ASSERT_EQ(again.size(), failed.size());
    EXPECT_GT(again[centre], 50) << "the lights come back with the next map";
}

// Three lights casting shadows over two shadow slots: the first two take a slot each and
// draw both passes, the third draws once (its second pass, under its own stencil test)
// without asking for a shadow; without slots every light draws both passes unshadowed.
// The wall is lit the same every way.
TEST_F(DeferredLightVolumesGl, LightsPastTheShadowSlotsDrawOnceWithoutTheirShadow) {
    for (float x : {-600.0f, 0.0f, 600.0f})
        ASSERT_LT(lights_->GetPointLights().Add({x, 0, -300, 1}, {0.4f, 0.3f, 0.2f, 1}, {0, 0, 0, 0}, 700.0f, 1.0f, 0.0f,
                                                -1, 1),
                  CPointLightPool::kLights);
    lights_->UpdateFrame();
    const std::vector<std::uint8_t> listed = Frame(false);
    ASSERT_EQ(listed.size(), std::size_t{4} * width_ * height_);
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    struct Case {
        std::uint32_t slots;
        std::uint64_t draws, shadows;
    };
    for (const Case& c : {Case{2, 5, 2}, Case{0, 6, 0}}) {
        const std::uint64_t draws = renderer->GetLightVolumesDrawn(), shadows = renderer->GetPointShadowRequests();
        const std::vector<std::uint8_t> volumes = Frame(true, c.slots);
        EXPECT_EQ(renderer->GetLightVolumesDrawn() - draws, c.draws) << c.slots << " slots";
        EXPECT_EQ(renderer->GetPointShadowRequests() - shadows, c.shadows) << c.slots << " slots";
        ASSERT_EQ(volumes.size(), listed.size());
        std::uint32_t apart = 0;
        for (std::size_t p = 0; p < listed.size(); p += 4)
            for (int ch = 0; ch < 3; ++ch) apart += std::abs(listed[p + ch] - volumes[p + ch]) > 3 ? 1u : 0u;
        EXPECT_EQ(apart, 0u) << c.slots << " slots";
    }
}

// The effect system's GPU spot lights join the frame's own spot light in the renderer's
// spot lists. The light manager's spot light, 1800 before the wall and pointing at it,
// goes through the upload copies into the buffers the assignment and the shading read,
// and lights the wall within its cone only; the spot appender is handed those buffers
// after it, and a GPU spot-light element's output written there (its lights follow the
// sprites of a main element, as the effects' do) is read back in the same fifteen-float
// records, each empty light's sphere radius -1; the assignment lists them all.
struct SEffectSpots {
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    fzgl::CDX11Buffer* block = nullptr;
    fzgl::CDX11Buffer* scatter = nullptr;
    std::uint8_t* light = nullptr;
    std::uint32_t first = 0, room = 0;
    fzgl::CDX11Buffer* buffers[3] = {};
};
SEffectSpots* g_effectSpots = nullptr;

std::uint32_t WriteEffectSpots(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room) {
    SEffectSpots& e = *g_effectSpots;
    e.first = first, e.room = room;
    for (int k = 0; k < 3; ++k) e.buffers[k] = buffers[k];
    fzgl::CDX11Buffer* const outputs[4] = {buffers[0], buffers[1], buffers[2], e.scatter};
    fzgl::hair::PutBufferView(e.gfx, 5, 0, e.block);
    for (std::uint32_t k = 0; k < 4; ++k) fzgl::hair::PutComputeUav(e.gfx, k, outputs[k]);
    fzgl::LightRecordOutput(e.light, first, nullptr);
    for (std::uint32_t k = 0; k < 4; ++k) fzgl::hair::PutComputeUav(e.gfx, k, nullptr);
    fzgl::hair::PutBufferView(e.gfx, 5, 0, nullptr);
    return fzgl::EffectU32(e.light + fzgl::element::kBlockCapacity);
}

TEST_F(DeferredLightVolumesGl, TheEffectsSpotLightsFollowTheFramesOwnInTheSpotLists) {
    using namespace fzgl;
    constexpr std::uint32_t kMainCapacity = 64, kLights = 16;
    SSpotLightDescription spot;
    spot.position = {0, 0, -1800, 1};
    spot.direction = {0, 0, 1, 0};
    spot.colour = {0.5f, 0.4f, 0.3f, 1};
    spot.attenuation = {1.0f / (2500.0f * 2500.0f), 1.0f, 0.0f, 2500.0f * 2500.0f};
    spot.cone = {0, 0.4f, 0.8f, 0}; // half angles 0.2 and 0.4: some 760 across on the wall
    ASSERT_LT(lights_->AddSpotLight(spot, -1), CSpotLightPool::kLights);
    lights_->UpdateFrame();

    // The effect: sprites from a point living 0.5 s, a spot light on each.
    std::vector<std::uint8_t> bytes =
        gpusprites::GpuSpriteBlock({kMainCapacity, 0xFFFFFFFFu, 1.0f, 1.0f, 0.5f, PointShape, 5, 6, 7});
    gpusprites::AddGpuLight(bytes, 11, kLights);
    std::uint8_t* main = bytes.data() + gpusprites::kElementAt;
    std::uint8_t* light = bytes.data() + gpusprites::kLightAt;
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(gfx_, nullptr);
    ASSERT_NE(manager, nullptr);
    const std::uint32_t zero = 0;
    CDX11Buffer* owned[5] = {
        gfx_->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false),
        gfx_->CreateRawBuffer(nullptr, gpusprites::kParticleSize * kMainCapacity + gpuelement::kCounterBytes, 0, 136, true),
        gfx_->CreateRawBuffer(nullptr, gpusprites::kLightSize * kLights + gpuelement::kCounterBytes, 0, 136, false),
        gfx_->CreateRawBuffer(&zero, 4, 0, 0x80, false),
        gfx_->CreateRawBuffer(nullptr, 8 * 1024, 0, 136, false)};
    for (CDX11Buffer* b : owned) ASSERT_NE(b, nullptr);
    SetElementPointer(main, element::kGpuShaderManager, manager);
    SetElementPointer(main, element::kGpuParticleBuffer, owned[1]);
    SetElementPointer(light, element::kGpuShaderManager, manager);
    SetElementPointer(light, element::kGpuParticleBuffer, owned[2]);
    AddGpuEmission(main, bytes.data() + gpusprites::kEmitterAt, bytes.data() + gpusprites::kSourceAt, 10);
    gpublockframe::RecordBlockFrame(gfx_, owned[0], [&] {
        for (std::uint32_t stage = 0; stage <= 4; ++stage) {
            if (stage == 3) hair::PutComputeUav(gfx_, 1, owned[3]);
            GpuParticleRecordPass(main, 0.1f, stage);
            if (stage == 3) hair::PutComputeUav(gfx_, 1, nullptr);
        }
        for (std::uint32_t stage = 6; stage <= 8; ++stage) LightGpuRecordPass(light, 0.1f, stage);
    });

    SEffectSpots effect{gfx_, owned[0], owned[4], light};
    g_effectSpots = &effect;
    CClusteredShadingMgr::SetEffectSpotLightAppender(&WriteEffectSpots);
    const std::vector<std::uint8_t> image = Frame(false);
    CClusteredShadingMgr::SetEffectSpotLightAppender(nullptr);
    g_effectSpots = nullptr;
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    EXPECT_EQ(effect.first, 1u) << "after the frame's own spot light";
    EXPECT_EQ(effect.room, 1023u);
    EXPECT_EQ(renderer->GetLastAssignedSpots(), 1u + kLights);

    const std::vector<float> spheres = gpublockframe::ReadBack<float>(effect.buffers[CClusteredShadingMgr::kSpotPositions]);
    const std::vector<float> records = gpublockframe::ReadBack<float>(effect.buffers[CClusteredShadingMgr::kSpotParameters]);
    const std::vector<std::uint32_t> w = gpublockframe::ReadBack<std::uint32_t>(owned[2]);
    ASSERT_GE(spheres.size(), 4u * (1 + kLights));
    ASSERT_GE(records.size(), 15u * (1 + kLights));
    // The frame's own: its position and range, its fifteen floats.
    const float ca = std::cos(0.2f), cb = std::cos(0.4f);
    const float own[15] = {0, 0, -1800, 0, 0, 1, 0.5f, 0.4f, 0.3f, 1.0f / (2500.0f * 2500.0f), 1, 0, 2500.0f * 2500.0f,
                           -cb / (ca - cb), -1.0f / (ca - cb)};
    const float ownSphere[4] = {0, 0, -1800, 2500};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(spheres[k], ownSphere[k]) << "sphere word " << k;
    for (int k = 0; k < 15; ++k) EXPECT_NEAR(records[k], own[k], 1e-4f * (1.0f + std::fabs(own[k]))) << "record word " << k;
    // The effect's: live lights at the main particles (5, 6, 7) pointing along +x, range
    // 10 with a cone of 30 to 60 degrees (the sphere 5.7735 along it), colour (1, 0.5, 0.25).
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < kLights; ++i) {
        const std::uint32_t s = 1 + i;
        if (!(w[i + kLights] & 0x40000u)) {
            EXPECT_EQ(spheres[4 * s + 3], -1.0f) << "empty light " << s;
            continue;
        }
        ++live;
        const float sphere[4] = {5.0f + 5.7735f, 6, 7, 5.7735f};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(spheres[4 * s + k], sphere[k], 1e-4f) << "light " << s;
        const float record[13] = {5, 6, 7, 1, 0, 0, 1, 0.5f, 0.25f, 0.04f, 3, 0, 100};
        for (int k = 0; k < 13; ++k) EXPECT_NEAR(records[15 * s + k], record[k], 1e-3f) << "light " << s << " word " << k;
    }
    EXPECT_EQ(live, 10u);

    // The frame's spot light lights the wall's middle, not its corners.
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return image[(std::size_t{y} * width_ + x) * 4]; };
    EXPECT_GT(at(width_ / 2, height_ / 2), 40) << "the cone's middle";
    EXPECT_LE(at(4, 4), 22) << "outside the cone: the ambient alone";

    for (CDX11Buffer* b : owned) ReleaseRefLocked(b);
    ReleaseRefLocked(manager);
}

// A lamp's cube shadow: the generated character stands 300 in front of the wall, a lamp
// 400 before it (its shadow slot the second). Listed as the actors list it, culled on the
// cube channel's worker and committed, the character is drawn into the lamp's cube, and
// the lamp's light is kept off the wall where the character stands between them (about
// 1.75 times its size, around the wall's centre). The same frame with the lamp's shadow
// slot withheld lights that patch. Drawn as volumes the cube is drawn just before the
// lamp's volume; listed, every slot's cube is drawn before the deferred shading, which
// reads the lamp's through its slot in the light list.
class DeferredLampShadowGl : public DeferredLightVolumesGl {
protected:
    // The eye's distance from the wall, where the shadow of the character's chest falls
    // (pixels above the centre) and how many pixels the shadow darkens at least.
    struct SLampCase {
        float eye = kWall;
        std::int32_t chestRow = -26;
        std::uint32_t darkened = 200;
    };
    void ExpectTheCharactersShadow(bool volumes) { ExpectTheCharactersShadow(volumes, SLampCase{}); }
    void ExpectTheCharactersShadow(bool volumes, const SLampCase& c) {
        if (c.eye != kWall) {
            const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
            CView* view = CViewManager::Get()->GetView(0);
            view->Set({0, 0, -c.eye, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, kFieldOfView, kNear, kFar, aspect, 0);
            view->Update(false);
            CViewManager::Get()->UpdateCameras();
            // The wall at view depth e: window depth f (e - n) / (e (f - n)).
            wallDepth_ = kFar * (c.eye - kNear) / (c.eye * (kFar - kNear));
        }
        gltest::CharacterFrameSet character;
        character.Load(gfx_, system_->m_allocator, "FrameSkinned.vs.hlsl");
        if (HasFatalFailure()) return character.Release();
        frames_.Init();
        CShadowRenderSystem* shadows = CShadowRenderSystem::Create();
        ASSERT_NE(shadows, nullptr);
        ASSERT_TRUE(shadows->Init());
        std::vector<fixtures::Bytes> sets = {gltest::BuildShadowShaderSet(false), gltest::BuildShadowShaderSet(true)};
        ASSERT_FALSE(sets[0].empty() || sets[1].empty());
        ASSERT_TRUE(shadows->LoadShaderSet(frames_.GetCascadeShadowMapper(0), sets[0].data(),
                                           static_cast<std::uint32_t>(sets[0].size()), 0));
        ASSERT_TRUE(shadows->LoadShaderSet(frames_.GetCubeShadowMapper(0, 0), sets[1].data(),
                                           static_cast<std::uint32_t>(sets[1].size()), 1));
        // A casting lamp behind the eye comes first (the nearest) and takes slot 0, though
        // its volume is culled and it reaches no caster: the wall's lamp is slot 1's.
        for (const Vector4& at : {Vector4{0, 0, -2500, 1}, Vector4{0, 90, -700, 1}}) {
            const float reach = at.z < -2000.0f ? 100.0f : 1500.0f;
            ASSERT_LT(lights_->GetPointLights().Add(at, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 0}, reach, 1.0f, 0.0f, -1, 1),
                      CPointLightPool::kLights);
        }
        lights_->UpdateFrame();
        // The walker's pose moved 300 towards the camera.
        std::vector<Matrix44> joints = gltest::PoseCharacter(character.character, character.walk, 12.0f);
        for (Matrix44& joint : joints) joint.m[3][2] -= 300.0f;
        CVeskMainModelObject object;
        object.SetResources(character.character, nullptr, nullptr, nullptr, nullptr);
        object.jointMatrices = joints.data();
        const fzgl::S_MODEL_MESH_GROUP* group = character.character->SkeletonGroup(0);
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 3;
        bool cast = true;
        update_ = [&] {
            if (!cast) return;
            SShadowCasterRecord* record = frames_.GetShadowRecord(1, 0);
            record->boxMin[0] = Vector4{-60, 0, -360, 1};
            record->boxMax[0] = Vector4{60, 200, -240, 1};
            record->objects[0] = &object;
            record->boxCount = record->objectCount = 1;
            EXPECT_TRUE(shadows->PrepareView(frames_, lights_.get(), 0));
            EXPECT_TRUE(shadows->BuildPointLists(frames_, 0));
            EXPECT_TRUE(shadows->CommitPointLists(frames_, 0));
        };
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        const std::vector<std::uint8_t> shadowed = Frame(volumes);
        EXPECT_EQ(shadows->PointRequests(), 2u);
        EXPECT_GT(shadows->PointCastersListed(), 0u) << "the character reaches some face of the lamp's cube";
        EXPECT_GE(shadows->FacesDrawn(), 1u) << "the faces the character reaches";
        // Volumes: the lamp's first pass reads its cube. Listed: only the lamp's slot drew
        // a caster (the lamp behind the eye reaches none).
        EXPECT_EQ(renderer->GetCubeShadowedVolumes(), volumes ? 1u : 0u);
        EXPECT_EQ(renderer->GetListedCubesDrawn(), volumes ? 0u : 1u);
        cast = false;
        const std::vector<std::uint8_t> open = Frame(volumes);
        EXPECT_EQ(renderer->GetCubeShadowedVolumes() + renderer->GetListedCubesDrawn(), 1u) << "no slot, no cube";
        ASSERT_EQ(shadowed.size(), std::size_t{4} * width_ * height_);
        ASSERT_EQ(open.size(), shadowed.size());
        // The character's shadow: its chest seen from the lamp lands on the wall near
        // (0, 90 + (120 - 90) x 1.75) = (0, 143), about 26 pixels above the centre.
        const auto at = [&](const std::vector<std::uint8_t>& image, std::int32_t dx, std::int32_t dy) {
            const std::size_t x = static_cast<std::size_t>(static_cast<std::int32_t>(width_ / 2) + dx);
            const std::size_t y = static_cast<std::size_t>(static_cast<std::int32_t>(height_ / 2) + dy);
            return static_cast<int>(image[(y * width_ + x) * 4]);
        };
        EXPECT_GT(at(open, 0, c.chestRow), 60) << "the lamp lights the wall there without its shadow";
        EXPECT_LT(at(shadowed, 0, c.chestRow), at(open, 0, c.chestRow) / 2) << "behind the character the lamp is kept off";
        // Far to the side the lamp reaches the wall past the character either way.
        EXPECT_NEAR(at(shadowed, 150, c.chestRow), at(open, 150, c.chestRow), 3);
        std::uint32_t darker = 0;
        for (std::size_t p = 0; p < shadowed.size(); p += 4) darker += shadowed[p] + 8 < open[p] ? 1u : 0u;
        EXPECT_GT(darker, c.darkened);
        EXPECT_LT(darker, width_ * height_ / 8) << "only the character's shadow";
        update_ = nullptr;
        shadows->WaitPending(frames_);
        shadows->End(&frames_);
        CShadowRenderSystem::Destroy();
        // The set lives in the system heap, which the fixture lets go of before the manager.
        frames_.Terminate();
        object.jointMatrices = nullptr;
        object.ReleaseResources();
        character.Release();
    }
};

TEST_F(DeferredLampShadowGl, ALampsCubeShadowDarkensTheWallBehindTheCharacter) { ExpectTheCharactersShadow(true); }

TEST_F(DeferredLampShadowGl, AListedLampsCubeShadowDarkensTheWallBehindTheCharacter) {
    ExpectTheCharactersShadow(false);
}

// The receiver's margin from the cube's caster distance is the cube's texel and its own
// slope to the lamp, not how far it moves across a screen pixel: the same lamp and
// character seen from 9,000 (a pixel about 18 across on the wall) still shadow the wall
// behind the chest (about 8 pixels above the centre), as they do where a unit stands
// among grass blades whose edges make the pixels' positions jump by as much.
TEST_F(DeferredLampShadowGl, ALampsCubeShadowFallsBehindTheCharacterHoweverWideItsPixels) {
    SLampCase c;
    c.eye = 9000.0f;
    c.chestRow = -8;
    c.darkened = 20;
    ExpectTheCharactersShadow(true, c);
}

// A decal over the wall's centre: a box 800 wide and high, 200 deep across the wall, its
// y axis towards the camera, laying an opaque red texture at full weight. Inside it the
// albedo layer turns red and the lit wall has no green or blue; beside it (20 pixels
// right of the box's edge) both are as they are without the decal. A frame whose decal
// is beyond 8000 from the eye draws none.
class DeferredDecalsGl : public DeferredLightVolumesGl {
protected:
    void SetUp() override {
        fixtures::G1tTexture red = fixtures::G1tPlainTexture(0, 2, 2, 1);
        fixtures::Bytes rgba(4 * 4 * 4, 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 3] = 255;
        red.pixels = fixtures::G1tChainFromRgba(rgba, 2, 2, 1, 0);
        fixtures::G1tFile file;
        file.textures.push_back(red);
        const fixtures::Bytes texture = fixtures::WriteG1t(file);
        decal_.halfExtents = {400.0f, 100.0f, 400.0f};
        // A quarter turn about x, the way that takes the box's y axis to -z.
        for (float sign : {1.0f, -1.0f}) {
            decal_.rotation = {sign * 0.70710678f, 0.0f, 0.0f, 0.70710678f};
            SDecalRecord record{};
            record.rotation = {decal_.rotation[0], 0.0f, 0.0f, decal_.rotation[3]};
            record.halfExtents = {400.0f, 100.0f, 400.0f, 0.0f};
            SDecalGpuRecord gpu{};
            MakeDecalGpuRecord(record, &gpu);
            if (gpu.box[2].z < -0.9f) break;
        }
        decal_.angleDegrees = 60.0f;
        decalFile_ = fixtures::DecalFile({decal_}, {texture, texture, texture, texture});
        DeferredLightVolumesGl::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        frames_.SetViewLighting(0, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 1, 0}, {0, 0, 0, 1});
        decals_ = true;
    }
    fixtures::DecalSpec decal_;
};

TEST_F(DeferredDecalsGl, ADecalChangesTheGBufferAndTheLitWallUnderItAndNotBesideIt) {
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_EQ(renderer->GetDecalSet().GetCount(), 1u);
    decals_ = false;
    const std::vector<std::uint8_t> plain = Frame(false);
    const std::vector<std::uint8_t> plainAlbedo = ReadSurface(GetGBufferSurface(0)->m_surfaces, width_);
    decals_ = true;
    const std::uint64_t passes = renderer->GetDeferredDecalPasses();
    const std::vector<std::uint8_t> decalled = Frame(false);
    const std::vector<std::uint8_t> albedo = ReadSurface(GetGBufferSurface(0)->m_surfaces, width_);
    EXPECT_EQ(renderer->GetDeferredDecalPasses() - passes, 1u);
    ASSERT_EQ(decalled.size(), std::size_t{4} * width_ * height_);
    ASSERT_EQ(albedo.size(), decalled.size());
    ASSERT_EQ(plainAlbedo.size(), decalled.size());
    // The box's edge is 400 units from the centre: 400 / (2262 tan 0.4) x 180 = 75 pixels.
    const std::size_t under = (std::size_t{width_} * (height_ / 2) + width_ / 2) * 4;
    // Beside: 20 pixels past the edge, in a cluster that lists the decal (its sphere
    // reaches 574 units, 107 pixels).
    const std::size_t beside = (std::size_t{width_} * (height_ / 2) + width_ / 2 + 95) * 4;
    EXPECT_NEAR(albedo[under], 255, 2);
    EXPECT_NEAR(albedo[under + 1], 0, 2);
    EXPECT_NEAR(albedo[under + 2], 0, 2);
    EXPECT_GT(decalled[under], plain[under]) << "the red albedo lights brighter in red";
    EXPECT_LE(decalled[under + 1], 2) << "and gives no green";
    EXPECT_GT(plain[under + 1], 100);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(albedo[beside + c], plainAlbedo[beside + c]) << "channel " << c;
        EXPECT_EQ(decalled[beside + c], plain[beside + c]) << "channel " << c;
    }
    // The eye 9000 from the decal: far, none drawn, the wall as without it.
    CView* view = CViewManager::Get()->GetView(0);
    view->Set({0, 0, -9000, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, kFieldOfView, kNear, kFar,
              static_cast<float>(width_) / static_cast<float>(height_), 0);
    view->Update(false);
    CViewManager::Get()->UpdateCameras();
    const std::uint64_t before = renderer->GetDeferredDecalPasses();
    (void)Frame(false);
    EXPECT_EQ(renderer->GetDeferredDecalPasses(), before) << "every decal in view is far";
}

// The occlusion composite multiplies the occlusion result's first channel into the normal
// layer's light share (alpha), which scales the sun in the shading (the first test's
// share-0 case); the normal itself passes unchanged. Only stencil class 1 (mask 3) takes
// it, and "HBAO" 3 leaves the layer alone. The normal layer is read back: (128, 128, 0)
// with a share of 255 times the occlusion.
TEST_F(DeferredRendererGl, TheOcclusionCompositeScalesTheLightShareOfItsClass) {
    constexpr std::uint32_t kFacing = 0xFF008080u;
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    renderer->ReleaseSurfaces();
    renderer->CreateSurfacesSized(kSide, kSide);
    ASSERT_NE(renderer->GetOcclusionResult(), nullptr);
    const std::uint32_t setting = GameSettings().Get(SettingId::HBAO);
    struct Case {
        const char* what;
        std::uint32_t occlusion;
        std::uint32_t hbao;
        std::uint8_t stencil;
        std::uint8_t share;
    };
    const Case cases[] = {
        {"half occluded", 0x80808080u, 0, 1, 128},
        {"nothing occludes", 0x80FFFFFFu, 0, 1, 255},
        {"fully occluded", 0x00000000u, 1, 1, 0},
        {"\"HBAO\" 3: off", 0x80808080u, 3, 1, 255},
        {"stencil class 4 is not composited", 0x80808080u, 0, 4, 255},
        {"class 3 under mask 3 is not class 1", 0x80808080u, 0, 3, 255},
    };
    for (const Case& c : cases) {
        GameSettings().Set(SettingId::HBAO, c.hbao);
        ASSERT_TRUE(gfx_->BeginScene(0x31, kFrameColour, 1.0f, 0));
        gfx_->SetDefaultRenderStates();
        Fill(1, kFacing);
        FillSurface(renderer->GetOcclusionResult()->m_surfaces, c.occlusion);
        EXPECT_TRUE(gfx_->PushDepthTarget(&backDepth_, 1, kClearStencil, 1.0f, c.stencil));
        gfx_->PopRenderTargets(0);
        ApplyAmbientOcclusion();
        const std::vector<std::uint8_t> layer = ReadSurface(GetGBufferSurface(1)->m_surfaces, kSide);
        gfx_->EndScene(0);
        gfx_->SubmitFrame(nullptr);
        ASSERT_EQ(layer.size(), std::size_t{4} * kSide * kSide) << c.what;
        const std::uint8_t* centre = &layer[(std::size_t{kSide} * 32 + 32) * 4];
        const std::uint8_t expected[4] = {128, 128, 0, c.share};
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(centre[ch], expected[ch], 2) << c.what << " channel " << ch;
    }
    GameSettings().Set(SettingId::HBAO, setting);
    EXPECT_GT(renderer->GetScreenSpacePasses(CClusteredShadingMgr::kCompositePass), 0u);
}

// The merge adds the traced colour under its weight to the lit image of classes 1 and 2
// (mask 3): level 0 holding green 255 under a weight of 128 adds 128 to the lit green 71
// on a stage that permits reflection; stencil class 4 takes no reflection. A stage that
// does not permit it turns reflection off when its view is applied: the merge binds the
// 1 x 1 black target and draws nothing, the pixel stays lit. A permitting stage's merge
// turns it on again for the next frame, which shows the reflection. The reflection
// setting at off merges the black target too, whatever the levels still hold.
TEST_F(DeferredRendererGl, TheMergeAddsTheReflectionWhereTheStagePermitsIt) {
    constexpr std::uint32_t kAlbedo = 0xFF3366CCu, kFacing = 0xFF008080u;
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    renderer->ReleaseSurfaces();
    renderer->CreateSurfacesSized(kSide, kSide);
    renderer->ReleaseScreenSpaceTargets();
    renderer->CreateReflectionTargets(kSide, kSide, false);
    ASSERT_NE(renderer->GetReflectionLevels(), nullptr);
    ASSERT_NE(renderer->GetReflectionFallback(), nullptr);
    const auto frame = [&](std::uint8_t stencil) {
        return Shade(kAlbedo, kFacing, stencil, [] {}, [&] {
            FillSurface(renderer->GetReflectionLevels()->m_surfaces, 0x8000FF00u);
            MergeReflection(0);
        });
    };
    const auto stage = [](std::uint16_t reflection) {
        screenspace::SStagePermits permits;
        permits.exists = true;
        permits.reflection = reflection;
        permits.occlusion = 1;
        SetDeferredRendererStage(permits);
        ApplyDeferredRendererView(0);
    };
    const std::size_t centre = (std::size_t{kSide} * 32 + 32) * 4;
    const std::uint8_t withReflection[3] = {143, 199, 36};
    const std::uint8_t lit[3] = {143, 71, 36};
    stage(1);
    EXPECT_EQ(renderer->GetReflectionSwitch(), 1u);
    const std::vector<std::uint8_t> merged = frame(1);
    ASSERT_EQ(merged.size(), std::size_t{4} * kSide * kSide);
    EXPECT_EQ(renderer->GetMergedReflection(), renderer->GetReflectionLevels());
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(merged[centre + ch], withReflection[ch], 3) << "channel " << ch;
    const std::vector<std::uint8_t> unclassed = frame(4);
    ASSERT_EQ(unclassed.size(), merged.size());
    EXPECT_NEAR(unclassed[centre + 1], 71, 3);
    const std::uint64_t drawn = renderer->GetScreenSpacePasses(CClusteredShadingMgr::kMergePass);
    EXPECT_GE(drawn, 2u);

    stage(0);
    EXPECT_EQ(renderer->GetReflectionSwitch(), CClusteredShadingMgr::kSwitchOff);
    EXPECT_EQ(renderer->GetAmbientOcclusionSwitch(), 1u) << "the stage permits the occlusion";
    const std::vector<std::uint8_t> forbidden = frame(1);
    ASSERT_EQ(forbidden.size(), merged.size());
    EXPECT_EQ(renderer->GetMergedReflection(), renderer->GetReflectionFallback());
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(forbidden[centre + ch], lit[ch], 3) << "channel " << ch;
    EXPECT_EQ(renderer->GetScreenSpacePasses(CClusteredShadingMgr::kMergePass), drawn) << "no merge over black";

    // The next stage permits it: its view leaves the switch off, its first merge turns it
    // on but reads the black target (that frame traced nothing); the frame after shows it.
    stage(1);
    EXPECT_EQ(renderer->GetReflectionSwitch(), CClusteredShadingMgr::kSwitchOff);
    const std::vector<std::uint8_t> turning = frame(1);
    EXPECT_EQ(renderer->GetReflectionSwitch(), 1u);
    EXPECT_EQ(renderer->GetMergedReflection(), renderer->GetReflectionFallback());
    ASSERT_EQ(turning.size(), merged.size());
    EXPECT_NEAR(turning[centre + 1], 71, 3) << "the untraced levels are not merged";
    const std::vector<std::uint8_t> again = frame(1);
    ASSERT_EQ(again.size(), merged.size());
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(again[centre + ch], withReflection[ch], 3) << "channel " << ch;

    // The reflection setting turned off on a permitting stage: nothing is traced, so the
    // levels' last picture is not merged; turned on again, it is.
    const std::uint32_t setting = GameSettings().Get(SettingId::RLR);
    GameSettings().Set(SettingId::RLR, screenspace::kSettingOff);
    const std::uint64_t before = renderer->GetScreenSpacePasses(CClusteredShadingMgr::kMergePass);
    const std::vector<std::uint8_t> off = frame(1);
    ASSERT_EQ(off.size(), merged.size());
    EXPECT_EQ(renderer->GetReflectionSwitch(), 1u);
    EXPECT_EQ(renderer->GetMergedReflection(), renderer->GetReflectionFallback());
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(off[centre + ch], lit[ch], 3) << "channel " << ch;
    EXPECT_EQ(renderer->GetScreenSpacePasses(CClusteredShadingMgr::kMergePass), before) << "no merge of untraced levels";
    GameSettings().Set(SettingId::RLR, setting == screenspace::kSettingOff ? 0 : setting);
    const std::vector<std::uint8_t> on = frame(1);
    ASSERT_EQ(on.size(), merged.size());
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(on[centre + ch], withReflection[ch], 3) << "channel " << ch;
    GameSettings().Set(SettingId::RLR, setting);
    SetDeferredRendererStage(screenspace::SStagePermits{});
}

// The skin filter over what the skin passes wrote: with the whole frame marked, target
// A's uniform red comes through both passes into the frame (the kernel's weights sum to
// one); unmarked, the frame keeps its colour; a frame whose skin passes wrote nothing is
// not filtered at all.
TEST_F(DeferredRendererGl, TheSkinFilterBlursTheMarkedPixelsIntoTheFrame) {
    WritePassShaders(78, true, true);
    CScreenTargetSet set;
    set.Setup();
    ASSERT_NE(set.GetFilterShader(), nullptr) << "file 4357 builds";
    ASSERT_NE(set.GetQuad(), nullptr);
    ASSERT_NE(GetDeferredScreenCamera(0), nullptr);
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool written;
        std::uint8_t rgb[3];
    };
    const Case cases[] = {
        {"marked", 0xFFFFFFFFu, true, {255, 0, 0}},
        {"unmarked", 0xFF000000u, true, {0x20, 0x20, 0x20}},
        {"nothing written this frame", 0xFFFFFFFFu, false, {0x20, 0x20, 0x20}},
    };
    const std::size_t centre = (std::size_t{kSide} * 32 + 32) * 4;
    for (const Case& c : cases) {
        ASSERT_TRUE(gfx_->BeginScene(0x31, kFrameColour, 1.0f, 0));
        gfx_->SetDefaultRenderStates();
        FillSurface(set.GetTarget(CScreenTargetSet::kTargetA)->m_surfaces, 0xFF0000FFu);
        FillSurface(set.GetTarget(CScreenTargetSet::kTargetB)->m_surfaces, c.mask);
        if (c.written) set.MarkInputsWritten();
        EXPECT_EQ(set.Filter(0, GetDeferredScreenCamera(0)), c.written) << c.what;
        gfx_->EndScene(0);
        gfx_->SubmitFrame(nullptr);
        EXPECT_EQ(gfx_->m_replay[0]->m_replayState->Counts().skippedCommands, 0u) << c.what;
        const std::vector<std::uint8_t> frame = ReadBack();
        ASSERT_GT(frame.size(), centre + 3) << c.what;
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(frame[centre + ch], c.rgb[ch], 3) << c.what << " channel " << ch;
    }
    EXPECT_EQ(set.GetFilterRuns(), 2u);
    // The scene's closing line counts every view that asked, and those with skin written.
    EXPECT_EQ(set.GetFilterAsks(), 3u);
    EXPECT_EQ(set.GetFilterInputs(), 2u);
    set.End();
}

} // namespace
