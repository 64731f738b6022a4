/*
 * Runs the battle's text displays side by side: a Show call stores the content and sets a state,
 * Step moves the states on by the tick's frames, and Draw lays out what is active and adds it to
 * the draw list. ShowTalk looks up a talk record and passes its line to the speaker or the
 * conversation box. The speaker box and the sign are tied together: a speaker line releases a held
 * sign, which becomes visible when that box's update next answers true.
 */
#include "game/ui/hud/BattleMessagePanel.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleStop.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

bool ScriptRunsItsOwn2D() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && env->IsBattleFlagSet(20);
}

// Frames per headline state. Draw divides by 8 and 4 written out, so a change to the open or close
// length must be made there too, or the slide no longer ends where it should.
constexpr std::uint32_t kHeadlineOpen = 8, kHeadlineShown = 210, kHeadlineClose = 4;
constexpr std::uint32_t kNoticeShown = 90;

} // namespace

void CBattleMessagePanel::Init() {
    Reset();
    speaker.Reset();
    conversation.Reset();
    noticeText.Reset();
    headline[0] = '\0';
    HideSign();
}

void CBattleMessagePanel::Reset() {
    headlineState = noticeState = speaker.state = conversation.state = 0;
    headlineTimer = noticeTimer = 0;
    noticeId = -1;
}

void CBattleMessagePanel::ShowHeadline(const char* text) {
    JoinWholeCharacters(headline, kHeadlineBytes, text, nullptr, false);
    headlineTimer = 0;
    headlineState = 1;
    PlaySystemSE24();
}

void CBattleMessagePanel::ShowTextId(std::int32_t textId, bool front) {
    if (textId == noticeId && noticeState == 1) return;
    // Only the timer restarts, so the text is not set again; a repeat while closing falls through
    // and opens the notice anew.
    if (textId == noticeId && noticeState == 2) {
        noticeTimer = 0;
        return;
    }
    noticeId = textId;
    noticeState = 1;
    noticeTimer = 0;
    noticeFront = front ? 1 : 0;
    const bool latin = IsLatinScriptLanguage();
    // Both boxes are centred on x 960: 608 + 704 / 2 and 672 + 576 / 2. Draw repeats these numbers
    // for the frame, so the two places must change together.
    const float pos[2] = {latin ? 608.0f : 672.0f, 732.0f}, size[2] = {latin ? 704.0f : 576.0f, 72.0f};
    const float glyph[2] = {32.0f, 32.0f};
    const char* text = textId >= 0 && textId <= 4500 ? GameTextSet().GetGameText(static_cast<std::uint32_t>(textId)) : "";
    TalkTextParams p{};
    p.text = text ? text : "";
    p.blipKind = -1;
    p.wrapWidth = 1920.0f;
    p.maxLines = 1;
    p.drawInLayer1 = noticeFront;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = -1;
    // Centred on the box: the margin is what the measured line leaves on each side.
    float extent[2] = {0.0f, 0.0f};
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(p.text, glyph, 0.0f, extent, 1920.0f);
    const float margin[2] = {(size[0] - extent[0]) / 2.0f, 18.0f};
    noticeText.SetText(pos, size, glyph, margin, p);
}

void CBattleMessagePanel::ShowSign(std::int32_t id, bool held) {
    signId = id;
    signFrames = 0;
    // A held sign needs two releases in order: ReleaseSign clears signHidden, and only then can
    // ReleaseHeld clear signHeld, as it does nothing while the sign is hidden.
    signHidden = signHeld = held ? 1 : 0;
}

void CBattleMessagePanel::HideSign() {
    signId = -1;
    signFrames = 0;
    signHidden = signHeld = 0;
}

void CBattleMessagePanel::Step(const TalkTick& tick) {
    const std::uint32_t step = tick.frameStep;
    const bool voice = IsTalkVoicePlaying();
    if (speaker.Update(tick, voice)) ReleaseHeld();
    conversation.Update(tick, voice);
    // Each state lasts its frames; the timer restarts at every change.
    if (headlineState != 0) {
        headlineTimer += step;
        const std::uint32_t length = headlineState == 1 ? kHeadlineOpen : headlineState == 2 ? kHeadlineShown : kHeadlineClose;
        if (headlineTimer >= length) {
            // State 3 wraps to 0, hidden. At most one change happens per step and surplus frames
            // are dropped: with steps of 5 the opening ends at 10, and the shown state still
            // starts from 0.
            headlineState = (headlineState + 1) % 4;
            headlineTimer = 0;
        }
    }
    switch (noticeState) {
    // Opening lasts a single step whatever its length, and the text first steps on the one after.
    case 1:
        noticeState = 2;
        noticeTimer = 0;
        break;
    case 2:
        noticeText.Step(tick);
        noticeTimer += step;
        if (noticeTimer >= kNoticeShown) {
            noticeState = 3;
            noticeTimer = 0;
        }
        break;
    case 3:
        noticeState = 0;
        noticeId = -1;
        break;
    default:
        break;
    }
    // As unsigned, the id -1 is far above 12, so one test covers both ends. A sign released but
    // still held already counts frames here.
    if (!signHidden && static_cast<std::uint32_t>(signId) < kSigns) signFrames += step;
}

void CBattleMessagePanel::ShowSpeaker(std::int32_t speakerId, const char* text, bool voiced, bool keepOpen,
                                      std::int32_t speechId) {
    ReleaseSign();
    speaker.Show(speakerId, text, voiced, keepOpen, speechId, ScriptRunsItsOwn2D());
}

void CBattleMessagePanel::ShowConversation(std::int32_t leftId, std::int32_t rightId, std::uint32_t side,
                                           const char* text, bool keepOpen, bool voiced, std::int32_t speechId) {
    conversation.Show(leftId, rightId, side, text, keepOpen, voiced, speechId);
}

void CBattleMessagePanel::ShowTalk(std::uint32_t kind, std::int32_t talkId, bool asConversation,
                                   std::int32_t nextSpeaker, bool keepTalk) {
    const CTalkFixDataCommon* talk = nullptr;
    switch (kind) {
    case 0: talk = GetBattleScenarioTalk(talkId); break;
    case 1: talk = GetBattleGenericTalk(talkId); break;
    case 2:
    case 3: talk = GetTalkRecord(kind, talkId); break;
    // An unknown kind, like a missing record below, leaves both boxes as they are.
    default: return;
    }
    if (!talk) return;
    const std::int32_t speakerId = talk->GetActiveSpeakerId();
    const std::int32_t left = talk->GetFirstSpeakerId(), right = talk->GetSecondSpeakerId();
    const bool voiced = IsVoicedTalk(talk->GetVoiceId());
    const std::int32_t speech = talk->GetSpeakerParam();
    const char* text = GameTextSet().GetExtraText(kind, talkId);
    // Only a person keeps the box: -1 (no talk follows) would otherwise hold it open,
    // emptied, for good: only the next line or a reset closes a kept box.
    const bool followed = nextSpeaker >= 0 && nextSpeaker <= 99;
    if (asConversation) {
        // The side is 0 when the active speaker is the left one, also when both ids are equal.
        // keepTalk counts only here, not for the speaker box.
        ShowConversation(left, right, left == speakerId ? 0u : 1u, text, followed || keepTalk, voiced, speech);
    } else {
        ShowSpeaker(speakerId, text, voiced, followed && nextSpeaker == speakerId, speech);
    }
}

bool CBattleMessagePanel::IsSpeakerDone() const { return speaker.IsDone(IsTalkVoicePlaying()); }

namespace {

// One line of text at a place, or centred on x when asked; the glyphs past the text
// hidden. Answers the line's width.
float LayoutLine(CPrimSprt* glyphs, const char* text, float x, float y, bool centred) {
    // Hidden before the drawer is checked, so a missing drawer leaves an empty line and not the
    // previous text.
    HideSprites(glyphs, CBattleMessagePanel::kLineGlyphs);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return 0.0f;
    const float glyph[2] = {32.0f, 32.0f};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(text, glyph, 0.0f, extent, 1920.0f);
    const float at[2] = {centred ? x - extent[0] / 2.0f : x, y};
    drawer->Begin(at, glyph, 14, 15);
    drawer->Draw(glyphs, text, CBattleMessagePanel::kLineGlyphs);
    return extent[0];
}

} // namespace

// The strip slides in from the left while opening and out to the right while closing;
// its text rides on it. It stands beside the mini-map's upper part, above the speaker
// box, so it ends a gap short of the map in either of its sizes, both of which reach from
// the map's top (y 76) further down than the strip.
void LayoutHeadlineStrip(CBattleMessagePanel::SHeadlinePrims& prims, const char* text, float slide, float mapLeft) {
    constexpr float kTop = 120.0f, kHeight = 72.0f, kGapToMap = 24.0f;
    const float screen = CBattleMessagePanel::kScreenRight;
    // With the map at 1600 the strip is 1576 wide and its resting text centres on 788; at 1920 or
    // beyond it takes the full screen. A map edge under 24 gives width 0, not a negative one.
    const float width = mapLeft < screen ? std::max(mapLeft - kGapToMap, 0.0f) : screen;
    // Measured in screen widths, not strip widths, so at -1 or 1 the strip lies wholly off the
    // screen however narrow the map makes it.
    const float offset = slide * screen;
    const SpriteDef& def = HudGaugeSpriteDef(15);
    prims.strip.SetSpriteRect(&def, HudGaugeSheet, {offset, kTop}, {width, kHeight});
    ApplyThreeSliceStyle(prims.strip, 34, def);
    prims.strip.SetHidden(!HudGaugeSheet);
    LayoutLine(prims.glyphs, text, width / 2.0f + offset, kTop + 20.0f, true);
}

void CBattleMessagePanel::Draw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (IsSignVisible()) {
        LayoutSign(signSprite, static_cast<std::uint32_t>(signId));
        if (list) list->Add(signSprite);
    }
    if (noticeState != 0 && !ScriptRunsItsOwn2D()) {
        const bool latin = IsLatinScriptLanguage();
        const float pos[2] = {latin ? 608.0f : 672.0f, 732.0f}, size[2] = {latin ? 704.0f : 576.0f, 72.0f};
        noticePrims.frame.SetFrame(pos, size, 43, 3, 1.0f);
        if (list) list->Add(noticePrims, noticeFront ? 1u : CPrimDrawList::kNoLayer);
        // The text while shown or closing; the opening update shows the frame alone.
        if (noticeState != 1) noticeText.Draw();
    }
    if (headlineState != 0) {
        const float t = static_cast<float>(headlineTimer);
        // Timer 2 of the opening gives -0.75, an offset of -1440, and timer 3 of the closing gives
        // 0.75, or 1440 to the right.
        const float slide = headlineState == 1 ? -(1.0f - t / 8.0f) : headlineState == 3 ? t / 4.0f : 0.0f;
        LayoutHeadlineStrip(headlinePrims, headline, slide, mapLeft);
        if (list) list->Add(headlinePrims);
    }
    speaker.Draw();
    conversation.Draw();
}

void CBattleMessagePanel::DrawSpeakerOnly() { speaker.Draw(); }
