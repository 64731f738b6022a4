#include "game/battle/BattleAiSeams.h"

#include "game/battle/AlgArmy.h"

namespace {

CAlgArmy* SeamAiRecord(std::uint32_t slot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    return ai != nullptr ? ai->GetArmy(slot) : nullptr;
}

} // namespace

bool IsUnitAiActive(std::uint32_t slot) {
    const CAlgArmy* record = SeamAiRecord(slot);
    return record != nullptr && record->IsAiOn();
}

// The record keeps no goal of its own apart from the request, no counters and no wait
// yet: clearing the request is all a stuck unit can be given so far.
void ResetStuckUnitAi(std::uint32_t slot, std::int32_t /*waitValue*/) {
    CAlgArmy* record = SeamAiRecord(slot);
    if (record == nullptr) return;
    record->targetSlot = 536;
    record->ClearRequestsAndLinks();
}

bool TestUnitAiFlag(std::uint32_t slot, std::uint32_t bit) {
    const CAlgArmy* record = SeamAiRecord(slot);
    return record != nullptr && bit < 64 && (record->flags >> bit & 1u) != 0;
}

void SetUnitAiFlag(std::uint32_t slot, std::uint32_t bit, bool on) {
    CAlgArmy* record = SeamAiRecord(slot);
    if (record == nullptr || bit >= 64) return;
    record->flags = on ? record->flags | (1ull << bit) : record->flags & ~(1ull << bit);
}
