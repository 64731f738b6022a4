/*
 * Turns reward tables into reward items and carries each item through drop, pickup, grant and
 * commit. A roll sets items up from their contents records; a spawned item then becomes a monster,
 * lies in the field under a reward manager slot, or is granted at once. Granting branches by kind:
 * gold and experience go to the player manager, conditions go onto units, and bag items and
 * recipes join the player's collected list. CommitRewardItem is the separate, later step that
 * writes an item into the save data. The drop counts are shared by the spawning functions and last
 * until they are reset.
 */
#include "game/battle/BattleRewards.h"
#include "game/action/core/FieldSpawning.h"

#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BonusValues.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardManager.h"
#include "source/system/Random.h"

#include <algorithm>

namespace {

// The kind's limit on value A; -1 for kinds whose set-up takes no id.
struct SRewardKindRule {
    std::int32_t idLimit;
    bool variedAmount;
};

// -1 is valid and means that the item has no look in the field; SpawnRewardDrop grants such an
// item at once instead of placing it.
bool RewardLookValid(std::int32_t look) { return look >= -1 && look <= 99; }

// "A varied by B percent", truncating towards zero.
std::int64_t VariedAmount(std::int32_t a, std::int32_t b) {
    // Without a percentage the amount is fixed and no random number is drawn.
    if (b < 1) return a;
    // The swing runs from -b to b, both included. For 50 varied by 10 it is -10..10 and the result
    // 45..55; for 5 varied by 10 the change truncates to 0 and the amount stays 5.
    const std::int64_t swing = static_cast<std::int64_t>(RandomInt(2 * b + 1)) - b;
    return a + a * swing / 100;
}

// The meaning of the three values depends on the kind. Most kinds read them as id, amount and
// look; kind 0 reads amount, variation and look; kinds 5 and 15 read amount and look.
bool SetupFromValues(CRewardItem* item, std::uint8_t kind, std::int32_t a, std::int32_t b, std::int32_t c) {
    auto idFrom = [&](std::int32_t limit, std::int32_t amount, std::int32_t look) {
        // The checks come before the writes, so a refused id or look leaves these fields as they
        // were. The amount is taken unchecked.
        if (a < 0 || a > limit || !RewardLookValid(look)) return false;
        item->id = static_cast<std::uint16_t>(a);
        item->amount = amount;
        item->dropLook = static_cast<std::int16_t>(look);
        return true;
    };
    switch (kind) {
    case 0:
    case 2: {
        const std::int64_t limit = kind == 0 ? 999999 : 9999999;
        const std::int64_t amount = VariedAmount(a, b);
        // An amount outside the limit fails the whole set-up instead of being cut back. For kind
        // 0, a base of 999999 with a variation can therefore fail whenever the swing is upward.
        if (amount < 0 || amount > limit) return false;
        item->amount = static_cast<std::int32_t>(amount);
        // Kind 2 does not read value C, so its look stays as Init left it.
        if (kind == 0) {
            if (!RewardLookValid(c)) return false;
            item->dropLook = static_cast<std::int16_t>(c);
        }
        return true;
    }
    case 1: return idFrom(149, b, c);
    case 3: return idFrom(199, b, c);
    case 4: return idFrom(49, b, c);
    case 5:
    case 15:
        if (!RewardLookValid(b)) return false;
        item->amount = a;
        item->dropLook = static_cast<std::int16_t>(b);
        return true;
    // Always a single piece without a look; SpawnRewardDrop uses the id as the key of the monster
    // it spawns.
    case 6: return idFrom(199, 1, -1);
    case 7: return idFrom(199, b, c);
    case 8: return idFrom(99, b, -1);
    case 9: return idFrom(199, b, -1);
    case 10:
    case 11:
    case 12:
    case 13: return true;
    case 16: return idFrom(49, 0, -1);
    default: return false; // 14 never sets up, 17 is not produced by tables
    }
}

CArmy* RewardArmy(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
}

// A missing environment counts as a combat scene. CollectRewardDrop makes no grant of its own for
// items that pass this test, and PlaceRewardDrop gives them a lifetime of 0 instead of 600.
bool IsKindGrantedByPickup(const CRewardItem& item) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return !(env != nullptr && env->IsNonCombatScene()) && !IsRewardItemPlainKind(item);
}

// The item passed in may be the manager's own copy, which Init clears. Callers must therefore
// finish reading or granting the item before they free its slot. Slots above 254, including the
// 0xFFFF written here, mean that none is held.
void FreeDropSlot(CRewardItem* item) {
    CRewardManager* manager = CRewardManager::GetInstance();
    if (manager == nullptr || item->dropSlot > 254) return;
    if (CRewardItem* held = manager->GetItem(item->dropSlot)) held->Init();
    item->dropSlot = 0xFFFF;
}

const CRewardTableData* RewardTableOf(std::int32_t tableId) {
    const CAllRewardTableData* tables = CAllRewardTableData::GetInstance();
    return tables != nullptr && tableId >= 0 && tableId <= 499 ? tables->GetById(tableId) : nullptr;
}

std::uint32_t RollHook(std::int32_t tableId, CRewardItem* out, const std::int32_t* rates) {
    return RollBattleRewardTable(tableId, out, rates);
}
std::int32_t CommitHook(CRewardItem& item) { return CommitRewardItem(item); }
const SRewardHooks g_battleRewardHooks = {&RollHook, &CommitHook};

// Written and read on the step thread only.
SRewardDropCounts g_dropCounts{};

} // namespace

// An unknown contents id or kind returns before Init and leaves the item untouched, while refused
// values leave it initialised with only some fields set. On false the item must not be used.
bool SetupRewardItem(CRewardItem* item, std::int32_t contentsId) {
    const CAllRewardContentsData* contents = CAllRewardContentsData::GetInstance();
    const CRewardContentsData* record = contents != nullptr && contentsId >= 1 && contentsId <= 499 ? contents->GetById(contentsId) : nullptr;
    if (record == nullptr || record->kind > 17) return false;
    item->Init();
    item->kind = record->kind;
    return SetupFromValues(item, record->kind, record->valueA, record->valueB, record->valueC);
}

// Mode 0 yields at most one item from a single draw shared by the entries. Mode 1 draws for each
// entry and can yield up to kMaxRewardResults, which the output array must have room for. Other
// modes yield nothing. A null rates pointer leaves the weights as the table has them.
std::uint32_t RollBattleRewardTable(std::int32_t tableId, CRewardItem* out, const std::int32_t* rates) {
    const CRewardTableData* table = RewardTableOf(tableId);
    if (table == nullptr) return 0;
    // Mode 0 walks the weights with this one draw. With weights 3000 and 5000 and a draw of 6500,
    // the first fails and lowers the draw to 3500, and the second wins as 5000 is above it. Draws
    // of 8000 and up would give nothing from these two entries.
    std::int32_t r = static_cast<std::int32_t>(RandomInt(10000));
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CRewardTableData::kEntries && count < kMaxRewardResults; ++i) {
        const std::int32_t contents = table->contentIds[i];
        if (contents <= 0 || contents > 499) continue;
        const std::int32_t weight = table->weights[i];
        std::int64_t w = weight;
        if (rates != nullptr) {
            // The scratch item only tells the kind and id for choosing the rates; a chosen entry
            // is set up afresh in the output.
            CRewardItem scratch;
            if (!SetupRewardItem(&scratch, contents)) continue;
            if (scratch.kind == 1) {
                // Only items of the normal bag are raised, rare ones by their own rate.
                const CAllItemFixData* items = CAllItemFixData::GetInstance();
                const CItemFixData* record = items != nullptr && scratch.id <= 149 ? items->GetById(scratch.id) : nullptr;
                if (record != nullptr && record->bag == 0) {
                    // The flat raise comes first and the percentages compound on it. A weight of
                    // 500 with rates[0] at 2 becomes 700, with rates[3] at 50 becomes 1050, and
                    // with rates[4] at 100 for a rank below 3 becomes 2100.
                    w += static_cast<std::int64_t>(rates[0]) * 100;
                    w += w * rates[3] / 100;
                    w += w * (record->rank < 3 ? rates[4] : rates[5]) / 100;
                }
            } else if (scratch.kind == 7 && (scratch.id == 50 || scratch.id == 51)) {
                w += static_cast<std::int64_t>(rates[1]) * 100;
            } else if (scratch.kind == 5) {
                w += static_cast<std::int64_t>(rates[2]) * 100;
            }
        }
        bool chosen = false;
        if (table->mode == 0) {
            // A raised entry takes its extra share from the entries right after it. With two
            // weights of 1000, the first raised to 1500, draws 0..1499 give the first and
            // 1500..1999 the second, while the later entries keep their chances.
            chosen = w > r;
            // The draw falls by the table's own weight, not the raised one.
            if (!chosen) r -= weight;
        } else if (table->mode == 1) {
            chosen = w > static_cast<std::int64_t>(RandomInt(10000));
        }
        if (!chosen) continue;
        // If the set-up fails, count stays put and the next result reuses the same output place.
        // Mode 0 stops only once an item has really been set up.
        if (SetupRewardItem(&out[count], contents)) {
            ++count;
            if (table->mode == 0) break;
        }
    }
    return count;
}

// The result is true only when a kind 6 item spawned its monster. False is the normal answer for
// every other kind, whether the item was dropped, granted or neither.
bool SpawnRewardDrop(CRewardItem* item, std::uint32_t unitSlot, const Vector4& position, float facing, bool allowDrop,
                     std::int32_t sourceValue, std::uint8_t forced, std::int8_t flagIndex) {
    item->unitSlot = unitSlot;
    item->unitKey = CUnitKey{};
    item->unitNameIndex = -1;
    const CArmy* army = RewardArmy(unitSlot);
    if (army != nullptr && army->IsActive() && army->IsOnSide()) item->unitKey = army->GetKey();
    item->forcedFlag = forced;
    item->managerFlagIndex = flagIndex;
    // An item without a valid owner is credited to player 0's first unit, if that is active and on
    // a side. Otherwise the slot passed in and the empty key remain.
    if (item->unitKey.kind == CUnitKey::kNone || static_cast<std::int16_t>(item->unitKey.id) < 0) {
        const CPlayerManager* players = CPlayerManager::GetInstance();
        const CArmy* first = players != nullptr ? RewardArmy(players->GetPlayerArmy(0, 0)) : nullptr;
        if (first != nullptr && first->IsActive() && first->IsOnSide()) {
            item->unitSlot = first->GetSlot();
            item->unitKey = first->GetKey();
        }
    }
    item->sourceValue = sourceValue;
    if (item->kind == 6) {
        SSpawnRequest request;
        request.side = 1;
        request.key = CUnitKey::Make(item->id, CUnitKey::kEnemyMonster);
        request.position = position;
        request.facing = facing;
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        request.special = RandomChance(blocks != nullptr ? blocks->Get(1, 21) : 0) ? 1 : 0;
        // A slot below kArmyCount is a spawned unit; anything else means that the spawn failed.
        return SpawnUnit(request) < CBattle::kArmyCount;
    }
    if (item->dropLook >= 0 && item->dropLook <= 99) {
        // With drops disallowed, an item that has a look is neither placed nor granted.
        if (allowDrop) (void)PlaceRewardDrop(item, position, facing);
    } else {
        // The grant must come before FreeDropSlot, which may clear this very item.
        ++g_dropCounts.grantedAtOnce;
        (void)GrantRewardItem(*item, item->unitSlot, item->unitKey, item->unitNameIndex);
        FreeDropSlot(item);
    }
    return false;
}

// True means that the drop now lies in the field. False covers both a grant on the spot and a
// manager without a free slot; in the second case nothing is granted.
bool PlaceRewardDrop(CRewardItem* item, const Vector4& position, float facing) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->IsBattleFlagSet(8)) {
        ++g_dropCounts.grantedAtOnce;
        (void)GrantRewardItem(*item, item->unitSlot, item->unitKey, item->unitNameIndex);
        FreeDropSlot(item);
        return false;
    }
    // At least one piece is needed, because CollectRewardDrop refuses items that have none and the
    // drop could not be picked up. The pieces and lifetime must be set before AddItem so that the
    // manager's copy carries them.
    item->pieces = static_cast<std::int8_t>(GetRewardItemPieceCount(*item) > 0 ? GetRewardItemPieceCount(*item) : 1);
    item->dropLifetime = IsKindGrantedByPickup(*item) ? 0 : 600;
    CRewardManager* manager = CRewardManager::GetInstance();
    const std::int32_t slot = manager != nullptr ? manager->AddItem(*item) : -1;
    if (slot < 0) return false;
    item->dropSlot = static_cast<std::uint16_t>(slot);
    if (IsRewardItemEmpty(*item)) {
        ++g_dropCounts.moneyDrops;
        // The coins the drop is thrown as; none while the tiers give no pieces.
        g_dropCounts.coins += static_cast<std::uint32_t>(std::max(GetRewardItemPieceCount(*item), 0));
    } else {
        ++g_dropCounts.itemDrops;
    }
    // The drop actors stand for the manager's copy, which their pickups count down.
    DropRewardItem(*manager->GetItem(static_cast<std::uint32_t>(slot)), position, facing, 0);
    return true;
}

SRewardDropCounts GetRewardDropCounts() { return g_dropCounts; }
void ResetRewardDropCounts() { g_dropCounts = SRewardDropCounts{}; }

// True only for the call that takes the last piece, and the full amount is granted then, not piece
// by piece. With 5 pieces and 2 taken per call, the first two calls leave 3 and 1 and return
// false; the third returns true.
bool CollectRewardDrop(CRewardItem* item, std::int32_t pieces) {
    if (item->pieces < 1) return false;
    const std::int32_t left = item->pieces - pieces;
    item->pieces = static_cast<std::int8_t>(left > 0 ? left : 0);
    if (left > 0) return false;
    if (!IsKindGrantedByPickup(*item) && item->unitSlot < CBattle::kArmyCount)
        (void)GrantRewardItem(*item, item->unitSlot, item->unitKey, item->unitNameIndex);
    FreeDropSlot(item);
    return true;
}

// Gives the slot back without granting anything; false when the item holds no slot.
bool ReleaseRewardDrop(CRewardItem* item) {
    if (item->dropSlot > 254) return false;
    FreeDropSlot(item);
    return true;
}

namespace {

// The player a unit's rewards go to: the one controlling its party slot, else player 0.
std::uint32_t RewardPlayerOf(std::uint32_t unitSlot) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetCreditedPlayer(unitSlot) : 0u;
}

// Ids above 149 and ids without a record count as outside the normal bag.
bool IsNormalBagItem(std::uint32_t id) {
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    const CItemFixData* record = items != nullptr && id <= 149 ? items->GetById(static_cast<std::int32_t>(id)) : nullptr;
    return record != nullptr && record->id <= 149 && record->bag == 0;
}

// A recipe the player holds already (in the save data or among this battle's pending
// rewards) is granted without a second entry, as is any before the story's progress
// byte reaches 2.
bool IsRecipeHeld(const CPlayerManager& players, std::uint32_t player, const CRewardItem& item) {
    const CGameSaveData* save = GetCurrentGameData();
    // The byte is compared as signed, so stored values from 128 up are negative and also count as
    // below 2. Without save data only the pending list decides.
    if (save != nullptr && (save->IsRecipeKnown(item.id) || static_cast<std::int8_t>(save->headBytes6196[6]) < 2)) return true;
    for (std::uint32_t i = 0; i < players.GetCollectedCount(player); ++i) {
        const CRewardItem* held = players.GetCollectedItem(player, i);
        if (held->kind == 9 && held->id == item.id) return true;
    }
    return false;
}

} // namespace

// The steps run in a fixed order. An environment with trait bit 8 refuses everything first. Kind 5
// then adds to the play record's total, even if the item is not stored afterwards.
bool CBattlePlayer::AddCollectedItem(const CRewardItem& item) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetTraits() & 8u) != 0) return false;
    if (item.kind == 5) {
        if (CPlayRecord* record = GetPlayRecordBlock()) (void)record->AddTotal(CPlayRecord::kTotalSecond, item.amount);
    }
    // Here the item counts as accepted although it is not put on the list, so it does not show in
    // the summary and is not committed.
    if (env != nullptr && env->GetSetup().scenarioWord30 == 0) return true;
    if (m_collectedCount >= kCollectedItems) return false;
    m_collected[m_collectedCount++] = item;
    return true;
}

// Each item remembers up to five different monsters, and a value above 199 marks a free place. All
// five places are searched for the monster before one is taken, so it is not entered twice. Once
// the five are used, further monsters are ignored.
void RecordItemDropper(std::uint32_t itemId, std::uint32_t monsterId) {
    CPlayRecord* record = GetPlayRecordBlock();
    if (record == nullptr || itemId >= 150 || monsterId > 199) return;
    std::uint32_t* memo = record->monsterMemo[itemId];
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (memo[i] == monsterId) return;
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (memo[i] <= 199) continue;
        memo[i] = monsterId;
        return;
    }
}

// Each monster has two bits, for the first two normal-bag items of its table. The position must be
// counted exactly as in BuildMonsterDropList, which reads the bits back; items past the second set
// nothing.
void RecordMonsterDropFound(std::uint32_t itemId, std::uint32_t monsterId) {
    CPlayRecord* record = GetPlayRecordBlock();
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* monster = monsters != nullptr && monsterId <= 199 ? monsters->GetById(static_cast<std::int32_t>(monsterId)) : nullptr;
    if (record == nullptr || monster == nullptr) return;
    std::uint16_t ids[CRewardTableData::kEntries];
    const std::uint32_t count = ListRewardTableItemIds(monster->GetRewardTableId(0), ids);
    std::uint32_t position = 0;
    for (std::uint32_t i = 0; i < count && position < 2; ++i) {
        if (!IsNormalBagItem(ids[i])) continue;
        if (ids[i] == itemId) {
            // For monster 20 and its second item the bit is 41, which is bit 9 of word 1.
            const std::uint32_t bit = monsterId * 2 + position;
            record->dropFoundBits[bit / 32] |= 1u << (bit % 32);
            return;
        }
        ++position;
    }
}

void BuildMonsterDropList(std::uint32_t monsterId, SMonsterDropList* out) {
    // Reset before the lookups, so an unknown monster gives an empty list and not the previous
    // one.
    out->count = 0;
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* monster = monsters != nullptr && monsterId <= 199
                                      ? monsters->GetById(static_cast<std::int32_t>(monsterId))
                                      : nullptr;
    if (monster == nullptr) return;
    const CPlayRecord* record = GetPlayRecordBlock();
    std::uint16_t ids[CRewardTableData::kEntries];
    const std::uint32_t count = ListRewardTableItemIds(monster->GetRewardTableId(0), ids);
    for (std::uint32_t i = 0; i < count && out->count < SMonsterDropList::kEntries; ++i) {
        if (!IsNormalBagItem(ids[i])) continue;
        const std::uint32_t position = out->count;
        bool known = false;
        if (record != nullptr) {
            const std::uint32_t bit = monsterId * 2 + position;
            // Only the first two places have their own bits per monster. From the third on, the
            // item counts as known once the play record has it as obtained from any source.
            known = position < 2 ? (record->dropFoundBits[bit / 32] & (1u << (bit % 32))) != 0
                                 : record->IsItemObtained(ids[i]);
        }
        out->itemIds[position] = ids[i];
        out->known[position] = known;
        ++out->count;
    }
}

// Lists item ids in table order, ignoring weights and keeping repeats. The output needs room for
// kEntries ids, as each entry can add one.
std::uint32_t ListRewardTableItemIds(std::int32_t tableId, std::uint16_t* out) {
    const CRewardTableData* table = RewardTableOf(tableId);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; table != nullptr && i < CRewardTableData::kEntries; ++i) {
        CRewardItem item;
        // Set-up also filters the table: empty or invalid contents ids fail it and are passed
        // over.
        if (SetupRewardItem(&item, table->contentIds[i]) && item.kind == 1 && item.id < 150) out[count++] = item.id;
    }
    return count;
}

// Works like the id list and needs the same room for kEntries values, but takes entries of any
// kind that have a look from 0 to 99.
std::uint32_t ListRewardTableDropLooks(std::int32_t tableId, std::int16_t* out) {
    const CRewardTableData* table = RewardTableOf(tableId);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; table != nullptr && i < CRewardTableData::kEntries; ++i) {
        CRewardItem item;
        if (SetupRewardItem(&item, table->contentIds[i]) && item.dropLook >= 0 && item.dropLook <= 99) out[count++] = item.dropLook;
    }
    return count;
}

namespace {

// The kind's grant handler; no handler: false.
bool GrantByKind(CRewardItem& item, std::uint32_t unitSlot) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    switch (item.kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9: {
        if (players == nullptr) return false;
        const std::uint32_t player = RewardPlayerOf(unitSlot);
        // A recipe already held reports success without being stored, so GrantRewardItem still
        // posts its log line.
        if (item.kind == 9 && IsRecipeHeld(*players, player, item)) return true;
        if (player >= CPlayerManager::kPlayers || !players->GetPlayer(player)->AddCollectedItem(item)) return false;
        // A source value of 0..199 is the monster that dropped the item. It is noted only after
        // the item was accepted, so refused items do not fill the monster records.
        if (item.kind == 1 && item.sourceValue >= 0 && item.sourceValue <= 199) {
            RecordItemDropper(item.id, static_cast<std::uint32_t>(item.sourceValue));
            RecordMonsterDropFound(item.id, static_cast<std::uint32_t>(item.sourceValue));
        }
        return true;
    }
    case 15: {
        // Only a unit a player controls raises that player's counter, one per amount.
        const CArmy* army = RewardArmy(unitSlot);
        const std::int32_t player = players != nullptr && army != nullptr ? players->GetControllingPlayer(army->GetKey().partySlot) : -1;
        if (player < 0) return false;
        const std::uint32_t before = players->GetConditionCounter(static_cast<std::uint32_t>(player));
        for (std::int32_t i = 0; i < item.amount; ++i) players->RaiseConditionCounter(static_cast<std::uint32_t>(player));
        // Success is judged by the counter having risen, so an amount of 0 or less returns false.
        return players->GetConditionCounter(static_cast<std::uint32_t>(player)) > before;
    }
    case 0:
        if (players == nullptr) return false;
        players->AddGold(item.amount, unitSlot);
        return true;
    case 2:
        if (players == nullptr) return false;
        players->AddExperience(item.amount, unitSlot);
        return true;
    case 7: {
        CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        CArmy* army = RewardArmy(unitSlot);
        const CAllConditionData* table = CAllConditionData::GetInstance();
        const CConditionData* record = table != nullptr ? table->GetById(static_cast<std::int32_t>(item.id)) : nullptr;
        if (conditions == nullptr || army == nullptr || !army->IsActive() || record == nullptr) return false;
        // A gauge about to fill refuses the conditions of the special-state categories.
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        // The test is one below the parameter: with 1000, a gauge of 999 already refuses types 22
        // and 23. Without the parameter blocks the limit is -1.
        const std::int32_t full = (blocks != nullptr ? blocks->Get(2, 112) : 0) - 1;
        if ((record->typeId == 22 || record->typeId == 23) && army->GetGauge() >= full) return false;
        const CBonusValues* bonuses = army->GetBonusValues();
        ConditionRequest request;
        request.conditionId = static_cast<std::int32_t>(item.id);
        // The double factor needs both the condition's flag 2 and a non-zero bonus value 45 on the
        // unit.
        request.factor = (record->flags & 2u) != 0 && bonuses != nullptr && bonuses->GetInt(45) != 0 ? 2.0f : 1.0f;
        // The result depends on this unit alone; whether the party members below take the
        // condition does not change it.
        const bool added = conditions->AddCondition(army, request, nullptr, nullptr);
        // A shared condition reaches the rest of the party too.
        CBattle* world = CBattle::GetInstance();
        if ((record->flags & 1u) != 0 && bonuses != nullptr && bonuses->GetInt(44) != 0 && world != nullptr) {
            for (std::uint32_t party = 0; party < CBattle::kPartySize; ++party) {
                CArmy* member = world->GetArmyOrNull(world->GetPartyUnitSlot(party));
                // The receiving unit is skipped because it already had its turn above; inactive
                // members and those with a blocking flag get nothing.
                if (member == nullptr || member == army || !member->IsActive() || (member->GetFlags() & CArmy::kBlockingMask) != 0)
                    continue;
                (void)conditions->AddCondition(member, request, nullptr, nullptr);
            }
        }
        return added;
    }
    default: return false;
    }
}

// What the reward manager's end-of-battle collection grants its held items with.
bool CollectHeldItem(CRewardItem& item, std::uint32_t unitSlot, const CUnitKey& /*key*/, std::int16_t /*nameIndex*/) {
    // Goes straight to the kind's handler, so items collected this way set no manager flag and
    // post no reward line.
    return unitSlot < CBattle::kArmyCount && GrantByKind(item, unitSlot);
}

} // namespace

bool GrantRewardItem(CRewardItem& item, std::uint32_t unitSlot, const CUnitKey& /*key*/, std::int16_t /*nameIndex*/) {
    // The flag is set before the slot is checked, so it is raised even when the grant then fails.
    if (item.managerFlagIndex >= 0 && item.managerFlagIndex <= 31) {
        if (CRewardManager* manager = CRewardManager::GetInstance()) manager->SetFlag(static_cast<std::uint32_t>(item.managerFlagIndex), 1);
    }
    if (unitSlot >= CBattle::kArmyCount) return false;
    // Kinds above 17 have no handler and count as granted.
    const bool granted = item.kind > 17 || GrantByKind(item, unitSlot);
    // The player reads what was obtained in the HUD's reward log.
    if (granted) GetBattleServices().PostRewardLine(item.kind, item.amount, item.id);
    return granted;
}

namespace {

// Each of the amount pieces as one equipment entry; false at the first the list refuses.
template <typename Add>
bool CommitEquipmentPieces(const CRewardItem& item, Add add) {
    // Pieces are added one at a time and are not taken back. If the third of four is refused, the
    // first two stay in the bag while the result is false.
    for (std::int32_t i = 0; i < item.amount; ++i) {
        if (add(static_cast<std::uint32_t>(item.id)) < 0) return false;
    }
    return true;
}

} // namespace

// Returns 1 when the kind was accepted and 0 when it was refused, has no case here or there is no
// save data. Repeating the call adds amounts again, whereas recipe and content flags just stay
// set.
std::int32_t CommitRewardItem(CRewardItem& item) {
    CGameSaveData* save = GetCurrentGameData();
    if (item.kind > 17 || save == nullptr) return 0;
    switch (item.kind) {
    case 0: save->AddGold(item.amount); return 1;
    case 1: return item.id <= 149 && save->AddItemById(item.id, item.amount) >= 0 ? 1 : 0;
    case 2: save->AddExpToParty(item.amount); return 1;
    case 3: return CommitEquipmentPieces(item, [save](std::uint32_t id) { return save->AddWeaponById(id); }) ? 1 : 0;
    case 4: return CommitEquipmentPieces(item, [save](std::uint32_t id) { return save->AddGuardById(id); }) ? 1 : 0;
    case 5: save->AddMedal(item.amount); return 1;
    case 8: return CommitEquipmentPieces(item, [save](std::uint32_t id) { return save->AddAccessoryById(id); }) ? 1 : 0;
    case 9:
        if (item.id > 199) return 0;
        // One bit per recipe, 32 to a word: id 70 is bit 6 of word 2.
        save->recipeSet[item.id / 32] |= 1u << (item.id % 32);
        return 1;
    // The first upgrade level is the save data's upgrade value, the second its slot count.
    case 10: save->UpgradeValue(); return 1;
    case 11: save->UpgradeSlotCount(); return 1;
    case 14: return 1;
    case 16:
        if (item.id > 49) return 0;
        save->SetContentFlag(item.id, true);
        return 1;
    default: return 0;
    }
}

// Only tests for room and changes nothing. Kinds without a bag can always be received, but those
// above 17 cannot.
bool CanReceiveRewardItem(const CRewardItem& item) {
    if (item.kind > 17) return false;
    const CGameSaveData* save = GetCurrentGameData();
    switch (item.kind) {
    case 1: {
        // Items of the normal bag need room on their stack or a free entry.
        if (!IsNormalBagItem(item.id)) return true;
        if (save == nullptr) return false;
        const std::int32_t index = save->materialBag.FindItemIndex(item.id);
        const CBagEntry* entry = index >= 0 ? save->materialBag.GetEntry(index) : nullptr;
        // An existing stack must hold the whole amount: 95 plus 4 fits, 95 plus 5 does not. A free
        // entry elsewhere does not help, as the stack alone decides.
        if (entry != nullptr) return static_cast<std::int32_t>(entry->item.count) + item.amount <= 99;
        return save->materialBag.CountFree(true) > 0;
    }
    case 3:
    case 4:
    // Every piece of equipment takes its own entry, as in CommitEquipmentPieces, so an amount of 3
    // needs three free ones.
    case 8: return save != nullptr && save->equipmentBag.CountFree(true) >= item.amount;
    default: return true;
    }
}

// Rolls the table once without rates and tests the items of that roll, each against the bag as it
// is now. An empty roll, also from an unknown table, counts as receivable.
bool CanReceiveRewardTable(std::int32_t tableId) {
    CRewardItem rolled[kMaxRewardResults];
    const std::uint32_t count = RollBattleRewardTable(tableId, rolled, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!CanReceiveRewardItem(rolled[i])) return false;
    }
    return true;
}

// Sets both the roll and commit hooks and the handler for items still held at the end of battle;
// UnregisterBattleRewardHooks must take back the same two.
void RegisterBattleRewardHooks() {
    SetRewardHooks(&g_battleRewardHooks);
    SetRewardCollectHandler(&CollectHeldItem);
}

void UnregisterBattleRewardHooks() {
    SetRewardHooks(nullptr);
    SetRewardCollectHandler(nullptr);
}
