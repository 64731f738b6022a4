/*
 * Answers the menus' questions about the camp's keepers, the party and character growth. Callers
 * speak in family ids, while the party formation stores character indices 0..15, so most party
 * functions translate through FamilyCharacterIndex first. Changes to the formation or roster also
 * require the character to have joined. The keeper functions work on a table the caller passes in
 * and look units up in the running battle, and the growth functions combine the saved level with
 * the growth table. Missing data gives a neutral result such as 0, -1, false or slot 536.
 */
#include "game/ui/query/PartyQueries.h"

#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/query/CampScreens.h"

namespace {

// The position is the service number and the value a family id: service 3 is run by family 17.
constexpr std::int32_t kDefaultKeepers[kCampServices] = {39, 40, 41, 17, 42, 43, 44, 45, 46, 33, 92};

CCharacterRecord* FindFamilyRecord(std::int32_t familyId) {
    return familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
}

// An index outside 0..15 is folded into -1, so callers need a single sign test before using it
// with the formation.
std::int32_t FamilyCharacterIndex(std::int32_t familyId) {
    const std::int32_t index = familyId >= 0 ? FamilyIdToCharacterIndex(static_cast<std::uint32_t>(familyId)) : -1;
    return index >= 0 && index <= 15 ? index : -1;
}

const CGrowFixData* FindGrowth(std::int32_t familyId) {
    const CAllGrowFixData* table = CAllGrowFixData::GetInstance();
    return table && familyId >= 0 && familyId < 100 ? table->GetById(familyId) : nullptr;
}

const CFamilyData* FindFamily(std::int32_t familyId) {
    const CAllFamilyData* table = CAllFamilyData::GetInstance();
    return table && familyId >= 0 && familyId < 100 ? table->GetById(familyId) : nullptr;
}

// The level is cut to 16 bits before the clamp: 120 becomes 99 and 0 becomes 1, but 40000 wraps to
// -25536 and ends as 1, not 99.
std::int32_t ClampLevel(std::int32_t level) {
    const std::int16_t narrow = static_cast<std::int16_t>(level);
    return narrow < 1 ? 1 : narrow > 99 ? 99 : narrow;
}

std::int32_t ClampTo(std::int32_t value, std::int32_t high) { return value < 0 ? 0 : value > high ? high : value; }

enum class GrowthValue { kHp, kMp, kA, kB };

// HP and MP are capped as they are read, so differences are taken between capped values; the two
// other statistics pass through as stored.
std::int32_t GrowthOf(const CGrowRow& row, GrowthValue value) {
    switch (value) {
    case GrowthValue::kHp: return ClampTo(row.maxHp, 999999);
    case GrowthValue::kMp: return ClampTo(row.maxMp, 999);
    case GrowthValue::kA: return row.stats[0];
    default: return row.stats[1];
    }
}

// Subtracts one table row from another: with 500 HP at level 5 and 620 at level 7, going from 5 to
// 7 gives 120 and going from 7 to 5 gives -120. Both levels are clamped, so a target of 120 uses
// the row for 99.
std::int32_t LevelGain(std::int32_t familyId, std::int32_t from, std::int32_t to, GrowthValue value) {
    if (familyId < 0 || familyId > 99 || from == to) return 0;
    const CGrowFixData* growth = FindGrowth(familyId);
    const CGrowRow* low = growth ? growth->GetLevelRow(ClampLevel(from)) : nullptr;
    const CGrowRow* high = growth ? growth->GetLevelRow(ClampLevel(to)) : nullptr;
    return low && high ? GrowthOf(*high, value) - GrowthOf(*low, value) : 0;
}

// The value comes from the growth table at the saved level, so equipment plays no part in it.
std::int32_t CurrentGrowth(std::int32_t familyId, GrowthValue value) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    const CGrowFixData* growth = FindGrowth(familyId);
    const CGrowRow* row = record && growth ? growth->GetLevelRow(record->level) : nullptr;
    return row ? GrowthOf(*row, value) : 0;
}

} // namespace

// Leaves a table in which no service has a keeper, so keeper lookups give -1 or slot 536 until
// InitCampKeepers fills it.
void ResetCampKeepers(CampKeeperTable& table) {
    table.playerUnit = kUnitSlots;
    for (std::int32_t& id : table.keeperFamilyId) id = -1;
    for (std::int32_t& value : table.unitTalkValue) value = -1;
}

void InitCampKeepers(CampKeeperTable& table) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::uint32_t unit = players ? players->GetPlayerArmy(0, 0) : kUnitSlots;
    // Values above 536 are folded into 536, so one comparison is enough to recognise a missing
    // player unit.
    table.playerUnit = unit < kUnitSlots ? unit : kUnitSlots;
    for (std::uint32_t i = 0; i < kCampServices; ++i) table.keeperFamilyId[i] = kDefaultKeepers[i];
    for (std::int32_t& value : table.unitTalkValue) value = -1;
}

std::int32_t GetCampKeeperFamilyId(const CampKeeperTable& table, std::uint32_t service) {
    return service < kCampServices ? table.keeperFamilyId[service] : -1;
}

// The table holds families, not unit slots, and the slot is looked up on each call. The answer
// therefore follows the scene, and a keeper without a unit gives 536.
std::uint32_t GetCampKeeperUnit(const CampKeeperTable& table, std::uint32_t service) {
    if (service >= kCampServices) return kUnitSlots;
    const std::int32_t familyId = table.keeperFamilyId[service];
    const CBattle* battle = CBattle::GetInstance();
    if (!battle || familyId < 0 || familyId > 99) return kUnitSlots;
    const std::uint32_t slot = battle->GetFamilyUnitSlot(static_cast<std::uint32_t>(familyId));
    return slot < kUnitSlots ? slot : kUnitSlots;
}

std::int32_t FindCampKeeperIndex(const CampKeeperTable& table, std::uint32_t unitSlot) {
    // Slot 536 names no unit: it would match the first keeper absent from the scene.
    if (unitSlot >= kUnitSlots) return -1;
    // Services are tried in order, so if two of them share a keeper the lower number is returned.
    for (std::uint32_t i = 0; i < kCampServices; ++i)
        if (GetCampKeeperUnit(table, i) == unitSlot) return static_cast<std::int32_t>(i);
    return -1;
}

// Reading uses the value up: if 0 is stored, the first call returns 0 and the next one -1, until
// SetUnitTalkValue stores a new value.
std::int32_t TakeUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot) {
    if (unitSlot >= kUnitSlots) return -1;
    const std::int32_t value = table.unitTalkValue[unitSlot];
    table.unitTalkValue[unitSlot] = -1;
    return value;
}

void SetUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot, std::int32_t value) {
    if (unitSlot < kUnitSlots) table.unitTalkValue[unitSlot] = value;
}

void ClearUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot) { SetUnitTalkValue(table, unitSlot, -1); }

CArmy* GetUnitArmy(const CampKeeperTable&, std::uint32_t unitSlot) {
    CBattle* battle = CBattle::GetInstance();
    return battle && unitSlot < kUnitSlots ? &battle->GetArmy(unitSlot) : nullptr;
}

// Position 0 of the formation is the leader; ListPartyFamilyIds and RemoveCharacterFromParty rely
// on the same rule.
std::int32_t GetPartyLeaderFamilyId() {
    const CPartyFormation* party = GetCurrentPartyFormation();
    return party ? party->GetMemberFamilyId(0) : -1;
}

// Gaps in the formation are closed up: members 5, none, 12 with a capacity of 4 give 5, 12, -1, -1
// and the result 2. The whole output is filled with -1 first, so entries past the result are
// defined even without a party.
std::int32_t ListPartyFamilyIds(std::int32_t* out, std::int32_t capacity, bool skipLeader) {
    if (!out || capacity <= 0) return 0;
    for (std::int32_t i = 0; i < capacity; ++i) out[i] = -1;
    const CPartyFormation* party = GetCurrentPartyFormation();
    if (!party) return 0;
    std::int32_t written = 0;
    for (std::int32_t pos = skipLeader ? 1 : 0; pos < CPartyFormation::kPositions && written < capacity; ++pos) {
        const std::int32_t familyId = party->GetMemberFamilyId(pos);
        if (familyId >= 0 && familyId <= 99) out[written++] = familyId;
    }
    return written;
}

std::int32_t ListPartyCharacters(std::int32_t* out, std::int32_t capacity) {
    if (!out || capacity <= 0) return 0;
    for (std::int32_t i = 0; i < capacity; ++i) out[i] = -1;
    const CPartyFormation* party = GetCurrentPartyFormation();
    if (!party) return 0;
    std::int32_t written = 0;
    const std::int32_t n = party->GetRosterCount();
    for (std::int32_t i = 0; i < n && written < capacity; ++i) {
        const std::int32_t index = party->GetRosterEntry(i);
        // Roster members who also stand in the formation are left out, so this list holds those
        // waiting outside it.
        if (index >= 0 && index < 16 && !party->HasCharacter(index))
            out[written++] = CharacterIndexToFamilyId(static_cast<std::uint32_t>(index));
    }
    return written;
}

// The formation comes first and the waiting roster follows directly behind it. With a capacity of
// 10 and 4 active members, the second call gets out + 4 and room for 6. Because that call omits
// active members, they are not listed twice.
std::int32_t ListAllPartyCharacters(std::int32_t* out, std::int32_t capacity) {
    const std::int32_t active = ListPartyFamilyIds(out, capacity, false);
    if (active >= capacity) return active;
    return active + ListPartyCharacters(out + active, capacity - active);
}

bool IsCharacterInParty(std::int32_t familyId) {
    const CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = FamilyCharacterIndex(familyId);
    return party && index >= 0 && party->HasCharacter(index);
}

bool JoinCharacterById(std::int32_t familyId) {
    CGameSaveData* data = GetCurrentGameData();
    return data && familyId >= 0 && data->JoinCharacter(static_cast<std::uint32_t>(familyId));
}

void AddCharacterToParty(std::int32_t familyId) {
    CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = FamilyCharacterIndex(familyId);
    // The joined test keeps a character who has a record but has not joined yet out of the
    // formation.
    if (party && index >= 0 && IsCharacterJoined(familyId)) party->AddMember(static_cast<std::uint32_t>(index));
}

void RemoveCharacterFromParty(std::int32_t familyId) {
    CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = FamilyCharacterIndex(familyId);
    if (!party || index < 0 || !IsCharacterJoined(familyId)) return;
    // The walk runs from the back so that a removal that closes the gap cannot move an unvisited
    // member past the loop. It stops at position 1, so the leader is never removed.
    for (std::int32_t pos = CPartyFormation::kPositions - 1; pos >= 1; --pos)
        if (party->GetMember(pos) == index) party->RemoveMemberAt(pos);
}

void AddCharacterToRoster(std::int32_t familyId) {
    CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = FamilyCharacterIndex(familyId);
    if (party && index >= 0 && IsCharacterJoined(familyId)) party->AddToRoster(static_cast<std::uint32_t>(index));
}

void RemoveCharacterFromRoster(std::int32_t familyId) {
    CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = FamilyCharacterIndex(familyId);
    if (party && index >= 0 && IsCharacterJoined(familyId)) party->RemoveRosterEntry(party->FindRosterIndex(index));
}

// A missing record counts as not joined, which also makes the party and roster changes above do
// nothing for such a family.
bool IsCharacterJoined(std::int32_t familyId) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    return record && record->joined != 0;
}

std::int32_t GetCharacterLevel(std::int32_t familyId) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    return record ? record->level : 0;
}

std::int32_t GetCharacterSkillPoints(std::int32_t familyId) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    return record ? record->skillPoints : 0;
}

std::int32_t GetCharacterExp(std::int32_t familyId) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    return record ? static_cast<std::int32_t>(record->experience) : 0;
}

std::int32_t GetExpToNextLevel(std::int32_t familyId) {
    const CCharacterRecord* record = FindFamilyRecord(familyId);
    // Level 99 is the last one, so nothing remains to be earned; without this exit the clamp below
    // would select row 99 again.
    if (!record || record->level >= 99) return 0;
    const CGrowFixData* growth = FindGrowth(familyId);
    const CGrowRow* row = growth ? growth->GetLevelRow(ClampLevel(record->level + 1)) : nullptr;
    if (!row) return 0;
    const std::int64_t needed = row->exp > 9999999u ? 9999999 : row->exp;
    // Signed 64-bit arithmetic lets the difference go below zero instead of wrapping. If the next
    // level needs 12000, 11500 points leave 500, while 13000 leave -1000, which is returned as 0.
    const std::int64_t left = needed - static_cast<std::int64_t>(record->experience);
    return static_cast<std::int32_t>(left < 0 ? 0 : left > 9999999 ? 9999999 : left);
}

// Gives the total experience at which a level begins, capped at 9999999 like the requirement in
// GetExpToNextLevel, so the two can be combined in a progress bar.
std::int32_t GetLevelStartExp(std::int32_t familyId, std::int32_t level) {
    if (familyId < 0 || familyId > 99) return 0;
    const CGrowFixData* growth = FindGrowth(familyId);
    const CGrowRow* row = growth ? growth->GetLevelRow(ClampLevel(level)) : nullptr;
    return row ? static_cast<std::int32_t>(row->exp > 9999999u ? 9999999u : row->exp) : 0;
}

std::int32_t GetCharacterGrowthValueA(std::int32_t familyId) { return CurrentGrowth(familyId, GrowthValue::kA); }
std::int32_t GetCharacterGrowthValueB(std::int32_t familyId) { return CurrentGrowth(familyId, GrowthValue::kB); }

std::int32_t GetFamilyClass(std::int32_t familyId) {
    const CFamilyData* family = FindFamily(familyId);
    return family ? family->jobRow : -1;
}

// The field is the same selector that CanEquipGuard compares with a guard's restriction byte; -1
// means the family has no record.
std::int32_t GetFamilySex(std::int32_t familyId) {
    const CFamilyData* family = FindFamily(familyId);
    return family ? family->motionDefSelector : -1;
}

// Both levels are the caller's, so a gain can be shown for levels the character has not reached;
// the saved level is not consulted.
std::int32_t GetLevelGainHp(std::int32_t familyId, std::int32_t from, std::int32_t to) {
    return LevelGain(familyId, from, to, GrowthValue::kHp);
}
std::int32_t GetLevelGainMp(std::int32_t familyId, std::int32_t from, std::int32_t to) {
    return LevelGain(familyId, from, to, GrowthValue::kMp);
}
std::int32_t GetLevelGainA(std::int32_t familyId, std::int32_t from, std::int32_t to) {
    return LevelGain(familyId, from, to, GrowthValue::kA);
}
std::int32_t GetLevelGainB(std::int32_t familyId, std::int32_t from, std::int32_t to) {
    return LevelGain(familyId, from, to, GrowthValue::kB);
}
