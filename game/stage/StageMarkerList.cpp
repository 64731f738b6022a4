/*
 * Keeps one list object on the system heap that says which marker points are active. The flags in
 * m_active are the source and m_indices with m_count are derived from them, so Load and SetActive
 * both end in Rebuild. Coordinates are never stored here: GetPosition reads them from the battle
 * at the moment of the call.
 */
#include "game/stage/StageMarkerList.h"

#include "game/battle/Battle.h"
#include "source/system/SystemHeap.h"

#include <new>

static_assert(CBattle::kMarkerPointsAt + CStageMarkerList::kPoints * CBattle::kMarkerPointBytes <= CBattle::kAreaGroupTableSize,
              "the point records lie inside the area group table");

namespace {
CStageMarkerList* g_markerList = nullptr;

// The battle's point record (x, y, z as i32 in its area group table); without a battle
// the empty record.
void ReadPoint(std::uint32_t point, std::int32_t out[3]) {
    // Zeroed before the checks, so a missing battle yields a point that Load takes as inactive.
    out[0] = out[1] = out[2] = 0;
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || point >= CStageMarkerList::kPoints) return;
    for (std::uint32_t i = 0; i < 3; ++i) out[i] = battle->GetMarkerPointWord(point, i);
}
} // namespace

CStageMarkerList::CStageMarkerList() { Clear(); }

void CStageMarkerList::Clear() {
    m_spare = -1;
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        m_indices[i] = -1;
        m_active[i] = 0;
    }
    m_count = 0;
}

// A second call keeps the object but Init empties it, so Load has to run again afterwards.
void CStageMarkerList::Create() {
    if (g_markerList == nullptr) {
        void* memory = SystemHeapAllocAligned(16, sizeof(CStageMarkerList));
        if (memory == nullptr) return;
        g_markerList = new (memory) CStageMarkerList;
    }
    g_markerList->Init();
}

void CStageMarkerList::Destroy() {
    if (g_markerList == nullptr) return;
    g_markerList->Term();
    g_markerList->~CStageMarkerList();
    SystemHeapFree(g_markerList);
    g_markerList = nullptr;
}

CStageMarkerList* CStageMarkerList::Get() { return g_markerList; }

void CStageMarkerList::Init() {
    // Gives back the block of an earlier Init, which would otherwise leak.
    Term();
    m_block = SystemHeapAllocAligned(16, kBlockBytes);
    if (m_block != nullptr) m_allocator.Initialize(m_block, kBlockBytes, 4, 4, 16);
    m_alternateLighting.store(0, std::memory_order_relaxed);
}

void CStageMarkerList::Term() {
    if (m_block != nullptr) {
        m_allocator.Terminate();
        SystemHeapFree(m_block);
        m_block = nullptr;
    }
    Clear();
}

void CStageMarkerList::Load() {
    for (std::uint32_t point = 0; point < kPoints; ++point) {
        std::int32_t xyz[3];
        ReadPoint(point, xyz);
        // The height is ignored: (0, 50, 0) stays inactive, while (0, 0, -3) becomes active.
        m_active[point] = xyz[0] != 0 || xyz[2] != 0 ? 1 : 0;
    }
    Rebuild();
}

// With points 3, 7 and 20 active the entries are 3, 7, 20, then -1 to the end, and the count is 3.
// Switching 7 off moves 20 from position 2 to 1, so a list position is valid only until the next
// change.
void CStageMarkerList::Rebuild() {
    m_count = 0;
    for (std::int32_t& index : m_indices) index = -1;
    for (std::uint32_t point = 0; point < kPoints; ++point)
        if (m_active[point] != 0) m_indices[m_count++] = static_cast<std::int32_t>(point);
}

void CStageMarkerList::SetActive(std::uint32_t point, bool on) {
    if (g_markerList == nullptr || point >= kPoints) return;
    g_markerList->m_active[point] = on ? 1 : 0;
    g_markerList->Rebuild();
}

std::int32_t CStageMarkerList::GetCount() { return g_markerList != nullptr ? g_markerList->m_count : 0; }

std::int32_t CStageMarkerList::GetIndex(std::int32_t k) {
    if (g_markerList == nullptr || k < 0 || k >= static_cast<std::int32_t>(kPoints)) return -1;
    return g_markerList->m_indices[k];
}

// w tells the cases apart: an empty entry gives w 0, while an active point without a battle gives
// (0, 0, 0, 1).
Vector4 CStageMarkerList::GetPosition(std::int32_t k) const {
    if (k < 0 || k >= static_cast<std::int32_t>(kPoints) || m_indices[k] < 0) return {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t xyz[3];
    ReadPoint(static_cast<std::uint32_t>(m_indices[k]), xyz);
    return {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]), 1.0f};
}
