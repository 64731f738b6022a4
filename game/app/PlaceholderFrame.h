#pragma once
// A frame that ends with state 1 after a fixed number of steps: the stand-in for
// screens that are not built yet. It fades in from black, shows a plate cut from the
// common sheet over a coloured backdrop, and fades out to black before it ends, so
// every change of screen goes through the screen fade. The battle scene's stand-in
// keeps its exact step count and does without the fades.
#include "game/app/Frame.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CPlaceholderFrame : public CFrame {
public:
    static constexpr float kFadeSeconds = 0.25f;

    explicit CPlaceholderFrame(std::uint32_t steps, bool fades = true);

    void Update() override;
    void PostUpdate() override;
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override {}

    // The primitives it queues each step, one block.
    struct Picture {
        CPrimQuad backdrop;
        CPrimStretch9 plate;
        CPrimSprt emblem;
    };
    const Picture& GetPicture() const { return m_picture; }
    // Sets the picture up from the common sheet as it is now (loaded or not).
    void SetupPicture();

private:
    Picture m_picture;
    std::uint32_t m_stepsLeft;
    bool m_fades;
    bool m_fadeInStarted = false;
    bool m_fadeOutStarted = false;
};
