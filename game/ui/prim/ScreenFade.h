#pragma once
// The screen fade: a flat colour over the whole screen whose opacity ramps over a
// number of frames. Channel A is the main fade the running screen steps and queues;
// frames take no input and count as busy while it has frames left. Channel B is a
// second fade the battle HUD queues itself; the dim overlay darkens the screen to half
// while the game saves. Timing is in frames of 1/60 s and follows the frame step.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CScreenFade {
public:
    static constexpr std::int32_t kBlackPreset = 10;
    static constexpr std::int32_t kWhitePreset = 11;
    static constexpr std::uint32_t kFadeIn = 0;
    static constexpr std::uint32_t kFadeOut = 1;
    static constexpr std::uint32_t kIdle = 2;

    static CScreenFade* Create(); // the existing fade when there is one
    static void Destroy();

    void StartFade(std::uint32_t direction, float seconds, std::int32_t preset);
    void StartFadeFrames(std::uint32_t direction, float frames, std::int32_t preset);
    void StartSubFade(std::uint32_t direction, float seconds, std::int32_t preset);
    void SetDimOverlay(bool on, float frames);
    void Update();
    void QueueDraw();
    void QueueSubFade();
    void Reset();

    std::uint32_t GetDirectionA() const { return m_directionA; }
    std::int32_t GetPresetA() const { return m_presetA; }
    float GetRemainingA() const { return m_remainingA; }
    // A fade started part of the way in: frames of it left.
    void SetRemainingA(float frames) { m_remainingA = frames; }
    float GetRemainingB() const { return m_remainingB; }
    bool IsActiveA() const { return m_activeA != 0; }
    // The opacity channel A's fades reach at most (the scene director's finish dims the
    // screen only part of the way).
    std::uint32_t GetMaxAlphaA() const { return m_maxAlphaA; }
    void SetMaxAlphaA(std::uint32_t alpha) { m_maxAlphaA = alpha < 255 ? alpha : 255; }
    bool IsActiveB() const { return m_activeB != 0; }
    std::uint32_t GetDimState() const { return m_dimState; }
    // The opacity channel A or B would be queued with now.
    std::uint8_t AlphaA() const;
    std::uint8_t AlphaB() const;
    const CPrimSprt& SpriteA() const { return m_spriteA; }
    const CPrimSprt& SpriteB() const { return m_spriteB; }
    const CPrimSprt& SpriteDim() const { return m_spriteDim; }

private:
    CScreenFade();
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    CPrimSprt m_spriteA;
    std::uint32_t m_directionA = kIdle;
    std::int32_t m_presetA = -1;
    float m_remainingA = 0.0f;
    float m_totalA = 1.0f;
    std::uint32_t m_maxAlphaA = 255;
    std::uint32_t m_activeA = 0;
    CPrimSprt m_spriteB;
    std::uint32_t m_directionB = kIdle;
    float m_remainingB = 0.0f;
    float m_totalB = 1.0f;
    std::uint32_t m_maxAlphaB = 255;
    std::uint32_t m_activeB = 0;
    CPrimSprt m_spriteDim;
    std::uint32_t m_dimState = 0;
    float m_dimFrames = 0.0f;
    float m_dimCounter = 0.0f;
};

CScreenFade* GetScreenFade();
