#pragma once
// For the life of a case, the game steps as the headless program does: each world step
// counts a sixtieth of a second whatever the clock says, and the frame limiter does not
// wait for the clock between steps. A case then costs the work of its steps, not the
// real time they would take at sixty a second, and what a step sees (the HUD's and the
// talk box's clocks beside the world step) depends on the step count, not on how busy
// the machine was. The step and draw threads still hand each step over as they do, and
// an off-screen present is not held to sixty a second either (the device made during
// the case reads the pacing switch). A case that checks no drawing may ask for one
// step in `drawEvery` to be drawn, as the whole-program runs do: which steps are
// drawn follows the step count, and the world steps the same whichever are drawn.
#include "game/main/Main.h"
#include "source/system/FrameLimiter.h"

#include <cstdint>

class HeadlessStepping {
public:
    explicit HeadlessStepping(std::uint32_t drawEvery = 1)
        : wasFixed_(CMain::Instance()->IsFixedFrameStep()), wasPacingOff_(IsFramePacingOff()),
          wasDrawEvery_(CMain::Instance()->GetFixedStepDrawInterval()) {
        CMain::Instance()->SetFixedFrameStep(true);
        CMain::Instance()->SetFixedStepDrawInterval(drawEvery);
        SetFrameLimiterSleep(NoWait, nullptr);
        SetFramePacingOff(true);
    }
    ~HeadlessStepping() {
        SetFramePacingOff(wasPacingOff_);
        SetFrameLimiterSleep(nullptr, nullptr);
        CMain::Instance()->SetFixedStepDrawInterval(wasDrawEvery_);
        CMain::Instance()->SetFixedFrameStep(wasFixed_);
    }
    HeadlessStepping(const HeadlessStepping&) = delete;
    HeadlessStepping& operator=(const HeadlessStepping&) = delete;

private:
    static void NoWait(std::uint32_t, void*) {}
    bool wasFixed_;
    bool wasPacingOff_;
    std::uint32_t wasDrawEvery_;
};
