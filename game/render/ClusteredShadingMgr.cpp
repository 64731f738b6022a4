#include "game/render/ClusteredShadingMgr.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/AmbientOcclusionShader.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/EyeShader.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/battle/BattleEnv.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/ClusterCountShaders.h"
#include "game/render/DeferredIndirectPassShader.h"
#include "game/render/EffectSceneLights.h"
#include "game/render/LightPassShader.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/render/RainShader.h"
#include "game/render/ReflectionShaders.h"
#include "game/render/TessellatedHairShader.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <new>

namespace {

template <class T>
void ReleaseHeldObject(T*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

fzgl::IMemoryAllocator* SystemAllocator() {
    return fzgl::GetSystem() != nullptr ? fzgl::GetSystem()->m_allocator : nullptr;
}

// A shader of class T from one library in memory, its programs made at once, with the
// constant table the class declares (the tree, grass and hair classes name theirs apart).
template <class T>
fzgl::CShader* MakeShader(const void* data, std::uint64_t size, const fzgl::CShaderConstantTable* table) {
    return fzgl::CreateShaderFromMemoryWithTable<T>(data, size, table, true, 0, nullptr);
}

// The class of every kind the pass-shader table uses; null for a kind it has no class for.
fzgl::CShader* MakePassShader(std::int32_t kind, const void* data, std::uint64_t size) {
    using namespace fzgl;
    switch (kind) {
    case 5: return MakeShader<CTwinkleEyeTranslucenceShader>(data, size, CTwinkleEyeTranslucenceShader::ConstantTable());
    case 6: return MakeShader<CLightPassShader>(data, size, CLightPassShader::ConstantTable());
    case 7: return MakeShader<CRainShader>(data, size, CRainShader::ConstantTable());
    case 8: return MakeShader<CPhysicallyBasedStandardShader>(data, size, CPhysicallyBasedStandardShader::ConstantTable());
    case 9:
        return MakeShader<CPhysicallyBasedAnisotropicShader>(data, size, CPhysicallyBasedAnisotropicShader::ConstantTable());
    case 12: return MakeShader<CPhysicallyBasedTreeShader>(data, size, &CPhysicallyBasedTreeShader::ConstantTable());
    case 13: return MakeShader<CPhysicallyBasedGrassShader>(data, size, &CPhysicallyBasedGrassShader::ConstantTable());
    case 14: return MakeShader<CTessellatedHairShader>(data, size, TessellatedHairConstantTable());
    case 16:
        return MakeShader<CPhysicallyBasedDeferredShadingShader>(data, size,
                                                                 CPhysicallyBasedDeferredShadingShader::ConstantTable());
    case 17: return MakeShader<CDeferredIndirectPassShader>(data, size, CDeferredIndirectPassShader::ConstantTable());
    case 18: return MakeShader<CClusterLightCountShader>(data, size, CClusterLightCountShader::ConstantTable());
    case 19:
        return MakeShader<CPhysicallyBasedDeferredDecalShader>(data, size,
                                                               CPhysicallyBasedDeferredDecalShader::ConstantTable());
    case 20:
        return MakeShader<CPhysicallyBasedGBufferEditShader>(data, size, CPhysicallyBasedGBufferEditShader::ConstantTable());
    case 21: return MakeShader<CClusterDecalCountShader>(data, size, CClusterDecalCountShader::ConstantTable());
    case 22:
        return MakeShader<CPhysicallyBasedSnowCoverShader>(data, size, CPhysicallyBasedSnowCoverShader::ConstantTable());
    case 23: return MakeShader<CPhysicallyBasedRippleShader>(data, size, CPhysicallyBasedRippleShader::ConstantTable());
    case 24:
        return MakeShader<CHorizonBasedAmbientOcclusionShader>(data, size,
                                                               CHorizonBasedAmbientOcclusionShader::ConstantTable());
    case 25: return MakeShader<CRealtimeLocalReflectionShader>(data, size, CRealtimeLocalReflectionShader::ConstantTable());
    case 26: return MakeShader<CMergeRLRShader>(data, size, CMergeRLRShader::ConstantTable());
    case 27: return MakeShader<CLPVInjectionShader>(data, size, CLPVInjectionShader::ConstantTable());
    case 28: return MakeShader<CLPVPropagationShader>(data, size, CLPVPropagationShader::ConstantTable());
    case 29:
        return MakeShader<CPhysicallyBasedReflectiveShadowMapShader>(
            data, size, CPhysicallyBasedReflectiveShadowMapShader::ConstantTable());
    default: return nullptr;
    }
}

void SetTextureResource(fzgl::CShader* shader, std::uint32_t id, fzgl::CDX11Texture* texture) {
    shader->SetResource(id, texture != nullptr ? &texture->m_binding : nullptr, texture);
}

// Item `item` of a container, or the whole file, as a program.
fzgl::CDX11HLComputeShader* MakeComputeProgram(const CPackedContainer& package, std::uint32_t item) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || item >= package.GetCountHeld()) return nullptr;
    const std::uint8_t* data = package.GetItem(item);
    const std::uint32_t size = package.GetItemSize(item);
    if (data == nullptr || size == 0) return nullptr;
    LockGraphics();
    fzgl::CDX11HLComputeShader* program = device->CreateComputeShader(data, size);
    UnlockGraphics();
    return program;
}

// A one-program file (198, 199) with the register of its one named constant.
fzgl::CDX11HLComputeShader* LoadCopyProgram(std::int32_t fileId, const char* constant, std::uint32_t* registerOut,
                                            bool* read) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t size = GetArchiveFileSize(fileId);
    void* data = size != 0 ? ReadArchiveFile(fileId, nullptr, 0, 0, nullptr) : nullptr;
    *read = data != nullptr;
    if (data == nullptr) return nullptr;
    fzgl::CDX11HLComputeShader* program = nullptr;
    if (device != nullptr) {
        LockGraphics();
        program = device->CreateComputeShader(data, size);
        UnlockGraphics();
    }
    SystemHeapFree(data);
    *registerOut = program != nullptr ? program->FindConstant(constant) : 0;
    return program;
}

fzgl::CDX11TexContext* MakeTextureSet(const void* data, std::uint32_t size) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CByteArrayInputStream stream;
    if (device == nullptr || data == nullptr || size == 0 || !stream.Attach(data, 0, size)) return nullptr;
    LockGraphics();
    fzgl::CDX11TexContext* set = device->CreateTextureFromStream(&stream);
    UnlockGraphics();
    return set;
}

// The "Shader" setting's scale of the propagation: half for 1, whole otherwise.
float PropagationShaderScale(std::uint32_t setting) { return setting == 1 ? 0.5f : 1.0f; }

float AsFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

} // namespace

CClusteredShadingMgr::CClusteredShadingMgr() = default;

CClusteredShadingMgr::~CClusteredShadingMgr() {
    ReleaseOwnObjects();
    CDeferredRenderingBase::Terminate();
}

void CClusteredShadingMgr::InitializeRenderer(bool reduced) {
    Initialize(reduced);
    m_reduced = reduced ? 1 : 0;
    fzgl::IMemoryAllocator* allocator = SystemAllocator();
    {
        CPackedContainer package;
        if (package.LoadFile(0, kScarTextureFileId)) {
            for (std::uint32_t i = 0; i < 2 && i < package.GetCountHeld(); ++i)
                m_scarTextures[i] = MakeTextureSet(package.GetItem(i), package.GetItemSize(i));
        }
    }
    // The screen-space passes' switches; their targets are made with the screen-size copies.
    m_reflectionSwitch = reduced ? 0 : 1;
    m_ambientOcclusionSwitch = reduced ? 0 : 1;
    // A device that renders into none of the occlusion formats cannot make its surfaces:
    // occlusion is off for the renderer's life rather than drawn into nothing.
    m_occlusionFormat = screenspace::kOwnFormat;
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
        m_occlusionFormat = screenspace::SelectOcclusionFormat(
            [device](std::uint32_t format) { return device->IsTextureFormatSupported(0, format, 0, 0); });
    m_ambientOcclusionSwitch = screenspace::OcclusionSwitchForFormat(m_occlusionFormat, m_ambientOcclusionSwitch);
    if (allocator != nullptr) {
        m_lpvParameter = fzgl::CLPVParameter::Create(allocator);
        fzgl::InstallDefaultLPVParameter(m_lpvParameter);
    }
    std::memset(m_propagationValues, 0, sizeof m_propagationValues);
    m_volumeSystem = new (std::nothrow) CLightPropagationVolumeSystem;
    // The cascade volume (32, 32, 32, 1, 1.75, 31) is made by the volume system's first
    // frame, on the drawing side.
    m_volumeFilled = 0;
    if (!LoadIrradianceVolume()) m_lpvEnabled = 1;
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
        const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
        LockGraphics();
        for (std::uint32_t i = 0; i < kGBufferSurfaces && width != 0 && height != 0; ++i) {
            m_gbufferCopies[i] = device->CreateRenderTexture(width, height, 1, 0, 0, IsGammaSurface(i));
            if (m_gbufferCopies[i] == nullptr) continue;
            m_gbufferCopies[i]->SelectColorSpaceView(IsGammaSurface(i) ? 1 : 0);
            m_gbufferCopies[i]->m_binding.m_samplerWord &= ~static_cast<std::uint64_t>(0x07FF);
        }
        if (width != 0 && height != 0) m_copyTexture = device->CreateRenderTexture(width, height, 1, 1, 0, 1);
        UnlockGraphics();
        CreateReflectionTargets(width, height, reduced);
        CreateAmbientOcclusionTargets(width, height, reduced);
    }
    if (allocator != nullptr) {
        m_physicallyBasedParameter = fzgl::CPhysicallyBasedShaderParameter::Create(allocator);
        m_glossinessFader = fzgl::CGlossinessFaderParameter::Create(allocator);
        fzgl::CGlossinessFaderAccessory::SetDefaultParameter(m_glossinessFader);
    }
    for (std::uint8_t& flag : m_clusteredLights) flag = 1;
    m_lightingPassRun = 0;
}

void CClusteredShadingMgr::Terminate() {
    ReleaseOwnObjects();
    CDeferredRenderingBase::Terminate();
}

void CClusteredShadingMgr::ReleaseOwnObjects() {
    ReleaseResources();
    ReleaseBuffers();
    ReleaseHeldObject(m_decalCopy);
    ReleaseHeldObject(m_pointLightCopy);
    m_decalCopyCount = m_pointLightCopyCount = 0;
    ReleaseHeldObject(m_copyTexture);
    ReleaseScreenSpaceTargets();
    if (m_glossinessFader != nullptr) fzgl::CGlossinessFaderAccessory::SetDefaultParameter(nullptr);
    ReleaseHeldObject(m_glossinessFader);
    ReleaseHeldObject(m_physicallyBasedParameter);
    for (std::uint32_t i = kGBufferSurfaces; i-- > 0;) ReleaseHeldObject(m_gbufferCopies[i]);
    if (m_volumeSystem != nullptr && m_volumeSystem->Release() == 0) delete m_volumeSystem;
    m_volumeSystem = nullptr;
    if (m_lpvParameter != nullptr) fzgl::InstallDefaultLPVParameter(nullptr);
    ReleaseHeldObject(m_lpvParameter);
    ReleaseHeldObject(m_irradianceVolume);
    if (m_irradianceData != nullptr) SystemHeapFree(m_irradianceData);
    m_irradianceData = nullptr;
    for (std::uint32_t i = 2; i-- > 0;) ReleaseHeldObject(m_scarTextures[i]);
    ReleaseDecals();
}

bool CClusteredShadingMgr::CreateResources() {
    m_resourcesComplete = 0;
    m_passShadersBuilt = 0;
    // Without the rain pattern only the rain lacks its frames: the passes are built all the same.
    const bool pattern = CDeferredRenderingBase::CreateResources();
    // The reflective-shadow-map renderer is made and ended with the battle's render
    // systems (it needs the render manager they hold); its three programs are kept here as
    // pass shaders 74-76, with the grass's (77), and handed to it by the frame that draws the maps.
    // The pass shaders' programs are made at once: nothing to build them on without a device.
    if (fzgl::CDX11GraphicsDevice::GetInstance() == nullptr) return false;
    CPackedContainer passes;
    if (!passes.LoadFile(0, kPassShaderFileId)) return false;
    for (std::uint32_t i = 0; i < kPassShaders; ++i) {
        const SPassShaderRow& row = PassShaderRow(i);
        fzgl::CShader* shader = nullptr;
        if (i < passes.GetCountHeld()) {
            LockGraphics();
            shader = MakePassShader(row.kind, passes.GetItem(i), passes.GetItemSize(i));
            UnlockGraphics();
        }
        // The first row that cannot be built ends the resources; the rows before stay.
        if (shader == nullptr) return false;
        if (row.kind == 6) {
            SetTextureResource(shader, 128, m_depthSurface);
            SetTextureResource(shader, 129, m_gbufferSurfaces[1]);
            SetTextureResource(shader, 130, m_gbufferSurfaces[2]);
            SetTextureResource(shader, 131, m_gbufferSurfaces[3]);
        } else if (row.kind == 27 && m_volumeSystem != nullptr) {
            m_volumeSystem->SetInjectionShader(static_cast<fzgl::CLPVInjectionShader*>(shader));
        } else if (row.kind == 28 && m_volumeSystem != nullptr) {
            m_volumeSystem->SetPropagationShader(static_cast<fzgl::CLPVPropagationShader*>(shader));
        }
        StorePassShader(i, shader);
        BindAmbientOcclusion(shader);
        m_passShadersBuilt = i + 1;
    }
    passes.Release();
    {
        const std::uint32_t size = GetArchiveFileSize(kOcclusionCompositeFileId);
        void* data = size != 0 ? ReadArchiveFile(kOcclusionCompositeFileId, nullptr, 0, 0, nullptr) : nullptr;
        if (data == nullptr) return false;
        if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
            ReleaseHeldObject(m_occlusionComposite);
            LockGraphics();
            m_occlusionComposite = device->CreatePixelShader(data, size);
            UnlockGraphics();
        }
        SystemHeapFree(data);
    }
    LoadDecals();
    const bool programs = LoadComputePrograms();
    m_resourcesComplete = pattern && programs ? 1 : 0;
    return programs;
}

void CClusteredShadingMgr::LogFigures() const {
    const fzgl::CDX11Texture* first = m_gbufferSurfaces[0];
    LogPrintf(GetLog(),
              "Deferred Renderer : %u of %u pass shaders built, resources %s, G-buffer %u x %u%s, %llu G-buffer "
              "passes begun, %llu deferred shading passes drawn, %llu indirect passes drawn, %llu decal passes drawn; screen space: %llu "
              "reflection traces, %llu merges, %llu occlusion passes, %llu occlusion composites\n",
              m_passShadersBuilt, kPassShaders, m_resourcesComplete != 0 ? "complete" : "incomplete",
              first != nullptr ? first->m_binding.m_width : 0u, first != nullptr ? first->m_binding.m_height : 0u,
              m_reduced != 0 ? " (reduced)" : "", static_cast<unsigned long long>(m_gbufferPassesBegun),
              static_cast<unsigned long long>(m_deferredShadingPasses),
              static_cast<unsigned long long>(m_indirectPasses),
              static_cast<unsigned long long>(m_deferredDecalPasses),
              static_cast<unsigned long long>(m_screenSpacePasses[kTracePass]),
              static_cast<unsigned long long>(m_screenSpacePasses[kMergePass]),
              static_cast<unsigned long long>(m_screenSpacePasses[kOcclusionPass]),
              static_cast<unsigned long long>(m_screenSpacePasses[kCompositePass]));
    const SEffectSceneLightFigures effects = GetEffectSceneLightFigures();
    LogPrintf(GetLog(),
              "Deferred Renderer : %llu light list assignments, the last of %u point and %u spot lights; %llu effect "
              "light records, the last of %u sun, %u point, %u spot and %u ambient lights\n",
              static_cast<unsigned long long>(m_lightAssignments), m_lastAssigned[0], m_lastAssigned[1],
              static_cast<unsigned long long>(effects.records), effects.lastCounts & 0xFu, (effects.lastCounts >> 4) & 0xFu,
              (effects.lastCounts >> 8) & 0xFu, (effects.lastCounts >> 12) & 0x7u);
}

bool CClusteredShadingMgr::LoadComputePrograms() {
    CPackedContainer programs;
    const bool read = programs.LoadFile(0, kComputeProgramFileId);
    if (read) {
        ReleaseHeldObject(m_lightAssignment);
        ReleaseHeldObject(m_decalAssignment);
        ReleaseHeldObject(m_bufferClear);
        m_lightAssignment = MakeComputeProgram(programs, 0);
        m_decalAssignment = MakeComputeProgram(programs, 2);
        m_bufferClear = MakeComputeProgram(programs, 5);
    }
    m_assignment = clusterlights::FindAssignmentRegisters(m_bufferClear, m_lightAssignment);
    m_decalAssignmentPrograms = clusterlights::FindDecalAssignmentRegisters(m_bufferClear, m_decalAssignment);
    programs.Release();
    for (std::uint32_t i = kDeferredShadingPass; i < kDeferredShadingPass + 4; ++i) {
        fzgl::CShader* shader = m_passShaders[i];
        if (shader == nullptr) continue;
        for (std::uint32_t s = 0; s < kGBufferSurfaces; ++s) SetTextureResource(shader, 128 + s, m_gbufferSurfaces[s]);
        SetTextureResource(shader, 8, m_depthSurface);
        SetTextureResource(shader, 22, m_lightSurfaces[0]);
        SetTextureResource(shader, 23, m_lightSurfaces[1]);
        // The light-volume variants add light surface 0, after the five G-buffer layers.
        if (i >= kDeferredShadingPass + 2) SetTextureResource(shader, kLightSurfaceResource, m_lightSurfaces[0]);
    }
    // The count overlays' ceilings and the cluster slice they show.
    const std::int32_t lightCeiling = 100, decalCeiling = 64, slice = 9;
    if (fzgl::CShader* lights = m_passShaders[kClusterLightCountPass]) {
        lights->SetConstantByName("nLitNumCeil", fzgl::kShaderInt, 1, &lightCeiling);
        lights->SetConstantByName("nClusterIndexZ", fzgl::kShaderInt, 1, &slice);
    }
    if (fzgl::CShader* decals = m_passShaders[kClusterDecalCountPass]) {
        decals->SetConstantByName("nDclNumCeil", fzgl::kShaderInt, 1, &decalCeiling);
        decals->SetConstantByName("nClusterIndexZ", fzgl::kShaderInt, 1, &slice);
    }
    ReleaseHeldObject(m_pointLightCopy);
    ReleaseHeldObject(m_decalCopy);
    bool pointRead = false, decalRead = false;
    m_pointLightCopy = LoadCopyProgram(kPointLightCopyFileId, "nPointLightNum", &m_pointLightCopyCount, &pointRead);
    m_decalCopy = LoadCopyProgram(kDecalCopyFileId, "nDecalNum", &m_decalCopyCount, &decalRead);
    return read && pointRead && decalRead && m_pointLightCopy != nullptr && m_decalCopy != nullptr;
}

// Stages carry no decal file of their own yet (the stage table's decal file id is the
// stage data's issue): every field takes the stage-less set.
void CClusteredShadingMgr::LoadDecals() {
    ReleaseDecals();
    CPackedContainer file;
    if (!file.LoadFile(0, kStagelessDecalFileId)) return;
    if (file.GetCountHeld() == 0 || !m_decals.ReadRecords(file.GetItem(0), file.GetItemSize(0))) return;
    for (std::uint32_t i = 0; i < CDecalSet::kTextures && i + 1 < file.GetCountHeld(); ++i)
        m_decalTextures[i] = MakeTextureSet(file.GetItem(i + 1), file.GetItemSize(i + 1));
    HandDecalTextures();
}

void CClusteredShadingMgr::ReleaseDecals() {
    if (fzgl::CShader* decals = m_passShaders[kDeferredDecalPass]; decals != nullptr && PassShaderRow(kDeferredDecalPass).kind == 19)
        for (std::uint32_t i = 0; i < CDecalSet::kTextures; ++i) decals->SetResource(kDecalTextureResource + i, nullptr, nullptr);
    for (std::uint32_t i = CDecalSet::kTextures; i-- > 0;) ReleaseHeldObject(m_decalTextures[i]);
    m_decals.Clear();
}

void CClusteredShadingMgr::ReleaseResources() {
    if (m_volumeSystem != nullptr) {
        m_volumeSystem->SetInjectionShader(nullptr);
        m_volumeSystem->SetPropagationShader(nullptr);
    }
    ClearSceneSlots();
    ReleasePassShaders();
    ReleaseHeldObject(m_decalAssignment);
    ReleaseHeldObject(m_lightAssignment);
    ReleaseHeldObject(m_bufferClear);
    ReleaseHeldObject(m_occlusionComposite);
    // The stage goes with the resources it was loaded with.
    m_stagePermits = screenspace::SStagePermits{};
    CDeferredRenderingBase::ReleaseResources();
}

void CClusteredShadingMgr::ApplyView(std::uint32_t view) {
    CDeferredRenderingBase::ApplyView(view);
    // A stage that does not permit reflection or occlusion turns it off; the trace and
    // the occlusion take the view's record when they draw. A stage that inhibits the
    // propagation volume leaves the indirect light to its baked volume.
    if (m_stagePermits.exists) {
        if (m_stagePermits.reflection == 0) m_reflectionSwitch = kSwitchOff;
        if (m_stagePermits.occlusion == 0) m_ambientOcclusionSwitch = kSwitchOff;
        m_lpvEnabled = m_stagePermits.propagationInhibited == 0 ? 1 : 0;
    } else {
        m_lpvEnabled = 1;
    }
}

void CClusteredShadingMgr::ReleaseViewBindings() {
    if (fzgl::CShader* merge = m_passShaders[kReflectionMergePass]) merge->SetResource(6, nullptr, nullptr);
    CDeferredRenderingBase::ReleaseViewBindings();
}

bool CClusteredShadingMgr::LoadIrradianceVolume() {
    m_volumeDimensions[0] = m_volumeDimensions[1] = m_volumeDimensions[2] = 32.0f;
    m_volumeDimensions[3] = 1.0f;
    ReleaseHeldObject(m_irradianceVolume);
    if (m_irradianceData != nullptr) SystemHeapFree(m_irradianceData);
    m_irradianceData = nullptr;
    m_irradianceBytes = 0;
    // Without a stage the generated volume; a stage's own volume file is the stage's to
    // name (until it does, a stage has none and the propagation drives its indirect light).
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetStageId() != -1) return false;
    const std::uint32_t size = GetArchiveFileSize(kIrradianceVolumeFileId);
    void* data = size != 0 ? ReadArchiveFile(kIrradianceVolumeFileId, nullptr, 0, 0, nullptr) : nullptr;
    if (data == nullptr) return false;
    m_irradianceVolume = MakeTextureSet(data, size);
    SystemHeapFree(data);
    const fzgl::S_TEXTURE_BINDING* volume = m_irradianceVolume != nullptr ? m_irradianceVolume->Slot(0) : nullptr;
    if (volume == nullptr) return false;
    m_volumeDimensions[0] = volume->m_width;
    m_volumeDimensions[1] = volume->m_height;
    m_volumeDimensions[2] = volume->m_depth;
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    // The chunk's first eight bytes head its data: a shorter one is refused, the texture stays.
    if (!fzgl::FindUserChunk(*volume, 7, &payload, &bytes) || payload == nullptr || bytes < 8) return false;
    m_irradianceData = SystemHeapAllocAligned(16, bytes);
    if (m_irradianceData == nullptr) return false;
    std::memcpy(m_irradianceData, payload, bytes);
    m_irradianceBytes = bytes;
    // The engine's propagation parameter takes the data as its slot 0 once it has one.
    return true;
}

void CClusteredShadingMgr::SetPropagationParameters(const std::uint32_t values[16]) {
    if (values != nullptr) std::memcpy(m_propagationValues, values, sizeof m_propagationValues);
}

void CClusteredShadingMgr::SetPropagationInjection(const float values[3]) {
    if (values != nullptr) std::memcpy(m_injectionValues, values, sizeof m_injectionValues);
}

void CClusteredShadingMgr::RenderReflectiveShadowMaps(std::uint32_t view) {
    if (m_lpvEnabled == 0) return;
    (void)view;
    // The maps are drawn at this point of the view by the battle's shadow calls, which hold
    // the render manager whose lists the reflective-shadow-map renderer draws (the frame
    // source the passes read is the drawing side's read-only copy); nothing more here.
}

void CClusteredShadingMgr::UpdatePropagationVolume(std::uint32_t view) {
    const std::uint32_t setting = GameSettings().Get(SettingId::Shader);
    fzgl::CLPVParameter* engineVolume = fzgl::GetDefaultLPVParameter();
    if (setting == 2) {
        // The lowest shader quality reads no indirect light: the engine's volume goes off,
        // so a volume propagated under a higher setting is not read frozen where it was.
        if (engineVolume != nullptr) engineVolume->SetEnabled(false);
        m_lastPropagation = SPropagationStep{};
        m_lastPropagation.engineVolumeOff = 1;
        return;
    }
    // A setting raised from 2 reads the volume again.
    if (engineVolume != nullptr) engineVolume->SetEnabled(true);
    const float shaderScale = PropagationShaderScale(setting);
    const float c = AsFloat(m_propagationValues[2]) * shaderScale;
    SPropagationStep step;
    // The cascade's grid is 32 cubed, as the baked volume's default dimensions are.
    for (std::uint32_t i = 0; i < 3; ++i) step.extent[i] = c * m_volumeDimensions[i];
    step.extent[3] = 0.0f;
    if (m_lpvEnabled != 0) {
        step.steps = static_cast<std::uint32_t>(static_cast<float>(m_propagationValues[1] >> 16) * shaderScale);
        step.scaleA = shaderScale * AsFloat(m_propagationValues[5]);
        step.scaleB = shaderScale * AsFloat(m_propagationValues[7]);
        step.lastValue = m_volumeFilled != 0 ? AsFloat(m_propagationValues[8]) : 0.0f;
        step.propagated = 1;
        SPropagationDrive drive;
        std::memcpy(drive.extent, step.extent, sizeof drive.extent);
        drive.steps = step.steps;
        drive.scaleA = step.scaleA;
        drive.scaleB = step.scaleB;
        drive.lastValue = step.lastValue;
        drive.displacement = AsFloat(m_propagationValues[4]);
        drive.injectionScale = m_injectionValues[0];
        drive.injectionFirst = m_injectionValues[1];
        drive.injectionSecond = m_injectionValues[2];
        CLightPropagationVolumeSystem::SLightDescription light;
        CLightPropagationVolumeSystem::SPropagationDescription propagation;
        DescribePropagationDrive(drive, Matrix44{}, nullptr, &light, &propagation);
        step.displacement = light.displacement;
        step.fluxScale = light.fluxScale;
        step.weighting = light.weighting;
        step.occlusionA = propagation.occlusionA;
        step.occlusionB = propagation.occlusionB;
        step.occlusionAmplifier = propagation.occlusionAmplifier;
        // Clearing, injecting and propagating the cascade are the volume system's, with
        // pass shaders 72 and 73 attached.
        (void)RunPropagationFrame(m_volumeSystem, ScreenPassCamera(view), drive);
        m_volumeFilled = 1;
    }
    m_lastPropagation = step;
}

fzgl::CDX11HLComputeShader* CClusteredShadingMgr::GetComputeProgram(std::uint32_t item) const {
    switch (item) {
    case 0: return m_lightAssignment;
    case 2: return m_decalAssignment;
    case 5: return m_bufferClear;
    default: return nullptr;
    }
}

std::uint32_t CClusteredShadingMgr::GetPassShaderCount() const {
    std::uint32_t count = 0;
    for (const fzgl::CShader* shader : m_passShaders) count += shader != nullptr ? 1u : 0u;
    return count;
}
