// The post-effect manager on the null backend with packages written for the test: the
// hooks of a manager never created, the tone-map values of the first initialisation and
// of a re-initialisation, the setters' stored values, the values a run binds coming
// from the frame it draws, the focal plane and the sun behind the camera.
#include "game/render/PostEffectManager.h"

#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/shader/ToneMapAccessory.h"
#include "game/battle/BattleEnv.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "source/system/WorkTexManager.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/game/render/PostEffectTestPrograms.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using posteffectgame::EngineProgram;

fixtures::PostEffectConstant Floats(const char* name, std::uint32_t count, const char* semantic = "") {
    fixtures::PostEffectConstant c;
    c.name = name;
    c.semantic = semantic;
    c.type = count > 1 ? 21 + count : 21; // float, then float2 (23) to float4 (25)
    c.size = 4 * count;
    c.value.assign(c.size, 0);
    return c;
}

// Two techniques of one copy pass each; the parameters the manager binds that the
// tests read, and three working textures (kind 4) as the final package measures with.
fixtures::Bytes ManagerPackage() {
    fixtures::PostEffectPackage p;
    p.constants = {Floats("vSimHdr", 2, "SIMHDR_PARAMS"), Floats("fBloomThreshold", 1), Floats("vExposureRange", 2),
                   Floats("fGamma", 1), Floats("fFocalPlane", 1), Floats("fBlurWeight", 1),
                   Floats("vLightViewPos", 3), Floats("vLightShaftPower", 4), Floats("fLightShaftWeight", 1)};
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0},
                  {"texAdaptA", "", 4, 1},
                  {"texAdaptB", "", 4, 1},
                  {"texAdaptC", "", 4, 1}};
    p.textureSizes = {{1}, {1, 1, 1}};
    p.samplers = {{"smpScene", "", 0, {1, 1, 1, 1}}};
    for (const char* name : {"Main", "RadialBlur"}) {
        fixtures::PostEffectPass pass;
        pass.name = "Copy";
        pass.functor = "PostEffectFunctorDefault";
        pass.samplers = {0};
        p.techniques.push_back({name, {pass}});
    }
    p.pixelPrograms = {EngineProgram("PostEffectCopy.ps.cso")};
    p.vertexPrograms = {{4, 0, EngineProgram("PostEffectSampling1.vs.cso")}};
    return fixtures::WritePostEffectPackage(p);
}

std::vector<float> Value(fzgl::CPostEffectParamContainer* instance, const char* name, bool semantic = false) {
    std::uint32_t size = 0;
    const void* data = instance == nullptr ? nullptr
                       : semantic         ? instance->GetValueBySemantic(name, &size, nullptr, nullptr)
                                          : instance->GetValueByName(name, &size, nullptr, nullptr);
    std::vector<float> out(data ? size / 4 : 0);
    if (data) std::memcpy(out.data(), data, out.size() * 4);
    return out;
}

struct ManagerRig {
    fixtures::NullGraphics rig{96ull << 20};
    fixtures::Bytes package = ManagerPackage();
    SPfxPackageBytes bytes{package.data(), static_cast<std::uint32_t>(package.size()), package.data(),
                           static_cast<std::uint32_t>(package.size()), nullptr, 0};
    // The work textures give the views' scene colour target the packages read.
    ManagerRig() {
        fzgl::ResetToneMapStateForTest();
        WorkTexManager::Create();
    }
    ~ManagerRig() {
        WorkTexManager::Destroy();
        fzgl::ResetToneMapStateForTest();
    }
};

// A created manager whose draw binds the frames of its own render manager.
struct FramedManager : ManagerRig {
    CPostEffectManager manager;
    CRenderManager frames;
    CFZGLPfxManager& pfx = manager.Pfx();
    const bool created = manager.CreateFromBytes(bytes);
    FramedManager() { pfx.SetFrameSource(&frames); }
    ~FramedManager() { pfx.SetFrameSource(nullptr); }
};

TEST(PostEffectManager, NotCreatedItsHooksDrawNothing) {
    ManagerRig r;
    CPostEffectManager manager;
    const std::uint32_t* before = r.rig.gfx->m_write;
    EXPECT_TRUE(manager.BeginView(0));
    EXPECT_FALSE(manager.RunPackage(1, 0));
    manager.EndView(0);
    EXPECT_EQ(r.rig.gfx->m_write, before) << "nothing recorded";
    // A failed creation (no package bytes) leaves it the same, the tone map at 1.0.
    EXPECT_FALSE(manager.CreateFromBytes(SPfxPackageBytes{}));
    EXPECT_TRUE(manager.BeginView(0));
    EXPECT_FALSE(manager.RunPackage(1, 0));
    manager.ResetFrameParams();
    ASSERT_NE(manager.ToneMapParameter(), nullptr);
    EXPECT_EQ(manager.ToneMapParameter()->m_white, 1.0f);
    EXPECT_EQ(manager.ToneMapParameter()->m_exposure, 1.0f);
    EXPECT_EQ(r.rig.gfx->m_write, before);
}

TEST(PostEffectManager, TheToneMapValuesFollowTheWhitePointOfTheMoment) {
    ManagerRig r;
    CPostEffectManager manager;
    ASSERT_TRUE(manager.CreateFromBytes(r.bytes));
    EXPECT_EQ(fzgl::GetToneMapType(), 3);
    EXPECT_EQ(fzgl::GetExposureMode(), 1);
    CFZGLPfxManager& pfx = manager.Pfx();
    // The first initialisation sees the white point 1.0: (1 / 1^2, 1^2 / 2).
    for (std::uint32_t v = 0; v < 2; ++v) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            const std::vector<float> hdr = Value(pfx.Instance(s, v), "SIMHDR_PARAMS", true);
            ASSERT_EQ(hdr.size(), 2u);
            EXPECT_FLOAT_EQ(hdr[0], 1.0f);
            EXPECT_FLOAT_EQ(hdr[1], 0.5f);
        }
    }
    EXPECT_FLOAT_EQ(manager.ToneMapParameter()->m_white, 4.2f) << "raised when creation completes";
    manager.ReleaseForReset();
    EXPECT_FALSE(manager.IsInitialised());
    manager.RestoreAfterReset();
    ASSERT_TRUE(manager.IsInitialised());
    for (std::uint32_t v = 0; v < 2; ++v) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            const std::vector<float> hdr = Value(pfx.Instance(s, v), "SIMHDR_PARAMS", true);
            ASSERT_EQ(hdr.size(), 2u);
            EXPECT_FLOAT_EQ(hdr[0], 1.0f / (4.2f * 4.2f));
            EXPECT_FLOAT_EQ(hdr[1], 4.2f * 4.2f / 2.0f);
        }
    }
    manager.Term();
    manager.Term();
    EXPECT_EQ(fzgl::GetDefaultToneMapParameter(), nullptr);
}

TEST(PostEffectManager, WithoutTheSceneTargetTheViewLeavesTheCallersTargetsAlone) {
    ManagerRig r;
    CPostEffectManager manager;
    ASSERT_TRUE(manager.CreateFromBytes(r.bytes));
    // The packages hold their input; the views have no scene target to draw into.
    WorkTexManager::Destroy();
    const std::uint32_t* from = r.rig.gfx->m_write;
    EXPECT_FALSE(manager.BeginView(0));
    (void)manager.RunPackage(1, 0);
    manager.EndView(0);
    std::size_t pushes = 0, pops = 0;
    for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, r.rig.gfx->m_write)) {
        pushes += c.op == fzgl::kGfxPushRenderTargets ? 1 : 0;
        pops += c.op == fzgl::kGfxPopRenderTargets ? 1 : 0;
    }
    EXPECT_EQ(pops, pushes) << "a pop of a scope the manager never began";
    EXPECT_EQ(manager.Pfx().PackageRuns(), 2u) << "the packages still ran";
}

TEST(PostEffectManager, TheSettersStoreTheirClampedValues) {
    CFZGLPfxManager pfx;
    struct GammaCase {
        float in, stored;
    } gammas[] = {{-1.0f, 1.0f}, {2.2f, 1.0f}, {1.1f, 2.0f}};
    for (const GammaCase& c : gammas) {
        pfx.SetGamma(c.in, -1, 0);
        EXPECT_FLOAT_EQ(pfx.Block(0).gamma, c.stored) << c.in;
        EXPECT_FLOAT_EQ(pfx.PendingRecord(0).slots[0].gamma, c.stored) << c.in;
    }
    pfx.SetBloomThreshold(0.5f, -1, 1);
    EXPECT_FLOAT_EQ(pfx.Block(1).bloomThreshold, 2.1f);
    EXPECT_FLOAT_EQ(pfx.PendingRecord(1).slots[0].bloomThreshold, 2.1f);

    struct RangeCase {
        float min, max, storedMin, storedMax;
        bool flag30;
    } ranges[] = {
        {-1.0f, 0.5f, 0.1f, 4.0f, false},
        {0.5f, 2.0f, 0.5f, 2.0f, false},
        {1.5f, 8.0f, 0.1f, 8.0f, false},
        {0.2f, 8.0f, 0.2f, 1.0f, true},
        {0.2f, 0.5f, 0.2f, 1.0f, true},
    };
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    for (const RangeCase& c : ranges) {
        env.SetFlags(c.flag30 ? 1ull << 30 : 0);
        pfx.SetExposureRange(c.min, c.max, 1, 0);
        EXPECT_FLOAT_EQ(pfx.Block(0).exposureMin, c.storedMin) << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(pfx.Block(0).exposureMax, c.storedMax) << c.min << " " << c.max;
        const SPostEffectSlotValues& slot1 = pfx.PendingRecord(0).slots[1];
        EXPECT_FLOAT_EQ(slot1.exposureRange[1], c.storedMax);
        EXPECT_TRUE(slot1.set & SPostEffectSlotValues::kExposureRange);
    }
    CBattleEnv::SetInstance(nullptr);
    EXPECT_FALSE(pfx.PendingRecord(0).slots[0].set & SPostEffectSlotValues::kExposureRange) << "which = 1 only";
}

TEST(PostEffectManager, ARunBindsTheValuesOfTheFrameItDraws) {
    FramedManager r;
    ASSERT_TRUE(r.created);
    CPostEffectManager& manager = r.manager;
    CFZGLPfxManager& pfx = r.pfx;
    CRenderManager& frames = r.frames;
    // Frame 1 written and published with blur weight 1; frame 2 opened and written with
    // 2 but not published: the draw of frame 1 binds 1.
    pfx.SetBlurWeight(1.0f, 0, 0);
    ASSERT_TRUE(frames.BeginUpdateFrame());
    pfx.PublishFrame(*frames.GetWriteFrame());
    frames.EndUpdateFrame();
    pfx.SetBlurWeight(2.0f, 0, 0);
    pfx.SetTechnique(0, 1, 0);
    ASSERT_TRUE(frames.BeginDrawFrame());
    EXPECT_TRUE(manager.BeginView(0));
    EXPECT_TRUE(manager.RunPackage(0, 0));
    EXPECT_EQ(Value(pfx.Instance(0, 0), "fBlurWeight"), std::vector<float>{1.0f});
    manager.EndView(0);
    frames.EndDrawFrame();
    ASSERT_TRUE(frames.BeginUpdateFrame());
    pfx.PublishFrame(*frames.GetWriteFrame());
    frames.EndUpdateFrame();
    ASSERT_TRUE(frames.BeginDrawFrame());
    EXPECT_TRUE(manager.BeginView(0));
    EXPECT_TRUE(manager.RunPackage(0, 0));
    EXPECT_EQ(Value(pfx.Instance(0, 0), "fBlurWeight"), std::vector<float>{2.0f});
    manager.EndView(0);
    frames.EndDrawFrame();
    EXPECT_EQ(pfx.PackageRuns(), 4u) << "the mid-frame runs and the final runs";
}

TEST(PostEffectManager, TheFocalPlaneDoesNotDependOnThePlaneDistance) {
    for (const float fov : {0.5f, 0.7853982f, 1.2f})
        EXPECT_NEAR(CFZGLPfxManager::FocalPlane(fov), std::tan(fov / 2.0f) * 0.027f, 1e-7f) << fov;
}

TEST(PostEffectManager, TheSunBehindTheCameraIsPlacedOffScreen) {
    fzgl::CCamera camera;
    const Vector4 eye{0, 0, 0, 1}, target{0, 0, 10, 1}, up{0, 1, 0, 0};
    camera.Set(eye, target, up, 0.0f, 0.7853982f, 1.0f, 1000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    // Light shining along -z: its sun lies ahead (+z), in the middle of the screen.
    const float towardCamera[3] = {0.0f, 0.0f, -1.0f};
    float out[3];
    CFZGLPfxManager::LightViewPosition(camera, towardCamera, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);
    EXPECT_NEAR(out[1], 0.0f, 1e-4f);
    // Shining along +z: the sun is behind the eye, w below 0 before the divide.
    const float away[3] = {0.0f, 0.0f, 1.0f};
    CFZGLPfxManager::LightViewPosition(camera, away, out);
    EXPECT_LT(out[0], -2.0f);
    EXPECT_LT(out[1], -2.0f);
}

// The shafts take the sun and the shaft colour of the frame drawn, strongest along the
// sun's line; the final package counts them only in a view whose mid-frame package ran.
TEST(PostEffectManager, TheShaftsStreamFromTheSunOfTheFrameDrawn) {
    FramedManager r;
    ASSERT_TRUE(r.created);
    CPostEffectManager& manager = r.manager;
    CFZGLPfxManager& pfx = r.pfx;
    CRenderManager& frames = r.frames;
    struct Case {
        Vector4 target;
        bool midFrame;
        float power[4], weight;
    } cases[] = {
        // Looking into the sun: the whole colour, the sun in the middle of the screen.
        {{0, 0, 10, 1}, true, {0.8f, 0.6f, 0.4f, 0.5f}, 1.0f},
        // Looking across its line: no power, the fourth value as it is.
        {{10, 0, 0, 1}, true, {0.0f, 0.0f, 0.0f, 0.5f}, 1.0f},
        // Half way (cos 45 degrees cubed) and no mid-frame run: the old shafts do not count.
        {{10, 0, 10, 1}, false, {0.8f * 0.35355339f, 0.6f * 0.35355339f, 0.4f * 0.35355339f, 0.5f}, 0.0f},
    };
    CLightManager lights;
    lights.Init();
    CDirectionalLightSet& set = lights.GetDirectionalLights();
    set.GetRecord(0, set.GetDefaultLightIndex(0, 0))->direction = {0.0f, 0.0f, -1.0f, 0.0f};
    std::uint32_t record[SFrameEnvironmentRecord::kWords] = {};
    const float shaft[6] = {0.8f, 0.6f, 0.4f, 9.0f, 9.0f, 0.5f};
    std::memcpy(&record[SFrameEnvironmentRecord::kShaftColour / 4], shaft, sizeof shaft);
    for (const Case& c : cases) {
        ASSERT_TRUE(frames.BeginUpdateFrame());
        SRenderFrameData* frame = frames.GetWriteFrame();
        // The camera the view's lists are drawn with.
        fzgl::CCamera camera;
        camera.Set({0, 0, 0, 1}, c.target, {0, 1, 0, 0}, 0.0f, 0.7853982f, 1.0f, 1000.0f, 16.0f / 9.0f, 0);
        frames.SetViewCamera(0, camera);
        // The frame's first published light travels toward the eye along -z: the sun
        // stands ahead of it. The colour is the environment record's.
        lights.UpdateFrame();
        frames.CommitFrameSnapshot(&lights, true);
        frames.SetFrameEnvironmentRecord(0, record);
        pfx.PublishFrame(*frame);
        frames.EndUpdateFrame();
        ASSERT_TRUE(frames.BeginDrawFrame());
        EXPECT_TRUE(manager.BeginView(0));
        if (c.midFrame) {
            EXPECT_TRUE(manager.RunPackage(1, 0));
        }
        manager.EndView(0);
        const std::vector<float> power = Value(pfx.Instance(c.midFrame ? 1 : 0, 0), "vLightShaftPower");
        const std::vector<float> sun = Value(pfx.Instance(1, 0), "vLightViewPos");
        ASSERT_EQ(power.size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(power[k], c.power[k], 1e-5f) << c.target.x << " " << k;
        EXPECT_EQ(Value(pfx.Instance(0, 0), "fLightShaftWeight"), std::vector<float>{c.weight}) << c.target.x;
        ASSERT_EQ(sun.size(), 3u);
        if (c.target.x == 0.0f) {
            EXPECT_NEAR(sun[0], 0.0f, 1e-4f);
            EXPECT_NEAR(sun[1], 0.0f, 1e-4f);
        }
        frames.EndDrawFrame();
    }
}

// The stepping thread writes every setter and publishes frames while the drawing thread
// runs both packages on the frames it is handed: each run binds the value of its frame.
TEST(PostEffectManager, SettersOnTheStepThreadAndRunsOnTheDrawThreadShareNoValue) {
    FramedManager r;
    ASSERT_TRUE(r.created);
    CPostEffectManager& manager = r.manager;
    CFZGLPfxManager& pfx = r.pfx;
    CRenderManager& frames = r.frames;
    std::atomic<bool> done{false};
    std::thread step([&] {
        for (int i = 1; i <= 200; ++i) {
            frames.WaitBeginUpdateFrame();
            const float v = static_cast<float>(i);
            pfx.SetBlurWeight(v, -1, 0);
            pfx.SetGamma(v, -1, 0);
            pfx.SetBloomThreshold(v, -1, 0);
            pfx.SetBloomWeight(v, -1, 0);
            pfx.SetMiddleGray(v, -1, 0);
            pfx.SetExposureRange(0.5f, v, -1, 0);
            pfx.SetColorScale(v, v, v, -1, 0);
            pfx.SetSaturationScale(v, v, v, -1, 0);
            pfx.SetBlurSpot(v, v, 0, 0);
            pfx.SetVelocityScale(v, v, 0, 0);
            pfx.SetBlurWeightTexture(i, 0, 0);
            pfx.SetTechnique(0, i & 1, 0);
            frames.GetWriteFrame()->serial = static_cast<std::uint64_t>(i);
            pfx.PublishFrame(*frames.GetWriteFrame());
            frames.EndUpdateFrame();
        }
        done = true;
    });
    std::uint32_t checked = 0;
    for (;;) {
        // Read before asking: a frame published before the step ended is still drawn.
        const bool finished = done.load();
        if (!frames.BeginDrawFrame()) {
            if (finished) break;
            std::this_thread::yield();
            continue;
        }
        const SRenderFrameData* frame = frames.GetDrawFrame();
        ASSERT_NE(frame, nullptr);
        (void)manager.RunPackage(0, 0);
        (void)manager.RunPackage(1, 0);
        const std::vector<float> bound = Value(pfx.Instance(0, 0), "fBlurWeight");
        ASSERT_EQ(bound.size(), 1u);
        EXPECT_EQ(bound[0], static_cast<float>(frame->serial));
        ++checked;
        frames.EndDrawFrame();
    }
    step.join();
    EXPECT_GT(checked, 0u);
}

} // namespace
