/*
 * Gives the rest of the game guarded access to the save data. The free functions find a part of a
 * save block, by default the current one, and answer null or 0 when there is no block. The methods
 * change counters, money, items and flags, checking indices first and holding most amounts within
 * limits through the bounded value types or the helpers below. Pointers to bags, party, mail box
 * and world progress lead into the block itself, so writes through them change the save data
 * directly and they last no longer than the block.
 */
#include "game/data/SaveDataAccessors.h"

#include "game/data/CharacterIndex.h"
#include "game/data/PlayRecord.h"
#include "game/main/BoundedValues.h"
#include "game/main/TrophyManager.h"
#include "platform/Assert.h"

namespace {

constexpr std::int32_t kMaxItemCount = 99;

constexpr std::int32_t kStatCounters = 200;
// Limits IncrementAllyCount to indices 0..4; adding, setting and reading ally counts take 0..199.
constexpr std::int32_t kAllyIncrementLimit = 5;
constexpr std::int32_t kContentFlags = 50;
constexpr std::int32_t kSlotEntries = 12;

bool IsStatIndex(std::int32_t i) { return i >= 0 && i < kStatCounters; }

void AddClampedCount(std::uint32_t& counter, std::int64_t amount) {
    // A stored counter above the maximum is cut down before the cast, as a large unsigned value
    // could turn negative in 32 signed bits.
    CStatValue value(static_cast<std::int32_t>(counter > CStatValue::Max() ? CStatValue::Max() : counter));
    value.Add(amount);
    counter = value.Get();
}

void SetClampedCount(std::uint32_t& counter, std::int32_t to) { counter = CStatValue(to).Get(); }

// Rows of kTotals are reached with the Total value as index, so their order must follow that
// enumeration. Row 2, {4, 9999, 14}, adds to counters[4], stops at 9,999 and asks for trophy
// checker 14.
struct TotalRule {
    std::uint32_t counter;
    std::uint32_t cap;
    std::uint32_t trophyChecker;
};
// Counter places match the trophy checkers' play-record words 3, 4, 7 and 8.
constexpr TotalRule kTotals[] = {{0, 99999999, 11}, {1, 99999999, 12}, {4, 9999, 14}, {5, 9999, 32}};

// Takes 64 bits so that callers can pass a sum that has not been narrowed yet; the result always
// fits the byte.
std::uint8_t ClampItemCount(std::int64_t count) {
    return static_cast<std::uint8_t>(count < 0 ? 0 : (count > kMaxItemCount ? kMaxItemCount : count));
}

} // namespace

CCharacterRecord* GetCharacterRecord(CGameSaveData* block, std::int32_t index) {
    return block != nullptr ? block->GetCharacter(index) : nullptr;
}

CCharacterRecord* GetCharacterRecord(std::int32_t index) { return GetCharacterRecord(GetCurrentGameData(), index); }

CCharacterRecord* GetCharacterRecordOfFamily(std::uint32_t familyId) {
    const std::int32_t index = FamilyIdToCharacterIndex(familyId);
    // A family without a character gives a negative index and so a null record.
    return index >= 0 ? GetCharacterRecord(index) : nullptr;
}

CCharacterRecord* GetCharacterRecordOfPartyPosition(std::int32_t position) {
    CGameSaveData* block = GetCurrentGameData();
    // One block serves both lookups, so the member index and the record come from the same save
    // data.
    return block != nullptr ? GetCharacterRecord(block, block->party.GetMember(position)) : nullptr;
}

CBagSaveData* GetSaveBag(CGameSaveData* block, std::int32_t kind) {
    if (block == nullptr) return nullptr;
    switch (kind) {
    case 0: return &block->materialBag;
    case 1: return &block->equipmentBag;
    case 2: return &block->importantBag;
    default: return nullptr;
    }
}

CBagSaveData* GetSaveBag(std::int32_t kind) { return GetSaveBag(GetCurrentGameData(), kind); }

CWorldProgress* GetWorldProgress() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->worldProgress : nullptr;
}

CMailBox* GetMailBox() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->mailBox : nullptr;
}

CPartyFormation* GetCurrentPartyFormation() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->party : nullptr;
}

// No block and a stored progress of 0 look the same to the caller.
std::int32_t GetStoryProgress(const CGameSaveData* block) { return block != nullptr ? block->headBytes6196[1] : 0; }

void CGameSaveData::AddGold(std::int32_t amount) {
    // Gold is unsigned in the block, so an excessive stored value is cut to the limit before it is
    // narrowed to signed. AddMedal does the same.
    CMoneyValue value(static_cast<std::int32_t>(gold > kMaxGold ? kMaxGold : gold));
    value.Add(amount);
    gold = value.Get();
}

void CGameSaveData::AddMedal(std::int32_t amount) {
    CMedalValue value(static_cast<std::int32_t>(medals > kMaxMedals ? kMaxMedals : medals));
    value.Add(amount);
    medals = value.Get();
}

bool CGameSaveData::IsRecipeKnown(std::int32_t recipe) const {
    if (recipe < 0 || recipe >= 200) return false;
    // Recipe 70 is bit 6 of word 2.
    return (recipeSet[recipe / 32] >> (recipe % 32)) & 1u;
}

std::int32_t CBagItem::SetNum(std::int32_t value) {
    count = ClampItemCount(value);
    return kMaxItemCount;
}

std::int32_t CBagItem::AddNum(std::int32_t amount) {
    // Adding in 64 bits keeps a huge amount from overflowing: 98 plus 5 is stored as 99, and 1
    // minus 3 as 0.
    count = ClampItemCount(static_cast<std::int64_t>(count) + amount);
    return count;
}

void CPlayRecord::IncrementDefeatCount(std::int32_t i) {
    if (IsStatIndex(i)) ++defeatCounts[i];
}
void CPlayRecord::AddDefeatCount(std::int32_t i, std::int32_t amount) {
    if (IsStatIndex(i)) AddClampedCount(defeatCounts[i], amount);
}
void CPlayRecord::SetDefeatCount(std::int32_t i, std::int32_t value) {
    if (IsStatIndex(i)) SetClampedCount(defeatCounts[i], value);
}
std::uint32_t CPlayRecord::GetDefeatCount(std::int32_t i) const { return IsStatIndex(i) ? defeatCounts[i] : 0; }

void CPlayRecord::IncrementAllyCount(std::int32_t i) {
    if (i >= 0 && i < kAllyIncrementLimit) ++allyCounts[i];
}
void CPlayRecord::AddAllyCount(std::int32_t i, std::int32_t amount) {
    if (IsStatIndex(i)) AddClampedCount(allyCounts[i], amount);
}
void CPlayRecord::SetAllyCount(std::int32_t i, std::int32_t value) {
    if (IsStatIndex(i)) SetClampedCount(allyCounts[i], value);
}
std::uint32_t CPlayRecord::GetAllyCount(std::int32_t i) const { return IsStatIndex(i) ? allyCounts[i] : 0; }

std::uint32_t CPlayRecord::AddTotal(Total which, std::int32_t amount) {
    OVT_ASSERT(which <= kTotalFourth);
    const TotalRule& rule = kTotals[which];
    std::uint32_t& total = counters[rule.counter];
    // Must come before the unsigned cast: -10 on a total of 5 would become an enormous sum and
    // jump to the cap. Such calls also request no trophy.
    if (amount < 1) return total;
    // Widened so a large amount on a large total caps instead of wrapping.
    const std::uint64_t sum = std::uint64_t{total} + static_cast<std::uint64_t>(amount);
    // A total of 9,998 plus 5 under a cap of 9,999 is stored as 9,999.
    total = static_cast<std::uint32_t>(sum > rule.cap ? rule.cap : sum);
    // Requested once the new total is stored, and again on later calls even if the total already
    // stands at its cap.
    CTrophyManager::RequestUnlock(rule.trophyChecker);
    return total;
}

std::uint32_t CPlayRecord::GetTotal(Total which) const {
    OVT_ASSERT(which <= kTotalFourth);
    return counters[kTotals[which].counter];
}

// Flags 0..49 share two words of the play record: flag 40 is bit 8 of word 1.
bool CGameSaveData::GetContentFlag(std::int32_t flag) const {
    if (flag < 0 || flag >= kContentFlags) return false;
    return (playRecord.words4968[flag / 32] >> (flag % 32) & 1u) != 0;
}

void CGameSaveData::SetContentFlag(std::int32_t flag, bool on) {
    if (flag < 0 || flag >= kContentFlags) return;
    const std::uint32_t bit = 1u << (flag % 32);
    std::uint32_t& word = playRecord.words4968[flag / 32];
    word = on ? (word | bit) : (word & ~bit);
}

std::uint32_t CGameSaveData::GetEntry(std::int32_t i) const {
    if (i < 0 || i >= slotCount || i >= kSlotEntries) return 0xFFFFFFFFu;
    // The step through int32 keeps the sign, so an entry of -1 reads as 0xFFFFFFFF, the same
    // answer as an index out of range.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(slotList[i]));
}

// Leaves slotCount alone: an entry written at or past it is stored, but GetEntry does not show it
// until the count covers it.
void CGameSaveData::SetEntry(std::int32_t i, std::int8_t value) {
    if (i >= 0 && i < kSlotEntries) slotList[i] = value;
}
