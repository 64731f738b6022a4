/*
 * Runs a timed card in two variants, one with title and subtitle pictures and one with a name
 * picture. Starting a card rewinds the timer and sets the shown flag; Update then triggers sound
 * and voice, advances the timer and hides the card once it has run out. TitleCardLayout turns the
 * timer into widths, alphas and an offset without keeping state, and Draw rebuilds the sprites
 * from that. A pause stops both Update and Draw, so the card resumes at the same point.
 */
#include "game/ui/hud/TitleCard.h"

#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/LogFile.h"

#include <algorithm>

namespace {

constexpr float kTimerWrap = 86400.0f, kVoiceAt = 100.0f;
// The layout's last phase, from which the band and the pictures stand whole.
constexpr float kSettledAt = 40.0f;
constexpr std::uint32_t kVoiceFirst = 5, kVoiceLast = 6;
constexpr std::int32_t kBandSprite = 51;
constexpr float kBandHeight = 48.0f, kBandTop = 404.0f, kTitleTop = 324.0f, kSubtitleTop = 428.0f;
constexpr float kNameTop = 248.0f, kNameBandHeight = 60.0f, kNameBandCap = 144.0f, kNameBandMiddle = 8.0f;
constexpr float kOpenWide = 1344.0f, kSettledWide = 1264.0f, kOpenStart = 200.0f;
constexpr float kTownNameWidth = 792.0f, kNameBandMargin = 288.0f;
constexpr std::uint32_t kAdditive = 1, kOpaque = 0;

// Whole frames from start, as the layout counts them.
float Whole(float t, float start) { return static_cast<float>(static_cast<std::int32_t>(t - start)); }

// Centred on x = 960, so a change of width moves both ends evenly. Width 0, as in the layout's
// first phase, hides the band.
void LayoutBand(CPrimStretch3& band, float width, float height, float top, float cap, float middle, std::uint32_t blend,
                std::uint8_t alpha) {
    band.SetSpriteRect(&GetHudSheetSprite(kBandSprite), HudSheet, {960.0f - width / 2.0f, top}, {width, height});
    band.capA = cap;
    band.middle = middle;
    band.capB = cap;
    band.capScale = 1.0f;
    band.horizontal = 1;
    band.SetBlendMode(blend);
    band.color.a = alpha;
    band.SetHidden(!HudSheet || width <= 0.0f);
}

// The picture centred across the screen with its top at y; hidden when not loaded.
void LayoutPicture(CPrimSprt& sprite, std::int32_t picture, float top, std::uint8_t alpha) {
    const SScenarioPicture* p = GetScenarioPicture(picture);
    SetScenarioPictureSprite(sprite, picture, p ? 960.0f - p->width / 2.0f : 0.0f, top, 1.0f, alpha);
}

// The unsigned cast makes -1 a huge number, so one compare rejects negatives as well as ids of 100
// and up.
bool TitleLoaded(std::int32_t id) {
    return static_cast<std::uint32_t>(id) < 100 && GetScenarioPicture(kPictureABase + id) != nullptr;
}
bool SubtitleLoaded(std::int32_t id) {
    return static_cast<std::uint32_t>(id) < 100 && GetScenarioPicture(kPictureBBase + id) != nullptr;
}

} // namespace

// Nothing shows before frame 10; the band widens until 30, then settles narrower while the
// pictures fade in until 40. All holds until 190, fades until 220 and stays invisible after that.
STitleCardLayout TitleCardLayout(float t, bool nameVariant, float nameWidth) {
    const float open = nameVariant ? 100.0f : kOpenStart;
    const float wide = nameVariant ? nameWidth + 80.0f : kOpenWide;
    const float settled = nameVariant ? nameWidth : kSettledWide;
    if (t < 10.0f) return {0, 0.0f, 0.0f, 255.0f, 0.0f};
    // At t = 20 the scenario card's band is 200 + 1144 * 10 / 20 = 772 wide.
    if (t < 30.0f) return {1, open + (wide - open) * Whole(t, 10.0f) / 20.0f, 0.0f, 255.0f, 0.0f};
    if (t < kSettledAt) {
        // At t = 35, d is 5: the scenario band is 1304 wide, halfway from 1344 to 1264, alpha is
        // 127.5 and the pictures' offset is 10.
        const float d = std::clamp(Whole(t, 30.0f), 0.0f, 10.0f);
        return {2, wide + (settled - wide) * d / 10.0f, 255.0f * d / 10.0f, 255.0f, nameVariant ? 0.0f : 20.0f * (10.0f - d) / 10.0f};
    }
    // Band and pictures share this alpha and so fade together; t = 205 gives 15 * 255 / 30 =
    // 127.5.
    float alpha = 255.0f;
    if (t >= 220.0f) alpha = 0.0f;
    else if (t >= 190.0f) alpha = (30.0f - Whole(t, 190.0f)) * 255.0f / 30.0f;
    return {3, settled, alpha, alpha, 0.0f};
}

std::int32_t ScenarioNamePicture(std::int32_t n) {
    // 13 maps to 300 and 36 to 323, while 12 and 37 keep their own number.
    if (n >= 13 && n <= 36) return n + 287;
    return static_cast<std::uint32_t>(n) < 50 ? n : -1;
}

void CTitleCard::Reset() {
    shown = 0;
    timer = 0.0f;
    startedSound = voiceDone = nameVariant = 0;
    titleId = subtitleId = -1;
    phase = 0;
    pictures.band.SetHidden(true);
    pictures.title.SetHidden(true);
    pictures.subtitle.SetHidden(true);
    names.band.SetHidden(true);
    names.name.SetHidden(true);
}

bool CTitleCard::ShowTitleCard(std::int32_t title, std::int32_t subtitle) {
    // One loaded picture is enough. A refusal changes nothing, so a card already running goes on.
    if (!TitleLoaded(title) && !SubtitleLoaded(subtitle)) return false;
    shown = 1;
    timer = 0.0f;
    startedSound = voiceDone = nameVariant = 0;
    titleId = title;
    subtitleId = subtitle;
    phase = 0;
    return true;
}

bool CTitleCard::ShowScenarioTitleCard() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t scenario = env ? env->GetScenarioId() : -1;
    if (static_cast<std::uint32_t>(scenario) >= 500) return false;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* row = table ? table->GetById(scenario) : nullptr;
    if (!row || static_cast<std::uint32_t>(row->id) >= 500) return false;
    return ShowTitleCard(row->pictures[0], row->pictures[1]);
}

// Starts the card without checking for a picture; Draw reads namePictureId, so that must be set by
// then.
void CTitleCard::ShowNameTitleCard() {
    shown = 1;
    nameVariant = 1;
    timer = 0.0f;
    startedSound = voiceDone = 0;
    phase = 0;
    titleId = subtitleId = -1;
}

void CTitleCard::HideTitleCard(bool clearNameVariant) {
    shown = 0;
    timer = 0.0f;
    startedSound = voiceDone = 0;
    titleId = subtitleId = -1;
    pictures.band.SetHidden(true);
    // Update passes false when time is up, so nameVariant still tells which variant ended.
    if (clearNameVariant) nameVariant = 0;
}

void CTitleCard::Update(bool paused, bool combat, float frames) {
    if (!shown || paused) return;
    // Tested before the timer moves. The card is invisible from 220, but its shown flag drops only
    // on an unpaused Update that finds 250 already reached.
    if (timer >= kFrames) {
        HideTitleCard(false);
        return;
    }
    if (!startedSound) {
        PlaySystemSE14();
        startedSound = 1;
    }
    // If the timer passes 100 outside combat, the voice waits for the first combat update after
    // it. voiceDone is set even with no voice manager, so the request is not retried.
    if (!nameVariant && combat && !voiceDone && timer >= kVoiceAt) {
        if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
            voices->RequestRandomSideSituationVoice(kVoiceFirst, kVoiceLast);
        voiceDone = 1;
    }
    const float before = timer;
    timer += frames;
    if (timer >= kTimerWrap) timer -= kTimerWrap;
    // The band has opened and its pictures stand until the fade: a script's picture of the
    // card is counted from here, as the card waits on the speaker's box and on a pause.
    if (before < kSettledAt && timer >= kSettledAt)
        LogPrintf(GetLog(), "Title Card : wholly in (%s)\n", nameVariant ? "name" : "scenario pictures");
}

void CTitleCard::Draw(bool paused, bool combat) {
    if (!shown || paused) return;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!nameVariant) {
        if (!combat) return;
        const STitleCardLayout l = TitleCardLayout(timer, false, 0.0f);
        phase = l.phase;
        const bool both = TitleLoaded(titleId) && SubtitleLoaded(subtitleId);
        LayoutBand(pictures.band, l.bandWidth, kBandHeight, kBandTop, 56.0f, 16.0f, kAdditive,
                   static_cast<std::uint8_t>(l.bandAlpha));
        // Must follow LayoutBand, which sets the band's hidden flag afresh on each call. A picture
        // loaded alone stands without a band.
        if (!both) pictures.band.SetHidden(true);
        const std::uint8_t a = static_cast<std::uint8_t>(l.alpha);
        LayoutPicture(pictures.title, TitleLoaded(titleId) ? kPictureABase + titleId : -1, kTitleTop + l.offset, a);
        LayoutPicture(pictures.subtitle, SubtitleLoaded(subtitleId) ? kPictureBBase + subtitleId : -1,
                      kSubtitleTop + l.offset, a);
        if (list) list->Add(pictures, CPrimDrawList::kNoLayer);
        return;
    }
    const std::int32_t picture = ScenarioNamePicture(namePictureId);
    const SScenarioPicture* p = GetScenarioPicture(picture);
    const bool gaugeBand = combat || namePictureId == 12;
    // In combat, or for name 12, the band fits the picture: a width of 500 gives 788, and no
    // picture gives 288.
    const float base = gaugeBand ? (p ? p->width : 0.0f) + kNameBandMargin : kTownNameWidth;
    const STitleCardLayout l = TitleCardLayout(timer, true, base);
    phase = l.phase;
    LayoutBand(names.band, l.bandWidth, kNameBandHeight, gaugeBand ? 316.0f : 304.0f, kNameBandCap, kNameBandMiddle,
               gaugeBand ? kAdditive : kOpaque, static_cast<std::uint8_t>(l.bandAlpha));
    LayoutPicture(names.name, picture, kNameTop, static_cast<std::uint8_t>(l.alpha));
    if (list) list->Add(names, CPrimDrawList::kNoLayer);
}
