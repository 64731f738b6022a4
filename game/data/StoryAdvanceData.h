#pragma once
// The story script: one record of 1,000 steps that the story progress manager walks.
#include "game/data/FixTable.h"

#include <cstdint>

struct CStoryStep {
    std::uint16_t word0;
    std::int16_t group;
    std::int16_t step;
    std::int16_t triggerKind; // -1: no trigger
    std::int16_t triggerArgument;
    std::int16_t commandKind; // 0..22; -1: no command
    std::int16_t commandArguments[2];
    std::uint16_t word8;
    std::int16_t followUp; // -1 none
    std::uint16_t followUpArgument;
    std::uint8_t chainEnd; // 255: last step of a chain
    std::uint8_t byte23;
};

// The story id is not stored: it is the index of the nested sub-file.
struct CStoryAdvanceData {
    static constexpr std::uint32_t kStoredSize = 24000;
    static constexpr std::uint32_t kSteps = 1000;
    std::int32_t storyId;
    CStoryStep steps[kSteps];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return storyId; }
};

// The stored table is a packed container; only its sub-file 0 is the story.
extern template class IAllDataBase<CStoryAdvanceData, std::int32_t, 1, 1>;
class CAllStoryAdvanceData final : public IAllDataBase<CStoryAdvanceData, std::int32_t, 1, 1>, public ISingleton<CAllStoryAdvanceData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CStoryAdvanceData, std::int32_t, 1, 1>::Exists;
public:
    static constexpr bool kReadsNestedContainer = true;

    const char* GetName() const override { return "CAllStoryAdvanceData"; }
    bool ReadAll(CArchive& ar, bool append) override;
};
