#pragma once
// The battle-setting record as the system layer sees it: the battle scene publishes
// the record of the running battle, and the real-time timers test its flag word.
#include <cstdint>

struct SBattleSettingRecord {
    std::uint32_t scenarioId;   // 0xFFFFFFFF: none
    std::uint32_t secondId;
    std::uint32_t scenarioType; // 0: a non-combat scene
    std::uint32_t groupIndex;
    std::uint64_t flags;
    std::uint32_t townFlags;
};

SBattleSettingRecord* GetBattleSettingRecord();
// The battle scene sets the record of the battle it runs, and null when it ends.
void SetBattleSettingRecord(SBattleSettingRecord* record);
// True when a record exists and its flag word has any bit of the mask.
bool TestBattleSettingFlags(std::uint64_t mask);
// True when a record exists and it is a non-combat scene.
bool IsBattleSettingInactive();
