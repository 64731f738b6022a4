#pragma once
// The battle's drops: the reward manager's 255 records that shown drops stand for, and
// the reward rules the drop actors ask of them. The battle creates the manager and
// installs it; without one no record exists.
#include "game/data/RewardItem.h"
#include "game/main/Singleton.h"

#include <cstdint>

// The grant in battle of a held item to its unit, which the battle installs; without
// one nothing is granted.
using RewardCollectHandler = bool (*)(CRewardItem& item, std::uint32_t unitSlot, const CUnitKey& key,
                                      std::int16_t nameIndex);
// Null uninstalls.
void SetRewardCollectHandler(RewardCollectHandler handler);

class CRewardManager : public ISingleton<CRewardManager> {
public:
    static constexpr std::uint32_t kItemCount = 255;
    static constexpr std::uint32_t kFlagCount = 32;

    void Reset();

    // Null for an index above 254.
    CRewardItem* GetItem(std::uint32_t index);
    // The source copied into the first free record (kind above 17), which keeps its own
    // index; -1 when all 255 are in use.
    std::int32_t AddItem(const CRewardItem& source);
    // False for an index past the store or a free record.
    bool RemoveItem(std::uint32_t index);
    // Flags 0..31 a granted reward may set for the paragraphs to test; 0 past them.
    std::uint8_t GetFlag(std::uint32_t index) const { return index < kFlagCount ? m_flags[index] : 0; }
    void SetFlag(std::uint32_t index, std::uint8_t value) {
        if (index < kFlagCount) m_flags[index] = value;
    }
    // A won battle's held items go to their units: every record whose kind word (the
    // kind byte with the notice, pieces and forced bytes after it) reads 1 sets its flag
    // and, with a unit, is granted as an item.
    void CollectItems();
    // Over the allied-monster records (kind 17) whose variant mod 30 is the row, the
    // largest variant / 30 plus 1; 0 when none, the walk stopping once it reaches 26.
    std::uint32_t GetVariantPageCount(std::uint32_t row) const;

private:
    CRewardItem m_items[kItemCount];
    std::uint8_t m_flags[kFlagCount] = {};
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

// Element 0 or 1 of a pair of 16-bit values; -1 for any other index.
std::int32_t GetPairEntry(const std::int16_t* pair, std::uint32_t index);
