#include "game/ui/window/DrawHelpers.h"

#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHelperPi = 3.14159265358979f;

struct PromptCursorState {
    float last[2] = {-1.0f, -1.0f};
    float idle = 0.0f;
    float idleLength = 5.0f;
    float countdown = 0.0f;
};
PromptCursorState g_promptCursor;

} // namespace

void CPrimStretch9::SetFrame(const float pos[2], const float size[2], std::int32_t number, std::uint32_t style, float k) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyNineSliceStyle(*this, style, def);
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + size[0] * k;
    rect[3] = pos[1] + size[1] * k;
    scale = k;
    SetHidden(false);
}

void CPrimStretch3::SetFrame(const float pos[2], float length, std::int32_t number, std::uint32_t style, float k) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    SetSprite(&def, CommonSheet);
    ApplyThreeSliceStyle(*this, style, def);
    rect[0] = pos[0];
    rect[1] = pos[1];
    rect[2] = pos[0] + length * k;
    rect[3] = pos[1] + def.h * k;
    scale = k;
    SetHidden(false);
}

void SetCommonSpriteAt(CPrimSprt& sprite, std::int32_t number, float x, float y) {
    const SpriteDef& def = GetCommonSpriteDef(number);
    sprite.SetSpriteAt(&def, CommonSheet, {x, y});
    sprite.SetHidden(false);
}

void SetupBobbingSprite(CPrimSprt& sprite, const float pos[2], std::uint32_t counter, std::int32_t number,
                        const float offset[2]) {
    const float s = std::sin(static_cast<float>(counter % 60) / 60.0f * kHelperPi);
    SetCommonSpriteAt(sprite, number, pos[0] + s * offset[0], pos[1] + s * offset[1]);
}

void SetupScrollArrows(CPrimSprt& up, CPrimSprt& down, const float upPos[2], const float downPos[2],
                       std::uint32_t counter, std::int32_t topRow, std::int32_t visibleRows, std::int32_t itemCount) {
    const bool scrolls = itemCount > visibleRows;
    const float upward[2] = {0.0f, -9.0f}, downward[2] = {0.0f, 9.0f};
    if (scrolls && topRow > 0) SetupBobbingSprite(up, upPos, counter, 3, upward);
    else up.SetHidden(true);
    if (scrolls && topRow + visibleRows - 1 < itemCount - 1) SetupBobbingSprite(down, downPos, counter, 0, downward);
    else down.SetHidden(true);
}

void ResetPromptCursor() { g_promptCursor = PromptCursorState{}; }

void SetupPromptCursor(CPrimSprt& sprite, const float pos[2]) {
    PromptCursorState& c = g_promptCursor;
    const float step = static_cast<float>(GetFrameStep());
    if (pos[0] == c.last[0] && pos[1] == c.last[1] && c.idle < c.idleLength * 60.0f) {
        c.idle += step;
    } else {
        c.countdown = 21.0f;
        c.idle = 0.0f;
        c.idleLength = 5.0f + static_cast<float>(RandomInt(6));
    }
    std::int32_t frame = 0;
    if (c.countdown > 0.0f) {
        frame = static_cast<std::int32_t>((21.0f - c.countdown) / 3.0f);
        c.countdown = std::fmax(0.0f, c.countdown - step);
    }
    const SpriteDef& def = GetCommonSpriteDef(146 + frame);
    SetCommonSpriteAt(sprite, 146 + frame, pos[0] - def.w, pos[1] - def.h * 0.5f);
    c.last[0] = pos[0];
    c.last[1] = pos[1];
}

void SetupLoadingIcon(CPrimSprt sprites[2], std::uint32_t style, const float pos[2], float seconds, float deltaSeconds,
                      float* height, float* velocity) {
    static constexpr std::int32_t kBase[3] = {77, 111, 94};
    static constexpr std::int32_t kFigure[3] = {93, 127, 110};
    style = style > 2 ? 0 : style;
    const float p = static_cast<float>(static_cast<std::int64_t>(seconds * 60.0f) % 90) / 90.0f;
    const std::int32_t picture = kBase[style] + std::min(static_cast<std::int32_t>(p * 16.0f), 15);
    SetCommonSpriteAt(sprites[0], picture, pos[0], pos[1]);
    if (p >= 0.625f && p < 0.6875f) {
        *height = 0.0f;
        *velocity = 8.0f;
    } else {
        BounceStep(height, velocity, 0.0f, 1.0f, 0.6f, deltaSeconds * 60.0f);
    }
    SetCommonSpriteAt(sprites[1], kFigure[style], pos[0] - 24.0f, pos[1] - 44.0f - *height);
}
