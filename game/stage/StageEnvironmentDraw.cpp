#include "game/stage/StageEnvironmentDraw.h"

#include "engine/core/System.h"
#include "engine/environment/GrassScene.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/GrassWind.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/main/DataArchive.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/main/PackedContainer.h"
#include "game/stage/CommonShaderSet.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvParamSet.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StageHeightFog.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageOcean.h"
#include "game/stage/StageShaderSlots.h"
#include "game/stage/StageShadowReceiving.h"
#include "game/stage/StageSky.h"
#include "game/stage/StageWind.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Parameter-set offsets the environment's draws read.
constexpr std::uint32_t kSkyZenith = 304, kSkyHorizon = 320;
constexpr std::uint32_t kCloudColour = 368, kCloudAmount = 384, kCloudOffset1 = 388, kCloudOffset2 = 396,
                        kCloudHeightOffset = 404, kCloudCoverA = 408, kCloudCoverB = 412, kCloudScale1 = 416,
                        kCloudScale2 = 424, kCloudValues = 432, kCloudPlaneHeight = 448;
constexpr std::uint32_t kWaterLevel = 560, kOceanWindStrength = 564, kOceanWindDirection = 568, kWaveHeight = 572;

// The placed cells of the loaded stage's grass (0: none), from the loading side.
std::atomic<std::uint32_t> g_grassCells{0};

struct SState {
    std::mutex lock;
    std::int32_t builtStage = -1;
    bool tried = false;
    std::unique_ptr<CStageSky> sky;
    std::unique_ptr<CStageOcean> ocean;
    // The grass's shaders, made when the stage has grass (the grass itself is the stage
    // manager's, handed to each draw).
    bool grass = false;
    // The quad is made with the draw side's objects; the views' values are the step's.
    StageHeightFog fog;
    HeightFogParams fogParams[CStageSky::kViews];
    CHeightFogShaderEx* fogShader = nullptr;
    // The wind is the step's: made as the stage starts, whenever the draw side first builds.
    CStageWind wind;
    // Time the steps gave the stage since it started: the sky and the sea start from it
    // when the draw side builds them, so their clocks are the steps', not the draw's.
    float stageTime = 0.0f;
    // View 0's water level as the step last applied it: a sea the draw side builds later
    // starts at it.
    float waterLevel = 0.0f;
    // The sun and ambient colour the sea's colours are lit by, as the step last read them.
    fzgl::S_DIRECTIONAL_LIGHT oceanSun{{0.4f, -0.8f, -0.45f, 0.0f}, {0.55f, 0.55f, 0.5f, 1.0f}};
    Vector4 oceanAmbient{0.2f, 0.2f, 0.24f, 1.0f};
    // The grass winds of each frame buffer's step, and the draw's own grass winds they are
    // written into before a view's grass is drawn.
    SStageWindFrame windFrames[kStageFrameBuffers];
    fzgl::grass::CWind* drawGrassWind[CStageWind::kViews] = {};
    fzgl::COceanShader* oceanShader = nullptr;
    fzgl::CGrassShader* grassShader = nullptr;
    fzgl::CGrassShader* forwardGrassShader = nullptr;
    fzgl::CDX11TexContext* environmentTexture = nullptr;
    // Its images as the texture set the stage's water objects draw with.
    fzgl::MaterialTextureList environmentTextureSet;
    bool viewsEnabled[CStageSky::kViews] = {true, false};
    // The battle's reduced detail as the last step read it (the draw side never reads the
    // battle's state byte the step writes).
    bool reducedDetail = false;
    SStageEnvironmentDrawCounts counts;
};

SState& State() {
    static SState state;
    return state;
}

Vector4 V(const SStageEnvParam& set, std::uint32_t at) { return {set.F(at), set.F(at + 4), set.F(at + 8), set.F(at + 12)}; }

void ReleaseLocked(SState& s) {
    if (s.counts.stage >= 0)
        LogPrintf(GetLog(),
                  "Stage Env : stage %d: sky drawn %llu times, clouds %llu, sea %llu, grass %llu (%u blocks in the last, "
                  "%llu frames without in reduced detail), fog %llu; the sea seen through %llu times\n",
                  s.counts.stage, static_cast<unsigned long long>(s.counts.skyDraws),
                  static_cast<unsigned long long>(s.counts.cloudDraws), static_cast<unsigned long long>(s.counts.oceanDraws),
                  static_cast<unsigned long long>(s.counts.grassDraws), static_cast<std::uint32_t>(s.counts.grassBlocks),
                  static_cast<unsigned long long>(s.counts.grassReduced),
                  static_cast<unsigned long long>(s.counts.fogDraws),
                  static_cast<unsigned long long>(s.ocean != nullptr ? s.ocean->GetSeenThrough() : 0u));
    if (s.sky != nullptr) s.sky->Release();
    if (s.ocean != nullptr) s.ocean->Init(nullptr);
    s.sky.reset();
    s.ocean.reset();
    s.grass = false;
    s.fog.Release();
    if (s.fogShader != nullptr) fzgl::ReleaseRefLocked(s.fogShader);
    s.fogShader = nullptr;
    for (fzgl::grass::CWind*& wind : s.drawGrassWind) {
        if (wind != nullptr) wind->Release();
        wind = nullptr;
    }
    if (s.oceanShader != nullptr) fzgl::ReleaseRefLocked(s.oceanShader);
    if (s.grassShader != nullptr) s.grassShader->Release();
    if (s.forwardGrassShader != nullptr) s.forwardGrassShader->Release();
    if (s.environmentTexture != nullptr) fzgl::ReleaseRefLocked(s.environmentTexture);
    s.oceanShader = nullptr;
    s.grassShader = nullptr;
    s.forwardGrassShader = nullptr;
    s.environmentTexture = nullptr;
    s.environmentTextureSet.m_count = 0;
    for (const fzgl::S_TEXTURE_BINDING*& texture : s.environmentTextureSet.m_textures) texture = nullptr;
    s.builtStage = -1;
    s.tried = false;
    s.counts = SStageEnvironmentDrawCounts{};
}

template <class T>
T* ShaderFromFile(std::int32_t fileId, std::uint32_t row, fzgl::CDX11GraphicsDevice* device) {
    CPackedContainer container;
    if (!container.LoadFile(0, static_cast<std::uint32_t>(fileId)) ||
        container.GetCountHeld() <= row)
        return nullptr;
    return stage_env::MakeShader<T>(container.GetItem(row), container.GetItemSize(row), device,
                                    fzgl::GetSystem()->m_allocator);
}

// The stage's environment objects, made once per loaded stage on the draw side.
void BuildLocked(SState& s, const CStageAreaData& area, fzgl::CDX11GraphicsDevice* device) {
    ReleaseLocked(s);
    s.tried = true;
    s.builtStage = area.GetStageId();
    s.counts.stage = s.builtStage;
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    for (fzgl::grass::CWind*& wind : s.drawGrassWind) wind = fzgl::grass::CWind::Create(heap);
    CPackedContainer common;
    const bool package = common.LoadFile(0, static_cast<std::uint32_t>(kCommonEnvironmentFile)) && common.GetCountHeld() >= 3;
    if (!package) LogPrintf(GetLog(), "Stage Env : no common environment package (file %d)\n", kCommonEnvironmentFile);
    if (package && area.GetHeaderU16(kAreaSkyWord) != 0) {
        s.sky = std::make_unique<CStageSky>();
        if (!s.sky->Load(common.GetItem(0), common.GetItemSize(0), device, GetDrawDistanceScale())) {
            LogPrintf(GetLog(), "Stage Env : stage %d: the sky package failed\n", s.builtStage);
            s.sky->Release();
            s.sky.reset();
        }
    }
    if (package && area.GetHeaderU16(kAreaOceanWord) != 0) {
        s.ocean = std::make_unique<CStageOcean>();
        s.ocean->Init(heap);
        if (!s.ocean->LoadTextures(common.GetItem(1), common.GetItemSize(1), device))
            LogPrintf(GetLog(), "Stage Env : stage %d: the sea's textures failed\n", s.builtStage);
        // The sea's shader is the common shader set's ocean slot's; the sea's own library
        // file stands in only while that slot is empty.
        if (const CommonShaderSet* shaders = GetCommonShaderSet()) {
            const StageShaderSlot* slot = shaders->GetSlot(CommonShaderSet::kOceanSlot);
            if (slot != nullptr && slot->shader != nullptr && slot->kind == kStageShaderOcean) {
                fzgl::AddRefLocked(slot->shader);
                s.oceanShader = static_cast<fzgl::COceanShader*>(slot->shader);
                s.counts.oceanFromSlot = true;
            }
        }
        std::uint32_t size = 0;
        std::unique_ptr<std::uint8_t[]> bytes;
        if (s.oceanShader == nullptr && (size = GetArchiveFileSize(kStageOceanShaderFile)) != 0) {
            bytes = std::make_unique<std::uint8_t[]>(size);
            if (ReadArchiveFile(kStageOceanShaderFile, bytes.get(), 0, size, nullptr) != nullptr)
                s.oceanShader = stage_env::MakeShader<fzgl::CDX11StatisticalOceanShader>(bytes.get(), size, device, heap);
        }
        s.ocean->SetWaterLevel(s.waterLevel);
        if (s.oceanShader == nullptr || !s.ocean->Start(device)) {
            LogPrintf(GetLog(), "Stage Env : stage %d: no sea\n", s.builtStage);
            s.ocean->Init(nullptr);
            s.ocean.reset();
            s.counts.oceanFromSlot = false;
        } else if (s.counts.oceanFromSlot) {
            LogPrintf(GetLog(), "Stage Env : stage %d: the sea's shader from common shader slot %u\n", s.builtStage,
                      CommonShaderSet::kOceanSlot);
        } else {
            LogPrintf(GetLog(), "Stage Env : stage %d: the sea's shader from file %d (the common ocean slot is empty)\n",
                      s.builtStage, kStageOceanShaderFile);
        }
    }
    if (package) s.environmentTexture = stage_env::MakeTextures(common.GetItem(2), common.GetItemSize(2), device);
    if (s.environmentTexture != nullptr) {
        // Images past the set's room are not named by any material the set can serve.
        const std::uint32_t count = std::min<std::uint32_t>(s.environmentTexture->m_count,
                                                            fzgl::MaterialTextureList::kCapacity);
        for (std::uint32_t i = 0; i < count; ++i) s.environmentTextureSet.m_textures[i] = s.environmentTexture->Slot(i);
        s.environmentTextureSet.m_count = count;
    }
    const CStageEnvSystem* env = GetStageEnvSystem();
    if (env != nullptr && (env->GetFlags() & CStageEnvSystem::kHasGrass) != 0) {
        s.grassShader = ShaderFromFile<fzgl::CGrassShader>(kPassShaderFile, kGrassShaderRow, device);
        s.forwardGrassShader = ShaderFromFile<fzgl::CGrassShader>(kPassShaderFile, kForwardGrassShaderRow, device);
        s.grass = g_grassCells.load() != 0 && s.grassShader != nullptr && s.forwardGrassShader != nullptr;
        if (!s.grass) LogPrintf(GetLog(), "Stage Env : stage %d: no grass\n", s.builtStage);
    }
    // The fog's shader is the common shader set's slot 36; without it no fog is drawn.
    if (const CommonShaderSet* shaders = GetCommonShaderSet()) {
        const StageShaderSlot* slot = shaders->GetSlot(CommonShaderSet::kHeightFogSlot);
        if (slot != nullptr && slot->shader != nullptr && slot->kind == kStageShaderHeightFog) {
            fzgl::AddRefLocked(slot->shader);
            s.fogShader = static_cast<CHeightFogShaderEx*>(slot->shader);
        }
    }
    if (s.fogShader != nullptr && !s.fog.Create(device, heap)) {
        fzgl::ReleaseRefLocked(s.fogShader);
        s.fogShader = nullptr;
    }
    if (s.sky != nullptr) s.sky->AddTime(s.stageTime);
    if (s.ocean != nullptr) s.ocean->AddTime(s.stageTime);
    s.counts.fog = s.fogShader != nullptr;
    s.counts.sky = s.sky != nullptr;
    s.counts.ocean = s.ocean != nullptr;
    s.counts.grass = s.grass;
    s.counts.grassCells = s.grass ? g_grassCells.load() : 0;
    LogPrintf(GetLog(), "Stage Env : stage %d draws %s, %s, %s (%u grass cells), %s\n", s.builtStage,
              s.sky != nullptr ? "a sky with clouds and stars" : "no sky", s.ocean != nullptr ? "a sea" : "no sea",
              s.grass ? "grass" : "no grass", s.counts.grassCells,
              s.fogShader != nullptr ? "height fog from common shader slot 36" : "no height fog");
}

// The draw side's objects for the stage now loaded; false when there is none.
bool EnsureBuilt(SState& s) {
    const CStageAreaData* area = GetStageAreaData();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (area == nullptr || !area->IsLoaded() || device == nullptr) {
        if (s.tried) ReleaseLocked(s);
        return false;
    }
    if (!s.tried || s.builtStage != area->GetStageId()) BuildLocked(s, *area, device);
    return true;
}

} // namespace

fzgl::CShader* CreateStageOceanShader(const void* bytes, std::uint64_t size) {
    return MakeStageShaderFromLibrary<fzgl::CDX11StatisticalOceanShader>(
        bytes, size, &fzgl::CStatisticalOceanShaderCommon::ConstantTable());
}

void RegisterStageEnvironmentShaderCreators() {
    RegisterStageShaderCreator(kStageShaderOcean, &CreateStageOceanShader);
    RegisterStageShaderCreator(kStageShaderHeightFog, &CreateStageHeightFogShader);
}

fzgl::MaterialTextureList* GetStageEnvironmentTextureSet() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const CStageAreaData* area = GetStageAreaData();
    if (!s.tried || area == nullptr || !area->IsLoaded() || s.builtStage != area->GetStageId() ||
        s.environmentTextureSet.m_count == 0)
        return nullptr;
    return &s.environmentTextureSet;
}

void StartStageEnvironmentDraws() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.wind.Reset();
    if (fzgl::CDX11System* system = fzgl::GetSystem(); system != nullptr) s.wind.Create(system->m_allocator);
    for (SStageWindFrame& frame : s.windFrames) frame = SStageWindFrame{};
    s.stageTime = 0.0f;
    s.waterLevel = 0.0f;
}

void StepStageEnvironmentDraws(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.stageTime += dt;
    s.wind.Update(dt);
    s.reducedDetail = IsReducedStageDetail();
    if (s.sky != nullptr) s.sky->AddTime(dt);
    if (s.ocean != nullptr) s.ocean->AddTime(dt);
}

void RecordStageEnvironmentFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const cameras[2]) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.wind.Apply(0, cameras);
    s.wind.RecordFrame(&s.windFrames[buffer % kStageFrameBuffers]);
}

void ApplyStageEnvironmentView(std::uint32_t view, const SStageEnvParam& set, const Vector4& sunDirection,
                               const Vector4& sunColour, float dim) {
    const auto dimmed = [dim](Vector4 c) { return Vector4{c.x * dim, c.y * dim, c.z * dim, c.w}; };
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.wind.SetWind(view, set.I(SStageEnvParam::kWindStrength), set.I(SStageEnvParam::kWindDirection));
    if (view < CStageSky::kViews) s.fogParams[view] = StageHeightFogParamsOf(set);
    if (CStageSky* sky = s.sky.get()) {
        sky->SetSkyColours(view, dimmed(V(set, kSkyZenith)), dimmed(V(set, kSkyHorizon)));
        sky->SetSun(view, sunDirection, sunColour);
        sky->SetCloudAmount(view, set.F(kCloudAmount), true);
        sky->SetCloudColour(view, dimmed(V(set, kCloudColour)));
        sky->SetCloudCoverA(view, set.F(kCloudCoverA));
        sky->SetCloudCoverB(view, set.F(kCloudCoverB));
        sky->SetCloudLayerScale1(view, set.F(kCloudScale1), set.F(kCloudScale1 + 4));
        sky->SetCloudLayerScale2(view, set.F(kCloudScale2), set.F(kCloudScale2 + 4));
        sky->SetCloudHeightOffset(view, set.F(kCloudHeightOffset));
        for (std::uint32_t i = 0; i < 4; ++i) sky->SetCloudValue(view, i, set.F(kCloudValues + 4 * i));
        if (set.F(kCloudPlaneHeight) > 0.0f) sky->SetCloudPlaneHeight(view, set.F(kCloudPlaneHeight));
        sky->SetCloudLayerOffset1(view, Vector4{set.F(kCloudOffset1), 0, set.F(kCloudOffset1 + 4), 0});
        sky->SetCloudLayerOffset2(view, Vector4{set.F(kCloudOffset2), 0, set.F(kCloudOffset2 + 4), 0});
    }
    if (view == 0) {
        s.waterLevel = set.F(kWaterLevel);
        ReadStageSunAndAmbient(&s.oceanSun, &s.oceanAmbient);
    }
    if (CStageOcean* ocean = s.ocean.get(); ocean != nullptr && view == 0) {
        ocean->SetWaterLevel(s.waterLevel);
        ocean->SetWaveHeight(set.F(kWaveHeight));
        ocean->SetWind(StageOceanWind(set.I(kOceanWindStrength), set.I(kOceanWindDirection)));
    }
}

void DrawStageEnvironmentSky(std::uint32_t view, const fzgl::S_CAMERA& camera) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || s.sky == nullptr) return;
    s.sky->DrawBackground(view, camera);
    ++s.counts.skyDraws;
}

void DrawStageEnvironmentClouds(std::uint32_t view, const fzgl::S_CAMERA& camera) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || s.sky == nullptr) return;
    s.sky->DrawClouds(view, camera, s.viewsEnabled);
    ++s.counts.cloudDraws;
}

void DrawStageEnvironmentOcean(std::uint32_t view, const fzgl::S_CAMERA& camera, bool overShading) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || s.ocean == nullptr) return;
    // The sea's colours are lit by the view's sun and ambient colour: the night's sea is dark.
    fzgl::CShaderStateManager* state = s.oceanShader != nullptr ? s.oceanShader->m_stateManager : nullptr;
    fzgl::S_CAMERA sceneCamera = camera;
    fzgl::S_DIRECTIONAL_LIGHT sun = s.oceanSun;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = &sceneCamera;
    scene.m_ambient = s.oceanAmbient;
    scene.m_lightCounts[fzgl::kLightDirectional] = 1;
    scene.m_lights[fzgl::kLightDirectional] = &sun;
    fzgl::S_SCENE_VIEW_BLOCK* previous = state != nullptr ? state->GetSceneContext() : nullptr;
    if (state != nullptr) state->SetSceneContext(&scene);
    // Drawn over the shaded frame, the sea sees through the water by the renderer's copy
    // of that frame and the G-buffer's depth (none without a renderer, and none drawn
    // forward before the ground: the sea is opaque).
    SStageOceanInputs inputs;
    if (overShading) {
        inputs.sceneCopy = GetSceneCopySurface();
        inputs.depth = GetDepthSurface();
    }
    if (s.ocean->Draw(view, s.oceanShader, camera, inputs)) ++s.counts.oceanDraws;
    if (state != nullptr) state->SetSceneContext(previous);
}

void DrawStageEnvironmentGrass(std::uint32_t view, const fzgl::S_CAMERA& camera, std::uint32_t buffer,
                               bool intoGBuffer, CStageGrass* grass) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || !s.grass || grass == nullptr) return;
    if (s.reducedDetail) ++s.counts.grassReduced;
    // The blades bend as the wind stood when this frame was recorded; a buffer no step has
    // recorded since the stage was built draws them unbent.
    fzgl::grass::CWind* wind = s.drawGrassWind[view % CStageWind::kViews];
    if (!CStageWind::ReadFrame(s.windFrames[buffer % kStageFrameBuffers], view, wind)) wind = nullptr;
    // The blades receive the sun's shadow through the view's camera.
    fzgl::CGrassShader* shader = intoGBuffer ? s.grassShader : s.forwardGrassShader;
    fzgl::CShaderStateManager* state = shader != nullptr ? shader->m_stateManager : nullptr;
    fzgl::S_CAMERA sceneCamera = camera;
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = &sceneCamera;
    std::uint32_t blocks = 0;
    if (state != nullptr) {
        CStageShadowReceiving receiving(view, scene, state);
        state->SetSceneContext(&scene);
        blocks = grass->DrawView(view, shader, camera, wind, s.reducedDetail);
        state->SetSceneContext(nullptr);
    }
    if (blocks != 0) ++s.counts.grassDraws;
    s.counts.grassBlocks = blocks;
}

std::uint32_t DrawStageEnvironmentGrassSecondPass(std::uint32_t view, const fzgl::S_CAMERA& camera,
                                                  std::uint32_t buffer, fzgl::CGrassShader* shader, CStageGrass* grass,
                                                  const Matrix44& lightToClip) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || !s.grass || grass == nullptr || shader == nullptr || shader->m_stateManager == nullptr) return 0;
    // The blades bend as in the view pass of the same frame.
    fzgl::grass::CWind* wind = s.drawGrassWind[view % CStageWind::kViews];
    if (!CStageWind::ReadFrame(s.windFrames[buffer % kStageFrameBuffers], view, wind)) wind = nullptr;
    // The scene context stays the caller's: a scene of the view's camera would put the
    // view's transform in place of the light's, and the maps' light is the caller's. The
    // blades face the view's eye (the camera given), as the view sees them.
    const std::uint32_t draws = grass->DrawSecondPass(view, shader, camera, wind, s.reducedDetail, &lightToClip);
    if (draws != 0) ++s.counts.grassSecondDraws;
    return draws;
}

std::uint32_t DrawStageEnvironmentGrassShadow(std::uint32_t view, const fzgl::S_CAMERA& camera, std::uint32_t buffer,
                                             fzgl::CGrassShader* shader, CStageGrass* grass) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || !s.grass || grass == nullptr || shader == nullptr || shader->m_stateManager == nullptr) return 0;
    fzgl::grass::CWind* wind = s.drawGrassWind[view % CStageWind::kViews];
    if (!CStageWind::ReadFrame(s.windFrames[buffer % kStageFrameBuffers], view, wind)) wind = nullptr;
    // No scene context while the blades cast: the open cascade pass has set the transform,
    // and a scene's camera would put the view's back. The blades still face the view's eye
    // (the camera given), so the shadow has the blades' shape as the view sees them.
    fzgl::CShaderStateManager* state = shader->m_stateManager;
    fzgl::S_SCENE_VIEW_BLOCK* previous = state->GetSceneContext();
    state->SetSceneContext(nullptr);
    const std::uint32_t draws = grass->DrawShadow(view, shader, camera, wind, s.reducedDetail);
    state->SetSceneContext(previous);
    if (draws != 0) ++s.counts.grassShadowDraws;
    return draws;
}

void SetStageEnvironmentGrassCells(std::uint32_t cells) { g_grassCells.store(cells); }

void SetStageEnvironmentStars(bool enabled, float amount) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (CStageSky* sky = s.sky.get()) {
        sky->SetStarsEnabled(enabled);
        sky->SetStarAmount(amount);
    }
}

void DrawStageEnvironmentHeightFog(std::uint32_t view, const fzgl::S_CAMERA& camera) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!EnsureBuilt(s) || s.fogShader == nullptr || view >= CStageSky::kViews) return;
    s.fog.params[view] = s.fogParams[view];
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (s.fog.Draw(view, camera, s.fogShader, device != nullptr ? device->DepthTexture() : nullptr)) ++s.counts.fogDraws;
}

HeightFogParams StageHeightFogParamsOf(const SStageEnvParam& set) {
    HeightFogParams p;
    const std::uint32_t at = SStageEnvParam::kHeightFog;
    p.colour[0] = set.F(at), p.colour[1] = set.F(at + 4), p.colour[2] = set.F(at + 8);
    p.density = set.F(at + 12);
    p.start = set.F(at + 16), p.end = set.F(at + 20);
    p.bottom = set.F(at + 24), p.top = set.F(at + 28);
    return p;
}

bool SetStageEnvironmentHeightFog(std::uint32_t view, const HeightFogParams& params) {
    if (view >= CStageSky::kViews) return false;
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.fogParams[view] = params;
    return true;
}

HeightFogParams GetStageEnvironmentHeightFog(std::uint32_t view) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return view < CStageSky::kViews ? s.fogParams[view] : HeightFogParams{};
}

bool GetStageEnvironmentWindVector(std::uint32_t view, Vector4* out) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (view >= CStageWind::kViews || s.wind.GetGust(view) == nullptr) return false;
    *out = s.wind.GetWindVector(view);
    return true;
}

fzgl::CDX11TexContext* GetStageEnvironmentOceanTextures() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.ocean != nullptr ? s.ocean->GetSurfaceTextures() : nullptr;
}

bool GetStageOceanLift(float x, float z, float* lift) {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    const fzgl::CStatisticalOcean* ocean = s.ocean != nullptr ? s.ocean->GetOcean() : nullptr;
    if (ocean == nullptr || lift == nullptr) return false;
    Vector4 at{x, 0.0f, z, 1.0f};
    ocean->GetHeight(&at);
    *lift = at.y - ocean->m_waterLevel;
    return true;
}

void WaitStageEnvironmentIdle() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
}

void ReleaseStageEnvironmentDraws() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    ReleaseLocked(s);
    s.wind.Reset();
    for (HeightFogParams& p : s.fogParams) p = HeightFogParams{};
    for (SStageWindFrame& frame : s.windFrames) frame = SStageWindFrame{};
    s.stageTime = 0.0f;
    s.waterLevel = 0.0f;
}

SStageEnvironmentDrawCounts GetStageEnvironmentDrawCounts() {
    SState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.counts;
}

namespace stage_env {

fzgl::CDX11TexContext* MakeTextures(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device) {
    if (bytes == nullptr || size == 0 || device == nullptr) return nullptr;
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes, 0, size)) return nullptr;
    return device->CreateTextureFromStream(&stream);
}

} // namespace stage_env
