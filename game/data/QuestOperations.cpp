// The quest slots of the current block: accepting, counting requirements after a
// battle or over the bags, completing and abandoning.
#include "game/data/BattleTally.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/data/StoryAdvanceHooks.h"

#include <cmath>

namespace {

// Exclusive upper limit for a quest's reward mail id, equal to the mail table's capacity.
constexpr std::int32_t kQuestMailIds = 200;

// Null when the quest table has not been created, so callers test the record before they use it.
const CQuestFixData* QuestRecord(std::int32_t questId) {
    const CAllQuestFixData* t = CAllQuestFixData::GetInstance();
    return t != nullptr ? t->GetById(questId) : nullptr;
}

const CRequirementFixData* QuestRequirementRecord(std::int32_t requirementId) {
    const CAllRequirementFixData* t = CAllRequirementFixData::GetInstance();
    return t != nullptr ? t->GetById(requirementId) : nullptr;
}

// kind 6/7 rate: (value - low) / (high - low) in percent, truncated; 0 for an equal
// range or a value that is no finite number.
std::int64_t QuestTallyRatePercent(const float (&rate)[3]) {
    // Rates of value 30, low 20 and high 60 give 10 / 40, so 25 percent.
    const double value = rate[0], low = rate[1], high = rate[2];
    if (low == high) return 0;
    const double r = (value - low) / (high - low) * 100.0;
    if (!std::isfinite(r)) return 0;
    // Converting a double outside the 64-bit range to an integer is undefined, so large results
    // are held at 1e15 either way before the cast.
    if (r > 1e15) return static_cast<std::int64_t>(1e15);
    if (r < -1e15) return static_cast<std::int64_t>(-1e15);
    return static_cast<std::int64_t>(r);
}

void QuestEmptySlot(CQuestProgress& q) { q.Reset(); }

} // namespace

// The pointer goes straight into the current block, so writes change the save data. RemoveSlot
// moves entries between slots, so a pointer kept across it may show another quest.
CQuestProgress* GetQuestProgressSlot(std::int32_t slot) {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || slot < 0 || slot >= CGameSaveData::kQuestSlots) return nullptr;
    return &block->questProgress[slot];
}

// Fills a slot's requirement from its table record. A drawn target or amount is fixed here,
// because the result is stored in the slot and later counting reads it from there. On failure r is
// left as it was.
bool InitRequirement(CQuestProgress::Requirement& r, std::uint32_t requirementId) {
    const CRequirementFixData* record = requirementId <= 127 ? QuestRequirementRecord(static_cast<std::int32_t>(requirementId)) : nullptr;
    if (record == nullptr) return false;
    std::uint32_t target = 0, needed = 0;
    if (!record->GetTargetAndNeeded(&target, &needed)) return false;
    r.requirementId = static_cast<std::int16_t>(requirementId);
    r.parameter = static_cast<std::int16_t>(target);
    // The slot stores 16 bits. A negative table amount arrives as a huge unsigned number and is
    // also stored as 32767.
    r.needed = static_cast<std::int16_t>(needed > 32767 ? 32767 : needed);
    r.current = 0;
    return true;
}

// Puts the quest in the first free slot. Quest and scenario states are written after the filled
// slot has passed IsValid, so a refused quest leaves them unchanged.
bool AcceptQuest(std::int32_t questId) {
    const CQuestFixData* quest = QuestRecord(questId);
    CGameSaveData* block = GetCurrentGameData();
    if (quest == nullptr || block == nullptr) return false;
    CQuestProgress* slot = nullptr;
    for (CQuestProgress& q : block->questProgress)
        if (!q.IsValid()) {
            slot = &q;
            break;
        }
    if (slot == nullptr) return false;
    QuestEmptySlot(*slot);
    slot->questId = static_cast<std::int16_t>(questId);
    InitRequirement(slot->requirements[0], quest->requirementIds[0]);
    // Ids of 128 or more mean there is no second requirement, and that entry stays as the reset
    // left it.
    if (quest->requirementIds[1] < 128) InitRequirement(slot->requirements[1], quest->requirementIds[1]);
    if (!slot->IsValid()) {
        QuestEmptySlot(*slot);
        return false;
    }
    // Quest states as used here: 1 available, 2 accepted, 3 completed.
    block->SetQuestState(static_cast<std::uint32_t>(questId), 2);
    if (quest->battleScenarioId >= 0 && quest->battleScenarioId < CGameSaveData::kScenarios) block->SetScenarioState(quest->battleScenarioId, 1);
    NotifyQuestAccepted(static_cast<std::uint32_t>(questId));
    return true;
}

void MarkQuestAvailable(std::int32_t questId) {
    CGameSaveData* block = GetCurrentGameData();
    if (block != nullptr && questId >= 0 && questId < 150) block->SetQuestState(static_cast<std::uint32_t>(questId), 1);
}

// Empties the slot and closes the gap, keeping the order of the quests behind it: removing slot 1
// from A, B, C, D leaves A, C, D. Slots before the removed one do not move.
bool RemoveSlot(std::int32_t slot) {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || slot < 0 || slot >= CGameSaveData::kQuestSlots) return false;
    CQuestProgress* q = block->questProgress;
    std::int32_t at = slot;
    QuestEmptySlot(q[at]);
    for (std::int32_t from = slot + 1; from < CGameSaveData::kQuestSlots; ++from) {
        if (!q[from].IsValid()) continue;
        // The write position stays below the read position, so a slot is never copied onto itself
        // and then emptied.
        q[at] = q[from];
        QuestEmptySlot(q[from]);
        ++at;
    }
    return true;
}

bool AbandonQuest(std::uint32_t slot) {
    CQuestProgress* q = GetQuestProgressSlot(static_cast<std::int32_t>(slot));
    CGameSaveData* block = GetCurrentGameData();
    if (q == nullptr || !q->IsValid()) return false;
    // Copied out first, because RemoveSlot resets this slot and may move another quest into it.
    const std::int32_t questId = q->questId;
    // Back to available, and the quest's scenario returns to 0, undoing the two states AcceptQuest
    // set.
    block->SetQuestState(static_cast<std::uint32_t>(questId), 1);
    if (const CQuestFixData* quest = QuestRecord(questId))
        if (quest->battleScenarioId >= 0 && quest->battleScenarioId < CGameSaveData::kScenarios) block->SetScenarioState(quest->battleScenarioId, 0);
    return RemoveSlot(static_cast<std::int32_t>(slot));
}

std::int32_t CountQuestProgressSlots() {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return 0;
    std::int32_t n = 0;
    for (const CQuestProgress& q : block->questProgress) n += q.IsValid() ? 1 : 0;
    return n;
}

bool AreSlotsFull() { return CountQuestProgressSlots() == CGameSaveData::kQuestSlots; }

// Validity is tested along with the id so that an empty slot's leftover id cannot match. -1 means
// not found or no block.
std::int32_t FindSlotOfQuest(std::int32_t questId) {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return -1;
    for (std::int32_t i = 0; i < CGameSaveData::kQuestSlots; ++i)
        if (block->questProgress[i].IsValid() && block->questProgress[i].questId == questId) return i;
    return -1;
}

// Applies one battle to one requirement and answers whether it is now met. An unused entry counts
// as met, so a quest with a single requirement is not held back by its second.
bool CountRequirement(CQuestProgress::Requirement& r, const SBattleTally& tally) {
    if (!r.IsUsed()) return true;
    const CRequirementFixData* record = QuestRequirementRecord(r.requirementId);
    if (record == nullptr || record->kind > 16) return false;
    // Read unsigned: a negative parameter from a damaged save would index before the tally.
    const std::uint32_t p = static_cast<std::uint32_t>(static_cast<std::int32_t>(r.parameter));
    const std::int64_t sp = r.parameter;
    bool raise = false;
    switch (record->kind) {
    case 0:
    case 1:
        if (p < 200) r.AddToCurrent(tally.perMonster[p]);
        break;
    // An upper limit: with parameter 5, a value8 of 5 raises and 6 does not.
    case 3: raise = !(std::int64_t{tally.value8} > sp); break;
    // The opposite of kind 9: the battle counts when the slot's tally is 0. A parameter past 4
    // also raises, and the short circuit keeps it from being used as an index.
    case 4: raise = !(p < 5 && tally.perSlot[p] > 0); break;
    case 5: raise = tally.value36 == 0; break;
    // The percentage is already truncated, so 49.9 reads as 49 and misses a parameter of 50, while
    // exactly 50 passes.
    case 6: raise = !(sp > QuestTallyRatePercent(tally.rateA)); break;
    case 7: raise = !(sp > QuestTallyRatePercent(tally.rateB)); break;
    case 8: raise = p <= 99 && tally.flags[p] != 0; break;
    case 9:
        if (p < 5) r.AddToCurrent(tally.perSlot[p]);
        break;
    case 10: r.AddToCurrent(tally.value40); break;
    case 16: raise = tally.value4 == 0 && std::int64_t{tally.value0} == sp; break;
    // Kinds 11 to 14 depend on what the bags hold and are handled by MeasureRequirement.
    default: break; // 2, 11..15
    }
    // The kinds that set raise are created with a needed count of 1, so one fitting battle is
    // enough.
    if (raise) r.AddToCurrent(1);
    return r.IsMet();
}

// Replaces the count with what the bags hold now instead of adding to it, so progress falls again
// when the player parts with items. Kinds not listed keep their count.
bool MeasureRequirement(CQuestProgress::Requirement& r) {
    if (!r.IsUsed()) return true;
    const CRequirementFixData* record = QuestRequirementRecord(r.requirementId);
    CGameSaveData* block = GetCurrentGameData();
    if (record == nullptr || block == nullptr) return r.IsMet();
    const std::uint32_t p = static_cast<std::uint32_t>(static_cast<std::int32_t>(r.parameter));
    const auto hold = [&r](std::uint32_t held) { r.current = static_cast<std::int16_t>(held > 32767 ? 32767 : held); };
    switch (record->kind) {
    case 11: {
        const CAllItemFixData* items = CAllItemFixData::GetInstance();
        const CItemFixData* item = items != nullptr ? items->GetById(r.parameter) : nullptr;
        // Bag 1 is the important bag and other values read the material bag. The cast gives both
        // arms a common base reference, so neither bag is copied.
        if (item != nullptr) hold((item->bag == 1 ? static_cast<CBagSaveData&>(block->importantBag) : block->materialBag).CountHeldItems(p));
        break;
    }
    case 12: hold(block->equipmentBag.CountHeldWeapons(p)); break;
    case 13: hold(block->equipmentBag.CountHeldGuards(p)); break;
    case 14: hold(block->equipmentBag.CountHeldAccessories(p)); break;
    default: break;
    }
    return r.IsMet();
}

// True means a block was there, not that anything progressed. Quests that become complete stay in
// their slots until CompleteQuest runs.
bool UpdateFromBattle(const SBattleTally& tally) {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return false;
    for (CQuestProgress& q : block->questProgress) {
        if (!q.IsValid()) continue;
        for (CQuestProgress::Requirement& r : q.requirements) CountRequirement(r, tally);
    }
    return true;
}

// Can be called repeatedly without double counting, since the bag-based counts are overwritten.
bool UpdateFromPossessions() {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return false;
    for (CQuestProgress& q : block->questProgress) {
        if (!q.IsValid()) continue;
        for (CQuestProgress::Requirement& r : q.requirements) MeasureRequirement(r);
    }
    return true;
}

// Takes the handed-in items for kind 11, using the item id and amount from the table record. Kinds
// 12 to 14 remove nothing and answer false; a missing record or another kind has nothing to take
// and answers true.
bool ConsumeRequirement(std::uint32_t requirementId) {
    const CRequirementFixData* record = requirementId <= 127 ? QuestRequirementRecord(static_cast<std::int32_t>(requirementId)) : nullptr;
    if (record == nullptr) return true;
    switch (record->kind) {
    case 11: {
        CGameSaveData* block = GetCurrentGameData();
        return block != nullptr && block->RemoveItemById(record->parameters[0], record->parameters[1]);
    }
    case 12:
    case 13:
    case 14: return false;
    default: return true;
    }
}

// Rolls the quest's reward table, then leaves the checks and changes to the overload below.
// Without a valid table the count stays 0 and the quest can still complete with no rolled items.
bool CompleteQuest(std::int32_t slot) {
    const CQuestProgress* q = GetQuestProgressSlot(slot);
    const CQuestFixData* quest = q != nullptr ? QuestRecord(q->questId) : nullptr;
    CRewardItem results[kMaxRewardResults];
    for (CRewardItem& r : results) r.Init();
    std::uint32_t n = 0;
    if (quest != nullptr && quest->rewardTableId >= 0 && quest->rewardTableId < 500)
        n = RollRewardTable(quest->rewardTableId, results, nullptr);
    return CompleteQuest(slot, results, n);
}

// The refusals come before the first change, so a false result leaves items, mail and quest states
// untouched.
bool CompleteQuest(std::int32_t slot, CRewardItem* rewards, std::uint32_t count) {
    CQuestProgress* q = GetQuestProgressSlot(slot);
    CGameSaveData* block = GetCurrentGameData();
    if (q == nullptr || block == nullptr) return false;
    const CQuestFixData* quest = QuestRecord(q->questId);
    if (quest == nullptr || quest->id > 149 || quest->requirementIds[0] > 127 || !q->IsComplete()) return false;
    if (count > kMaxRewardResults || (count > 0 && rewards == nullptr)) return false;
    // The letter may carry a reward: with no room for it the quest stays open.
    const bool sendsMail = quest->rewardMailId >= 0 && quest->rewardMailId < kQuestMailIds;
    if (sendsMail && block->mailBox.IsFull()) return false;

    // Payment comes before the rewards, so handed-in items have left the bag when new ones arrive.
    ConsumeRequirement(quest->requirementIds[0]);
    if (quest->requirementIds[1] <= 127) ConsumeRequirement(quest->requirementIds[1]);
    // Each kind's grant handler makes every save-data change of that kind, the play
    // record's included; counting anything here as well would count it twice.
    for (std::uint32_t i = 0; i < count; ++i) GrantRewardItem(rewards[i]);
    if (sendsMail) block->mailBox.Add(static_cast<std::uint32_t>(quest->rewardMailId));
    const std::int32_t questId = quest->id;
    block->SetQuestState(static_cast<std::uint32_t>(questId), 3);
    // Runs while the quest still occupies its slot, with its state already 3.
    NotifyQuestCompleted(static_cast<std::uint32_t>(questId));
    // Last, because later quests shift down: afterwards this index may hold a different quest,
    // which matters to a caller looping over the slots.
    RemoveSlot(slot);
    return true;
}
