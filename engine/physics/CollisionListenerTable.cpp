/*
 * Decides which shape pairs are reported to which handlers, and in which frames. Shapes join
 * slots, directly or through category masks, and carry words of slot bits that CanReport compares.
 * A frame is OpenFrame, then DispatchPair for the pairs found, then CloseFrame, with the table's
 * lock held from the first to the last. The pair caches count how many frames a pair has lasted,
 * and CloseFrame drops the pairs not seen. Member lists and cached pairs both hold references to
 * their shapes.
 */
#include "engine/physics/CollisionListenerTable.h"

#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"

namespace fzgl {

namespace {

// Indices into a shape's m_listenerSlots. The first three words hold one bit per slot; the
// exclusive word is a flag for the whole shape.
enum : int { kListenMember = 0, kListenSideB = 1, kListenModeOne = 2, kListenExclusive = 3 };

// Adds room for 64 items and changes the caller's pointer and capacity only on success. Items may
// be moved as plain bytes, so T must allow that.
template <typename T>
bool ListenerGrow(CCollisionContext* context, T** items, uint64_t* capacity) {
    void* block = *items;
    if (!context->ReallocateBlock(&block, (*capacity + 64) * sizeof(T))) return false;
    *items = static_cast<T*>(block);
    *capacity += 64;
    return true;
}

}  // namespace

CCollisionListenerTable::CCollisionListenerTable(CCollisionContext* context) : m_context(context) {
    for (auto& slot : m_slots) slot.desc.flags = kListenerPassOn;
}

CCollisionListenerTable::~CCollisionListenerTable() {
    Clear();
    for (auto& cache : m_caches) {
        for (uint64_t i = 0; i < cache.count; ++i) {
            ReleaseRefLocked(cache.items[i].lower);
            ReleaseRefLocked(cache.items[i].higher);
        }
        m_context->FreeBlock(cache.items);
        cache = {};
    }
}

void CCollisionListenerTable::Lock() { AcquireCollisionSpinLock(&m_lock); }
void CCollisionListenerTable::Unlock() { ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion); }

int32_t CCollisionListenerTable::AddSlot(const S_LISTENER_SLOT_DESC& desc, ICollisionEventHandler* handler) {
    Lock();
    int32_t found = -1;
    for (uint32_t k = 0; k < kListenerSlotCount && found < 0; ++k) {
        if ((m_usedSlots >> k & 1) == 0) found = int32_t(k);
    }
    if (found >= 0) {
        S_LISTENER_SLOT& slot = m_slots[found];
        slot.desc = desc;
        // Lookup indexes m_caches with this value unchecked, so it is brought into range here.
        slot.desc.cacheIndex %= kListenerSlotCount;
        slot.handler = handler;
        // Bits set on an unused slot are lost here, so AddMaskBit must follow AddSlot.
        slot.maskA = slot.maskB = 0;
        m_usedSlots |= uint64_t(1) << found;
        ++m_slotCount;
    }
    Unlock();
    return found;
}

// Members leave one by one so that their slot bits are cleared and their references dropped before
// the slot is wiped.
void CCollisionListenerTable::RemoveSlotLocked(uint32_t k) {
    S_LISTENER_SLOT& slot = m_slots[k];
    while (slot.memberCount > 0) LeaveLocked(k, slot.members[slot.memberCount - 1]);
    m_context->FreeBlock(slot.members);
    slot = {};
    slot.desc.flags = kListenerPassOn;
    m_usedSlots &= ~(uint64_t(1) << k);
    --m_slotCount;
}

bool CCollisionListenerTable::RemoveSlot(uint32_t k) {
    if (k >= kListenerSlotCount) return false;
    Lock();
    const bool used = (m_usedSlots >> k & 1) != 0;
    if (used) RemoveSlotLocked(k);
    Unlock();
    return used;
}

void CCollisionListenerTable::Clear() {
    Lock();
    for (uint32_t k = 0; k < kListenerSlotCount; ++k) {
        if ((m_usedSlots >> k & 1) != 0) RemoveSlotLocked(k);
    }
    Unlock();
}

// Side 0 uses maskA and any other side maskB; a category already in the opposite mask is refused.
// Category 5 is bit 0x20. Shapes that have already joined are not revisited.
bool CCollisionListenerTable::AddMaskBit(uint32_t k, int32_t category, uint32_t side) {
    if (k >= kListenerSlotCount || category < 0 || category > 63) return false;
    const uint64_t bit = uint64_t(1) << category;
    Lock();
    S_LISTENER_SLOT& slot = m_slots[k];
    uint64_t& mine = side == 0 ? slot.maskA : slot.maskB;
    const uint64_t other = side == 0 ? slot.maskB : slot.maskA;
    const bool ok = (other & bit) == 0;
    if (ok) mine |= bit;
    Unlock();
    return ok;
}

bool CCollisionListenerTable::RemoveMaskBit(uint32_t k, int32_t category) {
    if (k >= kListenerSlotCount || category < 0 || category > 63) return false;
    const uint64_t bit = uint64_t(1) << category;
    Lock();
    S_LISTENER_SLOT& slot = m_slots[k];
    const bool held = ((slot.maskA | slot.maskB) & bit) != 0;
    slot.maskA &= ~bit;
    slot.maskB &= ~bit;
    Unlock();
    return held;
}

// An exclusive shape can join nothing more, and a shape that has a membership cannot become
// exclusive.
bool CCollisionListenerTable::JoinLocked(uint32_t k, CCollisionShape* shape, uint32_t side, bool modeOne,
                                         bool exclusive) {
    uint64_t* words = shape->m_listenerSlots;
    if (words[kListenExclusive] != 0) return false;
    if (exclusive && words[kListenMember] != 0) return false;
    S_LISTENER_SLOT& slot = m_slots[k];
    if (slot.memberCount == slot.memberCapacity &&
        !ListenerGrow(m_context, &slot.members, &slot.memberCapacity)) {
        return false;  // nothing set yet: the shape is as it was
    }
    const uint64_t bit = uint64_t(1) << k;
    if (exclusive) words[kListenExclusive] = 1;
    words[kListenMember] |= bit;
    if (side == 1) {
        words[kListenSideB] |= bit;
    } else {
        // LeaveLocked does not clear the side bit, so a shape that comes back on side 0 may still
        // carry it from before.
        words[kListenSideB] &= ~bit;
    }
    if (modeOne) words[kListenModeOne] |= bit;
    AddRefLocked(shape);
    slot.members[slot.memberCount++] = shape;
    return true;
}

bool CCollisionListenerTable::Join(uint32_t k, CCollisionShape* shape, uint32_t side, bool modeOne,
                                   bool exclusive) {
    if (k >= kListenerSlotCount || shape == nullptr) return false;
    Lock();
    const bool ok = JoinLocked(k, shape, side, modeOne, exclusive);
    Unlock();
    return ok;
}

// Mask A is tested first, so a shape whose categories match both masks joins on side 0. The first
// failed join ends the loop, and earlier joins are kept. A shape taken by a mode 2 slot thus fails
// at its next matching slot.
bool CCollisionListenerTable::JoinMatching(CCollisionShape* shape) {
    Lock();
    bool ok = true;
    for (uint32_t k = 0; k < kListenerSlotCount && ok; ++k) {
        if ((m_usedSlots >> k & 1) == 0) continue;
        const S_LISTENER_SLOT& slot = m_slots[k];
        uint32_t side;
        if ((slot.maskA & shape->m_categoryBits) != 0) {
            side = 0;
        } else if ((slot.maskB & shape->m_categoryBits) != 0) {
            side = 1;
        } else {
            continue;
        }
        ok = JoinLocked(k, shape, side, slot.desc.mode == 1, slot.desc.mode == 2);
    }
    Unlock();
    return ok;
}

bool CCollisionListenerTable::LeaveLocked(uint32_t k, CCollisionShape* shape) {
    uint64_t* words = shape->m_listenerSlots;
    const uint64_t bit = uint64_t(1) << k;
    S_LISTENER_SLOT& slot = m_slots[k];
    for (uint64_t i = 0; i < slot.memberCount; ++i) {
        if (slot.members[i] != shape) continue;
        for (uint64_t j = i + 1; j < slot.memberCount; ++j) slot.members[j - 1] = slot.members[j];
        --slot.memberCount;
        // An exclusive shape has just this one membership, so the flag can go with it.
        words[kListenExclusive] = 0;
        words[kListenMember] &= ~bit;
        words[kListenModeOne] &= ~bit;
        // Done last, because this reference may be the one that keeps the shape and its words
        // alive.
        ReleaseRefLocked(shape);
        return true;
    }
    return false;
}

bool CCollisionListenerTable::Leave(uint32_t k, CCollisionShape* shape) {
    if (k >= kListenerSlotCount || shape == nullptr) return false;
    Lock();
    const bool found = LeaveLocked(k, shape);
    Unlock();
    return found;
}

// Uses the masks and categories as they are now, not as they were on joining. It stops with false
// at the first matching slot the shape is not in.
bool CCollisionListenerTable::LeaveMatching(CCollisionShape* shape) {
    Lock();
    bool ok = true;
    for (uint32_t k = 0; k < kListenerSlotCount && ok; ++k) {
        if ((m_usedSlots >> k & 1) == 0) continue;
        const S_LISTENER_SLOT& slot = m_slots[k];
        if (((slot.maskA | slot.maskB) & shape->m_categoryBits) == 0) continue;
        ok = LeaveLocked(k, shape);
    }
    Unlock();
    return ok;
}

// Without exclusive shapes, a pair needs a shared slot where the sides differ or where a has mode
// one. With both member words 0b0110 and side words 0b0010 and 0b0000, slot 1 differs and the pair
// counts. One exclusive shape is enough by itself; two must have different member words.
bool CCollisionListenerTable::CanReport(const uint64_t* a, const uint64_t* b) {
    const uint64_t m = a[kListenMember] & b[kListenMember];
    const bool exA = a[kListenExclusive] != 0, exB = b[kListenExclusive] != 0;
    if (!exA && !exB) {
        if (m == 0) return false;
        return (a[kListenModeOne] & m) != 0 || (m & (a[kListenSideB] ^ b[kListenSideB])) != 0;
    }
    if (exA != exB) return true;
    return a[kListenMember] != b[kListenMember];
}

// Ordering by address makes (a, b) and (b, a) one entry. Slots that share a cache share that entry
// and its count, and the first slot to ask in a frame uses it up. No lock is taken here; the open
// frame holds it.
bool CCollisionListenerTable::Lookup(uint32_t k, CCollisionShape* a, CCollisionShape* b, uint64_t* count) {
    CCollisionShape* lower = a < b ? a : b;
    CCollisionShape* higher = a < b ? b : a;
    const S_LISTENER_SLOT& slot = m_slots[k];
    S_LISTENER_PAIR_CACHE& cache = m_caches[slot.desc.cacheIndex];
    S_LISTENER_PAIR* entry = nullptr;
    for (uint64_t i = 0; i < cache.count && entry == nullptr; ++i) {
        if (cache.items[i].lower == lower && cache.items[i].higher == higher) entry = &cache.items[i];
    }
    if (entry == nullptr) {
        if (cache.count == cache.capacity && !ListenerGrow(m_context, &cache.items, &cache.capacity)) return false;
        entry = &cache.items[cache.count++];
        *entry = {lower, higher, k, 0, 0};
        AddRefLocked(lower);
        AddRefLocked(higher);
    }
    if (entry->touched != 0) return false;
    const uint64_t threshold = slot.desc.frameThreshold, flags = slot.desc.flags;
    // frameCount is 0 in a pair's first frame. With threshold 3 and no flags only the fourth frame
    // reports; the window flag reports counts 0 to 3, and adding the after flag reports 3 and up.
    bool report = entry->frameCount == threshold;
    if (!report && (flags & kListenerReportWindow) != 0) {
        report = (flags & kListenerReportAfter) == 0 ? entry->frameCount <= threshold : entry->frameCount > threshold;
    }
    // Marked even when nothing is reported, or CloseFrame would treat the pair as ended.
    entry->touched = 1;
    *count = entry->frameCount++;
    return report;
}

uint32_t CCollisionListenerTable::DispatchPair(CCollisionShape* a, CCollisionShape* b, void* result) {
    const uint64_t* wa = a->m_listenerSlots;
    const uint64_t* wb = b->m_listenerSlots;
    const bool exA = wa[kListenExclusive] != 0, exB = wb[kListenExclusive] != 0;
    if (!CanReport(wa, wb)) return 0;
    uint64_t offered;
    if (!exA && !exB) {
        offered = wa[kListenMember] & wb[kListenMember];
    } else if (exA != exB) {
        offered = exA ? wa[kListenMember] : wb[kListenMember];
    } else {
        offered = wa[kListenMember];
    }
    uint32_t keep = 0;
    for (uint32_t k = 0; k < kListenerSlotCount; ++k) {
        if ((offered >> k & 1) == 0 || m_slots[k].handler == nullptr) continue;
        uint64_t count = 0;
        if (Lookup(k, a, b, &count)) m_slots[k].handler->OnPair(&m_slots[k], a, b, count, result);
        // This does not depend on the handler having been called: one offered slot that has a
        // handler and lacks the pass-on flag is enough to return 1.
        if ((m_slots[k].desc.flags & kListenerPassOn) == 0) keep = 1;
    }
    return keep;
}

// Returns with the lock held; CloseFrame releases it. Until then a call that locks the table, such
// as Join or AddSlot, spins, so handlers must not make one.
void CCollisionListenerTable::OpenFrame() {
    Lock();
    for (auto& cache : m_caches) {
        for (uint64_t i = 0; i < cache.count; ++i) cache.items[i].touched = 0;
    }
    m_frameOpen = 1;
}

bool CCollisionListenerTable::CloseFrame() {
    if (m_frameOpen == 0) return false;  // the lock belongs to no frame of ours
    for (auto& cache : m_caches) {
        uint64_t kept = 0;
        for (uint64_t i = 0; i < cache.count; ++i) {
            const S_LISTENER_PAIR entry = cache.items[i];
            if (entry.touched != 0) {
                cache.items[kept++] = entry;
                continue;
            }
            const S_LISTENER_SLOT& slot = m_slots[entry.slot];
            if (slot.handler != nullptr &&
                (slot.desc.frameThreshold == kListenerEveryEnd || (slot.desc.flags & kListenerReportEnd) != 0)) {
                slot.handler->OnPair(&slot, entry.lower, entry.higher, kListenerEveryEnd, nullptr);
            }
            // Released after the handler call, since these may be the last references to the
            // shapes.
            ReleaseRefLocked(entry.lower);
            ReleaseRefLocked(entry.higher);
        }
        cache.count = kept;
    }
    // Cleared before Unlock, because right afterwards another thread may open its own frame and
    // set the flag.
    m_frameOpen = 0;
    Unlock();
    return true;
}

}  // namespace fzgl
