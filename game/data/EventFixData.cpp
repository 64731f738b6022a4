/*
 * Resets and serialises the event, condition and effect records and tests an event's progress
 * window; a reset event has slot -1 and so is in no window.
 */
#include "game/data/EventFixData.h"

void CEventRecordFields::Reset() {
    id = progressSlot = lowestValue = endValue = conditionGroup = effectGroup = -1;
}

void CEventRecordFields::Serialize(CArchive& ar) {
    SerializeFields(ar, id, progressSlot, lowestValue, endValue, conditionGroup, effectGroup);
}

// The caller's array must hold 256 values, as the slot is the only index checked. With lowestValue
// 10 and endValue 20, progress 10 and 19 are inside and 20 is not; equal bounds make an empty
// window.
bool CEventRecordFields::IsInWindow(const std::uint16_t* progress) const {
    if (progressSlot < 0 || progressSlot > 255) return false;
    const std::int32_t v = progress[progressSlot];
    return lowestValue <= v && v < endValue;
}

void CGroupedKindRecord::Reset() { id = group = kind = arguments[0] = arguments[1] = -1; }

void CGroupedKindRecord::Serialize(CArchive& ar) { SerializeFields(ar, id, group, kind, arguments); }

void CTownEffectData::Reset() {
    id = group = kind = -1;
    for (std::int16_t& a : arguments) a = -1;
}

void CTownEffectData::Serialize(CArchive& ar) { SerializeFields(ar, id, group, kind, arguments); }

// The instances of the tables declared in the header.
template class IAllDataBase<CMapEventData, std::int32_t, 256, 256>;
template class IAllDataBase<CMapConditionData, std::int32_t, 256, 256>;
template class IAllDataBase<CMapEffectData, std::int32_t, 256, 256>;
template class IAllDataBase<CTownEventData, std::int32_t, 2000, 2000>;
template class IAllDataBase<CTownConditionData, std::int32_t, 2000, 2000>;
template class IAllDataBase<CTownEffectData, std::int32_t, 3000, 3000>;
