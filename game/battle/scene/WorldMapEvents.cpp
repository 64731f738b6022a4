/*
 * Fires world-map story events from table rows and turns their effects into batches of talks. The
 * trigger, destination and scenario setters store one input and evaluate at once; each event row
 * is checked against story progress and its condition group, and a firing row runs its effect
 * group. Talk effects collect in m_batches, one batch per firing row while there is room.
 * PlayNextWorldMapTalks later moves the oldest batch into the paragraph manager's talk queue, and
 * PaceWorldMapTalks tells a caller when enough frames have passed.
 */
#include "game/battle/scene/WorldMapEvents.h"

#include "game/battle/scene/ParagraphManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"
#include "source/system/FrameStep.h"

namespace {

void (*g_progressReport)(std::int32_t, std::int32_t) = nullptr;

// The save's 32-bit flag word 857 (byte 3428): bits 9 and 10 tell two families'
// stories apart.
constexpr std::uint32_t kFamilyFlagBits[2] = {9, 10};

} // namespace

void SWorldMapTalkBatch::Clear() {
    for (std::uint32_t i = 0; i < kTalks; ++i) kinds[i] = ids[i] = 0xFFFFFFFFu;
    count = 0;
}

void CWorldMapEventMgr::SetProgressReport(void (*report)(std::int32_t, std::int32_t)) { g_progressReport = report; }

void CWorldMapEventMgr::Reset() {
    for (SWorldMapTalkBatch& b : m_batches) b.Clear();
    m_batchCount = 0;
    m_triggerKind = kNone;
    m_heldTalk = kNone;
    m_triggerValue = 0xFF;
    m_location = kNone;
    m_scenario = kNone;
    m_pacing = 0;
    m_morePending = m_recording = m_stay = 0;
}

// The inputs last for one evaluation only, as EvaluateWorldMapEvents clears them after its rows,
// so the kind and value must both be set before it runs.
bool CWorldMapEventMgr::TriggerWorldMapEvent(std::uint32_t kind, std::uint8_t value) {
    m_triggerKind = kind;
    m_triggerValue = value;
    return EvaluateWorldMapEvents();
}

bool CWorldMapEventMgr::SetWorldMapDestination(std::uint32_t location) {
    m_location = location;
    return EvaluateWorldMapEvents();
}

bool CWorldMapEventMgr::SetWorldMapScenario(std::uint32_t scenario) {
    m_scenario = scenario;
    return EvaluateWorldMapEvents();
}

bool CWorldMapEventMgr::TriggerWorldMapEventKind(std::uint32_t kind) {
    // Drops a talk held by an earlier kind 2 trigger; the evaluation below may hold a new one.
    m_heldTalk = kNone;
    m_triggerKind = kind;
    return EvaluateWorldMapEvents();
}

bool CWorldMapEventMgr::TestCondition(std::int32_t kind, std::int32_t a, std::int32_t b) const {
    const CGameSaveData* game = GetCurrentGameData();
    const auto scenarioType = [this](std::uint8_t type) {
        const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
        // The scenario number is range-checked before the table is asked; a number of 500 or more
        // has no record, so both type tests fail.
        const CBtlSnFixData* record =
            scenarios != nullptr && m_scenario < 500 ? scenarios->GetById(static_cast<std::int32_t>(m_scenario)) : nullptr;
        return record != nullptr && record->type == type;
    };
    switch (kind) {
    case 0: return m_triggerKind == 0;
    case 1: return m_triggerKind == 1 && m_triggerValue == static_cast<std::uint32_t>(a);
    case 2: return m_triggerKind == 2;
    // An argument of -1 accepts either protagonist; any nonzero choice in the save counts as 1.
    case 3: return a == -1 || game == nullptr || a == (game->protagonistChoice != 0 ? 1 : 0);
    case 4:
        // The joined tests need the characters' records, which no table here holds:
        // a family member without a record fails them.
        if (b != 2 || game == nullptr || (a != 8 && a != 9)) return false;
        // Argument 8 reads bit 9 and argument 9 reads bit 10; the guard above keeps the index at 0
        // or 1.
        return ((game->flagWords3428[0] >> kFamilyFlagBits[a - 8]) & 1u) != 0;
    case 5: return m_location == static_cast<std::uint32_t>(a);
    case 6: {
        // A scenario number out of range does not block the event: the condition counts as met.
        if (a < 0 || a >= 500 || game == nullptr) return true;
        const std::int32_t state = game->GetScenarioState(static_cast<std::uint32_t>(a));
        if (state > 3) return true;
        // With b at 0 the state must be exactly 3; otherwise states below 3 pass. States above 3
        // have already passed for either b.
        return b != 0 ? state != 3 : state == 3;
    }
    case 7: return m_scenario == static_cast<std::uint32_t>(a);
    case 8: return scenarioType(6);
    case 9: return scenarioType(5);
    default: return false; // no function of that kind: never holds
    }
}

// All rows of the group must hold, and the first failure ends the scan. A group with no rows, or a
// missing table, holds.
bool CWorldMapEventMgr::CheckWorldMapConditions(std::int32_t group) const {
    const CAllMapConditionData* rows = CAllMapConditionData::GetInstance();
    if (rows == nullptr) return true;
    for (std::int32_t i = 0; i < rows->GetCount() && i < static_cast<std::int32_t>(kRows); ++i) {
        const CMapConditionData* row = rows->GetByIndex(i);
        if (row == nullptr || row->group != group || row->kind == -1) continue;
        if (!TestCondition(row->kind, row->arguments[0], row->arguments[1])) return false;
    }
    return true;
}

void CWorldMapEventMgr::RunWorldMapEffects(std::int32_t group) {
    const CAllMapEffectData* rows = CAllMapEffectData::GetInstance();
    if (rows == nullptr) return;
    for (std::int32_t i = 0; i < rows->GetCount() && i < static_cast<std::int32_t>(kRows); ++i) {
        const CMapEffectData* row = rows->GetByIndex(i);
        if (row == nullptr || row->group != group || row->kind == -1) continue;
        const auto argument = static_cast<std::uint32_t>(row->arguments[0]);
        switch (row->kind) {
        case 0: break; // the world-map display's marked locations: no display stands here
        case 1: (void)AddWorldMapTalk(2, argument); break;
        case 2:
            // A kind 2 trigger keeps the talk aside in m_heldTalk instead of batching it; if
            // several such effects run, the last one stays.
            if (m_triggerKind == 2) {
                m_heldTalk = argument;
            } else {
                (void)AddWorldMapTalk(3, argument);
            }
            break;
        case 3: m_stay = 1; break;
        default: break; // no function of that kind: nothing happens
        }
    }
}

bool CWorldMapEventMgr::EvaluateWorldMapEvents() {
    // Cleared before the save is checked, so m_stay reflects this evaluation alone.
    m_stay = 0;
    const CGameSaveData* game = GetCurrentGameData();
    if (game == nullptr) return false;
    bool fired = false;
    if (const CAllMapEventData* events = CAllMapEventData::GetInstance()) {
        for (std::int32_t i = 0; i < events->GetCount() && i < static_cast<std::int32_t>(kRows); ++i) {
            const CMapEventData* row = events->GetByIndex(i);
            if (row == nullptr || row->progressSlot < 0 || row->progressSlot > 255) continue;
            const std::int32_t value = game->storyProgress[row->progressSlot].value;
            // The progress range is half open: lowestValue 10 and endValue 20 admit 10 to 19. The
            // cheap range test runs before the scan of the condition rows.
            if (value < row->lowestValue || value >= row->endValue || !CheckWorldMapConditions(row->conditionGroup)) continue;
            RunWorldMapEffects(row->effectGroup);
            if (g_progressReport != nullptr) g_progressReport(4, row->id);
            fired = true;
            // The next firing row starts a batch of its own.
            m_recording = 0;
        }
    }
    // Inputs are cleared only after the loop, so every row sees the same trigger, location and
    // scenario and several rows can fire from one call.
    m_triggerKind = kNone;
    m_triggerValue = 0xFF;
    m_location = kNone;
    m_scenario = kNone;
    m_recording = 0;
    return fired;
}

bool CWorldMapEventMgr::AddWorldMapTalk(std::uint32_t kind, std::uint32_t id) {
    // While m_recording is 1, talks join the newest batch; the first talk after it is cleared
    // opens another.
    if (m_recording == 1 && m_batchCount != 0) {
        SWorldMapTalkBatch& batch = m_batches[m_batchCount - 1];
        if (batch.count >= SWorldMapTalkBatch::kTalks) return false;
        batch.kinds[batch.count] = kind;
        batch.ids[batch.count] = id;
        ++batch.count;
        return true;
    }
    m_recording = 1;
    if (m_batchCount >= kBatches) return true;
    SWorldMapTalkBatch& batch = m_batches[m_batchCount++];
    batch.Clear();
    batch.kinds[0] = kind;
    batch.ids[0] = id;
    batch.count = 1;
    return true;
}

void CWorldMapEventMgr::PlayNextWorldMapTalks() {
    CParagraphManager* manager = CParagraphManager::GetInstance();
    if (manager == nullptr || m_batchCount == 0) return;
    // Copied out first, because the shift below overwrites slot 0.
    const SWorldMapTalkBatch batch = m_batches[0];
    for (std::uint32_t i = 1; i < m_batchCount; ++i) m_batches[i - 1] = m_batches[i];
    m_batches[--m_batchCount].Clear();
    // Each entry is queued with its linked talks, so one batch can fill more queue places than its
    // count.
    for (std::uint32_t i = 0; i < batch.count; ++i)
        (void)QueueTalkChain(manager->GetTalks(), static_cast<std::int32_t>(batch.kinds[i]), static_cast<std::int32_t>(batch.ids[i]));
    m_morePending = m_batchCount != 0 ? 1 : 0;
}

bool CWorldMapEventMgr::PaceWorldMapTalks() {
    m_pacing += GetFrameStep();
    // Waits 60 while batches remain and 15 after the last. With a frame step of 2 the shorter wait
    // ends on the eighth call, at 16, and the excess is dropped.
    if (m_pacing < (m_morePending != 0 ? 60u : 15u)) return false;
    m_pacing = 0;
    return true;
}
