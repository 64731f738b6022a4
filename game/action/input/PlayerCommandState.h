#pragma once
// The player's command assist: each frame the pad module of the player's unit hands it
// the pressed buttons; it turns single presses into the follow-up commands the unit's
// motion node offers (combo branches, skills, holds), picks among them by weight, keeps
// a target and turns the unit towards it. It works only while the attack-assist option
// is on and the scenario is a combat one. One state serves both players.
#include "engine/math/MathTypes.h"
#include "source/system/RealTimeUpdater.h"

#include <cstdint>

class CVeskModuleActionBase;

// The unit the pad module hands over with its buttons.
struct SAssistUnit {
    CVeskModuleActionBase* action = nullptr;
    std::uint32_t actorIndex = 316;
    std::uint32_t unitTypeKey = 0;
    std::uint32_t motionSet = 0;
    std::uint32_t gaugeFull = 0;
};

// A real-time updater entry with a duration (-1 none); expired once active with its
// elapsed time at or past the duration.
struct SAssistTimer {
    SRealTimeTimer entry;
    float duration = -1.0f;

    bool IsActive() const { return entry.registered != 0; }
    float Elapsed() const { return entry.elapsedSeconds; }
    bool HasExpired() const { return IsActive() && duration != -1.0f && entry.elapsedSeconds >= duration; }
    void Restart(float seconds);
    void Stop();
};

// One branch of the running node, as the assist weighs it.
struct SAssistBranch {
    std::int32_t branchId = -1;
    std::uint8_t kind = 0;           // 2 ends the list: no assisted command
    std::uint8_t timingKind = 0;     // 2: skipped while its window is open
    std::uint8_t buttons[2] = {0xFF, 0xFF};
    // Kinds above 2 (but 13) take no button: an unused slot has kind 0xFF.
    std::uint8_t buttonKinds[2] = {0xFF, 0xFF};
    std::uint16_t windowStart = 0;
    std::uint16_t windowLength = 0;
    std::int32_t targetCommand = -1; // byte 49 of the branch target; -1 none
    std::int32_t targetSkill = 250;  // byte 44 of the branch target
    std::uint16_t events[5] = {};
};

// The running node of the unit as the assist reads it: its command, its branches and
// its kind-46 cancel windows. Filled by whoever owns the node data.
struct SAssistNode {
    static constexpr std::uint32_t kMaxBranches = 32;
    static constexpr std::uint32_t kMaxCancelWindows = 8;
    std::int32_t nodeId = -1;
    std::int32_t command = -1;
    float clock = 0.0f;
    float step = 1.0f;
    std::uint32_t branchCount = 0;
    SAssistBranch branches[kMaxBranches];
    std::uint32_t cancelCount = 0;
    std::uint16_t cancelWindows[kMaxCancelWindows][2] = {};
};

// Reads the unit's node for the assist; false without node data. The action layer
// installs one once the motion packs are there; tests install their own.
using AssistNodeReader = bool (*)(const SAssistUnit& unit, SAssistNode* node);
void SetAssistNodeReader(AssistNodeReader reader);
AssistNodeReader GetAssistNodeReader();

class CVeskPlayerCommandState {
public:
    CVeskPlayerCommandState();
    ~CVeskPlayerCommandState();
    CVeskPlayerCommandState(const CVeskPlayerCommandState&) = delete;
    CVeskPlayerCommandState& operator=(const CVeskPlayerCommandState&) = delete;

    void Reset();
    // Once per frame at the action frame start.
    void Update();
    std::uint64_t ProcessButtons(std::uint64_t buttons, const SAssistUnit& unit);
    void UpdateNoAssistArea(std::uint32_t actorIndex, float facing);
    bool IsAssistFacingActive(std::uint32_t actorIndex) const;
    float GetAssistFacing(std::uint32_t actorIndex, float stickAngle);
    void RequestLook(std::uint32_t unitSlot, const Vector4& position, float value);

    std::int32_t m_issuedNode = -1;
    std::int32_t m_issuedBranch = -1;
    std::int32_t m_cachedNode = -1;
    std::int32_t m_cachedCommand = -1;
    bool m_nodeClosed = false;
    std::int32_t m_lastCommand = -1;
    float m_stickAngle = 6.2831855f;
    std::uint32_t m_target = 536;
    SAssistTimer m_assistWindow;
    struct SRecast {
        std::int32_t command = -1;
        SAssistTimer timer;
    } m_recast[3];
    SAssistTimer m_skillLock;
    SAssistTimer m_commandCooldown;
    SAssistTimer m_comboGauge;
    float m_forcedFacing = 0.0f;
    bool m_forcedFacingPending = false;
    SAssistTimer m_pressWindow;
    SAssistTimer m_retargetWindow;
    SAssistTimer m_lookWindow;
    Vector4 m_lookPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_lookValue = 0.0f;
    std::int32_t m_lookPriority = 0;
    bool m_inNoAssistArea = false;
    bool m_repeatArmed = false;
    bool m_repeatAlt = false;
    bool m_repeatPending = false;
    SAssistTimer m_repeatTimer;
    SAssistTimer m_repeatReset;
    SAssistTimer m_holdTimers[3];

private:
    struct SHoldResult {
        bool fired = false;
        bool marked = false;
    };
    SHoldResult CheckHold(std::uint64_t buttons, std::uint32_t index);
    bool IsAssistOn() const;
    bool TurnTowardsNearest(std::uint32_t actorIndex, bool accepted, bool mode);
    std::uint32_t SelectTarget(std::uint32_t actorIndex, bool keep, float stickAngle) const;
    bool Available(std::int32_t command, std::int32_t skill, const SAssistUnit& unit, bool alt, std::int32_t hold,
                   bool cancel, std::int32_t* weight, bool* special) const;
    std::int32_t SkillWeight(std::int32_t weight, std::uint32_t actorIndex, std::int32_t skill, bool cancel) const;
    void ChooseFollowUp(const SAssistUnit& unit, const SAssistNode& node, bool alt, std::int32_t hold);
    std::int32_t PickCandidate(const SAssistNode& node, const std::int32_t* candidates, const std::int32_t* weights,
                               std::uint32_t count, std::int32_t hold, std::uint32_t motionSet) const;
    std::uint64_t IssueCommand(const SAssistBranch& branch, const SAssistUnit& unit, std::int32_t nodeId);
    float AssistParameter(std::uint32_t n) const;
};

// The action system's one state; null while it does not exist.
CVeskPlayerCommandState* GetPlayerCommandState();
