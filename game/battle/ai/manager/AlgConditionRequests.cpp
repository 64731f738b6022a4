/*
 * Fills condition requests from a blank state, turns one into a pool operation, and checks the
 * condition table for records of kind 3.
 */
#include "game/battle/ai/manager/AlgConditionRequests.h"

#include "game/data/ConditionFixData.h"

ConditionRequest& InitConditionRequest(ConditionRequest& request, std::uint32_t conditionId, CArmy* source,
                                       std::uint8_t callerByte, std::uint8_t kindFlag, float factor, std::int32_t baseAmount) {
    // The wipe drops any pool operation, filter or node set earlier, so those setters must run
    // after this call.
    request = ConditionRequest{};
    request.conditionId = static_cast<std::int32_t>(conditionId);
    request.source = source;
    request.callerByte = callerByte;
    request.kindFlag = kindFlag;
    request.factor = factor;
    request.baseAmount = baseAmount;
    return request;
}

void SetConditionPoolOp(ConditionRequest& request, std::uint32_t tag, std::int32_t poolAmount, std::uint8_t addToPool) {
    request.mode = 1;
    request.tag = tag;
    request.poolAmount = poolAmount;
    request.addToPool = addToPool;
}

bool IsPoolCondition(std::uint32_t conditionId) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    // An id above 0x7FFFFFFF would turn negative in the cast, so it is treated as having no
    // record.
    const CConditionData* record =
        table != nullptr && conditionId <= 0x7FFFFFFFu ? table->GetById(static_cast<std::int32_t>(conditionId)) : nullptr;
    return record != nullptr && record->kind == 3;
}
