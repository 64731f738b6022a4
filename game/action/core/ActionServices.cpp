#include "game/action/core/ActionServices.h"

#include "engine/model/ik/FbIkModule.h"
#include "source/system/SystemHeap.h"

#include <atomic>

namespace {
std::atomic<ActionServiceTrace> g_actionServiceTrace{nullptr};
} // namespace

void SetActionServiceTrace(ActionServiceTrace trace) { g_actionServiceTrace.store(trace); }
void TraceActionService(const char* call) {
    if (ActionServiceTrace trace = g_actionServiceTrace.load()) trace(call);
}

CVeskModelResourceCache::CVeskModelResourceCache(const char* name) : m_name(name) { TraceActionService(m_name); }
CVeskModelResourceCache::~CVeskModelResourceCache() { TraceActionService(m_name); }

CVeskModelSystem::CVeskModelSystem() { TraceActionService("CVeskModelSystem"); }
CVeskModelSystem::~CVeskModelSystem() { TraceActionService("~CVeskModelSystem"); }
void CVeskModelSystem::Init() { TraceActionService("CVeskModelSystem::Init"); }
void CVeskModelSystem::Reset() {
    m_currentFrame = nullptr;
    m_frameIndex = 0;
    TraceActionService("CVeskModelSystem::Reset");
}
void CVeskModelSystem::BeginFrame() {
    m_frameIndex = (m_frameIndex + 1) % 3;
    TraceActionService("CVeskModelSystem::BeginFrame");
}
void CVeskModelSystem::DispatchModelObjects(std::uint32_t mode) {
    TraceActionService(mode == 0 ? "CVeskModelSystem::Dispatch0" : "CVeskModelSystem::Dispatch1");
}
void CVeskModelSystem::SwapChannels() { TraceActionService("CVeskModelSystem::SwapChannels"); }
void CVeskModelSystem::SecondDispatch() { TraceActionService("CVeskModelSystem::SecondDispatch"); }
void CVeskModelSystem::FinalSteps(std::uint32_t /*mode*/) { TraceActionService("CVeskModelSystem::FinalSteps"); }
void CVeskModelSystem::RenderBufferSteps() { TraceActionService("CVeskModelSystem::RenderBufferSteps"); }
void CVeskModelSystem::ReleasePendingModelObjects() { TraceActionService("CVeskModelSystem::ReleasePending"); }
void CVeskModelSystem::ReleaseAllPendingModelObjects() {
    TraceActionService("CVeskModelSystem::ReleaseAllPending");
}
std::uint64_t CVeskModelSystem::StepDeferredReleases() {
    TraceActionService("CVeskModelSystem::StepDeferredReleases");
    return 0;
}
void CVeskModelSystem::SetupWorkArea(std::uint32_t buffers, std::uint32_t entries) {
    m_workBuffers = buffers;
    m_workEntries = entries;
    TraceActionService("CVeskModelSystem::SetupWorkArea");
}
void CVeskModelSystem::ReleaseWorkArea() {
    m_workBuffers = m_workEntries = 0;
    TraceActionService("CVeskModelSystem::ReleaseWorkArea");
}

CVeskOcShader::CVeskOcShader() { TraceActionService("CVeskOcShader"); }
CVeskOcShader::~CVeskOcShader() { TraceActionService("~CVeskOcShader"); }
void CVeskOcShader::InitFirst() { TraceActionService("CVeskOcShader::InitFirst"); }
void CVeskOcShader::InitSecond() { TraceActionService("CVeskOcShader::InitSecond"); }
void CVeskOcShader::SetShaderParameter() { TraceActionService("CVeskOcShader::SetShaderParameter"); }
void CVeskOcShader::Reset() { TraceActionService("CVeskOcShader::Reset"); }
void CVeskOcShader::PrepareDraw() { TraceActionService("CVeskOcShader::PrepareDraw"); }
void CVeskOcShader::ReleaseDraw() { TraceActionService("CVeskOcShader::ReleaseDraw"); }
void CVeskOcShader::FrameStep() { TraceActionService("CVeskOcShader::FrameStep"); }
void CVeskOcShader::RecordPassLists(std::uint32_t) { TraceActionService("CVeskOcShader::RecordPassLists"); }
void CVeskOcShader::SubmitPassLists(std::uint32_t) { TraceActionService("CVeskOcShader::SubmitPassLists"); }
void CVeskOcShader::AddDrawEntries(std::int32_t, std::int32_t, std::int32_t) {
    TraceActionService("CVeskOcShader::AddDrawEntries");
}
void CVeskOcShader::DrawPass0(std::uint32_t, std::uint32_t flag) {
    TraceActionService(flag == 0 ? "CVeskOcShader::DrawPass0" : "CVeskOcShader::DrawPass0(1)");
}
void CVeskOcShader::DrawPass1(std::uint32_t) { TraceActionService("CVeskOcShader::DrawPass1"); }
void CVeskOcShader::DrawPass2(std::uint32_t, bool second) {
    TraceActionService(second ? "CVeskOcShader::DrawPass2B" : "CVeskOcShader::DrawPass2A");
}
void CVeskOcShader::DrawPass3(std::uint32_t) { TraceActionService("CVeskOcShader::DrawPass3"); }
void CVeskOcShader::PreparePass4(std::uint32_t) { TraceActionService("CVeskOcShader::PreparePass4"); }
void CVeskOcShader::DrawPass4(std::uint32_t) { TraceActionService("CVeskOcShader::DrawPass4"); }

CVeskFbIkSolverArea::CVeskFbIkSolverArea() { TraceActionService("CVeskFbIkSolverArea"); }
CVeskFbIkSolverArea::~CVeskFbIkSolverArea() {
    ReleaseEngineArena();
    TraceActionService("~CVeskFbIkSolverArea");
}
void CVeskFbIkSolverArea::Init() {
    ReleaseEngineArena();
    m_engineBlock = SystemHeap::Alloc(16, kEngineArenaBytes, true);
    if (m_engineBlock != nullptr) {
        m_engine.Initialize(m_engineBlock, kEngineArenaBytes, 4, 4, 16);
        fzgl::FbIkInitialize(&m_engine);
        if (!m_engineRegistered) {
            fzgl::FbIkSetWorkAllocator(&m_engine);
            m_engineRegistered = true;
        }
    }
    TraceActionService("CVeskFbIkSolverArea::Init");
}
void CVeskFbIkSolverArea::Reset() {
    ReleaseEngineArena();
    TraceActionService("CVeskFbIkSolverArea::Reset");
}
fzgl::IMemoryAllocator* CVeskFbIkSolverArea::GetEngineAllocator() {
    return m_engineBlock != nullptr ? &m_engine : nullptr;
}
void CVeskFbIkSolverArea::ReleaseEngineArena() {
    if (m_engineRegistered) {
        fzgl::FbIkTerminate();
        // The engine's end leaves its allocator set; the arena is about to go, so the IK
        // falls back to the system's rather than allocating from freed memory.
        fzgl::FbIkSetWorkAllocator(nullptr);
        m_engineRegistered = false;
    }
    if (m_engineBlock != nullptr) {
        m_engine.Terminate();
        SystemHeap::Free(m_engineBlock, true);
        m_engineBlock = nullptr;
    }
}

CVeskDamageCollisionList::CVeskDamageCollisionList() { TraceActionService("CVeskDamageCollisionList"); }
CVeskDamageCollisionList::~CVeskDamageCollisionList() { TraceActionService("~CVeskDamageCollisionList"); }
void CVeskDamageCollisionList::Reset() {
    m_exclusionCount = 0;
    TraceActionService("CVeskDamageCollisionList::Reset");
}
void CVeskDamageCollisionList::Step() { TraceActionService("CVeskDamageCollisionList::Step"); }
void CVeskDamageCollisionList::DispatchContact(const std::int32_t*, const float*) {
    TraceActionService("CVeskDamageCollisionList::DispatchContact");
}
void CVeskDamageCollisionList::AddExclusion(std::int32_t a, std::int32_t b) {
    if (m_exclusionCount >= kExclusionCapacity) return;
    m_exclusions[m_exclusionCount][0] = a;
    m_exclusions[m_exclusionCount][1] = b;
    ++m_exclusionCount;
}
bool CVeskDamageCollisionList::IsExcluded(std::int32_t a, std::int32_t b) const {
    if (a == b) return true;
    for (std::uint32_t i = 0; i < m_exclusionCount; ++i) {
        const std::int32_t x = m_exclusions[i][0];
        const std::int32_t y = m_exclusions[i][1];
        if ((x == a && y == b) || (x == b && y == a)) return true;
    }
    return false;
}

CVeskCollideDamageManager::CVeskCollideDamageManager() { TraceActionService("CVeskCollideDamageManager"); }
CVeskCollideDamageManager::~CVeskCollideDamageManager() { TraceActionService("~CVeskCollideDamageManager"); }
void CVeskCollideDamageManager::Init() { TraceActionService("CVeskCollideDamageManager::Init"); }
void CVeskCollideDamageManager::Reset() { TraceActionService("CVeskCollideDamageManager::Reset"); }
void CVeskCollideDamageManager::Update() { TraceActionService("CVeskCollideDamageManager::Update"); }
void CVeskCollideDamageManager::RequestImpact(const void*, const float*, std::int32_t) {
    TraceActionService("CVeskCollideDamageManager::RequestImpact");
}
void CVeskCollideDamageManager::AddFilterValue(std::int32_t value) {
    if (m_filterCount < kFilterCapacity) m_filter[m_filterCount++] = value;
}
void CVeskCollideDamageManager::ClearFilterValues() {
    for (std::int32_t& value : m_filter) value = -1;
    m_filterCount = 0;
}

CVeskResourceLoader::CVeskResourceLoader() { TraceActionService("CVeskResourceLoader"); }
CVeskResourceLoader::~CVeskResourceLoader() { TraceActionService("~CVeskResourceLoader"); }
void CVeskResourceLoader::DestroyMembers() { TraceActionService("CVeskResourceLoader::DestroyMembers"); }
void CVeskResourceLoader::Reset() {
    m_busy = 0;
    m_phase = 0;
    m_hold = 0;
    for (std::uint32_t& flags : m_groupFlags) flags = 0;
    TraceActionService("CVeskResourceLoader::Reset");
}
void CVeskResourceLoader::Step() { TraceActionService("CVeskResourceLoader::Step"); }
void CVeskResourceLoader::RunStep(const char* step) { TraceActionService(step); }

CVeskFamilyModelRscMgr::CVeskFamilyModelRscMgr() { TraceActionService("CVeskFamilyModelRscMgr"); }
CVeskFamilyModelRscMgr::~CVeskFamilyModelRscMgr() { TraceActionService("~CVeskFamilyModelRscMgr"); }
void CVeskFamilyModelRscMgr::Reset() { TraceActionService("CVeskFamilyModelRscMgr::Reset"); }

CVeskModelTextureRscInfoMgr::CVeskModelTextureRscInfoMgr() { TraceActionService("CVeskModelTextureRscInfoMgr"); }
CVeskModelTextureRscInfoMgr::~CVeskModelTextureRscInfoMgr() {
    TraceActionService("~CVeskModelTextureRscInfoMgr");
}
void CVeskModelTextureRscInfoMgr::Setup() { TraceActionService("CVeskModelTextureRscInfoMgr::Setup"); }
void CVeskModelTextureRscInfoMgr::SceneSetup() { TraceActionService("CVeskModelTextureRscInfoMgr::SceneSetup"); }
