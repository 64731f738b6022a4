#pragma once
// The full-screen fade: a coloured veil that fades in (direction 1) or out (0) over
// a number of sixtieths. Frames read it to know whether they are busy and the end
// of a frame run reads whether a black veil (preset 10) still covers the screen.
#include "game/ui/PrimSprt.h"

#include <cstdint>

class CScreenFade {
public:
    static constexpr std::uint32_t kBlackPreset = 10;
    static constexpr std::uint32_t kWhitePreset = 11;

    static CScreenFade* Create(); // the existing fade when there is one
    static void Destroy();
    static CScreenFade* Get();

    // A duration of 0 takes effect at once: direction 1 covers the screen, 0 clears it.
    void Start(float durationFrames, std::uint32_t preset, std::uint32_t direction);
    // One step of `frames` sixtieths.
    void Update(float frames);
    // Queues the veil on the draw list's default layer while it shows.
    void Draw();

    float GetTimeLeft() const { return m_timeLeft; }
    bool HasTimeLeft() const { return m_timeLeft > 0.0f; }
    bool IsVisible() const { return m_opacity > 0.0f; }
    std::uint32_t GetPreset() const { return m_preset; }
    float GetOpacity() const { return m_opacity; }

private:
    CScreenFade() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    float m_duration = 0.0f;
    float m_timeLeft = 0.0f;
    float m_opacity = 0.0f;
    std::uint32_t m_preset = 0;
    std::uint32_t m_direction = 0;
    CPrimSprt m_veil;
};
