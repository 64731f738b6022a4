#pragma once
// The four frames of the start-up flow: an empty job through a worker thread, the
// achievement statistics, loading or creating the save data, and the downloadable
// content. Each shows the loading icon while it waits and ends with state 1 once its
// work is done. The flow calls StartupBegin just before running a frame and
// StartupEnd just after.
#include "game/app/Frame.h"
#include "game/ui/prim/Prim.h"
#include "source/system/ThreadObject.h"

#include <cstdint>

// The animated loading icon in the lower right corner: its clock, the figure's jump
// and its two sprites, queued without a layer at each step it is shown.
struct StartupLoadingIcon {
    float timer = 0.0f;
    float height = 0.0f;
    float velocity = 0.0f;
    CPrimSprt sprites[2];
    void Reset();
    void Step(float deltaSeconds);
};

// A timer wrapped into [0, 86,400) seconds.
float WrapStartupTimer(float seconds);

class CStartupFrame : public CFrame {
public:
    virtual void StartupBegin() = 0;
    virtual void StartupEnd() {}
    bool IsFinished() override { return GetEndState() != kRunning; }
    // The loading icon is queued without a layer: the frame's own draw shows it.
    void Draw() override;
    const StartupLoadingIcon& Icon() const { return m_icon; }

protected:
    StartupLoadingIcon m_icon;
};

class CStartupBackReadFrame : public CStartupFrame {
public:
    ~CStartupBackReadFrame() override;
    void StartupBegin() override;
    void StartupEnd() override;
    void Update() override;
    void PostUpdate() override {}

private:
    CThreadObject m_thread;
};

class CStartupTrophyFrame : public CStartupFrame {
public:
    void StartupBegin() override;
    void Update() override;
    void PostUpdate() override;
    std::int32_t GetStep() const { return m_step; }

private:
    std::int32_t m_step = 0;
};

class CStartupSavedataFrame : public CStartupFrame {
public:
    // Sixtieths the frame stays after its last step.
    static constexpr std::int32_t kEndCountdown = 8;
    static constexpr std::uint32_t kCurrentImageVersion = 0x15031903;

    void StartupBegin() override;
    // The panel that showed the question closes as the frame ends.
    void StartupEnd() override;
    void Update() override;
    void PostUpdate() override;
    std::int32_t GetStep() const { return m_step; }

private:
    // Yes creates fresh save data; no starts over.
    void AfterDialog();

    std::int32_t m_step = 0;
    std::int32_t m_countdown = 0;
    // The last read did not load: what is on disk is kept before a fresh save replaces it.
    bool m_keepOnDisk = false;
    std::uint32_t m_failedWrites = 0;
};

class CStartupDLCFrame : public CStartupFrame {
public:
    static constexpr float kMinimumSeconds = 1.0f;

    void StartupBegin() override;
    void Update() override;
    void PostUpdate() override;
    std::int32_t GetStep() const { return m_step; }
    float GetWaitTimer() const { return m_waitTimer; }

private:
    std::int32_t m_step = 0;
    float m_waitTimer = 0.0f;
};

// Runs the four frames in order, each only after the one before returned 1; answers
// whether all four did.
bool RunStartupFrames();
