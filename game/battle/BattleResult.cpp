// The end of a player's battle: the statistics at the decided result, the summary the
// result display shows and the commit of the gains into the save data.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/BattleRewards.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "source/system/Random.h"

namespace {

// The result block keeps its settled figures in its second snapshot; the first holds
// the start figures the result pages count the gains from.
constexpr std::uint32_t kResultSnapshot = 1;

// The sum is taken in 64 bits, so neither a negative amount nor a large one can wrap before the
// limits apply. With cap 999999, 999990 plus 20 gives 999999, and 5 plus -10 gives 0.
std::uint32_t SumCapped(std::uint32_t sum, std::int32_t amount, std::uint32_t cap) {
    const std::int64_t next = static_cast<std::int64_t>(sum) + amount;
    return static_cast<std::uint32_t>(next < 0 ? 0 : (next > cap ? cap : next));
}

// The limit comes before the narrowing to a byte; an amount of 300 gives 99 here, where a bare
// cast would give 44.
std::uint8_t CountOf(std::int64_t amount) { return static_cast<std::uint8_t>(amount < 0 ? 0 : (amount > 99 ? 99 : amount)); }

// The bag kind a collected reward kind becomes; 255 for the kinds that are no bag item.
std::uint8_t BagKindOfReward(std::uint8_t rewardKind) {
    switch (rewardKind) {
    case 3: return CBagItem::kWeapon;
    case 4: return CBagItem::kGuard;
    case 8: return CBagItem::kAccessory;
    case 1: return CBagItem::kItem;
    default: return CBagItem::kEmpty;
    }
}

// Adds to an entry of the same id, else takes the first empty entry.
void AddToSummaryList(CBagItem* list, std::uint8_t bagKind, const CRewardItem& item) {
    // Entries fill from the front, so the first empty one proves that the id is not further back
    // and the search can stop there. A stack of 95 that gains 10 stays at 99. When every entry
    // holds another item, the new one is left out of the display list; the collected items
    // themselves are not touched.
    for (std::uint32_t i = 0; i < SBattleResultSummary::kEntries; ++i) {
        CBagItem& entry = list[i];
        if (entry.id == static_cast<std::int16_t>(item.id) && entry.kind == bagKind) {
            entry.count = CountOf(static_cast<std::int64_t>(entry.count) + item.amount);
            return;
        }
        if (entry.kind == CBagItem::kEmpty) {
            entry = CBagItem::Make(bagKind, static_cast<std::int16_t>(item.id), CountOf(item.amount));
            return;
        }
    }
}

// Both the id asked for and the id stored in the record must lie within 0..499. Without a battle
// environment the id is -1, so the caller gets null.
const CBtlSnFixData* CurrentScenarioRecord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const std::int32_t id = env != nullptr ? env->GetScenarioId() : -1;
    const CBtlSnFixData* record = scenarios != nullptr && id >= 0 && id < 500 ? scenarios->GetById(id) : nullptr;
    return record != nullptr && record->id >= 0 && record->id <= 499 ? record : nullptr;
}

} // namespace

void SBattleResultSummary::Clear() {
    ownGold = 0;
    for (std::uint32_t& e : partyExperience) e = 0;
    money = experienceItems = secondCurrency = 0;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        weapons[i].Init();
        guards[i].Init();
        items[i].Init();
        accessories[i].Init();
        // -1 marks an unused recipe entry, since 0 is a valid recipe id.
        recipes[i] = -1;
    }
}

// Results 1 to 4 count as lost. Without an environment the result is -1, which counts as not lost.
bool CBattlePlayer::IsLostBattle() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t result = env != nullptr ? env->GetResult() : -1;
    return result >= 1 && result <= 4;
}

// Returns false and leaves the statistics alone until the result is decided and the player's unit
// is active and on a side.
bool CBattlePlayer::RecordBattleResult() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CArmy* unit = GetUnit();
    if (env == nullptr || !env->HasResult() || unit == nullptr || !unit->IsActive() || !unit->IsOnSide()) return false;
    m_statistics.value0 = static_cast<std::uint32_t>(env->GetScenarioId());
    m_statistics.value4 = static_cast<std::uint32_t>(env->GetResult());
    // Integer division drops the started second: 3599 frames give 59.
    m_statistics.value8 = env->GetFrameCount() / 60;
    const auto hp = static_cast<float>(unit->GetHp());
    const auto mp = static_cast<float>(unit->GetMp());
    m_statistics.rateA[0] = hp < 0.0f ? 0.0f : (hp > 999999.0f ? 999999.0f : hp);
    m_statistics.rateB[0] = mp < 0.0f ? 0.0f : (mp > 999.0f ? 999.0f : mp);
    if (const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) {
        for (std::int32_t id = 0; id < 100; ++id) {
            // Flags are only raised here, so one set by an earlier call stays set even if the
            // condition has since gone.
            if (conditions->FindConditionData(unit, id) != nullptr) m_statistics.flags[id] = 1;
        }
    }
    return true;
}

// Clearing first lets the summary be rebuilt any number of times without adding up. The collected
// items are only read, and kinds without a case are left out of the display.
void CBattlePlayer::BuildResultSummary(SBattleResultSummary* summary) const {
    if (summary == nullptr) return;
    summary->Clear();
    summary->ownGold = static_cast<std::uint32_t>(m_ownGold);
    for (std::uint32_t p = 0; p < 4; ++p) summary->partyExperience[p] = m_experience[p];
    std::uint32_t recipes = 0;
    for (std::uint32_t i = 0; i < m_collectedCount; ++i) {
        const CRewardItem& item = m_collected[i];
        switch (item.kind) {
        case 0: summary->money = SumCapped(summary->money, item.amount, 999999u); break;
        case 2: summary->experienceItems = SumCapped(summary->experienceItems, item.amount, 9999999u); break;
        case 5: summary->secondCurrency = SumCapped(summary->secondCurrency, item.amount, 999u); break;
        case 3: AddToSummaryList(summary->weapons, CBagItem::kWeapon, item); break;
        case 4: AddToSummaryList(summary->guards, CBagItem::kGuard, item); break;
        case 1: AddToSummaryList(summary->items, CBagItem::kItem, item); break;
        case 8: AddToSummaryList(summary->accessories, CBagItem::kAccessory, item); break;
        case 9:
            // Recipes have no count, so each takes its own entry in the order collected; those
            // past the last entry are not shown.
            if (recipes < SBattleResultSummary::kEntries) summary->recipes[recipes++] = item.id;
            break;
        default: break;
        }
    }
}

// Raises the amount of one collected item in place. The lost check stands first, so a lost battle
// ends before the chance is rolled.
bool CBattlePlayer::GrantBonusItem() {
    if (IsLostBattle() || !RandomChance(SumPartyBonus(75))) return false;
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    std::uint32_t candidates[kCollectedItems];
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; items != nullptr && i < m_collectedCount; ++i) {
        const CRewardItem& item = m_collected[i];
        if (item.kind != 1 || item.id > 149) continue;
        const CItemFixData* record = items->GetById(item.id);
        // Candidates are positions in the collected list, not item ids, so that the pick below can
        // change the entry itself. The array cannot overflow, because AddCollectedItem keeps the
        // list within kCollectedItems.
        if (record != nullptr && record->bag == 0) candidates[count++] = i;
    }
    if (count == 0) return false;
    CRewardItem& picked = m_collected[candidates[RandomInt(static_cast<std::int32_t>(count))]];
    // A count above 0 means the loop found the item table and a record for this id, so neither
    // needs a second null check.
    const std::uint32_t rank = items->GetById(picked.id)->rank;
    if (rank > 4) return false;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // The rank selects the parameter: rank 0 reads index 14 of block 64, rank 4 reads index 18.
    // The limit on rank above keeps the index within these five.
    picked.amount += blocks != nullptr ? blocks->Get(64, 14 + rank) : 0;
    return true;
}

// Gold and experience are paid after a lost battle too; only the collected items depend on
// winning. Each call adds the gains again, so it must run once per battle. Nothing is written
// unless both the scenario record and the save data are there.
void CBattlePlayer::CommitToSaveData() {
    const CBtlSnFixData* scenario = CurrentScenarioRecord();
    CGameSaveData* save = GetCurrentGameData();
    if (scenario == nullptr || save == nullptr) return;
    const bool lost = IsLostBattle();
    CWorldProgress& block = save->worldProgress;
    CWorldSnapshot& snapshot = block.snapshots[kResultSnapshot];
    block.scenarioId = scenario->id;
    save->AddGold(m_ownGold);
    // Read back after the gold is added, so that the snapshot shows the total the save data really
    // holds.
    snapshot.gold = save->GetGold();
    const bool shared = scenario->protagonistOnly != 0;
    for (std::int32_t index = 0; index < CGameSaveData::kCharacters; ++index) {
        CCharacterRecord* character = save->GetCharacter(index);
        if (character == nullptr || !save->IsCharacterPresent(static_cast<std::uint32_t>(index))) continue;
        const std::int32_t position = save->party.FindMember(index);
        // Half the total is the share of a present character who has no party place of their own;
        // the halving rounds down, so 1001 gives 500.
        const std::int32_t half = static_cast<std::int32_t>(m_totalExperience / 2);
        std::int32_t gain = half;
        // In a protagonistOnly scenario just the member at position 0 takes a full share, and
        // positions 1 to 3 fall back to the half. Otherwise positions 0 to 3 each take the
        // experience stored under their own position.
        if (shared ? position == 0 : position >= 0 && position <= 3)
            gain = static_cast<std::int32_t>(m_experience[shared ? 0 : position]);
        character->AddExp(gain);
        snapshot.experience[index] = character->experience;
        snapshot.skillPoints[index] = static_cast<std::uint16_t>(character->skillPoints);
    }
    // The bonus has to be drawn before the loop, because it changes an amount in the collected
    // list that the loop then commits and records.
    if (!lost) {
        (void)GrantBonusItem();
        for (std::uint32_t i = 0; i < m_collectedCount; ++i) {
            CRewardItem& item = m_collected[i];
            if (item.kind > 17) continue;
            (void)CommitRewardItem(item);
            // Bag items go to the obtained list with their count limited to 99, and recipes mark a
            // bit by id instead. Other kinds leave no entry in either.
            const std::uint8_t bagKind = BagKindOfReward(item.kind);
            if (bagKind != CBagItem::kEmpty)
                (void)block.AddObtainedItem(CBagItem::Make(bagKind, static_cast<std::int16_t>(item.id), CountOf(item.amount)));
            else if (item.kind == 9)
                (void)block.MarkBit(item.id);
        }
    }
    // Taken after the loop, since committing an item of kind 5 adds medals.
    snapshot.medals = static_cast<std::int32_t>(save->GetMedals());
}
