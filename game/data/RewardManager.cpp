/*
 * Keeps the battle's drops in a fixed store and answers the rules about them. A record's kind
 * doubles as its in-use mark: Init sets it above 17, AddItem fills the first such record and
 * RemoveItem blanks it again, so Reset must run before the store is used. Items leave by two ways:
 * CollectItems hands them to the collect handler, while ConsumeRewardItem uses the grant hook of
 * the reward items.
 */
#include "game/data/RewardManager.h"

#include "game/data/GameParameterBlocks.h"

namespace {
RewardCollectHandler g_collectHandler = nullptr;

constexpr std::uint32_t kCollectedKindWord = 1;
constexpr std::uint32_t kNoUnit = 536;
constexpr std::uint32_t kVariantRows = 30;
constexpr std::uint32_t kVariantPages = 26;

// The kind byte and the three bytes stored after it, read as one little-endian word.
std::uint32_t KindWord(const CRewardItem& item) {
    // The cast to uint8 stops a negative pieces value from spreading its sign bits into the forced
    // byte.
    return std::uint32_t{item.kind} | std::uint32_t{item.noticeFlag} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(item.pieces)} << 16 | std::uint32_t{item.forcedFlag} << 24;
}
} // namespace

void SetRewardCollectHandler(RewardCollectHandler handler) { g_collectHandler = handler; }

void CRewardManager::CollectItems() {
    for (CRewardItem& item : m_items) {
        // Matches only kind 1 with the notice, pieces and forced bytes all 0. Init sets noticeFlag
        // to 1, so an item of kind 1 is passed over until that flag is cleared.
        if (KindWord(item) != kCollectedKindWord) continue;
        // As unsigned, the unset index -1 becomes 255 and fails the single bound test below.
        const auto flag = static_cast<std::uint8_t>(item.managerFlagIndex);
        if (flag < kFlagCount) m_flags[flag] = 1;
        if (item.unitSlot < kNoUnit && g_collectHandler != nullptr)
            (void)g_collectHandler(item, item.unitSlot, item.unitKey, item.unitNameIndex);
    }
}

std::uint32_t CRewardManager::GetVariantPageCount(std::uint32_t row) const {
    std::uint32_t pages = 0;
    for (std::uint32_t i = 0; i < kItemCount && pages < kVariantPages; ++i) {
        const CRewardItem& item = m_items[i];
        if (item.kind != 17 || item.extraValue % kVariantRows != row) continue;
        // Variant 65 belongs to row 5 (65 % 30) and needs 65 / 30 + 1 = 3 pages.
        const std::uint32_t page = item.extraValue / kVariantRows + 1u;
        if (page > pages) pages = page;
    }
    return pages;
}

std::int32_t GetPairEntry(const std::int16_t* pair, std::uint32_t index) { return index < 2 ? pair[index] : -1; }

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
        // Set after the copy, which would otherwise leave the source's own dropSlot in the record.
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
    // Being forced matters for kind 1 alone; kinds 7, 10, 15 and 17 answer false either way.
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
    // The item is granted whole with its last piece, not bit by bit. Since pieces is then 0, a
    // further call returns at the top and can't grant it twice.
    if (left <= 0) GrantRewardItem(item);
}
