#include "game/ui/ScreenFade.h"

#include "game/ui/HeapInstance.h"

namespace {
CScreenFade* g_screenFade = nullptr;
}

CScreenFade* CScreenFade::Create() { return CreateHeapInstance(g_screenFade); }

void CScreenFade::Destroy() { DestroyHeapInstance(g_screenFade); }

CScreenFade* CScreenFade::Get() { return g_screenFade; }

void CScreenFade::Start(float durationFrames, std::uint32_t preset, std::uint32_t direction) {
    m_preset = preset;
    m_direction = direction;
    m_duration = durationFrames > 0.0f ? durationFrames : 0.0f;
    m_timeLeft = m_duration;
    if (m_duration == 0.0f) m_opacity = direction ? 1.0f : 0.0f;
}

void CScreenFade::Update(float frames) {
    if (m_timeLeft <= 0.0f) return;
    m_timeLeft -= frames;
    if (m_timeLeft < 0.0f) m_timeLeft = 0.0f;
    const float progress = 1.0f - m_timeLeft / m_duration;
    m_opacity = m_direction ? progress : 1.0f - progress;
}

// Nothing to draw on until sprite drawing exists.
void CScreenFade::Draw() {}
