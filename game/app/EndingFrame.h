#pragma once
// The ending frame of story mode, run after the won battle of the last story scenario:
// the ending movie with the staff roll (skippable once it has been seen), the clear
// trophy, and a black screen left for what follows. The automatic save and the next
// scenario's choice join it with the save job and the story table's queries.
#include "game/app/Frame.h"

class CEndingFrame : public CFrame {
public:
    enum State : std::uint32_t { kIdle = 0, kStarting = 1, kSaving = 2, kDone = 3 };
    static constexpr std::int32_t kLastStoryScenario = 53;

    void Update() override;
    void PostUpdate() override {}
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override {}
    void OnBegin() override;
    void OnEnd() override;

    std::uint32_t GetState() const { return m_state; }
    // Whether the ending movie was skipped.
    bool WasSkipped() const { return m_skipped; }

private:
    std::uint32_t m_state = kIdle;
    bool m_skipped = false;
};

// Runs the ending frame; answers its end state (-1 when it cannot be made).
std::int32_t RunEndingFrame();
