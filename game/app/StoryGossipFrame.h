#pragma once
// The story's town (gossip) event before a scenario's battle: the loading display
// while the scenario's data loads on "BackRead", then the event script the town rules
// start, run with the head-up display's message panel and the world-map display until
// it ends. Its set-up makes the battle sound manager, the item-reference pool, the
// head-up display (its talk-screen sheets), the battle world and the two event
// managers where they are absent; its end takes down what it made.
#include "game/app/Frame.h"

#include <cstdint>

class CStoryGossipFrame : public CFrame {
public:
    enum Mode : std::uint32_t { kShowingDisplay = 0, kLoading = 1, kRunningEvent = 2, kNoMode = 0xFFFFFFFFu };
    static constexpr std::uint32_t kItemRefPoolEntries = 11000;
    static constexpr std::uint32_t kLoadPriority = 32;
    static constexpr std::uint32_t kEventLayer = 4;

    void OnBegin() override;
    void OnEnd() override;
    void Update() override;
    void PostUpdate() override;
    // The head-up parts draw this frame's 2D in its post-update.
    void Draw2D() override {}
    bool IsFinished() override;
    void Draw() override;

    // Each makes only what is absent, so a second set-up makes nothing twice.
    void SetUpGossip();
    void TearDownGossip();
    // The background job: the environment's scenario into the battle world, then the
    // head-up display's talk-screen sheets.
    static void LoadGossipScene();

    std::uint32_t GetMode() const { return m_mode; }
    std::uint32_t GetPreviousMode() const { return m_previousMode; }
    std::uint32_t GetStepCount() const { return m_stepCount; }

private:
    void ChangeMode();
    void SetResult(std::int32_t result) {
        if (GetEndState() == kRunning) SetEndState(result);
    }

    std::uint32_t m_stepCount = 0;
    std::uint32_t m_previousMode = kNoMode;
    std::uint32_t m_mode = kNoMode;
    std::uint32_t m_requestedMode = kNoMode;
    bool m_madePool = false;
};

// The temporary game-data mode around the town event, only while a save slot is
// played: without one the block in play is the alternate block itself, which entering
// the mode would overwrite with the working block and leaving it would clear.
void SetStoryTemporaryGameData(bool on);
// Whether the town rules hold an event before the environment's scenario (the town
// manager's mode-0 question); false without a town manager.
bool IsStoryTownEventDue();
// Creates, runs and deletes the frame; its result (-1 when it cannot be made).
std::int32_t RunStoryGossipFrame();
