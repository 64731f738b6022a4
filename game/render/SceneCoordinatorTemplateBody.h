/*
 * Sorts the model draws of a frame by draw layer and depth level, then hands them on for drawing.
 * After `Initialize` has made the block, a frame runs through `Begin`, the adds, `End` and `Draw`.
 * An add counts the object's meshes per layer and links a record into its level; `End` turns the
 * counts into positions and walks the levels to fill the entries. `m_frameState` keeps the order
 * of calls: -1 while closed, else the number of records added, so adds need an open frame and
 * `Draw` a closed one.
 */
#pragma once
// The bodies of the scene-coordinator template (included by its header only).
#include "game/render/SceneCoordinatorTemplate.h"

#include <algorithm>
#include <memory>

namespace fzgl {

template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Initialize(std::uint32_t levelCount, std::uint32_t entryCapacity,
                                                                 std::uint32_t drawStateCapacity) {
    // The block is an array of 64-bit words cut up by hand: the entry part is reckoned as two
    // words an entry, and the draw states start on a word boundary, so a larger entry or a
    // stricter alignment would break the layout.
    static_assert(sizeof(Entry) == 16 && alignof(DS) <= 8, "entries are two words, draw states word-aligned");
    // Everything is cleared before the checks, so a failed call leaves a closed coordinator
    // without a block, which `Begin` refuses.
    m_storage.reset();
    m_levels = nullptr;
    m_entries = nullptr;
    m_drawStates = nullptr;
    m_levelCount = m_entryCapacity = m_drawStateCapacity = 0;
    m_frameState = -1;
    // The level scale is 1 / (levelCount - 1): one level has none.
    if (levelCount < 2) return false;
    // Rounded up to whole words: a state of 20 bytes is reckoned as 3 words.
    const std::uint64_t stateWords = (sizeof(DS) + 7) / 8;
    const std::uint64_t words = std::uint64_t{levelCount} + 2u * entryCapacity + stateWords * drawStateCapacity;
    m_storage.reset(new (std::nothrow) std::uint64_t[words]());
    if (!m_storage) return false;
    m_levels = reinterpret_cast<SObjectRecord**>(m_storage.get());
    m_entries = reinterpret_cast<Entry*>(m_storage.get() + levelCount);
    m_drawStates = reinterpret_cast<DS*>(m_storage.get() + levelCount + 2u * entryCapacity);
    // Zeroed memory is not enough, since a draw state's defaults need not be zero (a palette
    // stride of 3, for one). The block is later freed as plain words and runs no destructors, so
    // neither type may come to need one.
    std::uninitialized_value_construct_n(m_entries, entryCapacity);
    std::uninitialized_value_construct_n(m_drawStates, drawStateCapacity);
    m_levelCount = levelCount;
    m_entryCapacity = entryCapacity;
    m_drawStateCapacity = drawStateCapacity;
    m_opaqueTotal = m_blendTotal = m_drawStateCount = 0;
    // Both ranges start out as wide as the whole capacity; `DrawRangeCounts` cuts them down to
    // what a frame really holds.
    SetDrawRanges(0, entryCapacity, 0, entryCapacity);
    m_levelScale = 1.0f / static_cast<float>(levelCount - 1);
    return true;
}

// Opens a frame and forgets the counts of the last one, so the last list has to be drawn before
// this call. The level heads need no clearing here: `Initialize` zeroes them and `End` leaves them
// null. A null frame buffer is accepted, but each add is then dropped. The buffer's memory has to
// last until `End`, which still reads the records in it.
template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Begin(SFrameLinearBuffer* frameBuffer) {
    if (m_frameState >= 0 || !m_storage) return false;
    m_frameState = 0;
    std::fill(std::begin(m_opaqueLayerCount), std::end(m_opaqueLayerCount), 0u);
    std::fill(std::begin(m_blendLayerCount), std::end(m_blendLayerCount), 0u);
    m_opaqueTotal = m_blendTotal = m_drawStateCount = 0;
    m_frameBuffer = frameBuffer;
    return true;
}

template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Drop(const char* why) {
    // One line per coordinator: a crowded frame drops many objects every frame.
    if (m_dropped++ == 0) LogPrintf(GetLog(), "Scene Coordinator : object dropped (%s)\n", why);
}

// Finds each mesh's layer as sort bias + shader index, so a bias of 10 and an index of 3 give
// layer 13. With `add` false it only checks the layers, with `add` true it also counts them. The
// two runs are separate because a bad layer found halfway through would leave counts behind for an
// object that is then dropped.
template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::CountPrimSets(const SObjectRecord& record, bool add) {
    const S_MODEL_MESH_GROUP* group = record.object->Group();
    if (group == nullptr) return true;
    const std::uint32_t p0 = group->meshCountA, total = group->MeshCount();
    for (std::uint32_t m = 0; m < total; ++m) {
        const std::int32_t layer = std::int32_t{record.sortBias} + group->Meshes()[m]->shaderIndex;
        if (layer < 0 || layer >= static_cast<std::int32_t>(kLayers)) return false;
        if (!add) continue;
        // In a split group the first `meshCountA` meshes are opaque and the rest blended. `Place`
        // has to divide them the same way, or its cursors would run into a neighbouring layer's
        // region.
        const bool blended = record.placementKind == kAllBlended || (record.placementKind == kSplit && m >= p0);
        ++(blended ? m_blendLayerCount : m_opaqueLayerCount)[layer];
        ++(blended ? m_blendTotal : m_opaqueTotal);
    }
    return true;
}

// Counts the object into the counter that its instance context keeps for this coordinator, with
// the coordinator's address as the key, so objects sharing a context share one counter. Without a
// context or callback, or with a cell past the 16, the record keeps a null counter and `Emit`
// takes its count from the context instead. The frame buffer must not be null here; the add has
// already taken its record from it.
template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::CountInstance(SObjectRecord& record) {
    CModelInstanceContext* context = record.object->instanceContext;
    // Eight variants per mesh group: group 1 with variant 2 is cell 10, while group 2 starts at 16
    // and is not counted.
    const std::uint32_t cell = std::uint32_t{record.meshGroup} * 8u + record.variant;
    if (context == nullptr || context->m_callback == nullptr || cell >= 16) return true;
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(this);
    S_INSTANCE_SECTION_ENTRY* entry = context->FindEntry(key);
    if (entry == nullptr) {
        entry = m_frameBuffer->template TakeArray<S_INSTANCE_SECTION_ENTRY>(1);
        if (entry == nullptr) return false;
        std::memset(entry, 0, sizeof(*entry));
        context->AddEntry(key, entry);
        // Marks the sections as not yet placed; the first `Emit` that meets the mark has them laid
        // out, when the adds are over and the cell counts are final.
        entry->first[0] = S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
    }
    ++entry->remaining[cell];
    ++entry->total;
    record.counter = entry;
    return true;
}

// Makes every check that can refuse the object before a count or a list changes, so a dropped
// object leaves no trace in the totals. At worst a record taken from the frame buffer stays
// unused.
template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::AddPrimSetToDisplayList(T* object, std::uint32_t level,
                                                                              std::uint16_t placementKind,
                                                                              std::uint8_t meshGroup,
                                                                              std::uint16_t drawFlags,
                                                                              std::int16_t sortBias,
                                                                              const Vector4* colour) {
    if (m_frameState < 0 || object == nullptr) return false;
    if (level >= m_levelCount) return Drop("level"), false;
    const S_MODEL_MESH_GROUP* group = object->Group();
    // A placement kind above `kAllOpaque` gets no entries, yet its record still takes part in the
    // instance count and may use a draw state.
    const std::uint32_t meshes = group != nullptr && placementKind <= kAllOpaque ? group->MeshCount() : 0u;
    if (std::uint64_t{m_opaqueTotal} + m_blendTotal + meshes > m_entryCapacity) return Drop("entries"), false;
    // The frame state is the number of records so far, and a record uses at most one draw state,
    // so this check keeps `End` inside the draw state array.
    if (static_cast<std::uint32_t>(m_frameState) >= m_drawStateCapacity) return Drop("draw states"), false;
    SObjectRecord probe{};
    probe.object = object;
    probe.sortBias = sortBias;
    probe.placementKind = placementKind;
    if (placementKind <= kAllOpaque && !CountPrimSets(probe, false)) return Drop("layer"), false;
    SObjectRecord* record = m_frameBuffer != nullptr ? m_frameBuffer->template TakeArray<SObjectRecord>(1) : nullptr;
    if (record == nullptr) return Drop("frame buffer"), false;
    *record = probe;
    record->meshValue = 0;
    record->paletteStride = 3;
    record->meshGroup = meshGroup;
    record->variant = 0;
    record->sortValue = static_cast<float>(level) * m_levelScale;
    record->drawFlags = drawFlags;
    record->colour = colour;
    // These pointers are taken at the add, while `Emit` reads the joints and the external model
    // from the object at `End`.
    record->copied[0] = object->jointMatrices;
    record->copied[1] = object->external;
    record->copied[2] = object->instanceContext;
    record->copied[3] = object->materialTextures;
    if (!CountInstance(*record)) return Drop("frame buffer"), false;
    if (placementKind <= kAllOpaque) CountPrimSets(*record, true);
    // Linked in at the head, so within a level the object added last is placed first.
    record->next = m_levels[level];
    m_levels[level] = record;
    ++m_frameState;
    return true;
}

// Fills the draw state of one record, or returns false when another copy will draw it; the state
// is then untouched and its slot goes to the next record. With a counter, the context's callback
// decides which copy draws. Say three objects share a cell starting at 0 and the callback agrees
// only on the third: `written` goes 1, 2, 3, the third gets 3 instances from 0 on, and the next
// batch starts at 3.
template <class T, class DS>
bool CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Emit(SObjectRecord& record, DS* state) {
    T& object = *record.object;
    std::uint16_t count = 0, first = 0;
    bool emit = true;
    if (S_INSTANCE_SECTION_ENTRY* entry = record.counter) {
        CModelInstanceContext* context = entry->owner;
        if (context != nullptr && entry->first[0] == S_INSTANCE_SECTION_ENTRY::kNotLaidOut)
            (void)context->LayoutSections(entry);
        const std::uint32_t cell = std::uint32_t{record.meshGroup} * 8u + record.variant;
        if (entry->remaining[cell] != 0) --entry->remaining[cell];
        if (entry->total != 0) --entry->total;
        S_INSTANCE_FILL_ARGS args{record.meshGroup, record.variant, entry, object.jointMatrices};
        emit = context != nullptr && context->m_callback != nullptr && context->m_callback(&object, &args);
        count = ++entry->written[cell];
        if (emit) {
            first = entry->first[cell];
            entry->first[cell] = static_cast<std::uint16_t>(entry->first[cell] + count);
            entry->written[cell] = 0;
            record.colour = nullptr;
        }
        // The last counted record takes the counter out of the context. The counter lives in this
        // frame's buffer, so one left behind would be found again under the same key in the next
        // frame.
        if (entry->total == 0 && context != nullptr) context->RemoveEntry(entry->key);
    } else if (object.instanceContext != nullptr) {
        // An uncounted object with an instance context draws as many instances as the context's
        // capacity.
        count = static_cast<std::uint16_t>(object.instanceContext->m_capacity);
    }
    if (!emit) return false;
    *state = DS{};
    for (std::uint32_t i = 0; i < 4; ++i) state->copied[i] = record.copied[i];
    state->colour = record.colour;
    state->flags = record.drawFlags;
    state->sortBias = record.sortBias;
    state->instanceCount = count;
    state->firstInstance = state->firstInstanceAgain = first;
    state->paletteStride = record.paletteStride;
    state->skinningMode = record.skinningMode;
    state->paletteBuffering = record.paletteBuffering;
    state->skinningExtra = record.skinningExtra;
    state->meshValue = record.meshValue;
    state->object = &object;
    state->joints = object.jointMatrices;
    state->jointCount = object.jointMatrices != nullptr ? object.PosedCount() : 0;
    state->externalModel = object.external != nullptr ? object.external->modelData : nullptr;
    return true;
}

// Writes the entries of one record, even with a null state: its meshes were counted at the add,
// and leaving them out would leave gaps in the layer regions. The group and its shader indices are
// read again here, so they must not change between the add and `End`.
template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Place(const SObjectRecord& record, DS* state,
                                                            std::uint32_t* opaqueCursor, std::uint32_t* blendCursor) {
    const S_MODEL_MESH_GROUP* group = record.object->Group();
    if (group == nullptr || record.placementKind > kAllOpaque) return;
    const std::uint32_t p0 = group->meshCountA, total = group->MeshCount();
    S_MODEL_MESH* const* meshes = group->Meshes();
    auto layerOf = [&](std::uint32_t m) {
        return static_cast<std::uint32_t>(std::int32_t{record.sortBias} + meshes[m]->shaderIndex);
    };
    const std::uint32_t opaqueEnd = record.placementKind == kSplit ? p0 : record.placementKind == kAllOpaque ? total : 0;
    // Opaque ones in order from each region's start; blended ones last to first from
    // each region's end, so that an object's own blended sets keep their order.
    for (std::uint32_t m = 0; m < opaqueEnd; ++m) m_entries[opaqueCursor[layerOf(m)]++] = {meshes[m], state};
    // With a region ending at 10, mesh 4 goes to 9 and then mesh 3 to 8, so they are drawn as 3,
    // 4.
    for (std::uint32_t m = total; m-- > opaqueEnd;) m_entries[--blendCursor[layerOf(m)]] = {meshes[m], state};
}

// Closes the frame by a counting sort. Levels are walked from 0 up; opaque regions fill from the
// front and so keep that order, blended regions fill from the back and so reverse it.
template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::End() {
    if (m_frameState < 0) return;
    std::uint32_t opaqueCursor[kLayers];
    std::uint32_t blendCursor[kLayers];
    std::uint32_t at = 0;
    // Opaque cursors are region starts, blended cursors region ends, with the blended regions
    // behind all the opaque ones. Opaque counts of 2 and 3 in layers 0 and 1 give starts 0 and 2;
    // 4 blended ones in layer 0 then end at 9.
    for (std::uint32_t l = 0; l < kLayers; ++l) {
        opaqueCursor[l] = at;
        at += m_opaqueLayerCount[l];
    }
    for (std::uint32_t l = 0; l < kLayers; ++l) {
        at += m_blendLayerCount[l];
        blendCursor[l] = at;
    }
    for (std::uint32_t level = 0; level < m_levelCount; ++level) {
        for (SObjectRecord* record = m_levels[level]; record != nullptr; record = record->next) {
            DS* state = &m_drawStates[m_drawStateCount];
            if (Emit(*record, state)) {
                ++m_drawStateCount;
            } else {
                state = nullptr;
            }
            Place(*record, state, opaqueCursor, blendCursor);
        }
        // The records belong to the frame buffer, so the heads must not outlive the frame.
        m_levels[level] = nullptr;
    }
    m_frameBuffer = nullptr;
    m_frameState = -1;
}

// Cuts each range to the entries there are: a start of 90 and a count of 50 in a total of 100 give
// 10. The comparison comes first because the unsigned difference would wrap for a start past the
// total.
template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::DrawRangeCounts(std::uint32_t* opaque, std::uint32_t* blend) const {
    *opaque = m_opaqueTotal > m_opaqueDrawStart ? std::min(m_opaqueDrawCount, m_opaqueTotal - m_opaqueDrawStart) : 0u;
    *blend = m_blendTotal > m_blendDrawStart ? std::min(m_blendDrawCount, m_blendTotal - m_blendDrawStart) : 0u;
}

// Each range gets a work of its own, so the previous draw state of one range is not carried into
// the other.
template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::DrawRange(SPrimSetScene& scene, const Entry* entries,
                                                                std::uint32_t count, std::uint32_t passKind) {
    SPrimSetDrawWorkOf<DS> work;
    work.passKind = passKind;
    DrawPrimitiveSetList(scene, count, entries, work, false);
}

template <class T, class DS>
void CSceneCoordinatorTemplate<S_SG_PRIMSET<T, DS>>::Draw(SPrimSetScene& scene) {
    CDX11SynergisticGraphicsContext* context = scene.context;
    // While a frame is open the totals already grow, but the entries are not placed until `End`,
    // so nothing may be drawn from them.
    if (context == nullptr || m_frameState >= 0) return;
    std::uint32_t opaque = 0, blend = 0;
    DrawRangeCounts(&opaque, &blend);
    if (opaque > 0) {
        RecordAlphaTest(context, false);
        RecordBlendEnable(context, 0, false);
        RecordDepthTest(context, true);
        DrawRange(scene, m_entries + m_opaqueDrawStart, opaque, 0);
    }
    if (blend > 0) {
        RecordAlphaTest(context, true);
        RecordBlendEnable(context, 0, true);
        RecordAlphaFunc(context, 4, 100);
        // The blended start counts from the first blended entry, which lies right behind the
        // opaque total.
        DrawRange(scene, m_entries + m_opaqueTotal + m_blendDrawStart, blend, 1);
    }
}

// Takes the same ranges as the base, but the blended one also goes without alpha test and
// blending, though it keeps its own pass kind.
template <class Base>
void CShadowSceneCoordinator<Base>::Draw(SPrimSetScene& scene) {
    CDX11SynergisticGraphicsContext* context = scene.context;
    if (context == nullptr || this->IsOpen()) return;
    std::uint32_t opaque = 0, blend = 0;
    this->DrawRangeCounts(&opaque, &blend);
    if (opaque > 0) {
        RecordAlphaTest(context, false);
        RecordBlendEnable(context, 0, false);
        RecordCullMode(context, m_opaqueCullFlag != 0 ? 2u : 1u);
        this->DrawRange(scene, this->GetEntries() + this->GetOpaqueDrawStart(), opaque, 0);
    }
    if (blend > 0) {
        RecordAlphaTest(context, false);
        RecordBlendEnable(context, 0, false);
        // With the keep flag set no cull mode is recorded here, so the blended range goes on with
        // the opaque range's mode, or with the one the context already had if there was no opaque
        // range.
        if (m_blendKeepCullFlag == 0) RecordCullMode(context, 2);
        this->DrawRange(scene, this->GetEntries() + this->GetOpaqueTotal() + this->GetBlendDrawStart(), blend, 1);
    }
}

} // namespace fzgl
