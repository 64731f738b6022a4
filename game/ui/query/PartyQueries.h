#pragma once
// The menus' questions about the player's characters (named by family id 0..99): the
// party of four and the reserve, levels and experience, what a level brings, and the
// camp keeper table of the camp main screen. A family id without a save record, a
// missing table or no game data gives the neutral answer.
#include <cstdint>

class CArmy;
struct CCharacterRecord;
struct CampKeeperTable;

// Camp keepers.
void ResetCampKeepers(CampKeeperTable& table);
void InitCampKeepers(CampKeeperTable& table);
std::int32_t GetCampKeeperFamilyId(const CampKeeperTable& table, std::uint32_t service);
// The keeper's unit slot in the current scene; 536 when it has none.
std::uint32_t GetCampKeeperUnit(const CampKeeperTable& table, std::uint32_t service);
// The first service run by the unit; -1 for none and for slots of 536 or more.
std::int32_t FindCampKeeperIndex(const CampKeeperTable& table, std::uint32_t unitSlot);
std::int32_t TakeUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot);
void SetUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot, std::int32_t value);
void ClearUnitTalkValue(CampKeeperTable& table, std::uint32_t unitSlot);
CArmy* GetUnitArmy(const CampKeeperTable& table, std::uint32_t unitSlot);

// Party. The lists fill their capacity with -1 first and answer the count written.
std::int32_t GetPartyLeaderFamilyId();
std::int32_t ListPartyFamilyIds(std::int32_t* out, std::int32_t capacity, bool skipLeader);
// The reserve: roster entries that hold no party position, in roster order.
std::int32_t ListPartyCharacters(std::int32_t* out, std::int32_t capacity);
std::int32_t ListAllPartyCharacters(std::int32_t* out, std::int32_t capacity);
bool IsCharacterInParty(std::int32_t familyId);
bool JoinCharacterById(std::int32_t familyId);
void AddCharacterToParty(std::int32_t familyId);
// Positions 1..3 only: the leader is never taken out here.
void RemoveCharacterFromParty(std::int32_t familyId);
void AddCharacterToRoster(std::int32_t familyId);
void RemoveCharacterFromRoster(std::int32_t familyId);

// Character records.
bool IsCharacterJoined(std::int32_t familyId);
std::int32_t GetCharacterLevel(std::int32_t familyId);
std::int32_t GetCharacterSkillPoints(std::int32_t familyId);
std::int32_t GetCharacterExp(std::int32_t familyId);
std::int32_t GetExpToNextLevel(std::int32_t familyId);
// The experience at which `level` (clamped to 1..99) starts for the family member, held
// within 0..9,999,999; 0 without a growth row.
std::int32_t GetLevelStartExp(std::int32_t familyId, std::int32_t level);
std::int32_t GetCharacterGrowthValueA(std::int32_t familyId);
std::int32_t GetCharacterGrowthValueB(std::int32_t familyId);
std::int32_t GetFamilyClass(std::int32_t familyId);
std::int32_t GetFamilySex(std::int32_t familyId);
// The growth row value at `to` minus that at `from`, both clamped to 1..99.
std::int32_t GetLevelGainHp(std::int32_t familyId, std::int32_t from, std::int32_t to);
std::int32_t GetLevelGainMp(std::int32_t familyId, std::int32_t from, std::int32_t to);
std::int32_t GetLevelGainA(std::int32_t familyId, std::int32_t from, std::int32_t to);
std::int32_t GetLevelGainB(std::int32_t familyId, std::int32_t from, std::int32_t to);
