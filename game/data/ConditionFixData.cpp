/*
 * Resets, reads and queries the fixed records for conditions, condition types, resistance sets and
 * recovery stones. Records refer to each other by id: a condition's typeId picks the type record
 * with its resistance and attach rules, and for type 1 its p1 names another condition. These
 * lookups fetch the table at call time, and an absent table gives the same answer as a missing
 * record.
 */
#include "game/data/ConditionFixData.h"

#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "source/system/Random.h"

void CConditionData::Reset() {
    id = -1;
    typeId = 0;
    word2 = word3 = 0xFFFF;
    // An unset p1 reads as 65535, outside the 200 condition ids, so a type 1 record without a
    // target resolves to null.
    for (std::uint16_t& p : params) p = 0xFFFF;
    byte28 = byte29 = flags = byte31 = byte32 = priority = 0;
    kind = -1;
    byte35 = 0;
}

void CConditionData::Serialize(CArchive& ar) {
    // The argument order is the stored order, and the widths must add up to kStoredSize: four
    // words, ten parameters and eight bytes make 8 + 20 + 8 = 36. ReadAll derives the record count
    // from that size, so a mismatch would shift every later record.
    SerializeFields(ar, id, typeId, word2, word3, params, byte28, byte29, flags, byte31, byte32, priority, kind, byte35);
}

std::int32_t CConditionData::Randomize(std::int32_t v) const {
    // p1 reads unsigned and may be 0xFFFF: the product needs more than 32 bits.
    const std::int64_t d = std::int64_t{params[1]} * v / 100;
    // The draw takes a 32-bit range; a wider spread is cut to it.
    const std::int64_t n = 2 * d + 1;
    // With v = 200 and p1 = 10, d is 20 and the range is 41, so the result runs from 180 to 220.
    const std::int64_t draw = RandomInt(static_cast<std::int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n < 0 ? 0 : n));
    std::int64_t r = v - d + draw;
    // With v = 1 and p1 = 100 the lowest draw gives 0, which is raised to 1.
    if (v > 0 && r < 1) r = 1;
    if (r > 0x7FFFFFFF) r = 0x7FFFFFFF;
    if (r < -0x7FFFFFFFll - 1) r = -0x7FFFFFFFll - 1;
    return static_cast<std::int32_t>(r);
}

bool CConditionData::IsKindSetA() const {
    switch (kind) {
    case 2: case 6: case 10: case 13: case 15: case 20: case 23: case 26: case 27: return true;
    default: return false;
    }
}

bool CConditionData::IsKindSetB() const { return kind == 9 || kind == 10 || kind == 11; }

namespace {

const CConditionData* FindCondition(std::int32_t id) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}

const CConditionTypeData* FindType(std::int32_t id) {
    const CAllConditionTypeData* table = CAllConditionTypeData::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}

// The unit's resistance at the type's index when the type uses `mode`.
std::int32_t ResistanceForMode(const CConditionData& c, const IDamageCalcObject* unit, std::uint8_t mode) {
    if (unit == nullptr) return 0;
    // Takes the stored typeId without following p1; for the target of an indirect condition, ask
    // the condition that Resolve returns.
    const CConditionTypeData* type = FindType(c.typeId);
    if (type == nullptr || type->resistMode != mode || type->resistIndex > 11) return 0;
    const std::int32_t value = unit->GetResistance(type->resistIndex);
    // The unsigned compare also drops negatives: 100 stays 100, while 101 and -5 both give 0.
    return static_cast<std::uint32_t>(value) <= 100 ? value : 0;
}

} // namespace

bool CConditionData::HasType(std::uint32_t type) const {
    if (typeId == type) return true;
    if (typeId != 1) return false;
    // One step only: when the target is itself type 1, its own p1 is not followed.
    const CConditionData* target = FindCondition(params[1]);
    return target != nullptr && target->typeId == type;
}

const CConditionData* CConditionData::Resolve(std::int32_t* first, std::int32_t* second) const {
    const CConditionData* effective = typeId == 1 ? FindCondition(params[1]) : this;
    // The outputs stay unwritten on this path, so callers must test the result before reading
    // them.
    if (effective == nullptr) return nullptr;
    if (first != nullptr) *first = effective->typeId == 4 ? 25 : -1;
    if (second != nullptr) *second = -1;
    return effective;
}

std::int32_t CConditionData::GetChanceResistance(const IDamageCalcObject* unit) const {
    return ResistanceForMode(*this, unit, 2);
}

std::int32_t CConditionData::GetFullResistance(const IDamageCalcObject* unit) const {
    return ResistanceForMode(*this, unit, 1);
}

std::int32_t CConditionData::GetResistIndex() const {
    const CConditionTypeData* type = FindType(typeId);
    return type != nullptr ? type->resistIndex : -1;
}

std::int32_t CConditionData::GetResistMode() const {
    const CConditionTypeData* type = FindType(typeId);
    return type != nullptr ? type->resistMode : -1;
}

void CConditionTypeData::Reset() {
    word0 = 0xFFFF;
    id = -1;
    stackFlags = targetFlags = 0;
    attachIndexes[0] = attachIndexes[1] = -1;
    bytes7to8[0] = bytes7to8[1] = 0xFF;
    // Every stored record sets these; a cleared slot still shows no resistance.
    resistIndex = 0xFF;
    resistMode = 0;
    byte11 = 0;
}

void CConditionTypeData::Serialize(CArchive& ar) {
    SerializeFields(ar, word0, id, stackFlags, targetFlags, attachIndexes, bytes7to8, resistIndex, resistMode, byte11);
}

std::int32_t CConditionTypeData::GetAttachIndex(std::int32_t i) const {
    return static_cast<std::uint32_t>(i) < 2 ? attachIndexes[i] : -1;
}

const CAttachData* CConditionTypeData::GetAttachData(const IDamageCalcObject* unit, std::int32_t i) const {
    const std::int32_t index = GetAttachIndex(i);
    // An unset index of -1 becomes a huge unsigned value, so this one compare refuses it along
    // with 64 and above.
    if (unit == nullptr || static_cast<std::uint32_t>(index) >= 64) return nullptr;
    const CUnitType* type = unit->GetUnitType();
    const CAllPersonalData* personal = CAllPersonalData::GetInstance();
    if (type == nullptr || personal == nullptr) return nullptr;
    const CPersonalData* data = personal->GetById(static_cast<std::int32_t>(type->GetPersonalId()));
    if (data == nullptr) return nullptr;
    return data->attach.GetByIndex(index);
}

void CResistFixData::Reset() {
    id = -1;
    for (std::int8_t& v : values) v = 0;
}

void CResistFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, values); }

std::int32_t CResistFixData::GetResistance(std::int32_t k) const {
    return static_cast<std::uint32_t>(k) < kValueCount ? values[k] : 0;
}

void CRecoverStoneFixData::Reset() {
    id = -1;
    useId = 0;
    priceUnit = 0;
    // With 0 here IsAvailable holds for any high-water value from 0 up; a negative requirement
    // never passes.
    requiredProgress = 0;
    byte7 = 0;
}

void CRecoverStoneFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, useId, priceUnit, requiredProgress, byte7); }

// The instances of the tables declared in the header.
template class IAllDataBase<CConditionData, std::int32_t, 200, 200>;
template class IAllDataBase<CConditionTypeData, std::int32_t, 100, 100>;
template class IAllDataBase<CResistFixData, std::int32_t, 100, 100>;
// Ids run 0..9 here: ReadAll skips a stone stored with id 10 and still reports success.
template class IAllDataBase<CRecoverStoneFixData, std::int32_t, 10, 10>;
