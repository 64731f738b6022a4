#pragma once
// The census area of the save data: what was counted during play and what the
// census has already reported. The save block does not carry one yet, so the
// current area is null until its owner installs one; every getter answers 0 for a
// null area.
#include <cstdint>

struct SCensusArea {
    std::uint8_t heroGenderVoted;       // bit 0
    std::uint32_t playTimeSeconds;
    std::uint32_t votedPlayTimeRanges;  // bit n: range n reported
    std::uint16_t battleCharaCount[16];
    std::uint16_t battleCharaVoted[16];
    std::uint8_t chapterLostCount[13];
    std::uint8_t chapterLostVoted[13];
};

const SCensusArea* GetCurrentCensusArea();
void SetCurrentCensusArea(const SCensusArea* area);

namespace GameData {

bool IsHeroGenderVoted(const SCensusArea* area);
// Whole hours divided by 5, at most 9.
std::uint32_t GetPlayTimeRange(const SCensusArea* area);
bool IsPlayTimeRangeVoted(const SCensusArea* area);
std::uint16_t GetBattleCharaCount(const SCensusArea* area, std::uint32_t index);
std::uint16_t GetBattleCharaVoted(const SCensusArea* area, std::uint32_t index);
std::uint8_t GetChapterLostCount(const SCensusArea* area, std::uint32_t index);
std::uint8_t GetChapterLostVoted(const SCensusArea* area, std::uint32_t index);

} // namespace GameData
