#pragma once
// The battle-wide AI director: how hard the enemies press the player. Enemies take
// attack tokens from four wave schedules sized by the combat record of the battle's AI
// level; stragglers are measured against the pack; companions and enemies far from the
// player attack in timed on and off periods; crowded areas refuse newcomers by chance;
// side-wide timers and holds. Updated once a step at the end of the pre-update and
// asked by the armies on both phases.
#include "engine/math/MathTypes.h"
#include "game/data/AlgoFixData.h"

#include <cstdint>

// One attack-wave schedule: a series of up to eight waves of 1..3 tokens, then a rest.
class CAlgAttackWave {
public:
    void Init(const CAlgoCombatData::Group* data);
    void Update(float dt);
    void Restart();
    void Advance();
    // Role 3 joins a later wave only behind a role-3 holder of this or the last wave.
    bool CanJoin(std::int32_t role) const;
    bool TakeToken(std::int32_t role);
    // 0 while resting (or without an interval), else how much of the wave has run.
    float GetProgress() const;
    bool IsFirstTokenFree() const { return m_tokens[0][0] == -1; }

    const CAlgoCombatData::Group* m_data = nullptr;
    bool m_resting = true;
    std::int32_t m_wave = 0;
    std::int32_t m_sizes[8] = {};
    std::int32_t m_tokens[8][3] = {};
    float m_timer = 0.0f;
    float m_hold = 0.0f;

private:
    void FreeTokens();
};

class CAlgDirector {
public:
    static constexpr std::uint32_t kAreas = 160;
    static constexpr std::uint32_t kNoSlot = 536;

    // The battle's AI level chooses the combat record (none: no waves).
    void Init(std::int32_t level, const CAllAlgoCombatData* records, bool statsOn);
    // Ends by clearing the threat query mark, so the next step may query again.
    void Update(float dt);

    bool MayAttack(std::uint32_t attacker, std::uint32_t target) const;
    void ReportEngage(std::uint32_t attacker, std::uint32_t target);
    void OnAttack(std::uint32_t attacker, std::uint32_t victim, bool strong);
    float WaveProgress(std::uint32_t wave) const { return wave < 4 ? m_waves[wave].GetProgress() : 0.0f; }
    float GetWavePressure(std::int32_t role) const;
    bool IsAreaCrowded(std::uint32_t seed, std::uint32_t area) const;
    // The bearing from the attacker to the target; an attacker of the player the view
    // does not show is sent round to the side it sees.
    float GetApproachAngle(std::uint32_t attacker, std::uint32_t target) const;
    // Over the party's two groups of pairs; false, 536 and -1 while pairing is off.
    bool AreInSameGroup(std::uint32_t a, std::uint32_t b) const;
    std::uint32_t GetGroupMember(std::uint32_t slot, std::uint32_t index) const;
    std::int32_t GetGroupOf(std::uint32_t slot) const;
    void SetSideTimer(std::uint32_t slot);
    void SetSideHold(std::uint32_t slot, float seconds, bool both);
    bool IsSideTimerDone(std::uint32_t slot) const;
    bool IsSideHeld(std::uint32_t slot) const;
    std::uint32_t GetFocusUnit() const { return m_focusUnit; }
    void AddPartyMember(std::uint32_t slot);
    void ClearPartyList();
    // The area table's entry for the area's capacity (the battle world fills the
    // capacities; an area without one is never counted).
    void SetAreaCapacity(std::uint32_t area, std::uint32_t capacity, std::uint32_t count);
    void ReleaseOrder10(std::uint32_t slot);

    struct SAreaTable {
        std::uint32_t count = 0;
        std::uint32_t areas[kAreas] = {};
        std::uint32_t capacities[kAreas] = {};
        std::uint32_t armies[kAreas] = {};
    };

    std::int32_t m_level = 0;
    const CAlgoCombatData* m_combat = nullptr;
    bool m_statsOn = false;
    std::int32_t m_measuredCount = 0;
    float m_statsTimer = 0.0f;
    float m_meanDistance = 0.0f;
    float m_sumSquares = 0.0f;
    float m_rmsExcess = 0.0f;
    float m_farLimit = 3.4028235e38f;
    float m_veryFarLimit = 3.4028235e38f;
    bool m_cameraOn = true;
    float m_cameraYaw = 0.0f;
    float m_viewAngle = 0.0f;
    float m_cameraDist2 = 0.0f;
    float m_playerYaw = 0.0f;
    float m_turnedAwayTime = 0.0f;
    bool m_wavesOn = true;
    bool m_playerEngaged = false;
    bool m_engagedScan = false;
    CAlgAttackWave m_waves[4];
    std::uint32_t m_scanCursor = 0;
    float m_toggleTimers[4] = {};
    bool m_toggles[4] = {true, true, true, true};
    bool m_areaStatsOn = true;
    std::uint32_t m_areaCursor = 0;
    float m_areaTimer = 0.0f;
    SAreaTable m_areaTable;
    SAreaTable m_areaWork;
    std::uint32_t m_areaRandom = 0;
    bool m_releaseSwitch = true;
    bool m_releaseOn = false;
    std::uint32_t m_releaseCursor = 0;
    bool m_pairingOn = true;
    std::uint32_t m_partyGroups[4][4] = {{kNoSlot, kNoSlot, kNoSlot, kNoSlot},
                                         {kNoSlot, kNoSlot, kNoSlot, kNoSlot},
                                         {kNoSlot, kNoSlot, kNoSlot, kNoSlot},
                                         {kNoSlot, kNoSlot, kNoSlot, kNoSlot}};
    std::uint32_t m_focusUnit = kNoSlot;
    std::int32_t m_focusPriority = 0;
    bool m_partyTimersOn = true;
    std::uint32_t m_partyList[8] = {};
    std::uint32_t m_partyCount = 0;
    float m_partyTimers[8] = {};
    bool m_partyToggles[8] = {};
    bool m_sideTimersOn = true;
    float m_sideTimers[2] = {};
    bool m_sideHoldOn = true;
    float m_sideHolds[2] = {};
    // Set by the player's threat query or one army's own query in a step.
    bool m_threatQueryDone = false;
    // Read by the keep-target test; written nowhere in the AI yet.
    std::uint8_t m_holdTargets = 0;

private:
    void UpdateStatistics(float dt);
    void UpdateWaves(float dt);
    void UpdateCamera(float dt);
    void UpdateAreaStatistics(float dt);
    void RebuildAreaWork();
    void UpdatePartyGroups();
    void UpdateFocusUnit();
    void UpdatePartyToggles(float dt);
    // Whether the camera watch may judge an attacker: it is on and a view was seen.
    bool IsWatching() const { return m_cameraOn && m_cameraSeen; }
    bool m_cameraSeen = false;
    Vector4 m_cameraEye = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t PlayerUnit() const;
    // The wave a role draws on: roles 0 and 3 wave 0, 1 wave 1, 2 wave 2, 4 wave 3.
    static std::int32_t WaveOfRole(std::int32_t role);
};
