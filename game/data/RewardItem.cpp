/*
 * Puts reward items into their blank state and passes rolls and grants on to the registered hooks,
 * checking arguments and hooks first so that a call without them answers 0.
 */
#include "game/data/RewardItem.h"

namespace {
const SRewardHooks* g_rewardHooks = nullptr;
} // namespace

void CRewardItem::Init() {
    // CRewardManager::CollectItems grants only to slots below 536, so this value means no unit.
    unitSlot = 536;
    amount = 0;
    sourceValue = -1;
    unitKey = CUnitKey{};
    unitNameIndex = -1;
    id = 0xFFFF;
    dropLook = -1;
    dropSlot = 0xFFFF;
    dropLifetime = 0;
    extraValue = 0xFFFF;
    // Above 17, so GrantRewardItem refuses the item and the reward manager sees its record as
    // free.
    kind = 0xFF;
    noticeFlag = 1;
    pieces = 0;
    forcedFlag = 0;
    managerFlagIndex = -1;
}

void SetRewardHooks(const SRewardHooks* hooks) { g_rewardHooks = hooks; }

std::uint32_t RollRewardTable(std::int32_t tableId, CRewardItem* out, const std::int32_t* bonusRates) {
    if (static_cast<std::uint32_t>(tableId) >= 500 || out == nullptr) return 0;
    if (g_rewardHooks == nullptr || g_rewardHooks->rollRewardTable == nullptr) return 0;
    const std::uint32_t n = g_rewardHooks->rollRewardTable(tableId, out, bonusRates);
    // Callers can walk out by this count without passing the kMaxRewardResults entries it has room
    // for.
    return n < kMaxRewardResults ? n : kMaxRewardResults;
}

std::int32_t GrantRewardItem(CRewardItem& item) {
    if (item.kind > 17 || g_rewardHooks == nullptr || g_rewardHooks->grantRewardItem == nullptr) return 0;
    return g_rewardHooks->grantRewardItem(item);
}
