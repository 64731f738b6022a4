#pragma once
// Money, buying and selling item references, the church's recovery-stone shelf, the
// medal exchange, the monster-memo rewards and commendations, and the shops' "new goods"
// tests, over the current game data. Gold stays
// within 0..999,999 and medals within 0..999; earned totals cap at 99,999,999.
#include <cstdint>

struct ItemRef;

std::int32_t GetGold();
std::int32_t GetMedals();
void AddGold(std::int32_t amount);
void AddMedals(std::int32_t amount);

// The entry index added, or -1 (nothing paid).
std::int32_t BuyItemRef(const ItemRef* ref, std::int32_t count);
void SellItemRef(const ItemRef* ref, std::int32_t count);
bool CanAffordItemRef(const ItemRef* ref, std::int32_t count);
bool CanSellItemRef(const ItemRef* ref, std::int32_t count);

// The shelf's open slots (0..8).
bool IsStoneShelfFull();
bool IsStoneShelfEmpty();
std::int32_t FindFreeStoneSlot();
std::int32_t ListStoneShelf(std::int32_t* out, std::int32_t capacity);
// The slot the stone went into (the shelf is then re-sorted), or -1.
std::int32_t BuyRecoverStone(std::int32_t stoneId);
void RemoveRecoverStone(std::int32_t slot);
// The church's option (game flag 7): the cure-stone service and its advice.
bool IsChurchOptionOpen();
// The shelf is open (feature bit 7) and a stone on sale at the shop level was never
// seen there.
bool HasNewRecoverStone();
// Stone ids 0..9 with a record whose required progress lies within 0..the story progress.
bool IsRecoverStoneOnSale(std::int32_t stoneId);
// The stone's mark as seen on the shelf, which the church also sets as it announces the
// stone (ids 0..9 only; others read false and are not written).
bool IsRecoverStoneSeen(std::int32_t stoneId);
void SetRecoverStoneSeen(std::int32_t stoneId);

bool CanExchangeMedals(std::int32_t entryId);
void ExchangeMedals(std::int32_t entryId);

std::int32_t GetMemoRewardLevel(std::int32_t memo);
std::int32_t GetMemoDefeatLevel(std::int32_t memo);
// The medals paid for the levels reached since the last claim.
std::int32_t ClaimMemoReward(std::int32_t memo);
std::int32_t SumMemoRewardLevels();

// Commendation n (1..49) is trophy n: available once earned, received once handed out.
std::int32_t CountReceivedCommendations();
std::int32_t CountPendingCommendations();
// Ids 0..49 only.
bool ReceiveCommendation(std::int32_t id);

// A weapon or guard on sale at the shop level that some joined character may wear.
bool IsShopGoodAvailable(const ItemRef* ref);
bool HasUnseenShopWeapon();
bool HasUnseenShopGuard();
