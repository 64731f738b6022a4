/*
 * Small stateless helpers that look up shared data, with a neutral value when it is missing, or
 * apply a step to an actor's position or status.
 */
#include "game/action/actions/FieldActionSteps.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"

// A word beyond the block's size also reads as 0, so callers that divide by the result must allow
// for 0.
float FieldCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2)) return 0.0f;
    return static_cast<float>(blocks->Get(2, word));
}

float ClampFieldHeight(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }

void PlaceOnGroundUnderCeiling(CVeskModulePositionBase* position, float offset) { position->UpdateHeight(offset, false); }

// A stored 15 gives 1.5. A negative id skips the lookup.
float BodyModelScaleOf(std::int32_t modelId) {
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* record = table != nullptr && modelId >= 0 ? table->GetById(modelId) : nullptr;
    return record != nullptr ? static_cast<float>(record->valueTenths) / 10.0f : 1.0f;
}

void ServeShowHideMarks(CVeskModuleStatusBase* status) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || status == nullptr) return;
    // The same state bits are set and cleared, so a show undoes a hide completely. With both marks
    // in one take the actor ends up shown, because the clear runs last.
    constexpr std::uint64_t kHiddenFrozen = 0x35080;
    // One atomic take: a mark set from another job meanwhile stays for the next frame.
    const std::uint16_t marks = system->m_actors.TakeMarkBits(status->GetId(), 0x33u);
    if ((marks & 0x10u) != 0) status->SetState(kHiddenFrozen);
    if ((marks & 0x20u) != 0) status->ClearState(kHiddenFrozen);
}
