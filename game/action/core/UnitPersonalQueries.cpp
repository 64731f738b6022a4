/*
 * Answers questions about a unit's personal record and unit type, starting from either a unit id
 * or a unit key. The id or key is first turned into a personal id, which then finds the fixed
 * record; the type questions go from a checked key straight to the action world. Nothing is
 * cached, and a broken step gives -1, false or 0 depending on the query.
 */
#include "game/action/core/ActionWorld.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "game/data/UnitKey.h"

namespace {

// The negative test lets callers pass on the -1 of a failed id lookup unchecked.
const CPersonalFixData* PersonalFixOf(std::int32_t personalId) {
    const CAllPersonalFixData* table = CAllPersonalFixData::GetInstance();
    return table != nullptr && personalId >= 0 ? table->GetById(personalId) : nullptr;
}

// -1 for a missing record lies below every threshold used here, so the rank tests need no separate
// check.
std::int32_t PersonalRankOfKey(const CUnitKey& key) {
    const CPersonalFixData* record = PersonalFixOf(GetPersonalIdOfKey(key));
    return record != nullptr ? record->grade : -1;
}

} // namespace

bool HasPersonalRank(std::int32_t id) {
    const CPersonalFixData* record = PersonalFixOf(GetPersonalIdOfUnit(id));
    return record != nullptr && record->grade > 0;
}
bool HasPersonalRankAbove1(const CUnitKey& key) { return PersonalRankOfKey(key) > 1; }
bool HasPersonalRankAbove2(const CUnitKey& key) { return PersonalRankOfKey(key) > 2; }
bool HasPersonalRankAbove3(const CUnitKey& key) { return PersonalRankOfKey(key) > 3; }

// A stored byte of -1 cannot be told apart from a missing record.
std::int32_t GetPersonalFixByte16(std::int32_t id) {
    const CPersonalFixData* record = PersonalFixOf(GetPersonalIdOfUnit(id));
    return record != nullptr ? record->byte16 : -1;
}
std::int32_t GetPersonalFixByte13(std::int32_t id) {
    const CPersonalFixData* record = PersonalFixOf(GetPersonalIdOfUnit(id));
    return record != nullptr ? record->byte13 : -1;
}

// The key is checked first, so the world is never asked about an invalid one.
std::int32_t GetPersonalIdOfKey(const CUnitKey& key) {
    return IsValidUnitKeyForQuery(key) ? GetActionWorld().GetUnitTypePersonalId(key) : -1;
}
std::int32_t GetBodyModelIdOfKey(const CUnitKey& key) {
    return IsValidUnitKeyForQuery(key) ? GetActionWorld().GetCostumeValue(key) : -1;
}

bool IsMonsterUnitKey(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key)) return false;
    const std::int32_t unitClass = GetActionWorld().GetUnitTypeClass(key);
    return unitClass == 1 || unitClass == 2;
}

// 0 is both the answer for a rejected key and for an accepted one with another id, so it does not
// prove that the key is valid.
std::int32_t GetUnitTypeBranch(const CUnitKey& key) {
    if (!IsValidUnitKeyForQuery(key) || key.kind != 0) return 0;
    if (GetActionWorld().GetUnitTypeClass(key) != 0) return 0;
    if (key.id == 0) return 2;
    return key.id == 11 ? 1 : 0;
}
