#pragma once
// A blank frame that ends with state 1 after a fixed number of steps: the stand-in
// for screens that are not built yet.
#include "game/app/Frame.h"

class CPlaceholderFrame : public CFrame {
public:
    explicit CPlaceholderFrame(std::uint32_t steps) : m_stepsLeft(steps) {}

    void Update() override {
        if (m_stepsLeft > 0) --m_stepsLeft;
        if (m_stepsLeft == 0 && GetEndState() == kRunning) SetEndState(kFinished);
    }
    void PostUpdate() override {}
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override {}

private:
    std::uint32_t m_stepsLeft;
};
