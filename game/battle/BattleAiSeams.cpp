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
    return record != nullptr && record->IsRunning();
}

// A stuck unit loses its target and its requests. The wait value (a count from the
// step's parameter block) is not applied: the record's think and action timers run in
// seconds and are set by the think itself, and which of them the count would stand
// for is not settled, so the unit thinks again when its own timer runs out.
void ResetStuckUnitAi(std::uint32_t slot, std::int32_t /*waitValue*/) {
    CAlgArmy* record = SeamAiRecord(slot);
    if (record == nullptr) return;
    record->SetTargetDirect(CAlgArmy::kNoSlot);
    record->ClearRequestsAndLinks();
}

bool TestUnitAiFlag(std::uint32_t slot, std::uint32_t bit) {
    const CAlgArmy* record = SeamAiRecord(slot);
    return record != nullptr && bit < 64 && record->HasFlag(bit);
}

void SetUnitAiFlag(std::uint32_t slot, std::uint32_t bit, bool on) {
    CAlgArmy* record = SeamAiRecord(slot);
    if (record == nullptr || bit >= 64) return;
    if (on) record->MarkFlag(bit);
    else record->ClearFlag(bit);
}
