/*
 * Fills two fixed-size lists by copying each vector into the list's own array and pointing the
 * entry at that copy, so the caller's vector may go away, but an entry must not outlive its list.
 */
#include "game/action/core/ActorSmallLists.h"

const COperationParamList::SEntry* COperationParamList::Add(const Vector4& vector, std::uint8_t flag,
                                                            std::uint8_t type) {
    if (m_count >= kCapacity) return nullptr;
    m_vectors[m_count] = vector;
    SEntry& entry = m_entries[m_count];
    entry.vector = &m_vectors[m_count];
    entry.type = type;
    entry.flag = flag;
    ++m_count;
    return &entry;
}

void COperationParamList::Clear() {
    // The stored vectors stay; only the entries stop pointing at them.
    for (SEntry& entry : m_entries) entry = SEntry{};
    m_count = 0;
}

CTaggedVectorList::CTaggedVectorList() {
    for (Vector4& vector : m_vectors) vector = {0.0f, 0.0f, 0.0f, 1.0f};
}

bool CTaggedVectorList::Add(std::uint16_t id, std::uint8_t value, const Vector4& vector) {
    if (!HasRoom()) return false;
    m_vectors[m_count] = vector;
    m_entries[m_count] = {id, value, &m_vectors[m_count]};
    ++m_count;
    return true;
}
