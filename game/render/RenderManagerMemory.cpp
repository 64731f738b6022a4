// The render manager's own memory beside the frame data: the update side's work buffers,
// the draw side's small pool and the stage model objects it hands out a frame, and the
// extraction of named entries the draw side runs in that pool.
#include "game/render/RenderManager.h"

#include "engine/core/MemoryHeap.h"
#include "platform/Assert.h"
#include "engine/core/NameHash.h"
#include "engine/model/ModelRecords.h"
#include "game/render/DisplayListPublication.h"
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Holds the caller's pointer, not a copy of the table, so the table must outlive every pool made
// from it.
std::atomic<const SStageModelPoolHooks*> g_stageModelHooks{nullptr};

// Names are hashed as the model data hashes its mesh names.
constexpr std::uint32_t kNameHashLimit = 33;
// Shared by the display blocks taken from the sub-heap and by the entries extracted into the small
// pool.
constexpr fzgl::S_ALLOC_INFO kPoolAlloc{44, 0, 0};

} // namespace

void SetStageModelPoolHooks(const SStageModelPoolHooks* hooks) {
    g_stageModelHooks.store(hooks, std::memory_order_release);
}

// Makes no pool unless all four hooks are present, so the other pool methods call them without
// testing each. Without a pool AllocStageModelObject returns null.
void CRenderManager::CreateStageModelPool() {
    const SStageModelPoolHooks* hooks = g_stageModelHooks.load(std::memory_order_acquire);
    if (hooks == nullptr || hooks->create == nullptr || hooks->destroy == nullptr || hooks->object == nullptr ||
        hooks->releaseResources == nullptr)
        return;
    m_stageModelBlock = hooks->create(kBuffers * kStageModelObjects);
    // The table is kept beside the block it made. A later SetStageModelPoolHooks therefore can't
    // lead to the block being destroyed through another table, and a non-null block implies
    // non-null hooks.
    if (m_stageModelBlock != nullptr) m_stageModelHooks = hooks;
}

void CRenderManager::DestroyStageModelPool() {
    if (m_stageModelBlock != nullptr) m_stageModelHooks->destroy(m_stageModelBlock, kBuffers * kStageModelObjects);
    m_stageModelBlock = nullptr;
    m_stageModelHooks = nullptr;
    for (std::uint32_t& count : m_stageModelCounts) count = 0;
}

// Each frame buffer owns a run of kStageModelObjects objects in the one block, and its count says
// how many are handed out. There is no giving back of a single object; the count is reset as a
// whole. Null means that no buffer is being written, there is no pool, or the run is used up.
CStageModelObject* CRenderManager::AllocStageModelObject() {
    const std::int32_t b = WriteBufferIndex();
    if (b < 0 || m_stageModelBlock == nullptr) return nullptr;
    std::uint32_t& count = m_stageModelCounts[b];
    if (count >= kStageModelObjects) return nullptr;
    // For buffer 2 with 5 objects already out, the index is 2 * kStageModelObjects + 5.
    const std::uint32_t index = static_cast<std::uint32_t>(b) * kStageModelObjects + count;
    ++count;
    return m_stageModelHooks->object(m_stageModelBlock, index);
}

void CRenderManager::ResetStageModelPool() {
    if (m_stageModelBlock != nullptr) {
        // Goes over the whole block and not just the counted objects, since a count tells nothing
        // about objects handed out before it was last reset.
        for (std::uint32_t i = 0; i < kBuffers * kStageModelObjects; ++i)
            m_stageModelHooks->releaseResources(m_stageModelHooks->object(m_stageModelBlock, i));
    }
    for (std::uint32_t& count : m_stageModelCounts) count = 0;
}

void CRenderManager::CreateWorkMemory() {
    for (SFrameLinearBuffer& work : m_workBuffers) {
        auto* base = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kWorkBufferBytes));
        // A failed allocation leaves a null base with a size of 0, so the descriptor never claims
        // room that isn't there.
        work = {base, 0, base != nullptr ? kWorkBufferBytes : 0};
    }
    m_poolBlock = SystemHeapAllocAligned(16, kPoolBytes);
    if (m_poolBlock == nullptr) return;
    m_pool = new (std::nothrow) fzgl::CMemoryAllocator;
    if (m_pool == nullptr) {
        // The block is useless without its allocator, so it goes back at once. After this method
        // m_pool and m_poolBlock are either both set or both null.
        SystemHeapFree(m_poolBlock);
        m_poolBlock = nullptr;
        return;
    }
    m_pool->Initialize(m_poolBlock, kPoolBytes, 4, 4, 16);
}

// The allocator is shut down before the block it manages is freed. Every pointer is cleared, so a
// second call finds nothing to do; Init depends on that, as it runs Terminate first.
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

void CRenderManager::AllocDeviceFrameBuffers() {
    fzgl::IMemoryAllocator* subHeap = SystemHeap::GetSubHeapAllocator();
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        // Locked anew for each buffer, so the frame lock is released between the allocations.
        // Buffers that already have a block are skipped, which lets a repeated call fill only the
        // missing ones.
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (m_displayBlocks[b] != nullptr) continue;
        void* block = subHeap != nullptr ? subHeap->Alloc(kDisplayBufferBytes, kPoolAlloc) : nullptr;
        // Recorded before the fallback below, because afterwards a non-null block no longer tells
        // which heap it came from, and FreeDisplayBuffersLocked must return it to the right one.
        m_displayFromSubHeap[b] = block != nullptr;
        if (block == nullptr) block = SystemHeapAllocAligned(16, kDisplayBufferBytes);
        m_displayBlocks[b] = block;
        // A buffer the update side holds keeps its descriptor until it is taken again.
        if (m_writing != static_cast<std::int32_t>(b)) LayDisplayBufferLocked(b);
    }
}

void CRenderManager::ReleaseDisplayBuffers() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    // Neither side may hold a buffer here, since the memory behind all of them goes away.
    OVT_ASSERT(m_writing < 0 && m_drawing < 0);
    FreeDisplayBuffersLocked();
}

// The caller holds m_frameLock. References into a block are dropped first, then the block is
// freed, then the descriptor is laid again.
void CRenderManager::FreeDisplayBuffersLocked() {
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        // What the buffer published pointed into the memory going away.
        m_drawListCopies[b] = SDrawListCopy{};
        m_palettes[b] = nullptr;
        for (auto& lists : m_publishedLists)
            for (auto& list : lists) list.Clear(b);
        for (auto& lists : m_categoryLists)
            for (CDisplayListMgr::SDisplayListBase* list : lists)
                if (list != nullptr) list->Clear(b);
        if (m_displayBlocks[b] != nullptr) {
            if (m_displayFromSubHeap[b]) SystemHeap::GetSubHeapAllocator()->Free(m_displayBlocks[b]);
            else SystemHeapFree(m_displayBlocks[b]);
        }
        m_displayBlocks[b] = nullptr;
        m_displayFromSubHeap[b] = false;
        // Comes after the block pointer and the heap flag are cleared, so the descriptor is laid
        // for a buffer without memory.
        LayDisplayBufferLocked(b);
    }
}

bool CRenderManager::HasDeviceFrameBuffers() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    // True as soon as one buffer has a block, so it doesn't promise all of them. The indices are
    // written out and must follow any change of kBuffers.
    return m_displayBlocks[0] != nullptr || m_displayBlocks[1] != nullptr || m_displayBlocks[2] != nullptr;
}

// Null while the update side holds no buffer, so callers have to test the result.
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
    // A fixed array on the stack; the check of count against kMaxExtractedNames above keeps the
    // loop inside it.
    std::uint32_t hashes[kMaxExtractedNames];
    for (std::uint32_t i = 0; i < count; ++i) hashes[i] = fzgl::HashName(names[i], kNameHashLimit);
    // Each list extracts as its own kind.
    CDisplayListMgr::SDisplayListBase* list = GetCategoryList(view, category);
    return list != nullptr && list->ExtractNamed(static_cast<std::uint32_t>(drawing), hashes, count, m_pool, kPoolAlloc);
}
