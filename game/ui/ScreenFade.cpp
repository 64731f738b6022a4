/*
 * Holds one opacity that Start sets up, Update moves linearly with the time left and Draw turns
 * into a veil.
 */
#include "game/ui/ScreenFade.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/PrimDrawList.h"

#include <cmath>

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
    // A timed fade leaves the opacity alone until the first Update. A zero duration must set it
    // here, because Update returns at once with no time left.
    if (m_duration == 0.0f) m_opacity = direction ? 1.0f : 0.0f;
}

void CScreenFade::Update(float frames) {
    if (m_timeLeft <= 0.0f) return;
    m_timeLeft -= frames;
    if (m_timeLeft < 0.0f) m_timeLeft = 0.0f;
    // Time was left, so m_duration is above 0. Ten frames into a 30-frame fade, progress is 1 - 20
    // / 30, a third.
    const float progress = 1.0f - m_timeLeft / m_duration;
    m_opacity = m_direction ? progress : 1.0f - progress;
}

void CScreenFade::Draw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list || !IsVisible()) return;
    const float opacity = m_opacity < 1.0f ? m_opacity : 1.0f;
    const auto alpha = static_cast<std::uint8_t>(std::lround(opacity * 255.0f));
    m_veil.SetupFullScreen(m_preset == kWhitePreset ? 0xFFFFFFu : 0x000000u, alpha, false);
    list->AddSprites(&m_veil, 1, CPrimDrawList::kDefault);
}
