/*
 * Counts down a fixed number of steps, then ends the frame at once or through a fade-out. The
 * picture is laid out once, by the constructor, in a 1920 by 1080 space, and PostUpdate queues it
 * again each step. With fades on, Update has to keep running after the count reaches zero, because
 * it is also where the end of the fade-out is noticed.
 */
#include "game/app/PlaceholderFrame.h"

#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"

namespace {

// The backdrop's UI colours (top and bottom), the plate's sprite and style, and the
// emblem in its middle.
constexpr std::uint32_t kPlaceholderTopColor = 20;
constexpr std::uint32_t kPlaceholderBottomColor = 66;
constexpr std::int32_t kPlaceholderPlateSprite = 141;
constexpr std::uint32_t kPlaceholderPlateStyle = 0;
constexpr std::int32_t kPlaceholderEmblemSprite = 41;
constexpr float kPlaceholderPlate[4] = {480.0f, 300.0f, 1440.0f, 780.0f};

} // namespace

CPlaceholderFrame::CPlaceholderFrame(std::uint32_t steps, bool fades) : m_stepsLeft(steps), m_fades(fades) {
    SetupPicture();
}

void CPlaceholderFrame::SetupPicture() {
    CPrimQuad& b = m_picture.backdrop;
    b.SetPixelShader(kPixelShaderColor);
    // Corner order is top left, top right, bottom left, bottom right, so colours 0 and 1 make the
    // top edge and 2 and 3 the bottom.
    const float corners[8] = {0, 0, 1920, 0, 0, 1080, 1920, 1080};
    for (int i = 0; i < 8; ++i) b.corners[i] = corners[i];
    b.colors[0] = b.colors[1] = GetUIColor(kPlaceholderTopColor);
    b.colors[2] = b.colors[3] = GetUIColor(kPlaceholderBottomColor);

    CPrimStretch9& p = m_picture.plate;
    const SpriteDef& plate = GetCommonSpriteDef(kPlaceholderPlateSprite);
    // The plate is held as left, top, right, bottom but passed as position and size: 1440 - 480 by
    // 780 - 300 gives 960 by 480.
    p.SetSpriteRect(&plate, CommonSheet, {kPlaceholderPlate[0], kPlaceholderPlate[1]},
                    {kPlaceholderPlate[2] - kPlaceholderPlate[0], kPlaceholderPlate[3] - kPlaceholderPlate[1]});
    ApplyNineSliceStyle(p, kPlaceholderPlateStyle, plate);
    p.scale = 3.0f;

    CPrimSprt& e = m_picture.emblem;
    const SpriteDef& emblem = GetCommonSpriteDef(kPlaceholderEmblemSprite);
    // Half of 288 is taken from the screen centre, which puts the top left corner at (816, 396).
    e.SetSpriteRect(&emblem, CommonSheet, {960.0f - 144.0f, 540.0f - 144.0f}, {288.0f, 288.0f});
}

void CPlaceholderFrame::Update() {
    // Null when fades are off or no screen fade exists; both cases end the frame without fading.
    CScreenFade* fade = m_fades ? GetScreenFade() : nullptr;
    if (fade && !m_fadeInStarted) {
        m_fadeInStarted = true;
        fade->StartFade(CScreenFade::kFadeIn, kFadeSeconds, CScreenFade::kBlackPreset);
    }
    // The guard keeps a count of 0 from wrapping. With 3 steps, the third Update reaches zero and
    // either ends the frame or starts the fade-out.
    if (m_stepsLeft > 0) --m_stepsLeft;
    if (m_stepsLeft != 0 || GetEndState() != kRunning) return;
    if (!fade) {
        SetEndState(kFinished);
        return;
    }
    // The frame ends once its fade-out has covered the screen.
    if (!m_fadeOutStarted) {
        m_fadeOutStarted = true;
        fade->StartFade(CScreenFade::kFadeOut, kFadeSeconds, CScreenFade::kBlackPreset);
    } else if (fade->GetRemainingA() <= 0.0f) {
        SetEndState(kFinished);
    }
}

void CPlaceholderFrame::PostUpdate() {
    // Without fades the picture is never queued, so the flag also decides whether anything is
    // shown.
    if (!m_fades) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(m_picture, 0);
}
