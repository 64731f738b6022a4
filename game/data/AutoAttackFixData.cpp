/*
 * Streams the fixed records of attack sets, hold variants and orbital manoeuvres, and finds a
 * record by its game-side numbers. The finders turn a one-based set and a slot or variant into one
 * flat record id, so the ranges must be checked before the arithmetic. They return null when the
 * table has no instance. Hold records also carry counts that are rebuilt on reading.
 */
#include "game/data/AutoAttackFixData.h"

void CAutoAttackData::Reset() { *this = CAutoAttackData{}; }

void CAutoAttackData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, word1, skillId, conditionParams, weightAllHold, weightSomeFail, timeHundredths, byte20,
                    conditionKinds, latchPercent, byte26, raisesFlag, followUps);
}

void CHoldAttackData::Reset() { *this = CHoldAttackData{}; }

namespace {

template <std::uint32_t N>
std::int32_t CountUsed(const std::uint8_t (&list)[N]) {
    std::int32_t n = 0;
    // 255 marks an unused entry. The whole list is scanned, so the count does not stop at the
    // first gap.
    for (std::uint8_t slot : list) n += slot < 255 ? 1 : 0;
    return n;
}

} // namespace

void CHoldAttackData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, word1, byte4, listA, listB, listC, listD, byte45);
    // The counts are absent from the 46 stored bytes, so they are rebuilt once the lists have been
    // read; writing leaves them alone.
    if (ar.IsReading()) {
        countA = CountUsed(listA);
        countB = CountUsed(listB);
    }
}

bool CHoldAttackData::AllowsSlot(std::uint32_t slot) const {
    for (std::int32_t i = 0; i < countA && i < 16; ++i)
        if (listA[i] == slot) return true;
    return false;
}

void COrbitalManeuverData::Reset() {
    *this = COrbitalManeuverData{};
    // A zeroed record would carry id 0, which is a real manoeuvre; -1 lies outside 0..49.
    id = -1;
}

void COrbitalManeuverData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, phases[0], phases[1], phases[2], minRadius, maxRadius, plane, byte49);
}

void COrbitalManeuverData::GetPhaseParams(Vector4* first, Vector4* second, std::uint32_t phase) const {
    if (phase > 2) return;
    const std::int16_t (&p)[7] = phases[phase];
    first->x = p[0];
    first->y = p[1];
    first->z = p[2];
    *second = Vector4{p[3] / 100.0f, p[4] / 100.0f, static_cast<float>(p[5]), static_cast<float>(p[6])};
}

const CAutoAttackData* FindAutoAttack(std::int32_t set, std::int32_t slot) {
    const CAllAutoAttackData* table = CAllAutoAttackData::GetInstance();
    if (table == nullptr || set < 1 || set > 11 || slot < 0 || slot > 59) return nullptr;
    // Set 2, slot 5 gives 65, and set 11, slot 59 gives 659, the last id. Without the range check,
    // slot 60 of set 1 would silently name slot 0 of set 2.
    return table->GetById((set - 1) * 60 + slot);
}

const CHoldAttackData* FindHoldAttack(std::int32_t set, std::int32_t variant) {
    const CAllHoldAttackData* table = CAllHoldAttackData::GetInstance();
    if (table == nullptr || set < 1 || set > 11 || variant < 0 || variant > 1) return nullptr;
    return table->GetById((set - 1) * 2 + variant);
}

const COrbitalManeuverData* FindOrbitalManeuver(std::int8_t parameterByte) {
    const CAllOrbitalManeuverData* table = CAllOrbitalManeuverData::GetInstance();
    return table != nullptr ? table->GetById(parameterByte - 70) : nullptr;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CAutoAttackData, std::int32_t, 660, 660>;
template class IAllDataBase<CHoldAttackData, std::int32_t, 22, 22>;
template class IAllDataBase<COrbitalManeuverData, std::int32_t, 50, 50>;
