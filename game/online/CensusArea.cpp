/*
 * Keeps a pointer to the current census area and answers questions about whichever area a caller
 * passes in. The pointer is atomic, but the area behind it is neither owned nor locked here.
 */
#include "game/online/CensusArea.h"

#include <atomic>

namespace {
std::atomic<const SCensusArea*> g_censusArea{nullptr};
}

const SCensusArea* GetCurrentCensusArea() { return g_censusArea.load(); }
void SetCurrentCensusArea(const SCensusArea* area) { g_censusArea.store(area); }

namespace GameData {

bool IsHeroGenderVoted(const SCensusArea* area) { return area && (area->heroGenderVoted & 1) != 0; }

std::uint32_t GetPlayTimeRange(const SCensusArea* area) {
    if (!area) return 0;
    // 100000 seconds are 27 whole hours and give range 5; from 45 hours on the answer stays 9.
    const std::uint32_t range = area->playTimeSeconds / 3600 / 5;
    return range > 9 ? 9 : range;
}

bool IsPlayTimeRangeVoted(const SCensusArea* area) {
    // Range 5 is tested with mask 32. The cap at 9 keeps the shift well inside 32 bits.
    return area && (area->votedPlayTimeRanges & (1u << GetPlayTimeRange(area))) != 0;
}

std::uint16_t GetBattleCharaCount(const SCensusArea* area, std::uint32_t index) {
    // The index is checked before the array is read, so 16 and above answer 0.
    return area && index <= 15 ? area->battleCharaCount[index] : 0;
}
std::uint16_t GetBattleCharaVoted(const SCensusArea* area, std::uint32_t index) {
    return area && index <= 15 ? area->battleCharaVoted[index] : 0;
}
std::uint8_t GetChapterLostCount(const SCensusArea* area, std::uint32_t index) {
    return area && index <= 12 ? area->chapterLostCount[index] : 0;
}
std::uint8_t GetChapterLostVoted(const SCensusArea* area, std::uint32_t index) {
    return area && index <= 12 ? area->chapterLostVoted[index] : 0;
}

} // namespace GameData
