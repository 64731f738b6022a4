/*
 * Ties collision objects to listener-table slots, singly or by category. Each public bind form
 * first checks the slot's mode, then passes that mode's fixed flags to the table's Join, for one
 * object or, through BindGroup, for every current object of the category. Unbinding a group
 * reverses the walk with Leave and checks no mode.
 */
#include "engine/physics/CollisionListenerTable.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"

namespace fzgl {

namespace {

// Bits 3 and 5 set give category 3; bit 40 alone gives 31. Zero is answered first because
// __builtin_ctzll is undefined for it, and the -1 matches no category from 0 to 31.
int32_t ListenerCategoryOf(const CCollisionShape* object) {
    if (object->m_categoryBits == 0) return -1;
    const int32_t lowest = __builtin_ctzll(object->m_categoryBits);
    return lowest > 31 ? 31 : lowest;
}

}  // namespace

bool CCollisionWorld::SlotHasMode(uint32_t slot, uint64_t mode) const {
    return m_listenerTable->IsSlotUsed(slot) && m_listenerTable->GetSlot(slot).desc.mode == mode;
}

// The mask bit goes in first, and a refusal there joins nobody. With stopOnFailure the first
// failed Join ends the walk with false, while the bit and the earlier joins remain; without it,
// failed joins are passed over and the answer is true.
bool CCollisionWorld::BindGroup(uint32_t slot, int32_t category, uint32_t side, bool modeOne, bool exclusive,
                                bool stopOnFailure) {
    if (!m_listenerTable->AddMaskBit(slot, category, side)) return false;
    for (uint64_t i = 0; i < m_count; ++i) {
        if (ListenerCategoryOf(m_objects[i]) != category) continue;
        if (!m_listenerTable->Join(slot, m_objects[i], side, modeOne, exclusive) && stopOnFailure) return false;
    }
    return true;
}

bool CCollisionWorld::BindGroupToSlotMode0(uint32_t slot, int32_t category, uint32_t side) {
    return SlotHasMode(slot, 0) && BindGroup(slot, category, side, false, false, false);
}

bool CCollisionWorld::BindGroupToSlotMode1(uint32_t slot, int32_t category) {
    return SlotHasMode(slot, 1) && BindGroup(slot, category, 0, true, false, true);
}

bool CCollisionWorld::BindGroupToSlotMode2(uint32_t slot, int32_t category) {
    return SlotHasMode(slot, 2) && BindGroup(slot, category, 0, false, true, false);
}

bool CCollisionWorld::BindObjectToSlotMode0(uint32_t slot, CCollisionShape* object, uint32_t side) {
    return SlotHasMode(slot, 0) && m_listenerTable->Join(slot, object, side, false, false);
}

bool CCollisionWorld::BindObjectToSlotMode1(uint32_t slot, CCollisionShape* object) {
    return SlotHasMode(slot, 1) && m_listenerTable->Join(slot, object, 0, true, false);
}

bool CCollisionWorld::BindObjectToSlotMode2(uint32_t slot, CCollisionShape* object) {
    return SlotHasMode(slot, 2) && m_listenerTable->Join(slot, object, 0, false, true);
}

bool CCollisionWorld::UnbindGroupFromSlot(uint32_t slot, int32_t category) {
    if (!m_listenerTable->RemoveMaskBit(slot, category)) return false;
    for (uint64_t i = 0; i < m_count; ++i) {
        if (ListenerCategoryOf(m_objects[i]) == category) m_listenerTable->Leave(slot, m_objects[i]);
    }
    return true;
}

}  // namespace fzgl
