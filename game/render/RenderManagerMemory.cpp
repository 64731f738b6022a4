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
constexpr fzgl::S_ALLOC_INFO kPoolAlloc{44, 0, 0};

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

template <class T>
bool CRenderManager::ExtractNamedEntriesOf(std::uint32_t view, std::uint32_t category, const std::uint32_t* hashes,
                                           std::uint32_t count, std::uint32_t b) {
    CDisplayListMgr::SDisplayList<T>* list = GetCategoryListOf<T>(view, category);
    if (list == nullptr || list->opaqueEntries[b] == nullptr || list->opaqueCount[b] == 0) return false;
    using Entry = typename CDisplayListMgr::SDisplayList<T>::Entry;
    // The entries lie in the draw buffer's own display memory, which the draw side holds
    // while its frame is open: reordering them there is the extraction.
    auto* entries = const_cast<Entry*>(list->opaqueEntries[b]);
    const std::uint32_t total = list->opaqueCount[b];
    // The row of the entry's mesh name, or count for none (an entry without a mesh has
    // no name).
    const auto rowOf = [&](const Entry& e) {
        const fzgl::S_MODEL_MESH* mesh = PrimSetMeshOf(e);
        std::uint32_t r = 0;
        while (mesh != nullptr && r < count && hashes[r] != mesh->nameHash) ++r;
        return mesh != nullptr ? r : count;
    };
    const auto sameKey = [](const Entry& a, const Entry& e) {
        const fzgl::S_MODEL_MESH* x = PrimSetMeshOf(a);
        const fzgl::S_MODEL_MESH* y = PrimSetMeshOf(e);
        return x == nullptr ? y == nullptr : y != nullptr && x->nameHash == y->nameHash;
    };

    struct SRow {
        std::uint32_t first, matches;
    };
    auto* rows = static_cast<SRow*>(m_pool->Alloc(sizeof(SRow) * count, kPoolAlloc));
    if (rows == nullptr) return false;
    for (std::uint32_t r = 0; r < count; ++r) rows[r] = {total, 0};
    // A run of equal names is looked up once, at its first entry.
    std::uint32_t matches = 0;
    std::uint32_t row = count;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (i == 0 || !sameKey(entries[i - 1], entries[i])) {
            row = rowOf(entries[i]);
            if (row < count && rows[row].first == total) rows[row].first = i;
        }
        if (row == count) continue;
        ++rows[row].matches;
        ++matches;
    }
    if (matches == 0) {
        m_pool->Free(rows);
        return false;
    }
    auto* gathered = static_cast<Entry*>(m_pool->Alloc(sizeof(Entry) * matches, kPoolAlloc));
    if (gathered == nullptr) {
        m_pool->Free(rows);
        return false;
    }
    // Row by row from its first run, each row's entries in their order; then the others
    // packed to the front in theirs, and the gathered ones behind them.
    std::uint32_t taken = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        for (std::uint32_t i = rows[r].first; i < total && rows[r].matches != 0; ++i)
            if (rowOf(entries[i]) == r) gathered[taken++] = entries[i];
    }
    std::uint32_t packed = 0;
    for (std::uint32_t i = 0; i < total; ++i)
        if (rowOf(entries[i]) == count) entries[packed++] = entries[i];
    std::memcpy(static_cast<void*>(entries + packed), gathered, sizeof(Entry) * taken);
    list->opaqueCount[b] = packed;
    list->extraEntries[b] = entries + packed;
    list->extraCount[b] = taken;
    m_pool->Free(gathered);
    m_pool->Free(rows);
    return true;
}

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
    const auto b = static_cast<std::uint32_t>(drawing);
    switch (GetCategoryKind(category)) {
    case ECategoryKind::kMainModel: return ExtractNamedEntriesOf<CVeskMainModelObject>(view, category, hashes, count, b);
    case ECategoryKind::kStageModel: return ExtractNamedEntriesOf<CStageModelObject>(view, category, hashes, count, b);
    case ECategoryKind::kStageCloth:
        return ExtractNamedEntriesOf<CStageClothModelObject>(view, category, hashes, count, b);
    case ECategoryKind::kClothHair:
        return ExtractNamedEntriesOf<fzgl::CClothHairModelObject>(view, category, hashes, count, b);
    }
    return false;
}
