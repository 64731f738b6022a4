/*
 * Keeps a null-terminated list of areas in address order, each one a record from a fixed pool. An
 * area is appended at the end, trimmed to the bytes its model used, and later freed, which only
 * turns it into a hole. CompactStreams then joins neighbouring holes and moves used areas into
 * them, parking the old ranges in a moved list until a later frame. A hole in that list is not
 * free yet, so code that reuses bytes asks both IsHole and IsMoved.
 */
#include "game/action/model/StreamAllocators.h"

#include "engine/core/Resource.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"

namespace {

// The range of a hole's spare record: a record naming no bytes is free.
constexpr SVeskStreamRange kEmptyStreamRange{};

} // namespace

// The engine streams need no word of a range change: the area's wrapper is what a
// stream-mode model draws through.
void CVeskVertexStream::SetRange(const SVeskStreamRange* range) {
    if (range != nullptr) m_range = *range;
}

void CVeskIndexStream::SetRange(const SVeskStreamRange* range) {
    if (range != nullptr) m_range = *range;
}

template <class TStream, class TWrapper, class TArea>
bool CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::InitStreamAllocator(TStream* stream, std::uint64_t bytes) {
    if (bytes == 0 || IsGiven()) return false;
    m_stream = stream;
    // The allocator holds one reference of its own, given back in TermStreamAllocator; the
    // wrappers only store the bare pointer.
    if (m_stream != nullptr) fzgl::AddRefLocked(m_stream);
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        m_wrappers[i].SetStream(stream);
        m_wrappers[i].SetRange(&kEmptyStreamRange);
        // Record i is bound to wrapper i until the allocator is taken down, so an area moves by a
        // change of its wrapper's range, not by a change of wrapper.
        m_spares[i] = TArea{&m_wrappers[i], -1};
    }
    m_bufferBytes = bytes;
    return true;
}

template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::TermStreamAllocator() {
    m_allocFlags = 0;
    for (TArea*& area : m_areas) area = nullptr;
    for (TArea*& area : m_moved) area = nullptr;
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        m_wrappers[i].SetRange(&kEmptyStreamRange);
        m_wrappers[i].SetStream(nullptr);
        m_spares[i] = TArea{};
    }
    // Released only after the wrappers have let go of the pointer, as this may be the last
    // reference.
    if (m_stream != nullptr) fzgl::ReleaseRefLocked(m_stream);
    m_stream = nullptr;
    // Zero bytes makes IsGiven false, which lets InitStreamAllocator run again and keeps TakeSpare
    // away from the records, whose wrappers are now null.
    m_bufferBytes = m_lastAllocBytes = m_moveFrame = 0;
}

template <class TStream, class TWrapper, class TArea>
std::uint32_t CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::GetAreaCount() const {
    // The list has one slot more than there are records, and that slot stays null, so the walk
    // ends at 128 at the latest.
    std::uint32_t count = 0;
    while (m_areas[count] != nullptr) ++count;
    return count;
}

template <class TStream, class TWrapper, class TArea>
std::uint32_t CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::GetMovedCount() const {
    std::uint32_t count = 0;
    while (m_moved[count] != nullptr) ++count;
    return count;
}

template <class TStream, class TWrapper, class TArea>
const TArea* CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::GetLastArea() const {
    const std::uint32_t count = GetAreaCount();
    return count != 0 ? m_areas[count - 1] : nullptr;
}

// Free holes carry the id -1, so looking up -1 finds the first of them.
template <class TStream, class TWrapper, class TArea>
std::int32_t CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::IndexOf(std::int32_t id) const {
    for (std::uint32_t i = 0; m_areas[i] != nullptr; ++i)
        if (m_areas[i]->id == id) return static_cast<std::int32_t>(i);
    return -1;
}

template <class TStream, class TWrapper, class TArea>
const TArea* CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::FindArea(std::int32_t id) const {
    const std::int32_t i = IndexOf(id);
    return i >= 0 ? m_areas[i] : nullptr;
}

// A record is free while its wrapper names no bytes and the list does not hold it.
template <class TStream, class TWrapper, class TArea>
TArea* CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::TakeSpare() {
    // Without a buffer the records have no wrapper, and Size() would go through a null pointer.
    if (!IsGiven()) return nullptr;
    for (TArea& spare : m_spares) {
        if (spare.Size() != 0) continue;
        bool listed = false;
        for (std::uint32_t i = 0; m_areas[i] != nullptr && !listed; ++i) listed = m_areas[i] == &spare;
        // Nothing is reserved here: the same record comes up again until the caller gives it a
        // range or lists it.
        if (!listed) return &spare;
    }
    return nullptr;
}

// Emptying the range is what returns a record to the pool; the caller must also take it out of the
// list.
template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::FreeRecord(TArea* area) {
    area->wrapper->SetRange(&kEmptyStreamRange);
    area->id = -1;
}

// Needs fewer than 128 areas on entry, so that a null still closes the list afterwards. It shifts
// from the end down so that no entry is overwritten before it is copied.
template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::InsertAt(std::uint32_t at, TArea* area) {
    const std::uint32_t count = GetAreaCount();
    for (std::uint32_t i = count; i > at; --i) m_areas[i] = m_areas[i - 1];
    m_areas[at] = area;
}

// The closing null is copied down too; the record itself is not freed.
template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::RemoveAt(std::uint32_t at) {
    for (std::uint32_t i = at; m_areas[i] != nullptr; ++i) m_areas[i] = m_areas[i + 1];
}

template <class TStream, class TWrapper, class TArea>
bool CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::IsMoved(const TArea* area) const {
    for (std::uint32_t i = 0; m_moved[i] != nullptr; ++i)
        if (m_moved[i] == area) return true;
    return false;
}

template <class TStream, class TWrapper, class TArea>
bool CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::AppendArea(std::uint64_t size, std::int32_t id) {
    const std::uint32_t count = GetAreaCount();
    TArea* last = count != 0 ? m_areas[count - 1] : nullptr;
    // A free hole at the end is the buffer's tail: the new area starts where it does.
    const bool tail = last != nullptr && last->IsHole() && !IsMoved(last);
    const std::uint64_t end = last == nullptr ? 0 : last->wrapper->GetRange().offset + (tail ? 0 : last->Size());
    // Comparing with the room left, instead of adding size to end, cannot wrap around. A full list
    // still accepts a tail hole, because that reuses a record already listed.
    if (size == 0 || (count >= kAreaCount && !tail) || size > m_bufferBytes - end) return false;
    if (tail) {
        // The hole's old size does not matter: in a buffer of 1000 with a last hole at 600 of 100
        // bytes, asking for 300 gives 600 to 900, and asking for 40 leaves the bytes from 640 on
        // to the next append.
        const SVeskStreamRange range{end, size};
        last->wrapper->SetRange(&range);
        last->id = id;
        return true;
    }
    TArea* area = TakeSpare();
    if (area == nullptr) return false;
    const SVeskStreamRange range{end, size};
    area->wrapper->SetRange(&range);
    area->id = id;
    m_areas[count] = area;
    return true;
}

template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::SetLastAreaId(std::int32_t id) {
    const std::uint32_t count = GetAreaCount();
    if (count == 0) return;
    m_areas[count - 1]->id = id;
    m_allocFlags |= kAllocWaiting;
    // Because of this reset, SetLastAllocBytes has to come after this call and before
    // FinishAreaAllocation.
    m_lastAllocBytes = 0;
}

template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::FinishAreaAllocation(std::int32_t id) {
    // Cleared first, so the wait ends even when the id is unknown or nothing is split off.
    m_allocFlags &= ~kAllocWaiting;
    const std::int32_t at = IndexOf(id);
    // A split needs one more entry, so with a full list the area keeps all its bytes.
    if (at < 0 || GetAreaCount() >= kAreaCount) return;
    TArea* area = m_areas[at];
    const SVeskStreamRange whole = area->wrapper->GetRange();
    // What the model did not use goes back as a hole right behind it.
    if (m_lastAllocBytes == 0 || m_lastAllocBytes >= whole.size) return;
    TArea* spare = TakeSpare();
    if (spare == nullptr) return;
    // An area at 0 of 100 bytes with 60 used becomes 0 to 60, and the hole 60 to 100.
    const SVeskStreamRange used{whole.offset, m_lastAllocBytes};
    const SVeskStreamRange rest{whole.offset + m_lastAllocBytes, whole.size - m_lastAllocBytes};
    area->wrapper->SetRange(&used);
    spare->wrapper->SetRange(&rest);
    spare->id = -1;
    InsertAt(static_cast<std::uint32_t>(at) + 1, spare);
    m_allocFlags |= kCompactionWanted;
}

template <class TStream, class TWrapper, class TArea>
void CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::FreeAreaById(std::int32_t id) {
    const std::int32_t at = IndexOf(id);
    if (at < 0) return;
    // The range stays, so the entry goes on holding its bytes in the list.
    m_areas[at]->id = -1;
    m_allocFlags |= kCompactionWanted;
}

// One call makes up to three moves, and a later one frees the ranges they left. After moves at
// frame 10, another call at frame 10 returns false; a call at frame 11 turns the old ranges into
// free holes, and the call after that may move again.
template <class TStream, class TWrapper, class TArea>
bool CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::CompactStreams(std::uint64_t frameCount) {
    if (m_moved[0] != nullptr) {
        // The frame that moved them may still draw from the old ranges.
        if (frameCount <= m_moveFrame) return false;
        for (std::uint32_t i = 0; m_moved[i] != nullptr; ++i) {
            m_moved[i]->id = -1;
            m_moved[i] = nullptr;
        }
        return true;
    }
    std::uint32_t moves = 0;
    for (std::uint32_t i = 0; m_areas[i] != nullptr && m_areas[i + 1] != nullptr && moves < kMovedCount;) {
        TArea* hole = m_areas[i];
        TArea* next = m_areas[i + 1];
        // A moved hole has id 1500 and so passes IsHole; IsMoved is what keeps its bytes from
        // being reused too early.
        if (!hole->IsHole() || IsMoved(hole)) {
            ++i;
            continue;
        }
        if (next->IsHole() && !IsMoved(next)) {
            // Two holes become one: the first takes the second's bytes.
            const SVeskStreamRange joined{hole->wrapper->GetRange().offset, hole->Size() + next->Size()};
            // The joined size is taken before FreeRecord empties the second range. Since i stays
            // put, a run of holes collapses into one before an area is moved into it.
            hole->wrapper->SetRange(&joined);
            FreeRecord(next);
            RemoveAt(i + 1);
            continue;
        }
        TArea* from = nullptr;
        if (!next->IsHole() && MoveInto(i, &from)) {
            m_moved[moves++] = from;
            ++i;
            continue;
        }
        ++i;
    }
    if (moves != 0) {
        m_moveFrame = frameCount;
        return true;
    }
    // No area was moved in this pass, so IsBusy turns false until the next free or split sets the
    // flag again.
    m_allocFlags &= ~kCompactionWanted;
    return false;
}

// Position i holds a hole, i + 1 a used area. After a move, *from is the record naming
// the used area's old bytes as a hole (id 1500) for the moved list.
template <class TStream, class TWrapper, class TArea>
bool CVeskStreamAllocatorTmpl<TStream, TWrapper, TArea>::MoveInto(std::uint32_t i, TArea** from) {
    TArea* hole = m_areas[i];
    TArea* used = m_areas[i + 1];
    // Both ranges are copied, because GetRange returns a reference into the wrapper and the
    // SetRange calls below would change it halfway through the exchange.
    const SVeskStreamRange holeRange = hole->wrapper->GetRange();
    const SVeskStreamRange usedRange = used->wrapper->GetRange();
    if (holeRange.size == usedRange.size) {
        // With equal sizes the two records trade ranges and places. The used area keeps its record
        // and wrapper, so drawing through that wrapper follows the move.
        used->wrapper->SetRange(&holeRange);
        hole->wrapper->SetRange(&usedRange);
        hole->id = kMovedHoleId;
        m_areas[i] = used;
        m_areas[i + 1] = hole;
        *from = hole;
        return true;
    }
    if (holeRange.size > usedRange.size) {
        TArea* rest = TakeSpare();
        // Tested before a range is touched, so a false return leaves the list as it was.
        if (rest == nullptr || GetAreaCount() >= kAreaCount) return false;
        // A hole at 0 of 100 bytes before a used area at 100 of 60 gives the area 0 to 60, a free
        // hole 60 to 100, and the old bytes 100 to 160 as a moved hole.
        const SVeskStreamRange moved{holeRange.offset, usedRange.size};
        const SVeskStreamRange left{holeRange.offset + usedRange.size, holeRange.size - usedRange.size};
        used->wrapper->SetRange(&moved);
        rest->wrapper->SetRange(&left);
        rest->id = -1;
        hole->wrapper->SetRange(&usedRange);
        hole->id = kMovedHoleId;
        // Address order: the moved area, the rest of the hole, the old bytes.
        m_areas[i] = used;
        m_areas[i + 1] = hole;
        InsertAt(i + 1, rest);
        *from = hole;
        return true;
    }
    // The hole is too small: the used area goes into the last area when that is a free
    // hole large enough, and its old bytes stay a hole here.
    const std::uint32_t count = GetAreaCount();
    TArea* last = m_areas[count - 1];
    if (last == used || !last->IsHole() || IsMoved(last) || last->Size() < usedRange.size || count >= kAreaCount)
        return false;
    // Asked for even when the hole fits exactly; with nothing left over it gets no range and so
    // stays in the pool.
    TArea* rest = TakeSpare();
    if (rest == nullptr) return false;
    const SVeskStreamRange lastRange = last->wrapper->GetRange();
    const SVeskStreamRange moved{lastRange.offset, usedRange.size};
    const SVeskStreamRange left{lastRange.offset + usedRange.size, lastRange.size - usedRange.size};
    used->wrapper->SetRange(&moved);
    last->wrapper->SetRange(&usedRange);
    last->id = kMovedHoleId;
    // The last record now names the old bytes at i + 1; the used area goes last.
    RemoveAt(count - 1);
    m_areas[i + 1] = last;
    *from = last;
    // The list is one shorter after the removal, so the used area and the remainder land at count
    // - 1 and count, still inside the array with a null behind them.
    const std::uint32_t end = GetAreaCount();
    m_areas[end] = used;
    if (left.size != 0) {
        rest->wrapper->SetRange(&left);
        rest->id = -1;
        m_areas[end + 1] = rest;
    }
    return true;
}

// The template's members are defined in this source file, so other sources can link only against
// the two instantiations here; a new stream type needs its own line.
template class CVeskStreamAllocatorTmpl<fzgl::CDX11VertexStream, CVeskVertexStream,
                                        CVeskStreamAreaTmpl<CVeskVertexStream>>;
template class CVeskStreamAllocatorTmpl<fzgl::CDX11IndexStream, CVeskIndexStream,
                                        CVeskStreamAreaTmpl<CVeskIndexStream>>;
