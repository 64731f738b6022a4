#pragma once
// One of the 256 story-progress entries at the head of a game-data block. The story
// manager owns their meaning; the stream moves the own index before the value.
#include <cstdint>

class CArchive;

struct StoryProgressEntry {
    static constexpr std::uint32_t kStoredSize = 8;

    std::uint16_t value;
    std::int8_t ownIndex; // -1: not in use
    std::uint8_t byte3;
    std::uint8_t reserved[4];

    void Reset();
    bool IsInUse() const { return ownIndex >= 0; } // 0..127: every non-negative i8
    bool IsWellFormed() const { return ownIndex >= -1; }
    void Serialize(CArchive& ar);
};
