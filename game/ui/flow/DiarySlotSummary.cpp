/*
 * Copies what a save-slot list shows out of a slot's stored block, first into a summary and from
 * there into the slot window's own record. GetDiarySlotInfo goes through GetDiarySlotSummary, so
 * both views agree on hero, level, play time and date. The records keep only a pointer to the
 * name, not its characters.
 */
#include "game/ui/flow/DiarySlotSummary.h"

#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"

namespace {
constexpr std::int32_t kSecondProtagonist = 11;
}

void GetDiarySlotSummary(DiarySlotSummary* summary, std::uint32_t slot) {
    if (summary == nullptr) return;
    summary->slot = slot;
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    const CGameSaveData* block = manager != nullptr ? manager->GetSlotOrTemporaryData(slot) : nullptr;
    // This return comes before the raw fields are copied, so the scenario, flags and date keep
    // what the caller passed in.
    if (block == nullptr) {
        summary->heroId = -1;
        summary->level = 1;
        summary->name = "";
        return;
    }
    if (block->CountJoined() != 0) {
        summary->heroId = block->GetProtagonistFamilyId();
        summary->name = summary->heroId == kSecondProtagonist ? block->GetProtagonistNameB() : block->GetProtagonistNameA();
        const std::int32_t index = FamilyIdToCharacterIndex(static_cast<std::uint32_t>(summary->heroId));
        const CCharacterRecord* hero = index >= 0 && index < CGameSaveData::kCharacters ? block->GetCharacter(index) : nullptr;
        // A hero that is not found leaves level as the caller set it.
        if (hero != nullptr) summary->level = hero->level;
    } else {
        summary->heroId = -1;
        summary->level = 1;
        summary->name = "";
    }
    summary->currentScenario = block->currentScenario;
    summary->startOver = block->headBytes6196[7];
    summary->startOverCopy = summary->startOver;
    // Only bit 0 is kept, so the flag is 0 or 1.
    summary->extraFlag = static_cast<std::uint8_t>(block->playRecord.monsterRegistry[2] & 1u);
    summary->playRecordWord = block->playRecord.playSeconds;
    summary->saveYear = block->playRecord.saveYear;
    summary->saveMonth = block->playRecord.saveMonth;
    summary->saveDay = block->playRecord.saveDay;
    summary->saveHour = block->playRecord.saveHour;
    summary->saveMinute = block->playRecord.saveMinute;
}

void GetDiarySlotInfo(DiarySlotInfo* info, std::uint32_t slot) {
    if (info == nullptr) return;
    // The member defaults supply the cleared record the call expects, so without a block the date
    // and play time read as 0.
    DiarySlotSummary summary;
    GetDiarySlotSummary(&summary, slot);
    info->name = summary.name;
    // An empty slot's -1 becomes 4294967295 in HoldsGame's unsigned comparison, which is above 99.
    info->character = summary.heroId;
    info->slot = slot;
    info->level = summary.level;
    info->playSeconds = summary.playRecordWord;
    info->year = summary.saveYear;
    info->month = summary.saveMonth;
    info->day = summary.saveDay;
    info->hour = summary.saveHour;
    info->minute = summary.saveMinute;
    info->mark = summary.startOver;
    info->markColour = summary.extraFlag;
}
