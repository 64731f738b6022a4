#pragma once
// Four short histories of units' recent steps (position, yaw, node, clocks), newest
// first, that the manager ages once per frame; and the area request, one radius effect
// per frame on the units around a focus actor.
#include <cstdint>
#include <mutex>

struct SUnitHistoryEntry {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float yaw = 0.0f;
    std::int32_t nodeId = -1;
    float clock = 0.0f;
    float value = 0.0f;
    float argument = 0.0f;

    // A node 0..1999, compared unsigned so that -1 is not one.
    bool IsValid() const { return static_cast<std::uint32_t>(nodeId) < 2000u; }
    // Position, yaw, node and clock back to empty; value and argument stay.
    void Empty() {
        x = y = z = yaw = 0.0f;
        nodeId = -1;
        clock = 0.0f;
    }
};

class CVeskUnitHistories {
public:
    static constexpr std::uint32_t kBlocks = 4;
    static constexpr std::uint32_t kEntries = 25;

    // Dropped for ids of 316 and up and when four other units hold the blocks.
    void Add(std::int32_t unitId, const SUnitHistoryEntry& entry);
    // out is emptied first; false for no block of the unit, an index of 25 or more or
    // an entry that is not valid.
    bool Get(SUnitHistoryEntry* out, std::int32_t unitId, std::uint32_t index) const;
    void Clear(std::int32_t unitId);
    // Every active block one step older; a block whose oldest entry is not valid stops.
    void Age();
    void Reset();

private:
    struct SBlock {
        SUnitHistoryEntry entries[kEntries];
        std::int32_t owner = 316;
        std::uint8_t active = 0;
    };
    SBlock m_blocks[kBlocks];
    // Units of both update threads add their histories at once.
    mutable std::mutex m_lock;
};

struct SVeskAreaRequest {
    static constexpr std::uint32_t kExcluded = 20;
    std::int32_t excluded[kExcluded] = {316, 316, 316, 316, 316, 316, 316, 316, 316, 316,
                                        316, 316, 316, 316, 316, 316, 316, 316, 316, 316};
    // The focus is kept with its handle: a focus freed before the frame end is none.
    std::uint32_t focus = 0xFFFFFFFFu;
    float radius = 0.0f;
    float duration = 0.0f;
};
