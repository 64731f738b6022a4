#include "game/action/model/PrimSetDisplayList.h"

#include "engine/model/ModelData.h"
#include "game/action/model/MainModelObject.h"

#include <algorithm>
#include <new>

namespace {

// The mesh group the object poses: its meshes, opaque ones first.
const fzgl::S_MODEL_MESH_GROUP* PrimSetGroupOf(const CVeskMainModelObject* object) {
    if (object == nullptr || object->modelData == nullptr) return nullptr;
    return object->modelData->SkeletonGroup(object->skeletonIndex);
}

// A mesh whose slot lies past the count arrays (a shader slot left unresolved) counts in
// the last run; the drawer finds no shader for it there and skips it.
std::uint32_t PrimSetSlotOf(const fzgl::S_MODEL_MESH* mesh, std::uint16_t slotBase) {
    return std::min<std::uint32_t>(std::uint32_t{mesh->shaderIndex} + slotBase, CPrimSetDisplayList::kSlots - 1);
}

} // namespace

bool CPrimSetDisplayList::Create(std::uint32_t buckets, std::uint32_t entries, std::uint32_t states) {
    Destroy();
    // The layer scale is 1 / (buckets - 1): one bucket has no scale.
    if (buckets < 2 || entries == 0 || states == 0) return false;
    m_entries.reset(new (std::nothrow) SPrimSetEntry[entries]);
    m_items.reset(new (std::nothrow) SItem[states]);
    m_buckets.reset(new (std::nothrow) std::int32_t[buckets]);
    if (!m_entries || !m_items || !m_buckets) {
        Destroy();
        return false;
    }
    std::fill_n(m_buckets.get(), buckets, -1);
    m_bucketCount = buckets;
    m_entryCapacity = entries;
    m_itemCapacity = states;
    return true;
}

void CPrimSetDisplayList::Destroy() {
    m_entries.reset();
    m_items.reset();
    m_buckets.reset();
    m_bucketCount = m_entryCapacity = m_itemCapacity = m_itemCount = 0;
    m_opaqueTotal = m_translucentTotal = 0;
    m_open = false;
}

bool CPrimSetDisplayList::Begin() {
    if (m_open || !IsCreated()) return false;
    m_open = true;
    std::fill(std::begin(m_opaqueCounts), std::end(m_opaqueCounts), 0u);
    std::fill(std::begin(m_translucentCounts), std::end(m_translucentCounts), 0u);
    m_opaqueTotal = m_translucentTotal = 0;
    m_itemCount = 0;
    std::fill_n(m_buckets.get(), m_bucketCount, -1);
    return true;
}

void CPrimSetDisplayList::CountEntries(const SItem& item, bool add, std::uint32_t* opaque, std::uint32_t* translucent) {
    *opaque = *translucent = 0;
    const fzgl::S_MODEL_MESH_GROUP* group = PrimSetGroupOf(item.state.object);
    if (group == nullptr) return;
    const std::uint32_t count = group->MeshCount();
    for (std::uint32_t m = 0; m < count; ++m) {
        const bool isTranslucent =
            item.kind == kAllTranslucent || (item.kind == kSplit && m >= group->meshCountA);
        const std::uint32_t slot = PrimSetSlotOf(group->Meshes()[m], item.state.slotBase);
        if (isTranslucent) {
            ++*translucent;
            if (add) ++m_translucentCounts[slot];
        } else {
            ++*opaque;
            if (add) ++m_opaqueCounts[slot];
        }
    }
}

bool CPrimSetDisplayList::Add(CVeskMainModelObject* object, std::uint32_t bucket, EKind kind, std::uint16_t flags,
                              std::uint16_t slotBase, const Vector4* colour) {
    if (!m_open || m_itemCount >= m_itemCapacity || object == nullptr || bucket >= m_bucketCount ||
        slotBase >= kSlots)
        return false;
    SItem& item = m_items[m_itemCount];
    item.state = SPrimSetDrawState{colour, flags, slotBase, object};
    item.kind = kind;
    std::uint32_t opaque = 0, translucent = 0;
    CountEntries(item, false, &opaque, &translucent);
    if (std::uint64_t{m_opaqueTotal} + m_translucentTotal + opaque + translucent > m_entryCapacity) return false;
    CountEntries(item, true, &opaque, &translucent);
    m_opaqueTotal += opaque;
    m_translucentTotal += translucent;
    item.next = m_buckets[bucket];
    m_buckets[bucket] = static_cast<std::int32_t>(m_itemCount);
    ++m_itemCount;
    return true;
}

void CPrimSetDisplayList::PlaceEntries(SItem& item, bool single, std::uint32_t* opaqueCursor,
                                       std::uint32_t* translucentCursor) {
    const fzgl::S_MODEL_MESH_GROUP* group = PrimSetGroupOf(item.state.object);
    if (group == nullptr) return;
    const std::uint32_t count = group->MeshCount();
    for (std::uint32_t m = 0; m < count; ++m) {
        const bool isTranslucent = item.kind == kAllTranslucent || (item.kind == kSplit && m >= group->meshCountA);
        if (isTranslucent) continue;
        const fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
        m_entries[opaqueCursor[PrimSetSlotOf(mesh, item.state.slotBase)]++] = {mesh, &item.state};
    }
    // Translucent meshes in reverse record order, each run filled from its end.
    for (std::uint32_t m = count; m-- > 0;) {
        const bool isTranslucent = item.kind == kAllTranslucent || (item.kind == kSplit && m >= group->meshCountA);
        if (!isTranslucent) continue;
        const fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
        const std::uint32_t slot = single ? kSlots - 1 : PrimSetSlotOf(mesh, item.state.slotBase);
        m_entries[--translucentCursor[slot]] = {mesh, &item.state};
    }
}

void CPrimSetDisplayList::Build(bool single) {
    if (!m_open) return;
    std::uint32_t opaqueCursor[kSlots];
    std::uint32_t translucentCursor[kSlots];
    std::uint32_t at = 0;
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        opaqueCursor[s] = at;
        at += m_opaqueCounts[s];
    }
    // Each slot's translucent run ends where the next slot's begins.
    std::uint32_t end = m_opaqueTotal + m_translucentTotal;
    if (single) {
        std::fill(std::begin(translucentCursor), std::end(translucentCursor), end);
    } else {
        for (std::uint32_t s = kSlots; s-- > 0;) {
            translucentCursor[s] = end;
            end -= m_translucentCounts[s];
        }
    }
    for (std::uint32_t b = 0; b < m_bucketCount; ++b) {
        for (std::int32_t i = m_buckets[b]; i >= 0; i = m_items[static_cast<std::uint32_t>(i)].next) {
            PlaceEntries(m_items[static_cast<std::uint32_t>(i)], single, opaqueCursor, translucentCursor);
        }
        m_buckets[b] = -1;
    }
    m_open = false;
}
