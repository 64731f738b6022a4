/*
 * A battle's setup is built from the scenario tables and the current save, then kept in the
 * environment with the battle's flags, clock, result and movie requests. A setup is reset, filled
 * by SetupFromScenario or SetupSingleMember, and handed to SetScenarioSetup, which copies it and
 * derives traits from it. While the battle runs, posted flag masks are merged by ApplyFlagMasks
 * and time advances through CountFrame. The free functions at the end read the one environment and
 * give a neutral answer when there is none.
 */
#include "game/battle/BattleEnv.h"
#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"

#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "source/system/Random.h"

namespace {

const CBtlSnFixData* FindScenarioRecord(std::int32_t id) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    // The unsigned cast rejects negative ids along with those above 499. The record's own id is
    // tested the same way below, so a record marked -1 reads as 65535 and counts as absent.
    if (table == nullptr || static_cast<std::uint32_t>(id) > 499) return nullptr;
    const CBtlSnFixData* record = table->GetById(id);
    return record != nullptr && static_cast<std::uint16_t>(record->id) < 500 ? record : nullptr;
}

} // namespace

// The -1 ids mark an unfilled setup, which SetScenarioSetup refuses. Every reset draws a new seed,
// so a setup that must keep its seed has to be copied, not reset and refilled.
void S_BATTLE_SCENARIO_SETUP::Reset() {
    scenarioId = -1;
    entryMode = -1;
    scenarioWord30 = 0;
    stageId = -1;
    environmentPreset = 0;
    musicId = -1;
    sceneType = 0;
    partySizeValue = 0;
    seed = static_cast<std::int32_t>(RandomInt(10000));
    started = 0;
    reservedLong = -1;
    for (S_SCENARIO_PARTY_RECORD& record : party) {
        record.key = CUnitKey{};
        record.experience = 0;
        record.equipment.Clear();
        record.bonuses.Reset();
    }
    ratesActive = 0;
    experienceBonusPercent = 0;
    goldBonusPercent = 0;
    rewardTableOverride = 0;
}

// An unknown id changes nothing. Music must lie in 0..239: scenario 0 prefers the save's value, so
// a stored 12 gives 12, while a stored 240 falls back to the record's music, and -1 remains if
// that is out of range too.
bool S_BATTLE_SCENARIO_SETUP::SetScenario(std::int32_t id) {
    const CBtlSnFixData* record = FindScenarioRecord(id);
    if (record == nullptr) return false;
    scenarioId = id;
    scenarioWord30 = record->type;
    stageId = record->stageNumber;
    const CGameSaveData* save = GetCurrentGameData();
    std::int32_t music = -1;
    if (id == 0 && save != nullptr) {
        const std::int32_t stored = save->locationValue;
        if (static_cast<std::uint32_t>(stored) < 240) music = stored;
    }
    if (music < 0 && static_cast<std::uint16_t>(record->music) < 240) music = record->music;
    musicId = music;
    return true;
}

// Positions that are skipped keep whatever their party record held, so the setup should be reset
// first. A false answer can also come after the fields were filled, when the scenario's stage is
// outside 0..149.
bool S_BATTLE_SCENARIO_SETUP::SetupFromScenario(std::int32_t id, std::int32_t mode) {
    const CBtlSnFixData* record = FindScenarioRecord(id);
    if (record == nullptr || !SetScenario(id)) return false;
    entryMode = mode;
    if (mode == 0)
        sceneType = 1;
    else if (mode == 1)
        sceneType = 2;
    else if (mode >= 2 && mode <= 499)
        sceneType = 3;
    else
        sceneType = 0;
    const CGameSaveData* save = GetCurrentGameData();
    // The party size: the saved party's members (each index below 16 counts).
    partySizeValue = 0;
    if (save != nullptr) {
        // This counts all members in the formation, including those the loop below leaves out, so
        // it can exceed CountPartyMembers.
        for (std::int32_t i = 0; i < CPartyFormation::kPositions; ++i) partySizeValue += save->party.GetMember(i) >= 0 ? 1 : 0;
    }
    started = 1;
    reservedLong = 0;
    const CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
    for (std::int32_t i = 0; save != nullptr && i < CPartyFormation::kPositions; ++i) {
        const CCharacterRecord* character = save->GetCharacter(save->party.GetMember(i));
        if (character == nullptr) continue;
        const std::int32_t family = character->GetFamilyId();
        if (family < 0 || family > 99) continue;
        // A character the scenario places as its own unit (a leader) stays out of the party.
        const CBattleEntryFixData* entry = entries != nullptr ? entries->FindFamilyEntry(id, family) : nullptr;
        if (entry != nullptr && entry->stance <= 2 && entry->role == 1) continue;
        // A protagonist-only scenario admits a single family: 11 when the save's protagonistChoice
        // is set, otherwise 0.
        if (record->protagonistOnly != 0 && family != (save->protagonistChoice != 0 ? 11 : 0)) continue;
        // Records keep their formation position and are not closed up: if position 1 is skipped,
        // the member at position 2 still goes to party[2] with party slot 2 in its key.
        S_SCENARIO_PARTY_RECORD& member = party[i];
        member.key = CUnitKey::Make(static_cast<std::uint16_t>(family), CUnitKey::kFamilyMember, static_cast<std::uint8_t>(i));
        // The cap is applied while the value is still unsigned, so a huge saved value cannot turn
        // negative in the cast.
        member.experience = static_cast<std::int32_t>(character->experience > 9999999u ? 9999999u : character->experience);
        member.equipment.FromRecord(*character);
        member.bonuses.Reset();
        member.bonuses.SumEquipment(*character);
        member.bonuses.SumLearnedSkills(*character);
    }
    return static_cast<std::uint32_t>(scenarioId) <= 499 && static_cast<std::uint32_t>(stageId) < 150;
}

// SetScenario's answer is dropped because the final range check covers it: after a reset, an
// unknown id leaves scenarioId at -1 and the result is false. Only party[0] is written, and its
// equipment stays empty when the family has no data.
bool S_BATTLE_SCENARIO_SETUP::SetupSingleMember(std::int32_t id, std::int32_t familyId) {
    (void)SetScenario(id);
    started = 1;
    sceneType = 0;
    party[0].key = CUnitKey::Make(static_cast<std::uint16_t>(familyId), CUnitKey::kFamilyMember, 0);
    party[0].experience = 1000;
    party[0].equipment.Clear();
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const CFamilyData* family = families != nullptr ? families->GetById(familyId) : nullptr;
    if (family != nullptr) party[0].equipment.FromFamily(*family);
    return static_cast<std::uint32_t>(scenarioId) < 500 && static_cast<std::uint32_t>(stageId) < 150;
}

std::uint32_t S_BATTLE_SCENARIO_SETUP::CountPartyMembers() const {
    std::uint32_t n = 0;
    for (const S_SCENARIO_PARTY_RECORD& record : party) n += record.IsValid() ? 1u : 0u;
    return n;
}

void CBattleEnv::Reset() {
    m_setup.Reset();
    m_traits = 0;
    BeginBattle();
}

// A setup with a bad stage or scenario is refused and the previous one stays. Traits are only
// added, so those of an earlier setup last until Reset.
void CBattleEnv::SetScenarioSetup(const S_BATTLE_SCENARIO_SETUP& setup) {
    if (static_cast<std::uint32_t>(setup.stageId) > 149) return;
    const CBtlSnFixData* record = FindScenarioRecord(setup.scenarioId);
    if (record == nullptr) return;
    m_setup = setup;
    if (record->environmentFlag != 0) m_flags.fetch_or(1ull << 5);
    if (setup.started >= 2) m_traits |= 1u << 2;
    // An id of -1 becomes 255 in the cast and sets no trait.
    if (static_cast<std::uint8_t>(record->randomBattleId) <= 99) m_traits |= 1u << 0;
    if (setup.CountPartyMembers() <= 1) m_traits |= 1u << 6;
}

// Setup and traits survive this, but every flag is cleared, including bit 5 if SetScenarioSetup
// raised it earlier. A countdown of -1 means none is running.
void CBattleEnv::BeginBattle() {
    m_flags.store(0);
    m_setMask.store(0);
    m_clearMask.store(0);
    m_frameCount = 0;
    m_countdown = -1;
    m_count = 0;
    m_reservedId = -1;
    m_result = -1;
    for (SBattleMovieRequest& request : m_requests) request = SBattleMovieRequest{};
    m_requestCount = 0;
}

void CBattleEnv::ApplyFlagMasks() {
    // Each mask is taken whole, so a bit posted meanwhile waits for the next step.
    const std::uint64_t set = m_setMask.exchange(0);
    const std::uint64_t clear = m_clearMask.exchange(0);
    // Clearing wins when a bit is in both masks: flags 001 with set 110 and clear 010 become 101.
    m_flags.store((m_flags.load() | set) & ~clear);
}

// Time stands still while the updater is off or any stop flag is up. The countdown ends at 0 and
// stays there: from 5 with a step of 2 it goes 3, 1, 0.
void CBattleEnv::CountFrame(std::int32_t frameStep, bool updaterRunning) {
    constexpr std::uint64_t kStops = (1ull << 8) | (1ull << 10) | (1ull << 20) | kTimeStopMask;
    if (!updaterRunning || (m_flags.load() & kStops) != 0 || frameStep <= 0) return;
    // The sum is made in 64 bits so that the counter can stop at its maximum instead of wrapping
    // to 0.
    const std::uint64_t frames = static_cast<std::uint64_t>(m_frameCount) + static_cast<std::uint32_t>(frameStep);
    m_frameCount = frames > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frames);
    if (m_countdown != -1) m_countdown = m_countdown > frameStep ? m_countdown - frameStep : 0;
}

// Once a result is held, later calls do nothing. Results 0 to 5 are stored, but only 1 to 4 go on
// to the play record, where the save's progress byte (0..12) picks the counter to raise; without a
// save, progress is -1 and nothing is counted.
void CBattleEnv::SetBattleResult(std::int32_t result) {
    if (HasResult()) return;
    if (static_cast<std::uint32_t>(result) <= 5) m_result = result;
    if (CPlayerManager* players = CPlayerManager::GetInstance()) (void)players->GetPlayer(0)->RecordBattleResult();
    if (result < 1 || result > 4) return;
    const CGameSaveData* save = GetCurrentGameData();
    const std::int32_t progress = save != nullptr ? static_cast<std::int8_t>(save->headBytes6196[6]) : -1;
    CPlayRecord* record = GetPlayRecordBlock();
    if (record != nullptr && progress >= 0 && progress <= 12) record->AddSmallCounter(static_cast<std::uint32_t>(progress), 1);
}

// The save's flag and a nonzero scenario type are both needed, and four scenarios are excluded by
// id.
bool CBattleEnv::IsStoryModeA() const {
    const CGameSaveData* save = GetCurrentGameData();
    const std::int32_t id = m_setup.scenarioId;
    return save != nullptr && (save->flagWords3388[0] & 0x800u) != 0 && m_setup.scenarioWord30 != 0 && id != 42 && id != 65 &&
           id != 67 && id != 69;
}

// A full queue refuses the new request and keeps the waiting ones.
bool CBattleEnv::PushRequest(const SBattleMovieRequest& request) {
    if (m_requestCount >= kMaxRequests) return false;
    m_requests[m_requestCount++] = request;
    return true;
}

// Oldest first: the rest move down one place and the freed last entry is blanked. An empty queue
// gives a default request.
SBattleMovieRequest CBattleEnv::PopRequest() {
    if (m_requestCount == 0) return SBattleMovieRequest{};
    const SBattleMovieRequest first = m_requests[0];
    for (std::uint32_t i = 1; i < m_requestCount; ++i) m_requests[i - 1] = m_requests[i];
    m_requests[--m_requestCount] = SBattleMovieRequest{};
    return first;
}

std::int32_t CBattleEnv::GetSavedGaugeLevel() const {
    const CGameSaveData* save = GetCurrentGameData();
    // The byte is read as signed, so 0xFF gives -1; GetMaxGaugeLevel brings such values into
    // range.
    return save != nullptr ? static_cast<std::int8_t>(save->headBytes6196[0]) : 0;
}

bool CBattleEnv::IsStoryModeB() const {
    const CBattle* battle = CBattle::GetInstance();
    return IsStoryModeC() && battle != nullptr && battle->GetStoneMarkerCounts().activated > 0;
}

// Scenario 69 qualifies even without a save, and battle flag 25 switches the mode off in either
// case. IsStoryModeB rests on this and also needs at least one activated marker.
bool CBattleEnv::IsStoryModeC() const {
    const CGameSaveData* save = GetCurrentGameData();
    const bool stones = (save != nullptr && (save->flagWords3428[0] & (1u << 10)) != 0) || m_setup.scenarioId == 69;
    return stones && !IsBattleFlagSet(25);
}

std::int32_t CBattleEnv::GetMaxGaugeLevel() const {
    std::int32_t level = GetSavedGaugeLevel();
    // These are lower limits, not fixed levels: in scenario 65 a saved 1 becomes 2, while a saved
    // 3 stays 3.
    if (m_setup.scenarioId == 65 && level < 2) level = 2;
    if (m_setup.scenarioId == 67 && level < 4) level = 4;
    // The saved byte is signed and unchecked; a unit's level table has five entries.
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}

CUnitKey CBattleEnv::GetPartySlotKey(std::uint32_t partySlot) const {
    const S_SCENARIO_PARTY_RECORD* record = GetPartyRecord(partySlot);
    return record != nullptr && record->IsValid() ? record->key : CUnitKey{};
}

std::uint64_t GetBattleEnvFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetFlags() : 0;
}
// Only bits 0 and 3 can be asked for; any other number answers false, which also keeps the shift
// small.
bool IsBattleEnvFlagByteBit(std::uint32_t bit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && (bit == 0 || bit == 3) && (env->GetFlagByte() >> bit & 1u) != 0;
}
void MergeBattleEnvFlags(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(mask);
}
std::int32_t GetBattleElapsedSeconds() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Whole seconds at 60 frames each, rounded down: 150 frames give 2.
    return env != nullptr ? static_cast<std::int32_t>(env->GetFrameCount()) / 60 : 0;
}
bool IsBattleResultFirst() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Result 0 is a real result; before one is set the value is -1, so this answers false.
    return env != nullptr && env->GetResult() == 0;
}
bool IsBattleResultRecorded() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->HasResult();
}
bool IsBattleResultOneToFour() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->GetResult() >= 1 && env->GetResult() <= 4;
}
bool IsBattleScenarioKind4Or7() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && (env->GetSetup().sceneType == 4 || env->GetSetup().sceneType == 7);
}
std::int32_t GetBattleSetupFourthWord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without an environment the answer is -1, the same as for a setup whose stage is not yet
    // chosen.
    return env != nullptr ? env->GetSetup().stageId : -1;
}
const S_SCENARIO_PARTY_RECORD* GetBattleSetupPartyRecord(std::uint32_t partySlot) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetPartyRecord(partySlot) : nullptr;
}
