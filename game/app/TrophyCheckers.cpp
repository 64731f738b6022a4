/*
 * Tests the current save data against fixed goals and awards the trophies whose goals are met,
 * with one checker function per table slot. The table is built at compile time and handed out in a
 * TrophyWorld, together with a callback that tells whether a game slot is in use and one that
 * notes an earned trophy in the play record. Slot numbers are not trophy ids: slot 0 awards trophy
 * 1, slot 14 awards trophy 33, and one checker may award several. A checker that reads save data
 * returns without an award when that data is absent.
 */
#include "game/app/TrophyCheckers.h"

#include "game/battle/BattleSetting.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "game/data/UnitType.h"

#include <array>
#include <bit>

namespace {

constexpr std::int32_t kTrophyCharacters = 13;
constexpr std::int32_t kTrophyFamilyLimit = 100;
constexpr std::int32_t kTrophyLevel = 50;

// "Word k" of the play record by its place in the stored record.
std::uint32_t PlayWord(const CPlayRecord& record, std::uint32_t k) {
    // Words 3 to 10 are counters[0] to counters[7], and words 461 and 462 are words1844[0] and
    // words1844[1] (461 * 4 = 1844, the byte offset). An unmapped word reads as 0, so a positive
    // threshold on it is never reached.
    if (k == 2) return record.playSeconds;
    if (k >= 3 && k <= 10) return record.counters[k - 3];
    if (k == 461 || k == 462) return record.words1844[k - 461];
    return 0;
}

// Completion percentages are compared as whole numbers.
bool PercentAtLeast(float percent, std::int32_t threshold) { return static_cast<std::int32_t>(percent) >= threshold; }

void AwardIf(CTrophyManager& manager, bool condition, std::uint32_t trophy) {
    if (condition) manager.Award(trophy);
}

// Tests nothing: the call itself is the award, so an entry of this kind may run only when its
// trophy is due.
template <std::uint32_t Trophy>
void CheckAlways(CTrophyManager& manager) {
    manager.Award(Trophy);
}

// The threshold is inclusive. CheckPlayWord<4, 200, 12> reads counters[1] and awards trophy 12 at
// 200, but not at 199.
template <std::uint32_t Word, std::uint32_t Threshold, std::uint32_t Trophy>
void CheckPlayWord(CTrophyManager& manager) {
    if (const CPlayRecord* record = GetPlayRecordBlock()) AwardIf(manager, PlayWord(*record, Word) >= Threshold, Trophy);
}

// The rate getter is a template argument, which leaves each instance a plain function that fits
// the table.
template <float (CPlayRecord::*Rate)() const, std::uint32_t Full, std::uint32_t Half>
void CheckCompletion(CTrophyManager& manager) {
    const CPlayRecord* record = GetPlayRecordBlock();
    if (!record) return;
    const float percent = (record->*Rate)();
    // The percentage is cut, not rounded: 99.9 counts as 99, so it earns Half but not Full. At 100
    // both are awarded.
    AwardIf(manager, PercentAtLeast(percent, 100), Full);
    AwardIf(manager, PercentAtLeast(percent, 50), Half);
}

// Linear search that steps over null entries; an empty manager gives false.
bool HasFamilyUnitType(const CUnitTypeManager& types, std::int32_t family) {
    for (std::uint32_t i = 0; i < types.GetCount(); ++i) {
        const CUnitType* type = types.Get(i);
        if (type && static_cast<std::int32_t>(type->GetPersonalFamilyId()) == family) return true;
    }
    return false;
}

// Every one of the first 13 characters joined and at level 50. The unit types keep no
// level of their own yet, so the saved level decides.
void CheckPartyLevels(CTrophyManager& manager) {
    const CGameSaveData* data = GetCurrentGameData();
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (!data || IsBattleSettingInactive() || !types || types->GetCount() == 0) return;
    for (std::int32_t i = 0; i < kTrophyCharacters; ++i) {
        const CCharacterRecord* character = data->GetCharacter(i);
        // The first character that falls short ends the check, and a missing record counts as
        // falling short.
        if (!character || character->joined == 0 || !HasFamilyUnitType(*types, character->GetFamilyId()) ||
            character->level < kTrophyLevel)
            return;
    }
    manager.Award(2);
}

void CheckMonsterMemos(CTrophyManager& manager) {
    const CPlayRecord* record = GetPlayRecordBlock();
    if (!record) return;
    const float percent = record->GetMonsterDefeatRate();
    AwardIf(manager, PercentAtLeast(percent, 100), 3);
    AwardIf(manager, PercentAtLeast(percent, 50), 26);
    // Total defeats are judged apart from the percentage, so 32 can come before 26.
    AwardIf(manager, record->GetTotalDefeats() >= 10000, 32);
}

// Every present type-7 scenario cleared.
void CheckScenarioType7(CTrophyManager& manager) {
    const CGameSaveData* data = GetCurrentGameData();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    if (!data || !scenarios) return;
    for (std::int32_t id = 0; id < 250; ++id) {
        const CBtlSnFixData* row = scenarios->GetById(id);
        // Ids without a row and rows of other types do not block the award. State 3 is the one
        // that counts as cleared.
        if (row && row->type == 7 && data->GetScenarioState(static_cast<std::uint32_t>(id)) != 3) return;
    }
    manager.Award(9);
}

// Counter word 6 decides trophy 10 only; 34 is awarded on each call, whatever the counter holds.
void CheckShopCounter(CTrophyManager& manager) {
    CheckPlayWord<6, 100, 10>(manager);
    manager.Award(34);
}

// Bit i of the play-record word for every character index below 13 whose family is
// below 100 (and, for the greetings, not the protagonist's own).
template <std::uint32_t Word, bool SkipProtagonist, std::uint32_t Trophy>
void CheckCharacterBits(CTrophyManager& manager) {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data) return;
    const std::uint32_t bits = PlayWord(data->playRecord, Word);
    for (std::int32_t i = 0; i < kTrophyCharacters; ++i) {
        const CCharacterRecord* character = data->GetCharacter(i);
        if (!character) return;
        const std::int32_t family = character->GetFamilyId();
        // An exempt character is passed over without reading its bit.
        if (family >= kTrophyFamilyLimit || (SkipProtagonist && family == data->GetProtagonistFamilyId())) continue;
        // The bit is picked by character index, not by family: index 5 tests 0x20. With nobody
        // exempt, all 13 bits (0x1FFF) must be set.
        if ((bits >> i & 1u) == 0) return;
    }
    manager.Award(Trophy);
}

void CheckBattleGroups(CTrophyManager& manager) {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data) return;
    std::int32_t set = 0;
    // Only the number of set bits over all the words matters, not which ones they are.
    for (std::uint32_t word : data->words5588) set += std::popcount(word);
    AwardIf(manager, set >= 40, 46);
}

constexpr std::array<TrophyChecker, CTrophyManager::kTrophyCount> MakeTrophyCheckerTable() {
    // Value-initialised, so slots not assigned below stay null: 35, and those from 41 up. A caller
    // must test an entry before calling it.
    std::array<TrophyChecker, CTrophyManager::kTrophyCount> t{};
    t[0] = CheckAlways<1>;
    t[1] = CheckPartyLevels;
    t[2] = CheckMonsterMemos;
    t[3] = CheckCompletion<&CPlayRecord::GetMonsterAllyRate, 4, 27>;
    t[4] = CheckCompletion<&CPlayRecord::GetItemRate, 5, 28>;
    t[5] = CheckCompletion<&CPlayRecord::GetEquipmentRate, 6, 29>;
    t[6] = CheckCompletion<&CPlayRecord::GetAccessoryRate, 7, 30>;
    t[7] = CheckCompletion<&CPlayRecord::GetQuestCompletionPercent, 8, 31>;
    t[8] = CheckScenarioType7;
    t[9] = CheckShopCounter;
    t[10] = CheckAlways<35>;
    t[11] = CheckPlayWord<3, 500000, 11>;
    t[12] = CheckPlayWord<4, 200, 12>;
    t[13] = CheckCharacterBits<462, true, 13>;
    t[14] = CheckPlayWord<7, 50, 33>;
    // 15..26 award 14..25, 27..31 award 36..40.
    t[15] = CheckAlways<14>;
    t[16] = CheckAlways<15>;
    t[17] = CheckAlways<16>;
    t[18] = CheckAlways<17>;
    t[19] = CheckAlways<18>;
    t[20] = CheckAlways<19>;
    t[21] = CheckAlways<20>;
    t[22] = CheckAlways<21>;
    t[23] = CheckAlways<22>;
    t[24] = CheckAlways<23>;
    t[25] = CheckAlways<24>;
    t[26] = CheckAlways<25>;
    t[27] = CheckAlways<36>;
    t[28] = CheckAlways<37>;
    t[29] = CheckAlways<38>;
    t[30] = CheckAlways<39>;
    t[31] = CheckAlways<40>;
    t[32] = CheckPlayWord<8, 100, 41>;
    t[33] = CheckPlayWord<9, 1000, 42>;
    t[34] = CheckCharacterBits<461, false, 43>;
    t[36] = CheckBattleGroups;
    // Word 2 is playSeconds, and 108000 seconds are 30 hours.
    t[37] = CheckPlayWord<2, 108000, 44>;
    t[38] = CheckAlways<47>;
    t[39] = CheckAlways<48>;
    t[40] = CheckAlways<49>;
    return t;
}

constexpr std::array<TrophyChecker, CTrophyManager::kTrophyCount> kTrophyCheckers = MakeTrophyCheckerTable();

bool TrophyGameSlotActive() {
    const CSaveDataManager* save = CSaveDataManager::GetInstance();
    // The cast turns a negative slot into a huge number, so one comparison rejects both ends of
    // the range.
    return save && static_cast<std::uint32_t>(save->GetCurrentSlot()) < CSaveDataManager::kSlots;
}

void TrophyRecordEarned(std::uint32_t trophyId) {
    CPlayRecord* record = GetPlayRecordBlock();
    // The id is checked before it is used to index the word arrays.
    if (!record || trophyId >= CTrophyManager::kTrophyCount) return;
    // Trophy 37 is bit 5 of word 1.
    const std::uint32_t word = trophyId / 32;
    const std::uint32_t bit = 1u << (trophyId % 32);
    // A trophy already marked in either set is left alone, so one found in words1948 is not
    // entered in words1940 again.
    if ((record->words1940[word] & bit) != 0 || (record->words1948[word] & bit) != 0) return;
    record->words1940[word] |= bit;
}

const TrophyWorld kGameTrophyWorld{kTrophyCheckers.data(), TrophyGameSlotActive, TrophyRecordEarned};

} // namespace

// The pointer carries no length; the table has CTrophyManager::kTrophyCount entries.
const TrophyChecker* TrophyCheckerTable() { return kTrophyCheckers.data(); }
const TrophyWorld& GameTrophyWorld() { return kGameTrophyWorld; }
