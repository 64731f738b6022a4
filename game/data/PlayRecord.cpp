/*
 * Keeps the player's long-term record: save date, play time, counters and bit sets of what was
 * obtained, completed or registered. Sums and play time stop at a ceiling instead of wrapping.
 * Each percentage divides a count of recorded entries by a total of entries that qualify in the
 * game's data tables, less the excluded ids, and passes through CollectionRate. The rates
 * therefore need those tables to exist; an absent one adds nothing to the total. The record itself
 * lies inside the current save data, where GetPlayRecordBlock finds it.
 */
#include "game/data/PlayRecord.h"

#include "game/data/Archive.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SaveBits.h"
#include "game/main/Main.h"
#include "game/main/TrophyManager.h"
#include "platform/Clock.h"
#include "source/system/SysUtil.h"

#include <cstring>

namespace {

constexpr std::uint32_t kPlayTimeTrophy = 37;

// Null both when the table has not been created and when it has no such id, so callers need one
// test for either case.
template <class Table>
const typename Table::Record* PlayRecordLookup(std::int32_t id) {
    const Table* t = Table::GetInstance();
    return t != nullptr ? t->GetById(id) : nullptr;
}

const CMonsterMemoFixData* PlayRecordMemo(std::uint32_t memo) {
    const CAllMonsterMemoFixData* t = CAllMonsterMemoFixData::GetInstance();
    // The limit of 127 is tested first, so a huge memo number cannot turn negative in the cast and
    // slip past the count.
    if (t == nullptr || memo > 127 || static_cast<std::int32_t>(memo) >= t->GetCount()) return nullptr;
    return t->GetByIndex(static_cast<std::int32_t>(memo));
}

bool PlayRecordItemCounts(std::int32_t id) {
    const CItemFixData* item = PlayRecordLookup<CAllItemFixData>(id);
    return item != nullptr && item->bag == 0 && !IsItemExcluded(id);
}

bool PlayRecordQuestCounts(std::int32_t id) {
    return PlayRecordLookup<CAllQuestFixData>(id) != nullptr && !IsQuestExcluded(id);
}

// Used for both the count and the total of weapons, so ids 2 and 3 drop out of the two sides of
// the rate alike.
bool PlayRecordWeaponCounts(std::int32_t id) { return id != 2 && id != 3 && !IsWeaponExcluded(id); }

// An entry counts for the met rate only when its own monster is a real one (a monster id
// of -1 means none) that is not left out; so does an ally record for the ally rate.
bool PlayRecordMemoAvailable(const CMonsterMemoFixData* m) {
    return m != nullptr && m->monsterId >= 0 && m->monsterId < 200 && !IsMonsterExcluded(m->monsterId);
}
bool PlayRecordAllyAvailable(const CAllyMonsterData& ally) {
    return ally.id >= 0 && ally.id < 200 && !IsMonsterExcluded(ally.id);
}

} // namespace

void CPlayRecord::Reset() {
    // Zeroes every field first; the lines after it set the few defaults that are not zero, so they
    // must stay below. The date becomes 1 January 1900 because month 0 and day 0 would be no date.
    std::memset(this, 0, sizeof *this);
    saveYear = 1900;
    saveMonth = 1;
    saveDay = 1;
    for (auto& row : monsterMemo)
        for (std::uint32_t& w : row) w = 0xFFFFFFFFu;
}

void CPlayRecord::Serialize(CArchive& ar) {
    // The order of the arguments is the stored order, across this call, the loop and the last
    // call. Moving a field changes the layout, and records written before would be read wrongly.
    SerializeFields(ar, saveYear, saveMonth, saveDay, saveHour, saveMinute, saveSecond, reserved7, playSeconds, counters,
                    defeatCounts, allyCounts, perMonsterBytes, words1844, weaponsObtained, guardsObtained,
                    accessoriesObtained, itemsObtained, questsCompleted, words1940, words1948);
    // The two-dimensional array goes row by row. The :: is needed because the member Serialize
    // hides the free function of that name.
    for (auto& row : monsterMemo) ::Serialize(ar, row);
    SerializeFields(ar, flagWords, words4968, words4976, dropFoundBits, flags5092, playTimeMilestones, characterCounters,
                    characterValues, smallCounters, smallValues, bytes5186, monsterRegistry, questsCompletedHigh, reserved);
}

// Checks the play time and the defeat counts against their ceilings; the other fields, ally counts
// included, are not examined.
bool CPlayRecord::IsValid() const {
    if (playSeconds > kMaxPlaySeconds) return false;
    for (std::uint32_t c : defeatCounts)
        if (c > kMaxDefeatCount) return false;
    return true;
}

void CPlayRecord::StampSaveTime() {
    SLocalTimeRecord t{};
    // A non-zero result means the clock could not be read; the previous stamp then stays whole
    // rather than being half replaced.
    if (GetLocalTimeRecord(&t) != 0) return;
    saveYear = t.year;
    saveMonth = static_cast<std::uint8_t>(t.month);
    saveDay = static_cast<std::uint8_t>(t.day);
    saveHour = static_cast<std::uint8_t>(t.hour);
    saveMinute = static_cast<std::uint8_t>(t.minute);
    saveSecond = static_cast<std::uint8_t>(t.second);
}

void CPlayRecord::AddPlayTime() {
    CMain* main = CMain::Instance();
    const std::int64_t frequency = plat::QueryCounterFrequency();
    // Whole seconds only: 10.9 elapsed seconds add 10. A frequency of 0 or below adds nothing and
    // avoids the division.
    const std::uint64_t seconds = frequency > 0 ? main->GetElapsedTicks() / static_cast<std::uint64_t>(frequency) : 0;
    // Summed in 64 bits, so the total cannot wrap before it is compared with the ceiling.
    const std::uint64_t total = static_cast<std::uint64_t>(playSeconds) + seconds;
    playSeconds = total > kMaxPlaySeconds ? kMaxPlaySeconds : static_cast<std::uint32_t>(total);
    CTrophyManager::RequestUnlock(kPlayTimeTrophy);
    // Starts the next interval here; without it the following call would add the same seconds
    // again.
    main->ResetTimerBase();
}

// Bands are five hours wide: 17999 seconds is band 0, 18000 is band 1, and from 45 hours on it
// stays at 9.
std::int32_t CPlayRecord::GetPlayTimeBand() const {
    const std::uint32_t band = playSeconds / 3600 / 5;
    return band > 9 ? 9 : static_cast<std::int32_t>(band);
}

// The shift binds tighter than &, so this tests the bit of the current band. Once play time enters
// the next band, a different bit is asked for.
bool CPlayRecord::IsPlayTimeMilestoneSet() const { return (playTimeMilestones >> GetPlayTimeBand() & 1u) != 0; }

void CPlayRecord::SetPlayTimeMilestone() { playTimeMilestones = static_cast<std::uint16_t>(playTimeMilestones | 1u << GetPlayTimeBand()); }

// Holds at 65535: 65530 plus 10 gives 65535, not 4. An index outside the 16 counters is ignored.
// AddSmallCounter works alike with 13 counters and a ceiling of 255.
void CPlayRecord::AddCharacterCounter(std::uint32_t i, std::uint16_t n) {
    if (i >= 16) return;
    const std::uint32_t sum = std::uint32_t{characterCounters[i]} + n;
    characterCounters[i] = static_cast<std::uint16_t>(sum > 65535 ? 65535 : sum);
}

void CPlayRecord::AddSmallCounter(std::uint32_t i, std::uint8_t n) {
    if (i >= 13) return;
    const std::uint32_t sum = std::uint32_t{smallCounters[i]} + n;
    smallCounters[i] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

void CPlayRecord::SetWeaponObtained(std::uint32_t id) { SetSaveBit(weaponsObtained, id, 200); }
void CPlayRecord::SetGuardObtained(std::uint32_t id) { SetSaveBit(guardsObtained, id, 50); }
void CPlayRecord::SetAccessoryObtained(std::uint32_t id) { SetSaveBit(accessoriesObtained, id, 100); }
void CPlayRecord::SetItemObtained(std::uint32_t id) { SetSaveBit(itemsObtained, id, 150); }
void CPlayRecord::SetMonsterRegistered(std::uint32_t id) { SetSaveBit(monsterRegistry, id, 200); }
// Quest bits lie in two fields, ids 0..99 in the first and 100..149 in the second: id 120 is bit
// 20 of questsCompletedHigh. Higher ids are dropped, and IsQuestCompleted has to use the same
// split.
void CPlayRecord::SetQuestCompleted(std::uint32_t id) {
    if (id < 100)
        SetSaveBit(questsCompleted, id, 100);
    else if (id < 150)
        SetSaveBit(questsCompletedHigh, id - 100, 50);
}
bool CPlayRecord::IsWeaponObtained(std::uint32_t id) const { return TestSaveBit(weaponsObtained, id, 200); }
bool CPlayRecord::IsGuardObtained(std::uint32_t id) const { return TestSaveBit(guardsObtained, id, 50); }
bool CPlayRecord::IsAccessoryObtained(std::uint32_t id) const { return TestSaveBit(accessoriesObtained, id, 100); }
bool CPlayRecord::IsItemObtained(std::uint32_t id) const { return TestSaveBit(itemsObtained, id, 150); }
bool CPlayRecord::IsMonsterRegistered(std::uint32_t id) const { return TestSaveBit(monsterRegistry, id, 200); }
bool CPlayRecord::IsQuestCompleted(std::uint32_t id) const {
    // The && belongs to the last branch of the conditional, so an id of 150 or more yields false
    // without a bit being read.
    return id < 100 ? TestSaveBit(questsCompleted, id, 100) : id < 150 && TestSaveBit(questsCompletedHigh, id - 100, 50);
}

std::uint32_t CPlayRecord::GetMonsterMemoDefeatCount(std::uint32_t memo) const {
    const CMonsterMemoFixData* m = PlayRecordMemo(memo);
    if (m == nullptr) return 0;
    // One memo entry can cover up to four monsters, and their defeats are added together. An
    // unused slot holding -1 becomes 65535 as an unsigned value and fails the test below 200.
    const std::int16_t ids[4] = {m->monsterId, m->moreMonsterIds[0], m->moreMonsterIds[1], m->moreMonsterIds[2]};
    std::uint32_t sum = 0;
    for (std::int16_t id : ids)
        if (static_cast<std::uint16_t>(id) < 200) sum = SaturatingAdd(sum, defeatCounts[static_cast<std::uint16_t>(id)]);
    return sum;
}

std::uint32_t CPlayRecord::GetMonsterMemoAllyCount(std::uint32_t memo) const {
    const CMonsterMemoFixData* m = PlayRecordMemo(memo);
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    if (m == nullptr || allies == nullptr) return 0;
    const std::int16_t ids[4] = {m->monsterId, m->moreMonsterIds[0], m->moreMonsterIds[1], m->moreMonsterIds[2]};
    std::uint32_t sum = 0;
    for (std::int16_t id : ids) {
        const std::uint16_t u = static_cast<std::uint16_t>(id);
        if (u >= 200) continue;
        const CAllyMonsterData* ally = allies->GetById(u);
        // The monster must also have an ally record with a valid id of its own. The count is still
        // taken at the memo's monster id u, not at the id inside that record.
        if (ally != nullptr && static_cast<std::uint16_t>(ally->id) < 200) sum = SaturatingAdd(sum, allyCounts[u]);
    }
    return sum;
}

// Adds all monsters, excluded ones too, whereas GetTotalAllies leaves the excluded ones out.
std::uint32_t CPlayRecord::GetTotalDefeats() const {
    std::uint32_t sum = 0;
    for (std::uint32_t c : defeatCounts) sum = SaturatingAdd(sum, c);
    return sum;
}

std::uint32_t CPlayRecord::GetTotalAllies() const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < 200; ++i)
        if (!IsMonsterExcluded(i)) sum = SaturatingAdd(sum, allyCounts[i]);
    return sum;
}

// Applies the same availability test as the total in GetMonsterDefeatRate, so the count cannot
// exceed that total. An entry whose own monster is excluded does not count, even if another of its
// monsters was defeated.
std::int32_t CPlayRecord::CountDefeatedMemos() const {
    std::int32_t n = 0;
    for (std::uint32_t memo = 0; memo < 128; ++memo)
        n += PlayRecordMemoAvailable(PlayRecordMemo(memo)) && GetMonsterMemoDefeatCount(memo) != 0 ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountAlliedMemos() const {
    std::int32_t n = 0;
    for (std::uint32_t memo = 0; memo < 128; ++memo) n += GetMonsterMemoAllyCount(memo) != 0 ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountWeaponsObtained() const {
    std::int32_t n = 0;
    // Stops at 150, the range GetEquipmentRate uses for its weapon total, although the bit set
    // takes ids up to 199.
    for (std::int32_t id = 0; id < 150; ++id) n += PlayRecordWeaponCounts(id) && IsWeaponObtained(id) ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountGuardsObtained() const {
    std::int32_t n = 0;
    for (std::int32_t id = 0; id < 50; ++id) n += !IsGuardExcluded(id) && IsGuardObtained(id) ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountAccessoriesObtained() const {
    std::int32_t n = 0;
    for (std::int32_t id = 0; id < 100; ++id) n += !IsAccessoryExcluded(id) && IsAccessoryObtained(id) ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountItemsObtained() const {
    std::int32_t n = 0;
    for (std::int32_t id = 0; id < 120; ++id) n += PlayRecordItemCounts(id) && IsItemObtained(id) ? 1 : 0;
    return n;
}

std::int32_t CPlayRecord::CountQuestsCompleted() const {
    std::int32_t n = 0;
    for (std::int32_t id = 0; id < 150; ++id) n += PlayRecordQuestCounts(id) && IsQuestCompleted(id) ? 1 : 0;
    return n;
}

// A total of 0 gives 0. Anything above zero shows as at least 1: 1 of 150 would be 0.67 and
// becomes 1, while 30 of 120 is simply 25. The upper limit is 100.
float CollectionRate(std::int32_t count, std::int32_t total) {
    if (total <= 0) return 0.0f;
    float r = static_cast<float>(count) / static_cast<float>(total) * 100.0f;
    const float floor = count > 0 ? 1.0f : 0.0f;
    if (r < floor) r = floor;
    return r > 100.0f ? 100.0f : r;
}

float CPlayRecord::GetMonsterDefeatRate() const {
    std::int32_t total = 0;
    for (std::uint32_t memo = 0; memo < 128; ++memo) total += PlayRecordMemoAvailable(PlayRecordMemo(memo)) ? 1 : 0;
    return CollectionRate(CountDefeatedMemos(), total);
}

// The total walks the ally table while the count walks the memo entries, so the two are not taken
// over the same list.
float CPlayRecord::GetMonsterAllyRate() const {
    const CAllAllyMonsterData* t = CAllAllyMonsterData::GetInstance();
    std::int32_t total = 0;
    if (t != nullptr)
        for (auto it = t->Begin(); !(it == t->End()); ++it) total += PlayRecordAllyAvailable(*it) ? 1 : 0;
    return CollectionRate(CountAlliedMemos(), total);
}

// Weapons and guards share one fraction instead of averaging two rates: 60 of 100 weapons and 10
// of 40 guards make 70 of 140, which is 50.
float CPlayRecord::GetEquipmentRate() const {
    std::int32_t total = 0;
    for (std::int32_t id = 0; id < 150; ++id)
        total += PlayRecordWeaponCounts(id) && PlayRecordLookup<CAllWeaponFixData>(id) != nullptr ? 1 : 0;
    for (std::int32_t id = 0; id < 50; ++id)
        total += !IsGuardExcluded(id) && PlayRecordLookup<CAllGuardFixData>(id) != nullptr ? 1 : 0;
    return CollectionRate(CountWeaponsObtained() + CountGuardsObtained(), total);
}

float CPlayRecord::GetAccessoryRate() const {
    std::int32_t total = 0;
    for (std::int32_t id = 0; id < 100; ++id)
        total += !IsAccessoryExcluded(id) && PlayRecordLookup<CAllAccessoryFixData>(id) != nullptr ? 1 : 0;
    return CollectionRate(CountAccessoriesObtained(), total);
}

float CPlayRecord::GetItemRate() const {
    std::int32_t total = 0;
    for (std::int32_t id = 0; id < 150; ++id) total += PlayRecordItemCounts(id) ? 1 : 0;
    return CollectionRate(CountItemsObtained(), total);
}

float CPlayRecord::GetQuestCompletionPercent() const {
    std::int32_t total = 0;
    // Total and count use the same predicate over the same 150 ids, so a finished quest that is
    // excluded or has no data raises neither.
    for (std::int32_t id = 0; id < 150; ++id) total += PlayRecordQuestCounts(id) ? 1 : 0;
    return CollectionRate(CountQuestsCompleted(), total);
}

CPlayRecord* GetPlayRecordBlock() {
    CGameSaveData* block = GetCurrentGameData();
    // The pointer leads into the save block and is usable only as long as that block is; null when
    // there is no current game data.
    return block != nullptr ? &block->playRecord : nullptr;
}
