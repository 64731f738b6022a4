/*
 * Shows a battle's time over a banner picture for as long as the jingle requested with it remains
 * the target music. Show stores the time and starts the jingle, Draw checks the music and queues
 * the parts, and a negative time is the hidden state. Hiding keeps the picture's sheet; Reset is
 * what releases it.
 */
#include "game/ui/hud/ClearTimeBanner.h"

#include "game/data/GameTextSet.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr float kJingleVolume = 0.78875f;
constexpr std::int32_t kLabelColour = 48, kLabelOutline = 49;
constexpr std::uint32_t kRecordTimeColour = 81, kPlainTimeColour = 88;
// The banner sheet's one cell: the picture behind the label and the time, the banner
// the world map shows behind a location's name.
constexpr SpriteDef kBannerCell = {0, 0, 0, 0, 960, 120, 1024, 256};

// Show requests and Draw compares through this one function, so the two cannot disagree about the
// id.
std::uint32_t JingleOf(bool record) { return record ? CClearTimeBanner::kRecordJingle : CClearTimeBanner::kJingle; }

} // namespace

void CClearTimeBanner::Reset() {
    time = -1.0f;
    record = 0;
    ReleaseTexture(&sheet);
}

void CClearTimeBanner::Show(float frames, bool isRecord) {
    time = frames;
    record = isRecord ? 1 : 0;
    (void)LoadSharedUiHandle(&sheet, kHandleWorldMapBannerSheet);
    RequestBGM(JingleOf(isRecord), kJingleVolume, false, false, false, nullptr);
}

void CClearTimeBanner::Draw() {
    if (!IsShown()) return;
    // Once the target differs the banner ends for good: coming back to the jingle does not revive
    // it, only another Show does.
    if (GetTargetBGMId() != JingleOf(record != 0)) {
        time = -1.0f;
        record = 0;
        return;
    }
    // Without a sheet the label and time still appear.
    if (sheet != nullptr) {
        picture.SetSpriteRect(&kBannerCell, sheet, {640.0f, 192.0f}, {640.0f, 120.0f});
        picture.SetHidden(false);
        QueueSprites(&picture, 1);
    }
    STextStyle style;
    style.colour = kLabelColour;
    style.outline = kLabelOutline;
    std::uint32_t n = 0;
    CPrimSprt* glyphs = LayoutPooledText(&n, GameTextSet().GetGameText(kLabelRow), 756.0f, 224.0f, style, false, 0.0f);
    QueueSprites(glyphs, n);
    display.Layout({968.0f, 216.0f}, time, record != 0 ? kRecordTimeColour : kPlainTimeColour, false);
    QueueBlock(display);
}
