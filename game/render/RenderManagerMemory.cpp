// The render manager's own memory beside the frame data: the update side's work buffers,
// the draw side's small pool and the stage model objects it hands out a frame, and the
// extraction of named entries the draw side runs in that pool.
#include "game/render/RenderManager.h"

#include "engine/core/MemoryHeap.h"
#include "engine/core/NameHash.h"
#include "engine/model/ModelRecords.h"
#include "game/render/DisplayListPublication.h"
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<const SStageModelPoolHooks*> g_stageModelHooks{nullptr};

// Names are hashed as the model data hashes its mesh names.
constexpr std::uint32_t kNameHashLimit = 33;

} // namespace

void SetStageModelPoolHooks(const SStageModelPoolHooks* hooks) {
    g_stageModelHooks.store(hooks, std::memory_order_release);
}

void CRenderManager::CreateStageModelPool() {
    const SStageModelPoolHooks* hooks = g_stageModelHooks.load(std::memory_order_acquire);
    if (hooks == nullptr || hooks->create == nullptr || hooks->destroy == nullptr || hooks->object == nullptr ||
        hooks->releaseResources == nullptr)
        return;
    m_stageModelBlock = hooks->create(kBuffers * kStageModelObjects);
    if (m_stageModelBlock != nullptr) m_stageModelHooks = hooks;
}

void CRenderManager::DestroyStageModelPool() {
    if (m_stageModelBlock != nullptr) m_stageModelHooks->destroy(m_stageModelBlock, kBuffers * kStageModelObjects);
    m_stageModelBlock = nullptr;
    m_stageModelHooks = nullptr;
    for (std::uint32_t& count : m_stageModelCounts) count = 0;
}

CStageModelObject* CRenderManager::AllocStageModelObject() {
    const std::int32_t b = WriteBufferIndex();
    if (b < 0 || m_stageModelBlock == nullptr) return nullptr;
    std::uint32_t& count = m_stageModelCounts[b];
    if (count >= kStageModelObjects) return nullptr;
    const std::uint32_t index = static_cast<std::uint32_t>(b) * kStageModelObjects + count;
    ++count;
    return m_stageModelHooks->object(m_stageModelBlock, index);
}

void CRenderManager::ResetStageModelPool() {
    if (m_stageModelBlock != nullptr) {
        for (std::uint32_t i = 0; i < kBuffers * kStageModelObjects; ++i)
            m_stageModelHooks->releaseResources(m_stageModelHooks->object(m_stageModelBlock, i));
    }
    for (std::uint32_t& count : m_stageModelCounts) count = 0;
}

void CRenderManager::CreateWorkMemory() {
    for (SFrameLinearBuffer& work : m_workBuffers) {
        auto* base = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kWorkBufferBytes));
        work = {base, 0, base != nullptr ? kWorkBufferBytes : 0};
    }
    m_poolBlock = SystemHeapAllocAligned(16, kPoolBytes);
    if (m_poolBlock == nullptr) return;
    m_pool = new (std::nothrow) fzgl::CMemoryAllocator;
    if (m_pool == nullptr) {
        SystemHeapFree(m_poolBlock);
        m_poolBlock = nullptr;
        return;
    }
    m_pool->Initialize(m_poolBlock, kPoolBytes, 4, 4, 16);
}

void CRenderManager::ReleaseWorkMemory() {
    if (m_pool != nullptr) {
        m_pool->Terminate();
        delete m_pool;
        m_pool = nullptr;
    }
    if (m_poolBlock != nullptr) SystemHeapFree(m_poolBlock);
    m_poolBlock = nullptr;
    for (SFrameLinearBuffer& work : m_workBuffers) {
        if (work.base != nullptr) SystemHeapFree(work.base);
        work = {};
    }
}

SFrameLinearBuffer* CRenderManager::GetUpdateFrameBuffer() {
    const std::int32_t b = WriteBufferIndex();
    return b < 0 ? nullptr : &m_workBuffers[b];
}

fzgl::IMemoryAllocator* CRenderManager::GetPool() const { return m_pool; }

bool CRenderManager::ExtractNamedEntries(std::uint32_t view, std::uint32_t category, const char* const* names,
                                         std::uint32_t count) {
    if (view >= kViews || category >= kNamedCategories || names == nullptr || count == 0 ||
        count > kMaxExtractedNames || m_pool == nullptr)
        return false;
    // The buffer the category draws read next.
    const std::int32_t drawing = ListDrawBuffer();
    if (drawing < 0) return false;
    std::uint32_t hashes[kMaxExtractedNames];
    for (std::uint32_t i = 0; i < count; ++i) hashes[i] = fzgl::HashName(names[i], kNameHashLimit);
    // The list moves its own entries: only the library that makes a kind's list knows
    // that kind's model objects.
    CDisplayListMgr::SDisplayListBase* list = GetCategoryList(view, category);
    return list != nullptr && list->ExtractNamedEntries(static_cast<std::uint32_t>(drawing), hashes, count, m_pool);
}
