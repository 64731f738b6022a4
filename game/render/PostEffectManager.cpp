/*
 * Builds and owns the tone-map parameter, its shader accessory and the post-effect packages in
 * m_pfx, behind one global manager. Both Create calls go through Restore, which drops what exists,
 * makes the tone map, hands it to m_pfx and then loads the packages. A display reset releases and
 * reloads only the packages, through hooks set when the global is created. The per-view calls pass
 * to m_pfx and give a fixed answer while no packages are loaded.
 */
#include "game/render/PostEffectManager.h"

#include "engine/core/Resource.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/core/System.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ToneMapAccessory.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/LogFile.h"

#include <cstring>
#include <new>

namespace {

CPostEffectManager* g_manager = nullptr;

// Null before the engine's system exists (nothing is made then).
fzgl::IMemoryAllocator* EngineHeap() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    return system != nullptr ? system->m_allocator : nullptr;
}

// Low byte first on any machine: 3 is stored as 03 00 00 00.
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

CPostEffectManager::~CPostEffectManager() { Term(); }

bool CPostEffectManager::CreateToneMap() {
    fzgl::IMemoryAllocator* heap = EngineHeap();
    if (heap == nullptr) return false;
    m_toneMap = fzgl::CToneMapParameter::Create(heap);
    if (m_toneMap == nullptr) return false;
    fzgl::RegisterAmbientOcclusionCreator();
    fzgl::RegisterToneMapCreator();
    // The accessory's record {"Type": 3, "Exposure": 1}: it fixes the engine's curve type
    // and exposure mode when nothing fixed them yet.
    std::uint8_t record[12 + 2 * 8] = {};
    // The 2 at byte 8 matches the two pairs of name hash and value that follow from byte 12; 12 +
    // 2 x 8 makes 28 bytes.
    Put32(record + 8, 2);
    Put32(record + 12, fzgl::ShaderNameHash("Type"));
    Put32(record + 16, 3);
    Put32(record + 20, fzgl::ShaderNameHash("Exposure"));
    Put32(record + 24, 1);
    fzgl::CShaderAccessoryCreator* creator = fzgl::CShaderAccessoryCreator::First();
    while (creator != nullptr && std::strcmp(creator->m_name, "ToneMap") != 0) creator = creator->m_next;
    const fzgl::S_ALLOC_INFO info{0, 0, 0};
    // With no creator named ToneMap, or no memory, the accessory is left out and the function
    // still succeeds.
    if (creator != nullptr) m_accessoryMemory = heap->AllocAligned(creator->GetAccessorySize(record), 16, info);
    if (m_accessoryMemory != nullptr) {
        m_accessory = creator->Construct(m_accessoryMemory, record);
        if (m_accessory != nullptr) (void)m_accessory->GetSharedResource(heap);
    }
    fzgl::InstallDefaultToneMapParameter(m_toneMap);
    return true;
}

bool CPostEffectManager::Create() { return Restore(nullptr); }

bool CPostEffectManager::CreateFromBytes(const SPfxPackageBytes& bytes) { return Restore(&bytes); }

bool CPostEffectManager::Restore(const SPfxPackageBytes* bytes) {
    Term();
    if (!CreateToneMap()) return false;
    m_fromBytes = bytes != nullptr ? 1 : 0;
    if (bytes != nullptr) m_bytes = *bytes;
    m_pfx.SetToneMapParameter(m_toneMap);
    const bool ok = bytes != nullptr ? m_pfx.InitFromBytes(*bytes) : m_pfx.Init();
    // The tone map made above stays installed after this failure, with m_created 0;
    // ResetFrameParams then sets its values and Term releases it.
    if (!ok) return false;
    if (m_toneMap->m_white != CFZGLPfxManager::kWhitePoint) m_toneMap->SetWhite(CFZGLPfxManager::kWhitePoint);
    m_created = 1;
    // The option flags the packages took from the settings as they were bound.
    LogPrintf(GetLog(),
              "Post Effect Manager : final and mid-frame packages loaded for 2 views, %u blur-weight textures (depth of "
              "field %s, FXAA %s, light shafts %s)\n",
              m_pfx.BlurWeightTextureCount(), m_pfx.DepthOfFieldBound() ? "on" : "off", m_pfx.FxaaBound() ? "on" : "off",
              m_pfx.LightShaftsBound() ? "on" : "off");
    return true;
}

void CPostEffectManager::Term() {
    // m_pfx lets go of the tone map before its reference is released. Pointers are set to null
    // along the way, so Term can run again.
    m_pfx.ReleaseResources();
    m_pfx.SetToneMapParameter(nullptr);
    if (fzgl::GetDefaultToneMapParameter() == m_toneMap && m_toneMap != nullptr) fzgl::InstallDefaultToneMapParameter(nullptr);
    // The accessory was constructed in memory allocated apart, so its destructor is called by
    // hand. The memory is tested separately because it exists without an accessory when Construct
    // gave null.
    if (m_accessory != nullptr) m_accessory->~CShaderAccessory();
    m_accessory = nullptr;
    if (m_accessoryMemory != nullptr) EngineHeap()->Free(m_accessoryMemory); // made only with the heap
    m_accessoryMemory = nullptr;
    if (m_toneMap != nullptr) fzgl::ReleaseRefLocked(m_toneMap);
    m_toneMap = nullptr;
    m_created = 0;
}

void CPostEffectManager::ReleaseForReset() {
    // m_created stays 1, which is how RestoreAfterReset knows there is something to reload.
    if (m_created) m_pfx.ReleaseResources();
}

// A failed reload is not reported and m_created stays 1; the view methods ask IsInitialised before
// they use the packages.
void CPostEffectManager::RestoreAfterReset() {
    if (!m_created) return;
    m_pfx.ReleaseResources();
    m_pfx.SetAllocator(nullptr);
    (void)(m_fromBytes ? m_pfx.InitFromBytes(m_bytes) : m_pfx.Init());
    m_pfx.BindSceneInputs();
}

void CPostEffectManager::BindSceneInputs() { m_pfx.BindSceneInputs(); }

void CPostEffectManager::ResetFrameParams() {
    // Only the case without packages gets the neutral 1 for white and exposure; with packages both
    // values are left as they are.
    if (m_pfx.IsInitialised() || m_toneMap == nullptr) return;
    if (m_toneMap->m_white != 1.0f) m_toneMap->SetWhite(1.0f);
    if (m_toneMap->m_exposure != 1.0f) m_toneMap->SetExposure(1.0f);
}

// Without packages the view may still begin, so the answer is true, whereas RunPackage answers
// false.
bool CPostEffectManager::BeginView(std::uint32_t view) { return !m_pfx.IsInitialised() || m_pfx.BeginView(view); }

void CPostEffectManager::EndView(std::uint32_t view) {
    if (m_pfx.IsInitialised()) (void)m_pfx.EndView(view);
}

bool CPostEffectManager::RunPackage(std::uint32_t slot, std::uint32_t view) {
    if (!m_pfx.IsInitialised() || view >= CFZGLPfxManager::kViews) return false;
    const std::int32_t previous = m_pfx.CurrentSlot(view);
    // Current only for the run: the earlier slot is put back even when the run fails.
    m_pfx.SetCurrentSlot(view, static_cast<std::int32_t>(slot));
    const bool ran = m_pfx.RunPackage(slot, view);
    m_pfx.SetCurrentSlot(view, previous);
    return ran;
}

CPostEffectManager* GetPostEffectManager() { return g_manager; }

namespace {
void ReleaseGlobalForReset() {
    if (g_manager != nullptr) g_manager->ReleaseForReset();
}
void RebuildGlobalAfterReset() {
    if (g_manager == nullptr) return;
    g_manager->RestoreAfterReset();
    g_manager->BindSceneInputs();
}
} // namespace

CPostEffectManager* CreatePostEffectManager() {
    if (g_manager == nullptr) g_manager = new (std::nothrow) CPostEffectManager;
    // The manager comes back without packages when new; Create or CreateFromBytes loads them.
    if (g_manager != nullptr) SetPostEffectDisplayHooks(&ReleaseGlobalForReset, &RebuildGlobalAfterReset);
    return g_manager;
}

void DestroyPostEffectManager() {
    // Unhooked first, so that no reset calls into a manager being deleted. The counts are logged
    // before the delete because they live in it.
    SetPostEffectDisplayHooks(nullptr, nullptr);
    if (g_manager != nullptr && g_manager->IsCreated()) {
        const CFZGLPfxManager& pfx = g_manager->Pfx();
        LogPrintf(GetLog(), "Post Effect Manager : %llu package runs, %llu luminance read-backs, view 0 luminance %.4f\n",
                  static_cast<unsigned long long>(pfx.PackageRuns()),
                  static_cast<unsigned long long>(pfx.LuminanceReads()), static_cast<double>(pfx.GetMeasuredLuminance(0)));
    }
    delete g_manager;
    g_manager = nullptr;
}

void PublishPostEffectFrame(SRenderFrameData& frame) {
    if (g_manager != nullptr) g_manager->Pfx().PublishFrame(frame);
}
