/*
 * Carries out the camp's trades: buying and selling items, the recovery stone shelf, medal
 * exchange, monster memo rewards, commendations and the marks for unseen goods. Each trade checks
 * the price and the goods first, then changes the stock, and moves gold or medals only once the
 * goods side has succeeded. All gold and medal changes pass through AddGold and AddMedals, which
 * also keep the play record's totals. State lives in the current save data, which is fetched again
 * by each function, and calls without it change nothing.
 */
#include "game/ui/query/ShopServices.h"

#include "game/data/BagItem.h"
#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/SaveDataManager.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/query/EquipmentQueries.h"

namespace {

constexpr std::int32_t kShelfSlots = 9;
constexpr std::int32_t kMemos = 128;
constexpr std::int32_t kMaxMemoLevel = 5;

// The save may open fewer slots than the shelf holds, but not more: a count of 4 gives 4, a count
// of 12 gives 9.
std::int32_t OpenShelfSlots(const CGameSaveData& data) {
    return data.slotCount < kShelfSlots ? data.slotCount : kShelfSlots;
}

// Any value outside 0..9 marks a free slot, including the -1 that RemoveRecoverStone writes.
bool IsStoneId(std::int32_t value) { return value >= 0 && value <= 9; }

constexpr std::uint32_t kChurchShelfFeature = 7;

// A negative rank is not sold at all; rank 3 is sold once the story progress reaches 3.
bool IsOnSale(std::int32_t rank, const CGameSaveData& data) { return rank >= 0 && rank <= GetStoryProgress(&data); }

// n = 37 tests bit 5 of word 1. The range of n is the caller's duty.
bool TestBit(const std::uint32_t* set, std::int32_t n) { return (set[n / 32] >> (n % 32) & 1u) != 0; }

// The price of count pieces in 64 bits: a large count never wraps to a small price.
std::int64_t PriceOf(const ItemRef* ref, std::int32_t count) {
    // The cast comes before the multiplication, so the product itself is 64 bits wide: 50,000
    // times 99,999 gives 4,999,950,000.
    return static_cast<std::int64_t>(GetItemRefPrice(ref)) * count;
}

const CMonsterMemoFixData* FindMemo(std::int32_t memo) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    // The memo must lie within both the fixed 128 and the table's real count; otherwise the answer
    // is null.
    return table && memo >= 0 && memo < kMemos && memo < table->GetCount() ? table->GetByIndex(memo) : nullptr;
}

// Empties every slot of the character that still names the entry.
void EmptySlotsNaming(std::int32_t familyId, std::int32_t entry) {
    CCharacterRecord* record = familyId >= 0 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    if (!record) return;
    // All six slots are checked, as the loop does not stop at the first match.
    for (std::int32_t slot = 0; slot < 6; ++slot)
        if (record->GetEntryValue(slot) == entry) record->EquipSlot(slot, 0xFFFFFFFFu);
}

} // namespace

std::int32_t GetGold() {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? static_cast<std::int32_t>(data->GetGold()) : 0;
}

std::int32_t GetMedals() {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? static_cast<std::int32_t>(data->GetMedals()) : 0;
}

void AddGold(std::int32_t amount) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data || amount == 0) return;
    data->AddGold(amount);
    // The play record totals count income only: spending lowers the gold but leaves the total
    // alone.
    if (amount > 0) data->playRecord.AddTotal(CPlayRecord::kTotalFirst, amount);
}

void AddMedals(std::int32_t amount) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data || amount == 0) return;
    data->AddMedal(amount);
    if (amount > 0) data->playRecord.AddTotal(CPlayRecord::kTotalSecond, amount);
}

std::int32_t BuyItemRef(const ItemRef* ref, std::int32_t count) {
    if (!ref || ref->id < 0 || count < 1 || !GetCurrentGameData()) return -1;
    const std::int64_t price = PriceOf(ref, count);
    if (GetGold() < price) return -1;
    // The goods are added before the payment, so a refused addition costs nothing.
    const std::int32_t entry = ChangeItemRefCount(ref, count);
    // -1 means nothing was added: compared unsigned it is above 998 too.
    if (static_cast<std::uint32_t>(entry) > 998) return entry;
    // The price is at most the gold held, which is a 32-bit value, so the cast loses nothing.
    AddGold(static_cast<std::int32_t>(-price));
    return entry;
}

bool CanAffordItemRef(const ItemRef* ref, std::int32_t count) {
    return ref && ref->id >= 0 && count >= 1 && PriceOf(ref, count) <= GetGold();
}

bool CanSellItemRef(const ItemRef* ref, std::int32_t count) {
    // A sell price below 1 marks a piece that cannot be sold.
    return ref && ref->id >= 0 && count >= 1 && GetItemRefSellPrice(ref) >= 1 && GetItemRefHeldCountResolved(ref) >= count;
}

void SellItemRef(const ItemRef* ref, std::int32_t count) {
    if (!CanSellItemRef(ref, count) || !GetCurrentGameData()) return;
    // The wearer is dealt with before the count drops, so no character goes on wearing a piece
    // that has been sold.
    const std::int32_t wearer = FindEquippingCharacter(ref);
    if (wearer >= 0 && wearer < 100) {
        // The reference may name a stored piece, so its kind is read from the resolved base.
        // Weapons are replaced by a default one, other pieces are just taken off.
        const ItemRef base = ResolveItemRef(ref);
        if (base.kind != kItemRefWeapon) {
            UnequipStoredPiece(wearer, ref);
        } else {
            ReequipDefaultWeapon(wearer, &base);
            // Without a free default piece the slot would keep naming the emptied entry,
            // and a later purchase refilling it would be worn unseen.
            EmptySlotsNaming(wearer, ref->id - kStoredPieceIdsPerBag);
        }
    }
    // The price is taken before the count changes, because the sale may empty the stored entry
    // that the reference names.
    const std::int64_t price = static_cast<std::int64_t>(GetItemRefSellPrice(ref)) * count;
    ChangeItemRefCount(ref, -count);
    // The 64-bit price is capped before it is narrowed: 50 pieces at 30,000 make 1,500,000 and pay
    // 999,999.
    AddGold(static_cast<std::int32_t>(price > 999999 ? 999999 : price));
}

bool IsStoneShelfFull() {
    const CGameSaveData* data = GetCurrentGameData();
    // Without game data the shelf counts as full here and as empty in IsStoneShelfEmpty, so
    // neither answer alone proves that a shelf exists.
    if (!data) return true;
    for (std::int32_t i = 0; i < OpenShelfSlots(*data); ++i)
        if (!IsStoneId(data->slotList[i])) return false;
    return true;
}

bool IsStoneShelfEmpty() {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data) return true;
    for (std::int32_t i = 0; i < OpenShelfSlots(*data); ++i)
        if (IsStoneId(data->slotList[i])) return false;
    return true;
}

// Gives the lowest free slot; -1 comes back exactly when IsStoneShelfFull answers true.
std::int32_t FindFreeStoneSlot() {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data) return -1;
    for (std::int32_t i = 0; i < OpenShelfSlots(*data); ++i)
        if (!IsStoneId(data->slotList[i])) return i;
    return -1;
}

std::int32_t ListStoneShelf(std::int32_t* out, std::int32_t capacity) {
    const CGameSaveData* data = GetCurrentGameData();
    if (!out || !data) return 0;
    std::int32_t written = 0;
    // Values are copied as stored, so free slots appear in the list too. Entries of out beyond the
    // returned count are not written.
    for (std::int32_t i = 0; i < OpenShelfSlots(*data) && written < capacity; ++i) out[written++] = data->slotList[i];
    return written;
}

std::int32_t BuyRecoverStone(std::int32_t stoneId) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data || !IsStoneId(stoneId)) return -1;
    const std::int32_t slot = FindFreeStoneSlot();
    if (slot < 0 || slot > 8) return -1;
    const CRecoverStoneFixData* stone = FindRecoverStoneRecord(stoneId);
    // The record keeps the price in tens: a unit of 25 costs 250 gold.
    const std::int32_t price = stone ? static_cast<std::int32_t>(stone->priceUnit) * 10 : 0;
    if (GetGold() < price) return -1;
    data->slotList[slot] = static_cast<std::int8_t>(stoneId);
    data->SortSlotList();
    AddGold(-price);
    // This is the slot filled before sorting. The stone may lie elsewhere now, so read the shelf
    // again before using a slot number.
    return slot;
}

void RemoveRecoverStone(std::int32_t slot) {
    CGameSaveData* data = GetCurrentGameData();
    if (!data || slot < 0 || slot > 8) return;
    data->slotList[slot] = -1;
    // Sorting may move the remaining stones, so slot numbers from before the call no longer hold.
    data->SortSlotList();
}

bool CanExchangeMedals(std::int32_t entryId) {
    const CAllMedalChangeFixData* table = CAllMedalChangeFixData::GetInstance();
    const CMedalChangeFixData* entry = table && entryId >= 0 && entryId < 150 ? table->GetById(entryId) : nullptr;
    if (!entry) return false;
    // Recipes are not bag items and skip this test; other goods must form a valid one.
    if (entry->goodsKind != CMedalChangeFixData::kRecipeGoods && !MakeBagItemFromShopEntry(*entry).IsValid()) return false;
    return GetMedals() >= entry->price;
}

void ExchangeMedals(std::int32_t entryId) {
    if (!CanExchangeMedals(entryId)) return;
    // The check above has proved that both the table and the entry exist, so neither is tested
    // again.
    const CMedalChangeFixData* entry = CAllMedalChangeFixData::GetInstance()->GetById(entryId);
    if (entry->goodsKind == CMedalChangeFixData::kRecipeGoods) {
        // Medals are taken only when LearnRecipe reports success.
        if (LearnRecipe(entry->goodsId)) AddMedals(-entry->price);
        return;
    }
    static constexpr std::uint32_t kKinds[3] = {kItemRefWeapon, kItemRefGuard, kItemRefItem};
    // The kind indexes the three-entry array below, so this test must come first.
    if (entry->goodsKind < 0 || entry->goodsKind > 2) return;
    const ItemRef goods{kKinds[entry->goodsKind], entry->goodsId};
    // Unsigned, as a refusal (-1) must never count as added.
    if (static_cast<std::uint32_t>(ChangeItemRefCount(&goods, 1)) < 999) AddMedals(-entry->price);
}

std::int32_t GetMemoRewardLevel(std::int32_t memo) {
    const CMonsterMemoFixData* r = FindMemo(memo);
    const CGameSaveData* data = GetCurrentGameData();
    if (!r || !data || r->monsterId < 0 || r->monsterId >= 200) return 0;
    // Paid levels are stored by monster id, whereas the defeat count in GetMemoDefeatLevel is
    // looked up by memo number.
    return data->playRecord.perMonsterBytes[r->monsterId];
}

std::int32_t GetMemoDefeatLevel(std::int32_t memo) {
    const CMonsterMemoFixData* r = FindMemo(memo);
    const CGameSaveData* data = GetCurrentGameData();
    if (!r || !data || r->monsterId < 0 || r->monsterId >= 200) return 0;
    // One level per full hundred defeats, up to 5: 99 gives 0, 250 gives 2 and 730 gives 5.
    const std::uint32_t level = data->playRecord.GetMonsterMemoDefeatCount(static_cast<std::uint32_t>(memo)) / 100;
    return static_cast<std::int32_t>(level > kMaxMemoLevel ? kMaxMemoLevel : level);
}

std::int32_t ClaimMemoReward(std::int32_t memo) {
    const std::int32_t defeat = GetMemoDefeatLevel(memo);
    const std::int32_t paid = GetMemoRewardLevel(memo);
    // With 350 defeats and level 1 already paid, 3 - 1 = 2 medals are due. The paid level then
    // becomes 3, and a second call pays nothing.
    const std::int32_t n = defeat - paid;
    // Past this line the defeat level is at least 1, which proves that the memo record and the
    // game data exist; the code below relies on that.
    if (n < 1) return 0;
    AddMedals(n);
    const CMonsterMemoFixData* r = FindMemo(memo);
    // Stores the level reached, not the medals paid; without it the same levels would be paid
    // again.
    GetCurrentGameData()->playRecord.perMonsterBytes[r->monsterId] = static_cast<std::uint8_t>(defeat);
    return n;
}

std::int32_t SumMemoRewardLevels() {
    std::int32_t sum = 0;
    for (std::int32_t memo = 0; memo < kMemos; ++memo) {
        const CMonsterMemoFixData* r = FindMemo(memo);
        // Adds up levels already paid, not levels reached, and only for rows marked as counted.
        if (r && r->counted != 0) sum += GetMemoRewardLevel(memo);
    }
    return sum;
}

bool IsChurchOptionOpen() {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && (data->flagWords3388[0] >> kChurchShelfFeature & 1u) != 0;
}

bool HasNewRecoverStone() {
    const CGameSaveData* data = GetCurrentGameData();
    // A true answer also proves that data is not null, so the loop can use it.
    if (!IsChurchOptionOpen()) return false;
    for (std::int32_t id = 0; id <= 9; ++id) {
        const CRecoverStoneFixData* stone = FindRecoverStoneRecord(id);
        if (stone && stone->IsAvailable(GetStoryProgress(data)) && !IsRecoverStoneSeen(id)) return true;
    }
    return false;
}

bool IsRecoverStoneOnSale(std::int32_t stoneId) {
    const CGameSaveData* data = GetCurrentGameData();
    const CRecoverStoneFixData* stone = stoneId >= 0 && stoneId <= 9 ? FindRecoverStoneRecord(stoneId) : nullptr;
    // Only the story progress decides here; unlike HasNewRecoverStone, the church feature bit is
    // not asked.
    return data != nullptr && stone != nullptr && stone->IsAvailable(GetStoryProgress(data));
}

bool IsRecoverStoneSeen(std::int32_t stoneId) {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && stoneId >= 0 && stoneId <= 9 && (data->marks10Seen[0] >> stoneId & 1u) != 0;
}

void SetRecoverStoneSeen(std::int32_t stoneId) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || stoneId < 0 || stoneId > 9) return;
    data->marks10Seen[0] |= 1u << stoneId;
}

std::int32_t CountReceivedCommendations() {
    const CPlayRecord* record = GetPlayRecordBlock();
    std::int32_t n = 0;
    // Counting starts at 1, so id 0 is left out. A missing record ends the loop at once with 0.
    for (std::int32_t id = 1; record && id < 50; ++id) n += TestBit(record->words1948, id) ? 1 : 0;
    return n;
}

std::int32_t CountPendingCommendations() {
    const CPlayRecord* record = GetPlayRecordBlock();
    std::int32_t n = 0;
    // Pending means that the bit in words1940 is set while the one in words1948 is still clear.
    for (std::int32_t id = 1; record && id < 50; ++id)
        n += TestBit(record->words1940, id) && !TestBit(record->words1948, id) ? 1 : 0;
    return n;
}

bool ReceiveCommendation(std::int32_t id) {
    CPlayRecord* record = GetPlayRecordBlock();
    if (!record || id < 0 || id >= 50) return false;
    // Setting this bit takes the entry out of the pending count. A repeated call changes nothing
    // and still answers true.
    record->words1948[id / 32] |= 1u << (id % 32);
    return true;
}

bool IsShopGoodAvailable(const ItemRef* ref) {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data || !ref || (ref->kind != kItemRefWeapon && ref->kind != kItemRefGuard)) return false;
    const bool weapon = ref->kind == kItemRefWeapon;
    // Starts at a rank that is not on sale; a missing record returns before the rank is used.
    std::int32_t rank = -1;
    if (weapon) {
        const CWeaponFixData* r = FindWeaponRecord(ref->id);
        if (!r) return false;
        rank = r->shopLevel;
    } else {
        const CGuardFixData* r = FindGuardRecord(ref->id);
        if (!r) return false;
        rank = r->shopLevel;
    }
    if (!IsOnSale(rank, *data)) return false;
    // A good is offered only if at least one joined character can equip it. Save slots are turned
    // into family ids first, because the equip checks work on those.
    for (std::int32_t index = 0; index < CGameSaveData::kCharacters; ++index) {
        if (data->characters[index].joined == 0) continue;
        const std::int32_t familyId = CharacterIndexToFamilyId(static_cast<std::uint32_t>(index));
        if (familyId < 0 || familyId >= 100) continue;
        if (weapon ? CanEquipWeapon(familyId, ref->id) : CanEquipGuard(familyId, ref->id)) return true;
    }
    return false;
}

namespace {
template <class Table>
bool HasUnseenShopGood(std::uint32_t kind, std::int32_t limit) {
    const Table* table = Table::GetInstance();
    if (!table) return false;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        const ItemRef good{kind, static_cast<std::int32_t>(it->id)};
        // Ids from the limit upward are skipped before the costlier checks. One available good
        // without a seen mark settles the answer.
        if (good.id < limit && IsShopGoodAvailable(&good) && !GetItemRefSeenMark(&good)) return true;
    }
    return false;
}
} // namespace

bool HasUnseenShopWeapon() { return HasUnseenShopGood<CAllWeaponFixData>(kItemRefWeapon, 200); }
bool HasUnseenShopGuard() { return HasUnseenShopGood<CAllGuardFixData>(kItemRefGuard, 50); }
