#pragma once
// World-map events: when the world map reports a trigger, every row of the map event
// table whose story-progress window is open has its conditions tested and its effects
// run; the talks they queue wait in batches, one batch per firing row, and are handed
// to the paragraph manager's talk queue one batch at a time, paced.
#include "game/main/Singleton.h"

#include <cstdint>

struct SWorldMapTalkBatch {
    static constexpr std::uint32_t kTalks = 100;
    std::uint32_t kinds[kTalks];
    std::uint32_t ids[kTalks];
    std::uint32_t count = 0;

    SWorldMapTalkBatch() { Clear(); }
    void Clear();
};

class CWorldMapEventMgr : public ISingleton<CWorldMapEventMgr> {
public:
    static constexpr std::uint32_t kBatches = 50;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRows = 256;

    CWorldMapEventMgr() { Reset(); }
    void Reset();

    bool TriggerWorldMapEvent(std::uint32_t kind, std::uint8_t value);
    bool SetWorldMapDestination(std::uint32_t location);
    bool SetWorldMapScenario(std::uint32_t scenario);
    bool TriggerWorldMapEventKind(std::uint32_t kind);
    bool EvaluateWorldMapEvents();
    bool AddWorldMapTalk(std::uint32_t kind, std::uint32_t id);
    void PlayNextWorldMapTalks();
    bool PaceWorldMapTalks();

    std::uint32_t GetBatchCount() const { return m_batchCount; }
    const SWorldMapTalkBatch& GetBatch(std::uint32_t i) const { return m_batches[i < m_batchCount ? i : kBatches]; }
    bool IsMorePending() const { return m_morePending != 0; }
    std::uint32_t GetHeldTalk() const { return m_heldTalk; }
    // The display reads the stay flag and clears it.
    bool TakeStayFlag() {
        const bool stay = m_stay != 0;
        m_stay = 0;
        return stay;
    }
    // The story-progress rules hear of a fired event (kind 4) through a function the
    // program installs; null (the default) tells no one.
    static void SetProgressReport(void (*report)(std::int32_t kind, std::int32_t id));

private:
    bool CheckWorldMapConditions(std::int32_t group) const;
    bool TestCondition(std::int32_t kind, std::int32_t a, std::int32_t b) const;
    void RunWorldMapEffects(std::int32_t group);

    // One past the last batch: the default an out-of-range read answers.
    SWorldMapTalkBatch m_batches[kBatches + 1];
    std::uint32_t m_batchCount = 0;
    std::uint32_t m_triggerKind = kNone;
    std::uint32_t m_heldTalk = kNone;
    std::uint8_t m_triggerValue = 0xFF;
    std::uint32_t m_location = kNone;
    std::uint32_t m_scenario = kNone;
    std::uint32_t m_pacing = 0;
    std::uint8_t m_morePending = 0;
    std::uint8_t m_recording = 0;
    std::uint8_t m_stay = 0;
};
