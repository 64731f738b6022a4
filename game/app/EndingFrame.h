#pragma once
// The ending frame of story mode, run after the won battle of the last story scenario:
// the ending movie with the staff roll (skippable once it has been seen), the clear
// trophy, the next story scenario handed to the play log, an automatic save when the
// options allow one, and a black screen left for what follows.
#include "game/app/Frame.h"

class CEndingFrame : public CFrame {
public:
    enum State : std::uint32_t { kIdle = 0, kStarting = 1, kSaving = 2, kDone = 3 };
    static constexpr std::int32_t kLastStoryScenario = 53;
    static constexpr std::uint32_t kEndingMovie = 42;

    void Update() override;
    void PostUpdate() override {}
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override;
    void OnBegin() override;
    void OnEnd() override;

    std::uint32_t GetState() const { return m_state; }
    // Whether the ending movie was skipped.
    bool WasSkipped() const { return m_skipped; }
    // Whether this ending started an automatic save.
    bool StartedSave() const { return m_saving; }
    // The scenario the ending handed on (-1 none).
    std::int32_t GetNextScenario() const { return m_next; }


private:
    std::uint32_t m_state = kIdle;
    bool m_skipped = false;
    bool m_saving = false;
    std::int32_t m_next = -1;
};

// Runs the ending frame; answers its end state (-1 when it cannot be made).
std::int32_t RunEndingFrame();
