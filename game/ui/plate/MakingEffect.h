#pragma once
// The glow over the alchemist's cauldron while something is made: a mode the making
// sequence steps through (-1 idle, 0 the result shown, 1 stirring, 2 boiling, 3 done)
// and the frames spent in it. It draws nothing of its own yet.
#include <cstdint>

class CMakingEffect {
public:
    static constexpr std::int32_t kIdle = -1;

    void SetMode(std::int32_t m) {
        mode = m;
        frames = 0;
    }
    // Once a frame, by the frame step.
    void Update(std::uint32_t step) { frames += step; }

    std::int32_t mode = kIdle;
    std::uint32_t frames = 0;
};
