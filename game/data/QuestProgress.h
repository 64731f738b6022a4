#pragma once
// One of the eight quest slots of a game-data block: the quest and the counters of its
// two requirements.
#include <cstdint>

class CArchive;

struct CQuestProgress {
    static constexpr std::uint32_t kStoredSize = 56;
    static constexpr std::int16_t kMaxCount = 32767;

    struct Requirement {
        std::int16_t requirementId; // -1 none; 0..127
        std::int16_t parameter;
        std::int16_t needed;
        std::int16_t current;
        std::uint8_t reserved[12];

        bool IsUsed() const { return requirementId >= 0 && requirementId <= 127; }
        bool IsMet() const { return current >= needed; }
        // Counts saturate at 32,767 rather than wrap negative.
        void AddToCurrent(std::uint32_t n);
        void Reset();
        void Serialize(CArchive& ar);
    };

    Requirement requirements[2];
    std::int16_t questId; // -1 free; 0..149
    std::uint8_t reserved[14];

    void Reset();
    void Serialize(CArchive& ar);
    bool IsValid() const;
    bool IsComplete() const;
    bool IsWellFormed() const;
};
