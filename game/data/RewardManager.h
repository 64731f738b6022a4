#pragma once
// The battle's drops: the reward manager's 255 records that shown drops stand for, and
// the reward rules the drop actors ask of them. The battle creates the manager and
// installs it; without one no record exists.
#include "game/data/RewardItem.h"
#include "game/main/Singleton.h"

#include <cstdint>

class CRewardManager : public ISingleton<CRewardManager> {
public:
    static constexpr std::uint32_t kItemCount = 255;


    void Reset();
    // Null for an index above 254.
    CRewardItem* GetItem(std::uint32_t index);
    // Flags 0..31 a granted reward may set for the paragraphs to test.
    void SetFlag(std::uint32_t index) {
        if (index < 32) m_flags |= 1u << index;
    }
    bool TestFlag(std::uint32_t index) const { return index < 32 && (m_flags >> index & 1u) != 0; }

private:
    CRewardItem m_items[kItemCount];
    std::uint32_t m_flags = 0;
};

// Money: kind 0 and not forced.
bool IsRewardItemEmpty(const CRewardItem& item);
// A forced item of kind 1, or a kind other than 1, 7, 10, 15 and 17.
bool IsRewardItemPlainKind(const CRewardItem& item);
// 0 unless money; else the piece count of its amount tier (the money words of
// parameter block 1), 1 without the blocks.
std::int32_t GetRewardItemPieceCount(const CRewardItem& item);
// Nothing while no pieces remain; the last piece taken grants the item.
void ConsumeRewardItem(CRewardItem& item, std::int32_t pieces);
