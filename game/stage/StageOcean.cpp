#include "game/stage/StageOcean.h"

#include "engine/environment/OceanShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StageModelObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHalfRoot = 0.70710677f;
constexpr float kStrengths[5] = {0.0f, 100.0f, 300.0f, 1000.0f, 100.0f};
const Vector4 kDirections[9] = {{0, 0, 1, 0},  {kHalfRoot, 0, kHalfRoot, 0},   {1, 0, 0, 0},
                                {kHalfRoot, 0, -kHalfRoot, 0}, {0, 0, -1, 0},  {-kHalfRoot, 0, -kHalfRoot, 0},
                                {-1, 0, 0, 0}, {-kHalfRoot, 0, kHalfRoot, 0}, {0, 0, 1, 0}};

void DropTextures(fzgl::CDX11TexContext*& list) {
    if (list != nullptr) fzgl::ReleaseRefLocked(list);
    list = nullptr;
}

} // namespace

Vector4 ClampStageOceanWind(const Vector4& wind) {
    return {std::max(wind.x, 0.1f), std::max(wind.y, 0.1f), std::max(wind.z, 0.1f), 0.0f};
}

Vector4 StageOceanWind(std::int32_t strengthClass, std::int32_t directionClass) {
    const float s = strengthClass >= 0 && strengthClass < 5 ? kStrengths[strengthClass] : 0.0f;
    const Vector4 d = directionClass >= 0 && directionClass < 9 ? kDirections[directionClass] : Vector4{0, 0, 0, 0};
    return ClampStageOceanWind(Vector4{d.x * s * 100.0f, d.y * s * 100.0f, d.z * s * 100.0f, 0.0f});
}

std::uint32_t StageOceanPatternFrame(std::uint32_t count) { return count == 0 ? 0u : std::min(count - 1u, 1u); }

void CStageOcean::Init(fzgl::IMemoryAllocator* allocator) {
    Stop();
    DropTextures(m_surfaceTextures);
    DropTextures(m_detailTextures);
    m_allocator = allocator;
    m_pendingTime = 0.0f;
}

bool CStageOcean::LoadTextures(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device) {
    DropTextures(m_surfaceTextures);
    DropTextures(m_detailTextures);
    if (bytes == nullptr) return false;
    CPackedContainer package;
    (void)package.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (package.GetCountHeld() != 2) return false;
    // Sub-file 0 the normal-map animation the surface moves by, 1 the surface's detail.
    m_surfaceTextures = stage_env::MakeTextures(package.GetItem(0), package.GetItemSize(0), device);
    m_detailTextures = stage_env::MakeTextures(package.GetItem(1), package.GetItemSize(1), device);
    return HasTextures();
}

bool CStageOcean::Start(fzgl::CDX11GraphicsDevice* device) {
    using namespace fzgl;
    Stop();
    if (device == nullptr) return false;
    CStatisticalOcean* ocean = CStatisticalOcean::Create(device, m_allocator, 16, 16, 10000.0f, 10000.0f, 100.0f, 3,
                                                         kStageOceanDrawDistance, 2, OceanSimulationOptions{0, 1, 0},
                                                         nullptr);
    if (ocean == nullptr) return false;
    ocean->m_gravityTarget = 980.0f;
    ocean->m_waterLevel = m_waterLevel;
    if (m_surfaceTextures != nullptr) {
        ocean->SetNormalMapAnimation(m_surfaceTextures);
        ocean->m_normalMapFrameRate = 15.0f;
        ocean->m_normalMapTiling = 120.0f;
    }
    if (m_detailTextures != nullptr) ocean->SetSurfaceTexture(m_detailTextures, 0, 400.0f, 400.0f);
    // Calm until the environment's sets give the sea its wind and waves.
    ocean->SetWindAndWaves(Vector4{0.1f, 0.1f, 0.1f, 0.0f}, 0.1f, 0.8f, 2.0f, 980.0f, true);
    ocean->m_refractiveIndex = 1.33299f;
    ocean->m_verticalColor = Vector4{0.02f, 0.12f, 0.16f, 1.0f};
    ocean->m_horizontalColor = Vector4{0.25f, 0.42f, 0.5f, 1.0f};
    ocean->m_diffuseColor = Vector4{0.03f, 0.08f, 0.08f, 1.0f};
    m_ocean = ocean;
    return true;
}

void CStageOcean::Stop() {
    if (m_ocean == nullptr) return;
    m_ocean->SetRefractionTextures(nullptr, nullptr, 0);
    m_ocean->SetSurfaceTexture(nullptr, 0, 1000.0f, 15.0f);
    m_ocean->SetNormalMapAnimation(nullptr);
    m_ocean->SetHeightMask(nullptr, 0);
    fzgl::ReleaseRefLocked(m_ocean);
    m_ocean = nullptr;
}

bool CStageOcean::Draw(std::uint32_t view, fzgl::COceanShader* shader, const fzgl::S_CAMERA& camera,
                       const SStageOceanInputs& inputs) {
    if (m_ocean == nullptr || shader == nullptr) return false;
    fzgl::CDX11GraphicsDevice* device = m_ocean->m_device;
    const bool reduced = IsReducedStageDetail();
    // The renderer's inputs, seen through the view's own camera; the reduced detail sees
    // through nothing.
    fzgl::CDX11Surface* copy = inputs.sceneCopy != nullptr ? inputs.sceneCopy->m_surfaces : nullptr;
    const bool seeThrough = !reduced && device != nullptr && copy != nullptr && inputs.depth != nullptr;
    if (seeThrough) m_ocean->SetRefractionTextures(inputs.sceneCopy, inputs.depth, 1);
    else m_ocean->SetRefractionTextures(nullptr, nullptr, 0);
    // The shader's parameter set: its second where its data has more than one, its first
    // in the reduced stage detail (neither changes a shader with fewer).
    (void)shader->SetParameterSet(reduced ? 0u : 1u);
    // What lies behind the sea, the whole of target 0 as drawn so far, for it to refract.
    if (seeThrough) device->CopySurfaceRect(0, nullptr, copy, nullptr);
    if (view == 0) {
        (void)m_ocean->Update(m_pendingTime);
        m_pendingTime = 0.0f;
        ++m_advances;
    }
    if (device == nullptr) return false;
    fzgl::RecordDepthTest(device, true);
    fzgl::RecordDepthWrite(device, true);
    fzgl::RecordCullMode(device, 1);
    // The sea writes alpha 1 and sees through by the copy: it is drawn opaque.
    fzgl::RecordBlendEnable(device, 0, false);
    fzgl::RecordAlphaTest(device, false);
    // The sea is stage geometry: its pixels take the stage's stencil class, so the height
    // fog lies over it as over the ground.
    ApplyStageStencilWrite(device, 1, 1);
    stage_env::UseCamera(shader, camera);
    const bool drawn = m_ocean->Draw(shader, camera);
    ApplyStageStencilWrite(device, 0, 0);
    // The inputs are the renderer's: neither the ocean nor the shader keeps them, and the
    // shader's refraction values go with them (a later draw without them would otherwise
    // blend in its empty slots).
    if (seeThrough) {
        m_ocean->SetRefractionTextures(nullptr, nullptr, 0);
        (void)shader->SetOceanTextures(*m_ocean);
        const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (shader->m_constantSet != nullptr)
            fzgl::SetConstantVectorCached(shader->m_constantSet, fzgl::COceanShader::kRrParam, none);
        ++m_seenThrough;
    }
    return drawn;
}

void CStageOcean::SetWind(const Vector4& wind) {
    if (m_ocean != nullptr) m_ocean->SetWind(ClampStageOceanWind(wind), false);
}

void CStageOcean::SetWaterLevel(float level) {
    if (!std::isfinite(level)) return;
    m_waterLevel = level;
    if (m_ocean != nullptr) m_ocean->m_waterLevel = level;
}

void CStageOcean::SetWaveHeight(float height) {
    if (m_ocean != nullptr) m_ocean->SetWaveHeight(std::max(height, 0.1f), false);
}

void CStageOcean::SetColours(const Vector4& vertical, const Vector4& horizontal, const Vector4& diffuse) {
    if (m_ocean == nullptr) return;
    m_ocean->m_verticalColor = vertical;
    m_ocean->m_horizontalColor = horizontal;
    m_ocean->m_diffuseColor = diffuse;
}
