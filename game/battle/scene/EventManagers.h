#pragma once
// The event managers the battle scene owns (also the camp's and the towns'): so far
// what they are made of, in which order their parts are built and torn down, and the
// sizes their creation takes. Their event scripts come later.
#include "game/main/FixedArray.h"
#include "game/main/Singleton.h"

#include <cstdint>

struct SGossipRecord {
    std::int32_t id;
    std::uint64_t words[5];
    std::int32_t index;
    std::int32_t value;
    bool operator==(const SGossipRecord& other) const { return id == other.id; }
};

struct SGossipTalkEntry {
    std::int32_t id;
    std::uint8_t state;
    std::int32_t index;
    bool operator==(const SGossipTalkEntry& other) const { return id == other.id; }
};

struct SGossipIndexPair {
    std::int32_t first;
    std::int32_t second;
    bool operator==(const SGossipIndexPair& other) const { return first == other.first; }
};

struct SGossipPlacement {
    std::int32_t index;
    float scale;
    std::uint8_t bytes[8];
    bool operator==(const SGossipPlacement& other) const { return index == other.index; }
};

class CGossipEventMgr : public ISingleton<CGossipEventMgr> {
public:
    static constexpr std::int32_t kRecords = 64;
    static constexpr std::int32_t kTalks = 20;
    static constexpr std::int32_t kIndexPairs = 100;
    static constexpr std::int32_t kIndices = 60;
    static constexpr std::int32_t kPlacements = 32;

    CGossipEventMgr();
    // The fixed arrays are members in building order, so they are torn down from the
    // last to the first, each freeing its own block.
    ~CGossipEventMgr() override = default;

    // Every part took its block.
    bool IsComplete() const { return m_complete; }
    FixedArray<SGossipRecord>& GetRecords() { return m_records; }
    FixedArray<std::int32_t>& GetIndices() { return m_indices; }

private:
    std::uint32_t m_stateA = 0;
    std::int32_t m_stateIndex = -1;
    std::uint32_t m_stateB = 0;
    FixedArray<SGossipRecord> m_records;
    FixedArray<SGossipTalkEntry> m_talks;
    FixedArray<SGossipIndexPair> m_indexPairs;
    FixedArray<std::int32_t> m_indices;
    FixedArray<SGossipPlacement> m_placements;
    float m_scale = 1.0f;
    bool m_complete = false;
};

class CWorldMapEventMgr : public ISingleton<CWorldMapEventMgr> {
public:
    static constexpr std::int32_t kIndices = 100;
    static constexpr std::int32_t kLists = 50;

    struct SIndexList {
        std::int32_t first[kIndices];
        std::int32_t second[kIndices];
        std::int32_t count;
    };

    CWorldMapEventMgr();

    const SIndexList& GetList(std::int32_t i) const { return m_lists[i >= 0 && i < kLists ? i : 0]; }
    FixedArray<std::int32_t>& GetIndexList() { return m_indexList; }

private:
    FixedArray<std::int32_t> m_indexList;
    std::int32_t m_second[kIndices];
    std::int32_t m_count = 0;
    SIndexList m_lists[kLists];
};
