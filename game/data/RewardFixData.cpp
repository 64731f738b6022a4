/*
 * Resets and serialises the reward tables and the contents rows their entries point to by id. A
 * reset table row has mode -1, which IsAccepted refuses until a stored mode of 0 or 1 is read.
 */
#include "game/data/RewardFixData.h"

void CRewardTableData::Reset() {
    id = -1;
    for (std::uint32_t i = 0; i < kEntries; ++i) contentIds[i] = weights[i] = 0;
    mode = -1;
    byte35 = 0;
}

void CRewardTableData::Serialize(CArchive& ar) {
    SerializeFields(ar, id);
    // Id and weight alternate in storage but sit in separate arrays here, so the arrays can't be
    // serialised whole.
    for (std::uint32_t i = 0; i < kEntries; ++i) SerializeFields(ar, contentIds[i], weights[i]);
    SerializeFields(ar, mode, byte35);
}

void CRewardContentsData::Reset() {
    id = valueA = valueB = valueC = valueD = -1;
    byte10 = kind = 0xFF;
    byte12 = 0;
    byte13 = 0;
}

void CRewardContentsData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, valueA, valueB, valueC, valueD, byte10, kind, byte12, byte13);
}

// The instances of the tables declared in the header.
template class IAllDataBase<CRewardTableData, std::int32_t, 500, 500>;
template class IAllDataBase<CRewardContentsData, std::int32_t, 500, 500>;
