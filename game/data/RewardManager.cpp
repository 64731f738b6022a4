#include "game/data/RewardManager.h"

#include "game/data/GameParameterBlocks.h"

void CRewardManager::Reset() {
    for (CRewardItem& item : m_items) item.Init();
    for (std::uint8_t& flag : m_flags) flag = 0;
}

CRewardItem* CRewardManager::GetItem(std::uint32_t index) { return index < kItemCount ? &m_items[index] : nullptr; }

std::int32_t CRewardManager::AddItem(const CRewardItem& source) {
    for (std::uint32_t slot = 0; slot < kItemCount; ++slot) {
        CRewardItem& held = m_items[slot];
        if (held.kind <= 17) continue;
        held = source;
        held.dropSlot = static_cast<std::uint16_t>(slot);
        return static_cast<std::int32_t>(slot);
    }
    return -1;
}

bool CRewardManager::RemoveItem(std::uint32_t index) {
    if (index >= kItemCount || m_items[index].kind > 17) return false;
    m_items[index].Init();
    return true;
}

bool IsRewardItemEmpty(const CRewardItem& item) { return item.kind == 0 && item.forcedFlag == 0; }

bool IsRewardItemPlainKind(const CRewardItem& item) {
    if (item.kind == 1 && item.forcedFlag != 0) return true;
    switch (item.kind) {
    case 1:
    case 7:
    case 10:
    case 15:
    case 17: return false;
    default: return true;
    }
}

std::int32_t GetRewardItemPieceCount(const CRewardItem& item) {
    if (!IsRewardItemEmpty(item)) return 0;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || blocks->GetBlock(1) == nullptr) return 1;
    // Words 26..28 bound the amount tiers, words 22..25 give their piece counts.
    std::uint32_t tier = 0;
    while (tier < 3 && item.amount >= blocks->Get(1, 26 + tier)) ++tier;
    return blocks->Get(1, 22 + tier);
}

void ConsumeRewardItem(CRewardItem& item, std::int32_t pieces) {
    if (item.pieces <= 0) return;
    const std::int32_t left = item.pieces - pieces;
    item.pieces = static_cast<std::int8_t>(left > 0 ? left : 0);
    if (left <= 0) GrantRewardItem(item);
}
