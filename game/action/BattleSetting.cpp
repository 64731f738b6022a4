/*
 * Holds one shared pointer to the current battle's record and tests its fields; with no record
 * published, both tests give false.
 */
#include "game/action/BattleSetting.h"

#include <atomic>

namespace {
std::atomic<SBattleSettingRecord*> g_record{nullptr};
}

// Acquire pairs with the setter's release, so a reader sees what was written to the record before
// publication.
SBattleSettingRecord* GetBattleSettingRecord() { return g_record.load(std::memory_order_acquire); }
void SetBattleSettingRecord(SBattleSettingRecord* record) { g_record.store(record, std::memory_order_release); }

bool TestBattleSettingFlags(std::uint64_t mask) {
    const SBattleSettingRecord* record = GetBattleSettingRecord();
    return record && (record->flags & mask) != 0;
}

bool IsBattleSettingInactive() {
    const SBattleSettingRecord* record = GetBattleSettingRecord();
    return record && record->scenarioType == 0;
}
