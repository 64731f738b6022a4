/*
 * Holds unit types in a gapless array, with a list of requested keys and a map from key index to
 * array position. Types made by the factory are owned and destroyed through it; types handed to
 * Add are borrowed. Removal closes the gap, so array, ownership flags and map have to change
 * together. ReplacePartyMember builds on removal and adding to swap the type in a party slot.
 */
#include "game/data/UnitType.h"

namespace {

bool SameUnitKey(const CUnitKey& a, const CUnitKey& b) { return a.id == b.id && a.kind == b.kind && a.partySlot == b.partySlot; }

} // namespace

// Only forgets the pointers. Owned types are destroyed by Term, which has to do so before calling
// this.
void CUnitTypeManager::Init() {
    m_count = 0;
    m_keyCount = 0;
    for (std::uint32_t i = 0; i < kCapacity; ++i) {
        m_types[i] = nullptr;
        m_owned[i] = false;
        m_indexMap[i] = -1;
    }
    // Player 0 starts with party slot 0, player 1 with none.
    m_controlled[0] = 0;
    m_controlled[1] = -1;
}

void CUnitTypeManager::Term() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_owned[i] && m_factory != nullptr) m_factory->DestroyUnitType(m_types[i]);
    }
    Init();
}

bool CUnitTypeManager::WasRequested(const CUnitKey& key) const {
    for (std::uint32_t i = 0; i < m_keyCount; ++i)
        if (SameUnitKey(m_keys[i], key)) return true;
    return false;
}

bool CUnitTypeManager::AddUnitType(const CUnitKey& key, bool withDependents) {
    if (WasRequested(key) || m_keyCount >= kCapacity) return false;
    // Noted before creation and kept if creation fails, so the same key is refused until
    // RemoveUnitType forgets it. A dependent asking for this key again is refused too, which stops
    // endless recursion.
    m_keys[m_keyCount++] = key;
    if (m_factory == nullptr || m_count >= kCapacity) return false;
    CUnitType* type = m_factory->CreateUnitType(key);
    if (type == nullptr) return false;
    m_types[m_count] = type;
    m_owned[m_count] = true;
    ++m_count;
    (void)IndexUnitType(m_count - 1);
    // Comes last, so that the type is already stored and indexed if adding dependents calls back
    // into this manager.
    if (withDependents) m_factory->AddDependents(*type);
    return true;
}

bool CUnitTypeManager::Add(CUnitType* type) {
    if (type == nullptr || m_count >= kCapacity) return false;
    m_types[m_count] = type;
    m_owned[m_count] = false;
    ++m_count;
    (void)IndexUnitType(m_count - 1);
    return true;
}

bool CUnitTypeManager::IndexUnitType(std::uint32_t position) {
    const std::int32_t index = GetKeyIndex(m_types[position]->GetKey());
    // The first type to take an index keeps it. A later one stays in the array but gets no map
    // entry.
    if (index < 0 || m_indexMap[index] != -1) return false;
    m_indexMap[index] = static_cast<std::int16_t>(position);
    return true;
}

void CUnitTypeManager::UnindexUnitType(const CUnitKey& key, std::uint32_t position) {
    // Only the entry that points at the removed type is cleared: a party-slot key whose
    // index another type holds leaves that type findable.
    const std::int32_t index = GetKeyIndex(key);
    if (index >= 0 && m_indexMap[index] == static_cast<std::int16_t>(position)) m_indexMap[index] = -1;
    // Types behind the gap moved down by one, so their entries follow: with position 2 removed, 3
    // and 5 become 2 and 4. The removed type's own entry has to be cleared first, or it would
    // become 1 and name a neighbour.
    for (std::int16_t& entry : m_indexMap) {
        if (entry != -1 && entry >= static_cast<std::int16_t>(position)) --entry;
    }
}

void CUnitTypeManager::RemoveUnitType(const CUnitKey& key) {
    for (std::uint32_t i = 0; i < m_keyCount; ++i) {
        if (!SameUnitKey(m_keys[i], key)) continue;
        for (std::uint32_t j = i + 1; j < m_keyCount; ++j) m_keys[j - 1] = m_keys[j];
        --m_keyCount;
        // AddUnitType refuses duplicates, so there is no second match.
        break;
    }
    for (std::uint32_t position = 0; position < m_count; ++position) {
        CUnitType* type = m_types[position];
        if (!SameUnitKey(type->GetKey(), key)) continue;
        const bool owned = m_owned[position];
        for (std::uint32_t j = position + 1; j < m_count; ++j) {
            m_types[j - 1] = m_types[j];
            m_owned[j - 1] = m_owned[j];
        }
        --m_count;
        m_types[m_count] = nullptr;
        m_owned[m_count] = false;
        UnindexUnitType(key, position);
        // Destroyed last: key may refer to the type's own key, as ReplacePartyMember passes it,
        // and is still read above.
        if (owned && m_factory != nullptr) m_factory->DestroyUnitType(type);
        return;
    }
}

bool CUnitTypeManager::ReplacePartyMember(std::uint32_t partySlot, std::int32_t code) {
    if (partySlot >= kPartySize) return false;
    const auto slot = static_cast<std::uint8_t>(partySlot);
    CUnitKey key;
    // Codes 0..99 are family members and 100..299 ally monsters, so 150 is ally monster 50.
    // Another code leaves the key empty: the slot is cleared and the answer is false.
    if (code >= 0 && code < 100)
        key = CUnitKey::Make(static_cast<std::uint16_t>(code), CUnitKey::kFamilyMember, slot);
    else if (code >= 100 && code < 300)
        key = CUnitKey::Make(static_cast<std::uint16_t>(code - 100), CUnitKey::kAllyMonster, slot);
    // Removal comes first because it also forgets the old key; otherwise putting the same member
    // back would be refused.
    if (const CUnitType* current = GetPartyUnitType(partySlot)) RemoveUnitType(current->GetKey());
    return key.kind != CUnitKey::kNone && AddUnitType(key, true);
}

std::int32_t CUnitTypeManager::GetControllingPlayerIndex(const CUnitKey& key) const {
    // Slot 255 becomes -1 and has to be rejected here, or it would match a player who controls
    // nothing.
    const auto slot = static_cast<std::int8_t>(key.partySlot);
    if (slot < 0 || slot > 3) return -1;
    for (std::uint32_t p = 0; p < kPlayers; ++p)
        if (m_controlled[p] == slot) return static_cast<std::int32_t>(p);
    return -1;
}
