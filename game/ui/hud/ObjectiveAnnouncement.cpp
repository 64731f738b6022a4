/*
 * Runs a timed announcement in two halves that share one frame timer. Update advances the timer,
 * triggers the sound and the optional voice line, and hides everything at the end. Draw turns the
 * timer into sizes and alphas through AnnouncementPose, which keeps no state, then places and
 * queues the sprites afresh. StartObjectiveAnnouncement has to come first, because Update and Draw
 * both return at once while shown is 0.
 */
#include "game/ui/hud/ObjectiveAnnouncement.h"

#include "game/ui/hud/BannerPattern.h"
#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <algorithm>

namespace {

constexpr std::int32_t kAnnouncementBandDef = 49, kAnnouncementLineDef = 50, kAnnouncementGlowDef = 174, kAnnouncementSignDef = 137;
constexpr std::uint32_t kObjectiveText = 3111;
constexpr std::uint32_t kFirstVoice = 11;

void PlaceAnnouncementPiece(CPrimSprt& sprite, std::int32_t def, float cx, float cy, float w, float h) {
    sprite.SetSpriteRect(&GetHudSheetSprite(def), HudSheet, {cx - w / 2.0f, cy - h / 2.0f}, {w, h});
    sprite.SetHidden(false);
}

} // namespace

SAnnouncementPose AnnouncementPose(std::int32_t t) {
    SAnnouncementPose p{};
    const std::int32_t u = std::min(t, 25);
    // Grows linearly from 20 at frame 0 to 6720 at frame 25 and then holds. Frame 10 gives (300 +
    // 67200) / 25 = 2700, already wider than the 1920 screen.
    p.bandWidth = static_cast<float>(20 * (25 - u) + 6720 * u) / 25.0f;
    // Integer arithmetic: rises from 128 at frame 0 to 255 at frame 7, is 246 at frame 8 and
    // reaches 0 at frame 38.
    p.lineAlpha = t < 8 ? (127 * t + 896) / 7 : t <= 38 ? 255 * (38 - t) / 31 : 0;
    const float f = static_cast<float>(t);
    // No glow before frame 27; it overshoots to 2.25 at frame 29 and settles at 2 from frame 33.
    p.glowScale = t < 27   ? 0.0f
                  : t <= 29 ? ((3.0f - (f - 26.0f)) + 2.25f * (f - 26.0f)) / 3.0f
                  : t <= 33 ? (2.0f * (4.0f - (33.0f - f)) + 2.25f * (33.0f - f)) / 4.0f
                            : 2.0f;
    // Shrinks from 5 at frame 15 to 0.9 at frame 25, then springs back to 1 at frame 31. Frames
    // before 15 give larger values still, which the zero signAlpha keeps out of sight.
    p.signScale = t < 26 ? (5.0f * (25.0f - f) + 0.9f * (f - 15.0f)) / 10.0f
                  : t <= 31 ? (0.9f * (31.0f - f) + (f - 25.0f)) / 6.0f
                            : 1.0f;
    // While the sign is oversized its alpha is the inverse of its scale, so it starts at 0.2 on
    // frame 15 and is solid by frame 25. The last ten frames fade it out, with 0.5 at frame 295.
    if (t >= 290)
        p.signAlpha = std::max(1.0f - (f - 290.0f) / 10.0f, 0.0f);
    else if (t < 15)
        p.signAlpha = 0.0f;
    else
        p.signAlpha = p.signScale > 1.0f ? 1.0f / p.signScale : 1.0f;
    p.textAlpha = t < 52 ? 0 : t <= 76 ? (t - 52) * 255 / 25 : 255;
    return p;
}

// Calling this during a running announcement restarts it from frame 0. No sound plays here:
// clearing startedSound leaves that to the next Update that no message box holds back. Presetting
// voiceDone to 1 is what suppresses the voice.
void CObjectiveAnnouncement::StartObjectiveAnnouncement(bool voice) {
    shown = 1;
    timer = 0;
    startedSound = 0;
    voiceDone = voice ? 0 : 1;
    startTime = 0;
}

// Leaves the sound and voice flags as they are; StartObjectiveAnnouncement sets them again before
// they are next read.
void CObjectiveAnnouncement::HideObjectiveAnnouncement() {
    shown = 0;
    timer = 0;
    prims.band.SetHidden(true);
    prims.line.SetHidden(true);
    prims.glow.SetHidden(true);
    prims.sign.SetHidden(true);
    prims.sheen.SetHidden(true);
    HideSprites(prims.text, 64);
}

void CObjectiveAnnouncement::Update(bool messageBoxShown) {
    if (!shown || messageBoxShown) return;
    if (timer >= kLength) {
        HideObjectiveAnnouncement();
        return;
    }
    if (!startedSound) {
        (void)PlaySystemSE14();
        startedSound = 1;
        startTime = timer;
    }
    // The comparison is strict: with startTime 0 and steps of one frame, the request goes out when
    // the timer reads 101.
    if (!voiceDone && timer > startTime + 100) {
        if (IHudParty* party = GetHudParty()) {
            SHudUnitValues v;
            const std::uint32_t unit = party->GetControlledUnit();
            const std::int32_t speaker = unit < kHudNoUnit && party->GetUnitValues(unit, v) ? v.familyId : -1;
            party->RequestSituationVoice(kFirstVoice + RandomInt(2), speaker, kHudNoUnit);
        }
        // Set even when there is no party, so the voice is tried once per start and not on every
        // later frame.
        voiceDone = 1;
    }
    timer += GetFrameStep();
}

void CObjectiveAnnouncement::Draw(bool messageBoxShown) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!shown || messageBoxShown || !list) return;
    const std::int32_t t = static_cast<std::int32_t>(timer);
    const SAnnouncementPose p = AnnouncementPose(t);
    const std::uint8_t lineAlpha = static_cast<std::uint8_t>(std::clamp(p.lineAlpha, 0, 255));
    // The left edge is derived from the width, so the band grows evenly to both sides of x = 960.
    prims.band.SetSpriteRect(&GetHudSheetSprite(kAnnouncementBandDef), HudSheet, {960.0f - p.bandWidth / 2.0f, 510.0f},
                             {p.bandWidth, 64.0f});
    prims.band.color.a = lineAlpha;
    prims.band.SetHidden(false);
    prims.line.SetSpriteRect(&GetHudSheetSprite(kAnnouncementLineDef), HudSheet, {960.0f - p.bandWidth / 2.0f, 534.0f},
                             {p.bandWidth, 8.0f});
    prims.line.color.a = lineAlpha;
    prims.line.SetHidden(false);
    const std::uint8_t signAlpha = static_cast<std::uint8_t>(std::clamp(p.signAlpha, 0.0f, 1.0f) * 255.0f);
    PlaceAnnouncementPiece(prims.glow, kAnnouncementGlowDef, 960.0f, 540.0f, 648.0f * p.glowScale, 360.0f * p.glowScale);
    prims.glow.SetBlendMode(1);
    // The glow has no timing of its own for alpha: it takes 70% of the sign's, 178 at most, and so
    // fades out with it.
    prims.glow.color.a = static_cast<std::uint8_t>(0.7f * static_cast<float>(signAlpha));
    PlaceAnnouncementPiece(prims.sign, kAnnouncementSignDef, 960.0f, 540.0f, 1320.0f * p.signScale, 184.0f * p.signScale);
    prims.sign.color.a = signAlpha;
    // The sheen: the screen copy's pattern, cut to the sign's shape, laid whole with its
    // top-left corner on the sign's.
    if (fzgl::S_TEXTURE_BINDING* copy = GetBannerPatternImage()) {
        // The sign is 1320 by 184 at scale 1, so half of each gives its corner, (300, 448). The
        // picture keeps its 1920 by 1080 size times the same scale and stays fixed to that corner
        // as the sign shrinks.
        const float s = p.signScale;
        const float screen[4] = {960.0f - 660.0f * s, 540.0f - 92.0f * s, 960.0f - 660.0f * s + 1920.0f * s,
                                 540.0f - 92.0f * s + 1080.0f * s};
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        prims.sheen.SetPicture(copy, screen, whole, signAlpha);
        prims.sheen.SetBlendMode(1);
        prims.sheen.SetHidden(false);
    } else {
        prims.sheen.SetHidden(true);
    }
    for (CPrimSprt* piece : {&prims.band, &prims.line, &prims.glow, &prims.sign}) list->Add(*piece);
    if (!prims.sheen.IsHidden()) list->Add(prims.sheen);
    // Text alpha first reaches 128 at frame 65 (13 * 255 / 25 = 132), so the line appears about
    // half lit instead of rising from zero.
    if (t < 52 || p.textAlpha < 128) return;
    // The whole array is queued below, so slots the drawer does not fill this time must not keep
    // showing older glyphs.
    HideSprites(prims.text, 64);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return;
    const char* text = GameTextSet().GetGameText(kObjectiveText);
    const float glyph[2] = {42.0f, 42.0f};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(text ? text : "", glyph, 0.0f, extent, 1920.0f);
    const float at[2] = {960.0f - extent[0] / 2.0f, 612.0f};
    drawer->Begin(at, glyph, 23, 15);
    drawer->Draw(prims.text, text ? text : "", 64);
    for (CPrimSprt& s : prims.text) s.color.a = static_cast<std::uint8_t>(p.textAlpha);
    list->Add(prims.text);
}
