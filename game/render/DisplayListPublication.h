#pragma once
// Handing a frame's draw lists to the draw side: a coordinator's drawable entry ranges
// and its whole draw-state array are copied into the frame buffer's linear buffer, the
// copied entries moved onto the copied draw states, and the copies published in buffer
// b of a display list; the joint palettes of joint-bound entries are copied beside them.
// The draw side reads only these copies while the update side refills the coordinators.
// A take that fails empties that list's buffer b (or drops that palette): nothing of it
// draws that frame.
#include "engine/model/BoneMatrixBinding.h"
#include "game/render/DisplayListMgr.h"
#include "game/render/FrameLinearBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// A copied joint palette; the list is newest first.
struct JointPaletteCopy {
    const Vector4* rows = nullptr;
    std::uint32_t rowCount = 0;
    const void* modelObject = nullptr;
    const fzgl::S_MODEL_MESH* primSet = nullptr;
    JointPaletteCopy* next = nullptr;
};

// What the publication reads of a coordinator.
template <class Entry, class DrawState>
struct SPublishSource {
    const Entry* entries = nullptr;
    std::uint32_t opaqueTotal = 0;
    std::uint32_t blendTotal = 0;
    const DrawState* drawStates = nullptr;
    std::uint32_t drawStateCapacity = 0;
    std::uint32_t opaqueDrawStart = 0, opaqueDrawCount = 0;
    std::uint32_t blendDrawStart = 0, blendDrawCount = 0;
};

template <class T, class DS>
SPublishSource<fzgl::S_SG_PRIMSET<T, DS>, DS> PublishSourceOf(
    const fzgl::CSceneCoordinatorTemplate<fzgl::S_SG_PRIMSET<T, DS>>& coordinator) {
    return {coordinator.GetEntries(),        coordinator.GetOpaqueTotal(),      coordinator.GetBlendTotal(),
            coordinator.GetDrawStates(),     coordinator.GetDrawStateCapacity(), coordinator.GetOpaqueDrawStart(),
            coordinator.GetOpaqueDrawCount(), coordinator.GetBlendDrawStart(),   coordinator.GetBlendDrawCount()};
}

inline SPublishSource<SPrimSetEntry, SPrimSetDrawState> PublishSourceOf(const CSceneCoordinatorCloth& coordinator) {
    const CPrimSetDisplayList& list = coordinator.GetList();
    // A list still open has no laid-out entries to hand over.
    if (list.IsOpen()) return {};
    return {list.GetEntries(),
            list.GetOpaqueTotal(),
            list.GetTranslucentTotal(),
            list.GetDrawStates(),
            list.GetDrawStateCapacity(),
            coordinator.m_opaqueWindow[0],
            coordinator.m_opaqueWindow[1],
            coordinator.m_translucentWindow[0],
            coordinator.m_translucentWindow[1]};
}

// The entry's model object as its kind (null without a draw state).
inline const CVeskMainModelObject* PrimSetModelOf(const SPrimSetEntry& entry) {
    return entry.state != nullptr ? entry.state->object : nullptr;
}
template <class T, class DS>
const T* PrimSetModelOf(const fzgl::S_SG_PRIMSET<T, DS>& entry) {
    return entry.drawState != nullptr ? static_cast<const T*>(entry.drawState->object) : nullptr;
}

namespace publication_detail {

// The draw-state pointer of an entry, whichever kind of list it came from.
template <class T, class DS>
DS*& DrawStateOf(fzgl::S_SG_PRIMSET<T, DS>& entry) {
    return entry.drawState;
}
inline SPrimSetDrawState*& DrawStateOf(SPrimSetEntry& entry) { return entry.state; }

// Copies `count` entries and moves each draw-state pointer from the source array onto the
// copy of it in the same pass.
template <class Entry, class DrawState>
void CopyRebased(Entry* to, const Entry* from, std::uint32_t count, const DrawState* statesFrom,
                 DrawState* statesTo, std::uint32_t capacity) {
    if (count == 0) return;
    if (statesTo == nullptr) {
        std::memcpy(static_cast<void*>(to), from, sizeof(Entry) * count);
        return;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(statesFrom);
    const std::uintptr_t delta = reinterpret_cast<std::uintptr_t>(statesTo) - first;
    // One pass without a branch: each entry is read once, its draw state moved, and
    // written once.
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry entry;
        std::memcpy(static_cast<void*>(&entry), from + i, sizeof(Entry));
        DrawState*& state = DrawStateOf(entry);
        const auto at = reinterpret_cast<std::uintptr_t>(state);
        OVT_ASSERT(at == 0 || at - first < std::uintptr_t{capacity} * sizeof(DrawState));
        state = reinterpret_cast<DrawState*>(at + (at != 0 ? delta : 0));
        std::memcpy(static_cast<void*>(to + i), &entry, sizeof(Entry));
    }
    (void)capacity;
}

} // namespace publication_detail

// The drawable ranges of a coordinator: nA opaque entries from the opaque draw start,
// nB blended ones from the blended draw start after the opaque group.
template <class Entry, class DrawState>
void DrawableRanges(const SPublishSource<Entry, DrawState>& source, std::uint32_t* nA, std::uint32_t* nB) {
    *nA = source.opaqueTotal > source.opaqueDrawStart
              ? std::min(source.opaqueTotal - source.opaqueDrawStart, source.opaqueDrawCount)
              : 0u;
    *nB = source.blendTotal > source.blendDrawStart
              ? std::min(source.blendTotal - source.blendDrawStart, source.blendDrawCount)
              : 0u;
}

// Publishes the coordinator's drawable ranges in buffer b of the list. False when the
// linear buffer ran out (the list's buffer b is then empty).
template <class Coordinator, class T>
bool PublishDisplayListEntries(std::uint32_t b, const Coordinator& coordinator, SFrameLinearBuffer& buffer,
                               CDisplayListMgr::SDisplayList<T>& list) {
    using Entry = typename CDisplayListMgr::SDisplayList<T>::Entry;
    using DrawState = typename CDisplayListMgr::SDisplayList<T>::DrawState;
    OVT_ASSERT(b < CDisplayListMgr::kBuffers);
    const SPublishSource<Entry, DrawState> source = PublishSourceOf(coordinator);
    std::uint32_t nA = 0, nB = 0;
    DrawableRanges(source, &nA, &nB);
    // Every take first (entries, then draw states), so a failed one copies nothing.
    Entry* opaque = nA > 0 ? buffer.TakeArray<Entry>(nA) : nullptr;
    Entry* blend = nB > 0 ? buffer.TakeArray<Entry>(nB) : nullptr;
    DrawState* states = source.drawStateCapacity > 0 && (nA > 0 || nB > 0)
                            ? buffer.TakeArray<DrawState>(source.drawStateCapacity)
                            : nullptr;
    const bool failed = (nA > 0 && opaque == nullptr) || (nB > 0 && blend == nullptr) ||
                        (source.drawStateCapacity > 0 && (nA > 0 || nB > 0) && states == nullptr);
    list.Clear(b);
    if (failed) return false;
    if (states != nullptr)
        std::memcpy(static_cast<void*>(states), source.drawStates, sizeof(DrawState) * source.drawStateCapacity);
    publication_detail::CopyRebased(opaque, source.entries + source.opaqueDrawStart, nA, source.drawStates, states,
                                    source.drawStateCapacity);
    publication_detail::CopyRebased(blend, source.entries + source.opaqueTotal + source.blendDrawStart, nB,
                                    source.drawStates, states, source.drawStateCapacity);
    list.opaqueEntries[b] = opaque;
    list.blendEntries[b] = blend;
    list.opaqueCount[b] = nA;
    list.blendCount[b] = nB;
    list.drawStateCopy[b] = states;
    return true;
}

// Copies the palettes of the joint-bound entries (draw kind 1) among `count` entries,
// each record pushed at the head of the list. A kind gives `JointPaletteTablesOf(object,
// external)` for its model objects.
template <class Entry>
void SnapshotJointPalettes(const Entry* entries, std::uint32_t count, SFrameLinearBuffer& buffer,
                           JointPaletteCopy** head) {
    if (entries == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const fzgl::S_MODEL_MESH* mesh = PrimSetMeshOf(entries[i]);
        const auto* model = PrimSetModelOf(entries[i]);
        if (mesh == nullptr || mesh->kind != 1 || model == nullptr) continue;
        const auto& object = *model;
        const bool external = (mesh->recordIndex & fzgl::kExternalJointBit) != 0 && object.external != nullptr;
        const fzgl::S_JOINT_PALETTE_TABLES* tables = JointPaletteTablesOf(object, external);
        if (tables == nullptr) continue;
        // The tables are the chosen skeleton's: the reference's bit 15 has done its work.
        const fzgl::S_JOINT_PALETTE_ENTRY* palette =
            fzgl::FindJointPalette(tables, nullptr, static_cast<std::uint16_t>(mesh->recordIndex & 0x7FFFu));
        JointPaletteCopy* record = buffer.TakeArray<JointPaletteCopy>(1);
        if (record == nullptr) continue;
        *record = JointPaletteCopy{};
        if (palette == nullptr || palette->rows == nullptr) continue;
        Vector4* rows = buffer.TakeArray<Vector4>(palette->rowCount);
        if (rows == nullptr) continue;
        std::memcpy(rows, palette->rows, sizeof(Vector4) * palette->rowCount);
        *record = {rows, palette->rowCount, &object, mesh, *head};
        *head = record;
    }
}

// A coordinator with joint-bound meshes: the palettes of its opaque, then its blended
// drawable range, before its entries are published.
template <class Coordinator>
void SnapshotCoordinatorPalettes(const Coordinator& coordinator, SFrameLinearBuffer& buffer, JointPaletteCopy** head) {
    const auto source = PublishSourceOf(coordinator);
    std::uint32_t nA = 0, nB = 0;
    DrawableRanges(source, &nA, &nB);
    if (source.entries == nullptr) return;
    SnapshotJointPalettes(source.entries + source.opaqueDrawStart, nA, buffer, head);
    SnapshotJointPalettes(source.entries + source.opaqueTotal + source.blendDrawStart, nB, buffer, head);
}
