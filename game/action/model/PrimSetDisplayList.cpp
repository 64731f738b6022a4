/*
 * Sorts the meshes of added model objects by draw slot with a counting sort. Begin clears the
 * counts and chains, Add and AddPending take an item and count its meshes per slot, and Build
 * turns the counts into write cursors and walks the buckets to fill the entries. Items and draw
 * states share one index, and chains link items by index with -1 as their end. Counting and
 * placing both read the live object's mesh group, so its model data and skeleton index must stay
 * the same from the add to the build, or the cursors would leave their runs.
 */
#include "game/action/model/PrimSetDisplayList.h"

#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    // Shader slot 250 with base 10 gives 260 and is held to 255, which keeps the index inside the
    // count and cursor arrays.
    return std::min<std::uint32_t>(std::uint32_t{mesh->shaderIndex} + slotBase, CPrimSetDisplayList::kSlots - 1);
}

// The attach matrix of an instanced object that has neither an attach joint nor joint matrices.
// Items keep a pointer to it until the build, so it needs static storage.
const Matrix44 kPrimSetIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// In a split item the first meshCountA meshes are opaque: with 3, meshes 0 to 2 are opaque and
// mesh 3 onwards translucent. An all-opaque item fails both tests.
bool PrimSetIsTranslucent(std::uint16_t kind, std::uint32_t mesh, const fzgl::S_MODEL_MESH_GROUP& group) {
    return kind == CPrimSetDisplayList::kAllTranslucent ||
           (kind == CPrimSetDisplayList::kSplit && mesh >= group.meshCountA);
}

} // namespace

CPrimSetDisplayList::CPrimSetDisplayList() = default;
CPrimSetDisplayList::~CPrimSetDisplayList() { Destroy(); }

bool CPrimSetDisplayList::Create(std::uint32_t buckets, std::uint32_t entries, std::uint32_t states) {
    Destroy();
    // The layer scale is 1 / (buckets - 1): one bucket has no scale.
    if (buckets < 2 || entries == 0 || states == 0) return false;
    // A failed allocation gives null here instead of throwing; the check below then frees whatever
    // did succeed, so IsCreated stays false.
    m_entries.reset(new (std::nothrow) SPrimSetEntry[entries]);
    m_items.reset(new (std::nothrow) SItem[states]);
    m_states.reset(new (std::nothrow) SPrimSetDrawState[states]);
    m_buckets.reset(new (std::nothrow) std::int32_t[buckets]);
    // At most one section entry a copied model, so never more than the items.
    m_instanceEntries.reset(new (std::nothrow) fzgl::S_INSTANCE_SECTION_ENTRY[states]);
    if (!m_entries || !m_items || !m_states || !m_buckets || !m_instanceEntries) {
        Destroy();
        return false;
    }
    std::fill_n(m_buckets.get(), buckets, -1);
    m_bucketCount = buckets;
    m_entryCapacity = entries;
    m_itemCapacity = states;
    return true;
}

void CPrimSetDisplayList::ReleaseInstanceEntries() {
    // An entry still linked (a list dropped while open) must not stay in its context.
    for (std::uint32_t i = 0; i < m_instanceEntryCount; ++i) {
        fzgl::S_INSTANCE_SECTION_ENTRY& entry = m_instanceEntries[i];
        if (entry.owner != nullptr) entry.owner->RemoveEntry(entry.key);
    }
    m_instanceEntryCount = 0;
}

void CPrimSetDisplayList::Destroy() {
    // Comes before the array is freed, because contexts may still link entries that live in it.
    ReleaseInstanceEntries();
    m_instanceEntries.reset();
    m_entries.reset();
    m_items.reset();
    m_states.reset();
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
    ReleaseInstanceEntries();
    m_pending = -1;
    m_pendingCount = 0;
    // The first pending key replaces this minimum. The maximum starts just above zero, so when all
    // keys are negative the range reaches up to about zero: keys -5 and -3 scale to 0 and 0.4.
    m_minimumKey = 3.4028235e38f;
    m_maximumKey = 1.1754944e-38f;
    return true;
}

// Without `add` this only measures the item, so TakeItem can test the capacity before any shared
// slot count changes. An object without a mesh group counts nothing and is still accepted.
void CPrimSetDisplayList::CountEntries(const SItem& item, bool add, std::uint32_t* opaque, std::uint32_t* translucent) {
    *opaque = *translucent = 0;
    const SPrimSetDrawState& state = StateOf(item);
    const fzgl::S_MODEL_MESH_GROUP* group = PrimSetGroupOf(state.object);
    if (group == nullptr) return;
    const std::uint32_t count = group->MeshCount();
    for (std::uint32_t m = 0; m < count; ++m) {
        const bool isTranslucent = PrimSetIsTranslucent(item.kind, m, *group);
        const std::uint32_t slot = PrimSetSlotOf(group->Meshes()[m], state.slotBase);
        if (isTranslucent) {
            ++*translucent;
            if (add) ++m_translucentCounts[slot];
        } else {
            ++*opaque;
            if (add) ++m_opaqueCounts[slot];
        }
    }
}

CPrimSetDisplayList::SItem* CPrimSetDisplayList::TakeItem(CVeskMainModelObject* object, EKind kind, std::uint16_t flags,
                                                          std::uint16_t slotBase, const Vector4* colour) {
    if (!m_open || m_itemCount >= m_itemCapacity || object == nullptr || slotBase >= kSlots) return nullptr;
    SItem& item = m_items[m_itemCount];
    // The array is reused from frame to frame, so the links and instance data of an earlier item
    // must be cleared.
    item = SItem{};
    StateOf(item) = SPrimSetDrawState{colour, flags, slotBase, object};
    StateOf(item).joints = object->jointMatrices;
    StateOf(item).jointCount = object->jointMatrices != nullptr ? object->PosedCount() : 0;
    StateOf(item).externalModel = object->external != nullptr ? object->external->modelData : nullptr;
    item.kind = kind;
    std::uint32_t opaque = 0, translucent = 0;
    // Measure first, then commit: a return between the two calls leaves the slot counts, the
    // totals and m_itemCount as they were, and the next add reuses this item.
    CountEntries(item, false, &opaque, &translucent);
    if (std::uint64_t{m_opaqueTotal} + m_translucentTotal + opaque + translucent > m_entryCapacity) return nullptr;
    CountEntries(item, true, &opaque, &translucent);
    m_opaqueTotal += opaque;
    m_translucentTotal += translucent;
    item.translucentMeshes = translucent;
    // Runs only once the item is sure to be taken. A refused copy counted here would never be
    // walked by the build, and the entry's remaining and total would not reach zero.
    CountInstance(item);
    ++m_itemCount;
    return &item;
}

void CPrimSetDisplayList::CountInstance(SItem& item) {
    CVeskMainModelObject* object = StateOf(item).object;
    fzgl::CModelInstanceContext* context = object->instanceContext;
    // The list draws the main model (number 0); its section is the posed group's.
    const std::uint32_t section = object->skeletonIndex;
    if (context == nullptr || context->m_callback == nullptr || section >= 16) return;
    // The list's own address is the key, so copies added to this list find the same entry while
    // another list makes its own in the same context.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(this);
    fzgl::S_INSTANCE_SECTION_ENTRY* entry = context->FindEntry(key);
    if (entry == nullptr) {
        if (m_instanceEntryCount >= m_itemCapacity) return;
        entry = &m_instanceEntries[m_instanceEntryCount++];
        // Cleared before AddEntry so that nothing the context writes into the entry is lost. The
        // mark set afterwards makes the build lay out the sections at the first copy it walks,
        // when all copies have been counted.
        std::memset(entry, 0, sizeof(*entry));
        context->AddEntry(key, entry);
        entry->first[0] = fzgl::S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
    }
    // Copies still to be walked, for this section and over all sections; DrawInstances counts both
    // down.
    ++entry->remaining[section];
    ++entry->total;
    item.instance = entry;
    item.section = static_cast<std::uint8_t>(section);
    item.attach = GetAttachJointMatrix(*object);
    if (item.attach == nullptr) item.attach = object->jointMatrices != nullptr ? object->jointMatrices : &kPrimSetIdentity;
}

bool CPrimSetDisplayList::Add(CVeskMainModelObject* object, std::uint32_t bucket, EKind kind, std::uint16_t flags,
                              std::uint16_t slotBase, const Vector4* colour) {
    // Tested before TakeItem, which already commits the item's counts.
    if (bucket >= m_bucketCount) return false;
    SItem* item = TakeItem(object, kind, flags, slotBase, colour);
    if (item == nullptr) return false;
    // Puts the bucket on the same 0 to 1 scale the pending keys get, so a sorted spread can
    // compare both: bucket 2 of 5 has key 0.5.
    item->key = static_cast<float>(bucket) / static_cast<float>(m_bucketCount - 1);
    // Pushed at the front, so within a bucket the object added last is walked first.
    item->next = m_buckets[bucket];
    m_buckets[bucket] = static_cast<std::int32_t>(item - m_items.get());
    return true;
}

bool CPrimSetDisplayList::AddPending(CVeskMainModelObject* object, float key, EKind kind, std::uint16_t flags,
                                     std::uint16_t slotBase, const Vector4* colour) {
    // A key that is no number cannot be placed among the others.
    if (!std::isfinite(key)) return false;
    SItem* item = TakeItem(object, kind, flags, slotBase, colour);
    if (item == nullptr) return false;
    item->key = key;
    item->next = m_pending;
    m_pending = static_cast<std::int32_t>(item - m_items.get());
    ++m_pendingCount;
    m_minimumKey = std::min(m_minimumKey, key);
    m_maximumKey = std::max(m_maximumKey, key);
    return true;
}

void CPrimSetDisplayList::SpreadPending(bool sorted) {
    if (m_pending < 0) return;
    const float range = m_maximumKey - m_minimumKey;
    // Keys 10, 20 and 30 over 5 buckets have scale 1/20: key 20 becomes 0.5, and 0.5 * 4 puts it
    // in bucket 2. When the keys are practically equal, dividing by the range is avoided; their
    // differences from the minimum are about zero anyway.
    const float scale = std::fabs(range) <= 1.1920929e-5f ? 1.0f / m_maximumKey : 1.0f / range;
    const float last = static_cast<float>(m_bucketCount - 1);
    for (std::int32_t i = m_pending; i >= 0;) {
        SItem& item = m_items[static_cast<std::uint32_t>(i)];
        // Read before the item is relinked, since the pending chain and the bucket chains use the
        // same next field.
        const std::int32_t following = item.next;
        item.key = (item.key - m_minimumKey) * scale;
        // Keys all near zero (or negative) give no finite scale: the nearest bucket.
        const float at = std::isfinite(item.key) ? item.key * last : 0.0f;
        // The clamps keep the index in range and the conversion away from negative values; the
        // largest key lands exactly on the last bucket.
        const std::uint32_t bucket = at <= 0.0f ? 0u : at >= last ? m_bucketCount - 1 : static_cast<std::uint32_t>(at);
        // Points at the index to overwrite, either the bucket head or some item's next, so
        // inserting at the front and in the middle is the same write. Unsorted items go to the
        // front; as the pending chain runs from newest to oldest, they end up in the order they
        // were added.
        std::int32_t* link = &m_buckets[bucket];
        if (sorted) {
            // Before the first item whose key is not smaller: an equal key goes first.
            while (*link >= 0 && m_items[static_cast<std::uint32_t>(*link)].key < item.key)
                link = &m_items[static_cast<std::uint32_t>(*link)].next;
        }
        item.next = *link;
        *link = i;
        i = following;
    }
    m_pending = -1;
    m_pendingCount = 0;
}

// Must run once for each item, in walking order, because it advances the shared section entry. Of
// several instanced copies only those whose callback returns true draw, and each such draw covers
// the copies walked since the previous one.
void CPrimSetDisplayList::DrawInstances(SItem& item, bool chain, bool* draws, bool* keeps) {
    SPrimSetDrawState& state = StateOf(item);
    state.instanceCount = state.firstInstance = state.instancing = state.instanceSlot = 0;
    fzgl::S_INSTANCE_SECTION_ENTRY* entry = item.instance;
    if (entry == nullptr) {
        const fzgl::CModelInstanceContext* context = state.object->instanceContext;
        state.instanceCount = context != nullptr ? context->m_capacity : 0;
        *draws = *keeps = true;
        return;
    }
    fzgl::CModelInstanceContext* context = entry->owner;
    if (context != nullptr && entry->first[0] == fzgl::S_INSTANCE_SECTION_ENTRY::kNotLaidOut)
        (void)context->LayoutSections(entry);
    const std::uint32_t s = item.section;
    // Lowered before the callback, which receives the entry and so sees how many copies are still
    // to come.
    if (entry->remaining[s] != 0) --entry->remaining[s];
    if (entry->total != 0) --entry->total;
    fzgl::S_INSTANCE_FILL_ARGS args{0, item.section, entry, item.attach};
    const bool draw = context != nullptr && context->m_callback != nullptr && context->m_callback(state.object, &args);
    // Counts this copy whatever the callback returned. With three copies and true only for the
    // third, the first two draw nothing and the third draws 3 instances from first[s].
    ++entry->written[s];
    if (draw) {
        state.instanceCount = entry->written[s];
        state.firstInstance = entry->first[s];
        // Moves the start past the drawn run, so a later run of the same section begins behind it.
        entry->first[s] = static_cast<std::uint16_t>(entry->first[s] + entry->written[s]);
        entry->written[s] = 0;
        if (chain) {
            state.instancing = 1;
            // A run starting at 4 with 3 instances has its last one in slot 6.
            state.instanceSlot = static_cast<std::uint16_t>(state.firstInstance + state.instanceCount - 1);
        }
    }
    if (entry->total == 0 && context != nullptr) context->RemoveEntry(entry->key);
    *draws = draw;
    *keeps = draw || (chain && item.translucentMeshes != 0);
}

// Places exactly the meshes CountEntries counted, even those that will not draw; leaving one out
// would leave a stale entry from an earlier build in its run.
void CPrimSetDisplayList::PlaceEntries(SItem& item, bool single, bool draws, bool keeps, std::uint32_t* opaqueCursor,
                                       std::uint32_t* translucentCursor) {
    SPrimSetDrawState& state = StateOf(item);
    const fzgl::S_MODEL_MESH_GROUP* group = PrimSetGroupOf(state.object);
    if (group == nullptr) return;
    const std::uint32_t count = group->MeshCount();
    // An entry without a state holds its place and the drawer skips it.
    SPrimSetDrawState* opaqueState = draws ? &state : nullptr;
    SPrimSetDrawState* translucentState = keeps ? &state : nullptr;
    for (std::uint32_t m = 0; m < count; ++m) {
        if (PrimSetIsTranslucent(item.kind, m, *group)) continue;
        const fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
        m_entries[opaqueCursor[PrimSetSlotOf(mesh, state.slotBase)]++] = {mesh, opaqueState};
    }
    // Translucent meshes in reverse record order, each run filled from its end.
    for (std::uint32_t m = count; m-- > 0;) {
        if (!PrimSetIsTranslucent(item.kind, m, *group)) continue;
        const fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
        const std::uint32_t slot = single ? kSlots - 1 : PrimSetSlotOf(mesh, state.slotBase);
        // The cursor stands one past the free place, hence the decrement first. With a run ending
        // at 10, translucent meshes 3 and 4 go to 8 and 9, and items of later buckets land in
        // front of them.
        m_entries[--translucentCursor[slot]] = {mesh, translucentState};
    }
}

void CPrimSetDisplayList::Build(bool single, std::uint32_t* counts, bool sorted, bool chain) {
    if (!m_open) return;
    SpreadPending(sorted);
    if (counts != nullptr) {
        // Counted after the spread, so pending items are included.
        for (std::uint32_t b = 0; b < m_bucketCount; ++b) {
            counts[b] = 0;
            for (std::int32_t i = m_buckets[b]; i >= 0; i = m_items[static_cast<std::uint32_t>(i)].next) ++counts[b];
        }
    }
    std::uint32_t opaqueCursor[kSlots];
    std::uint32_t translucentCursor[kSlots];
    std::uint32_t at = 0;
    // Running sums give each slot its start: opaque counts 2 and 3 put slot 0 at entry 0 and slot
    // 1 at entry 2.
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        opaqueCursor[s] = at;
        at += m_opaqueCounts[s];
    }
    // Each slot's translucent run ends where the next slot's begins.
    std::uint32_t end = m_opaqueTotal + m_translucentTotal;
    if (single) {
        // All translucent meshes then go through slot 255's cursor and form one run in bucket
        // order, whatever their shader.
        std::fill(std::begin(translucentCursor), std::end(translucentCursor), end);
    } else {
        // With 5 opaque meshes and translucent counts 1 and 2 in slots 0 and 1, the end is 8: slot
        // 1 fills down from 8 to 6 and slot 0 from 6 to 5, where the opaque part stops.
        for (std::uint32_t s = kSlots; s-- > 0;) {
            translucentCursor[s] = end;
            end -= m_translucentCounts[s];
        }
    }
    // Low buckets first: opaque meshes are written forwards and translucent ones backwards, so one
    // walk yields opposite orders for the two.
    for (std::uint32_t b = 0; b < m_bucketCount; ++b) {
        for (std::int32_t i = m_buckets[b]; i >= 0; i = m_items[static_cast<std::uint32_t>(i)].next) {
            SItem& item = m_items[static_cast<std::uint32_t>(i)];
            bool draws = true, keeps = true;
            DrawInstances(item, chain, &draws, &keeps);
            PlaceEntries(item, single, draws, keeps, opaqueCursor, translucentCursor);
        }
        m_buckets[b] = -1;
    }
    // Every copy was walked: the entries are out of their contexts.
    m_instanceEntryCount = 0;
    // The totals and the item count stay readable until the next Begin.
    m_open = false;
}
