#include "game/ui/hud/BattleMessagePanel.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleStop.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/HudText.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

namespace {

bool ScriptRunsItsOwn2D() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && env->IsBattleFlagSet(20);
}

constexpr std::uint32_t kHeadlineOpen = 8, kHeadlineShown = 210, kHeadlineClose = 4;
constexpr std::uint32_t kNoticeShown = 90;

} // namespace

void CBattleMessagePanel::Init() {
    Reset();
    speaker.Reset();
    conversation.Reset();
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
    if (textId == noticeId && noticeState == 2) {
        noticeTimer = 0;
        return;
    }
    noticeId = textId;
    noticeState = 1;
    noticeTimer = 0;
    noticeFront = front ? 1 : 0;
}

void CBattleMessagePanel::ShowSign(std::int32_t id, bool held) {
    signId = id;
    signFrames = 0;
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
            headlineState = (headlineState + 1) % 4;
            headlineTimer = 0;
        }
    }
    switch (noticeState) {
    case 1:
        noticeState = 2;
        noticeTimer = 0;
        break;
    case 2:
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

void CBattleMessagePanel::ShowTalk(std::uint32_t kind, std::int32_t talkId, bool asConversation, std::int32_t unitId,
                                   bool keepTalk) {
    const CTalkFixDataCommon* talk = nullptr;
    switch (kind) {
    case 0: talk = GetBattleScenarioTalk(talkId); break;
    case 1: talk = GetBattleGenericTalk(talkId); break;
    case 2:
    case 3: talk = GetTalkRecord(kind, talkId); break;
    default: return;
    }
    if (!talk) return;
    const std::int32_t speakerId = talk->GetActiveSpeakerId();
    const std::int32_t left = talk->GetFirstSpeakerId(), right = talk->GetSecondSpeakerId();
    const bool voiced = IsVoicedTalk(talk->GetVoiceId());
    const std::int32_t speech = talk->GetSpeakerParam();
    const char* text = GameTextSet().GetExtraText(kind, talkId);
    const bool unitKeeps = unitId <= 99;
    if (asConversation) {
        ShowConversation(left, right, left == speakerId ? 0u : 1u, text, unitKeeps || keepTalk, voiced, speech);
    } else {
        ShowSpeaker(speakerId, text, voiced, unitKeeps && unitId == speakerId, speech);
    }
}

bool CBattleMessagePanel::IsSpeakerDone() const { return speaker.IsDone(IsTalkVoicePlaying()); }

void CBattleMessagePanel::Draw() {
    if (IsSignVisible()) {
        LayoutSign(signSprite, static_cast<std::uint32_t>(signId));
        if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(signSprite);
    }
    speaker.Draw();
    conversation.Draw();
}

void CBattleMessagePanel::DrawSpeakerOnly() { speaker.Draw(); }
