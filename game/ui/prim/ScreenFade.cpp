/*
 * Runs two independent fades and a dim overlay, each drawn as a full-screen sprite. Starting a
 * fade sets a countdown, Update shortens it, and the queue methods turn the frames left into an
 * alpha just before adding the sprite to the draw list. The single instance sits in g_screenFade;
 * while it exists, a save request hook can switch the dim overlay.
 */
#include "game/ui/prim/ScreenFade.h"

#include "game/main/SaveRequest.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

CScreenFade* g_screenFade = nullptr;

constexpr float kFadeTailSteps = 3.0f;
constexpr std::uint32_t kFadeDimAlpha = 128;
constexpr float kFadeDimWrap = 86400.0f;

float FadeFrameStep() { return static_cast<float>(GetFrameStep()); }

void SetupFadeSprite(CPrimSprt& s) {
    SetupFullScreenColorSprite(s);
    s.SetDepthWrite(true);
    s.color = {0, 0, 0, 0};
}

// A preset below 0 or past the UI palette gives opaque black.
void StartFadeChannel(CPrimSprt& sprite, std::uint32_t& direction, float& remaining, float& total,
                      std::uint32_t& active, std::uint32_t newDirection, float frames, std::int32_t preset) {
    direction = newDirection;
    active = 1;
    // The extra steps keep the final opacity on screen for a short while before the countdown
    // ends.
    remaining = frames + kFadeTailSteps * FadeFrameStep();
    total = frames;
    sprite.color = GetUIColor(static_cast<std::uint32_t>(preset));
    sprite.SetBlendMode(preset == CScreenFade::kWhitePreset ? 1 : 0);
    // A fade of no length lands on its end state at once: a fade-out stays active at full opacity,
    // a fade-in switches off.
    if (frames == 0.0f) {
        remaining = 0.0f;
        total = 1.0f;
        if (newDirection == CScreenFade::kFadeIn) active = 0;
    }
}

void UpdateFadeChannel(float& remaining, std::uint32_t direction, std::uint32_t& active) {
    if (!(remaining > 0.0f)) return;
    const float old = remaining;
    remaining -= FadeFrameStep();
    // A step that overshoots zero, or a negative one that would lengthen the countdown, ends the
    // fade.
    if (remaining < 0.0f || remaining > old) remaining = 0.0f;
    // Only a fade-in switches itself off. A finished fade-out stays active, so the screen remains
    // covered until another fade or Reset.
    if (remaining <= 0.0f && direction == CScreenFade::kFadeIn) active = 0;
}

std::uint8_t FadeChannelAlpha(float remaining, float total, std::uint32_t maxAlpha, std::uint32_t direction) {
    const float s = kFadeTailSteps * FadeFrameStep();
    // For 30 frames at a step of 1 the countdown starts at 33, so t is 1. At 18 left t is 0.5, and
    // from 3 left it stays 0. A fade-out to 255 thus gives 0, 127, 255.
    float t = remaining > s ? (remaining - s) / std::fmax(1.0f, total) : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    const float m = static_cast<float>(maxAlpha);
    return static_cast<std::uint8_t>(direction != CScreenFade::kFadeIn ? (1.0f - t) * m : t * m);
}

void FadeSaveOverlay(bool on) {
    if (g_screenFade) g_screenFade->SetDimOverlay(on, 0.0f);
}

} // namespace

// The hook is set only once an instance exists for it to reach.
CScreenFade* CScreenFade::Create() {
    CScreenFade* fade = CreateHeapInstance(g_screenFade);
    if (fade) CSaveRequest::SetOverlayHook(FadeSaveOverlay);
    return fade;
}

void CScreenFade::Destroy() {
    // Unhooked before the instance goes away.
    if (g_screenFade) CSaveRequest::SetOverlayHook(nullptr);
    DestroyHeapInstance(g_screenFade);
}

CScreenFade* GetScreenFade() { return g_screenFade; }

CScreenFade::CScreenFade() {
    SetupFadeSprite(m_spriteA);
    SetupFadeSprite(m_spriteB);
    SetupFadeSprite(m_spriteDim);
}

void CScreenFade::StartFade(std::uint32_t direction, float seconds, std::int32_t preset) {
    // Truncation makes anything under one frame immediate: 0.01 s is 0.6 frames and becomes 0.
    StartFadeFrames(direction, std::trunc(seconds * 60.0f), preset);
}

void CScreenFade::StartFadeFrames(std::uint32_t direction, float frames, std::int32_t preset) {
    // A new main fade cancels the dim overlay; a sub fade leaves it alone.
    m_dimState = 0;
    m_presetA = preset;
    StartFadeChannel(m_spriteA, m_directionA, m_remainingA, m_totalA, m_activeA, direction, frames, preset);
}

void CScreenFade::StartSubFade(std::uint32_t direction, float seconds, std::int32_t preset) {
    StartFadeChannel(m_spriteB, m_directionB, m_remainingB, m_totalB, m_activeB, direction,
                     std::trunc(seconds * 60.0f), preset);
}

void CScreenFade::SetDimOverlay(bool on, float frames) {
    // States: 0 off, 1 darkening, 2 lightening, 3 held dark. Without frames it jumps straight to 3
    // or 0.
    m_dimState = frames != 0.0f ? (on ? 1u : 2u) : (on ? 3u : 0u);
    m_dimCounter = 0.0f;
    m_dimFrames = frames;
}

void CScreenFade::Update() {
    if (m_dimState == 1 || m_dimState == 2) {
        // The dim advances by one per call, whatever the frame step is.
        m_dimCounter += 1.0f;
        if (m_dimCounter > kFadeDimWrap) m_dimCounter -= kFadeDimWrap;
        if (m_dimCounter >= m_dimFrames) m_dimState = m_dimState == 1 ? 3u : 0u;
    }
    UpdateFadeChannel(m_remainingA, m_directionA, m_activeA);
    UpdateFadeChannel(m_remainingB, m_directionB, m_activeB);
}

std::uint8_t CScreenFade::AlphaA() const { return FadeChannelAlpha(m_remainingA, m_totalA, m_maxAlphaA, m_directionA); }

std::uint8_t CScreenFade::AlphaB() const { return FadeChannelAlpha(m_remainingB, m_totalB, m_maxAlphaB, m_directionB); }

void CScreenFade::QueueDraw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    if (m_dimState != 0) {
        std::uint32_t alpha = kFadeDimAlpha;
        const auto f = static_cast<std::int32_t>(m_dimFrames);
        // The counter is capped at the length so the ramp cannot pass its end value; state 3 skips
        // both ramps and keeps the full dim alpha.
        const auto n = static_cast<std::int32_t>(std::fmin(m_dimCounter, m_dimFrames));
        if (m_dimState == 1) alpha = static_cast<std::uint32_t>(LerpInt(0, kFadeDimAlpha, n, f));
        if (m_dimState == 2) alpha = static_cast<std::uint32_t>(LerpInt(kFadeDimAlpha, 0, n, f));
        m_spriteDim.color.a = static_cast<std::uint8_t>(alpha);
        list->Add(m_spriteDim);
    }
    if (m_activeA == 1) {
        m_spriteA.color.a = AlphaA();
        list->Add(m_spriteA);
    }
}

void CScreenFade::QueueSubFade() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list || m_activeB != 1) return;
    m_spriteB.color.a = AlphaB();
    list->Add(m_spriteB);
}

// A limit given to SetMaxAlphaA outlasts new fades; this puts it back to 255. The sprites keep
// their last colour, but inactive channels are not queued.
void CScreenFade::Reset() {
    m_directionA = m_directionB = kIdle;
    m_activeA = m_activeB = 0;
    m_totalA = m_totalB = 1.0f;
    m_maxAlphaA = m_maxAlphaB = 255;
    m_remainingA = 0.0f;
    m_presetA = -1;
    m_dimState = 0;
}
