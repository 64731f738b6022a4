#pragma once
// What the screens that list the save slots show of one slot: the hero, the level, the
// saved scenario, the play time and the save date, read from the slot's stored block.
// An empty slot still hands back its block's raw values beside hero -1 and level 1.
#include <cstdint>

struct DiarySlotSummary {
    const char* name = "";
    // 0 or 11, the chosen protagonist's family; -1 when the slot holds no diary.
    std::int32_t heroId = -1;
    std::uint32_t slot = 0xFFFFFFFFu;
    std::uint32_t currentScenario = 0xFFFFFFFFu;
    std::int32_t level = 0;
    // The play time in seconds.
    std::uint32_t playRecordWord = 0;
    std::uint32_t saveYear = 0, saveMonth = 0, saveDay = 0, saveHour = 0, saveMinute = 0;
    // The story was completed, so the load panel may offer starting over.
    std::uint8_t startOver = 0;
    std::uint8_t startOverCopy = 0;
    std::uint8_t extraFlag = 0;
};

// Fills the caller's cleared record from the slot's block (the alternate block for a
// slot above 10 or in temporary mode); without a save-data manager only the slot is
// stored and the record reads as empty.
void GetDiarySlotSummary(DiarySlotSummary* summary, std::uint32_t slot);

// The slot window's view of the same block, with the plate's own flags beside it.
struct DiarySlotInfo {
    const char* name = "";
    // Any value above 99 counts as empty.
    std::int32_t character = -1;
    std::uint32_t slot = 0;
    std::int32_t level = 1;
    std::uint32_t playSeconds = 0;
    std::uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::uint8_t selected = 0;
    std::uint8_t resultGiven = 0;
    std::uint8_t unusable = 0;
    std::uint8_t mark = 0;
    std::uint8_t markColour = 0;

    bool HoldsGame() const { return static_cast<std::uint32_t>(character) <= 99u; }
};

void GetDiarySlotInfo(DiarySlotInfo* info, std::uint32_t slot);
