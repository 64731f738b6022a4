#include "game/data/EventFixData.h"

void CEventRecordFields::Reset() {
    id = progressSlot = lowestValue = endValue = conditionGroup = effectGroup = -1;
}

void CEventRecordFields::Serialize(CArchive& ar) {
    SerializeFields(ar, id, progressSlot, lowestValue, endValue, conditionGroup, effectGroup);
}

bool CEventRecordFields::IsInWindow(const std::uint16_t* progress) const {
    if (progressSlot < 0 || progressSlot > 255) return false;
    const std::int32_t v = progress[progressSlot];
    return lowestValue <= v && v < endValue;
}

void CConditionRecordFields::Reset() { id = group = predicateKind = arguments[0] = arguments[1] = -1; }

void CConditionRecordFields::Serialize(CArchive& ar) { SerializeFields(ar, id, group, predicateKind, arguments); }

void CMapEffectData::Reset() { id = group = actionKind = arguments[0] = arguments[1] = -1; }

void CMapEffectData::Serialize(CArchive& ar) { SerializeFields(ar, id, group, actionKind, arguments); }

void CTownEffectData::Reset() {
    id = group = actionKind = -1;
    for (std::int16_t& a : arguments) a = -1;
}

void CTownEffectData::Serialize(CArchive& ar) { SerializeFields(ar, id, group, actionKind, arguments); }
