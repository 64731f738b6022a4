/*
 * Passes what battle paragraphs ask for on to the voice and music functions, the HUD panels, the
 * minimap and the pad manager. The HUD methods fetch their panel at each call and hold no pointer
 * to it, so a request made while the panel is missing is simply dropped. Questions need a fixed
 * answer in that case: a missing message panel counts as shown, finished and idle, whereas a
 * missing party callout counts as not idle. Callers that wait on these answers depend on that
 * difference.
 */
#include "game/battle/scene/HudParagraphPresenter.h"

#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/VoicePlay.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/PartyCallout.h"
#include "game/ui/prim/ScreenFade.h"
#include "sound/MusicRequests.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

namespace {
// Flag, busy test, playing test, interrupt and stop must all use the same channel to speak of the
// same voice.
constexpr std::uint32_t kTalkVoiceChannel = 0;
// The battle music's volume, as the scripts request it too.
constexpr float kBattleMusicVolume = 0.4975f;
} // namespace

bool CHudParagraphPresenter::IsVoiceRequestPending() const { return ::IsAnyVoiceRequestPending(); }
void CHudParagraphPresenter::PlayVoice(std::int32_t voiceId) {
    // A negative id means no voice. It is tested before the cast, which would turn -1 into
    // 4294967295.
    if (voiceId >= 0) (void)BattleSoundPlayVoice(static_cast<std::uint32_t>(voiceId));
}
void CHudParagraphPresenter::SetVoiceTalkFlag(bool on) { ::SetVoiceChannelTalkFlag(kTalkVoiceChannel, on); }
// The leading :: is needed: inside the class the plain name finds this member, which takes no
// channel.
bool CHudParagraphPresenter::IsVoiceChannelBusy() const { return ::IsVoiceChannelBusy(kTalkVoiceChannel); }
bool CHudParagraphPresenter::IsVoicePlaying() const { return ::IsVoicePlaying(kTalkVoiceChannel); }
// Unlike the two tests above, this one asks about every channel, not just the talk channel.
bool CHudParagraphPresenter::IsAnyVoiceActive() const { return ::IsAnyVoicePlaying() || ::IsAnyVoiceChannelBusy(); }
void CHudParagraphPresenter::InterruptVoice() { ::RequestVoiceInterrupt(kTalkVoiceChannel); }
void CHudParagraphPresenter::StopVoice() { ::StopVoiceChannel(kTalkVoiceChannel, 0); }

void CHudParagraphPresenter::ShowTalk(std::uint32_t kind, std::int32_t id, std::uint32_t style, std::int32_t nextSpeaker) {
    // The message log (style 1, while a fight runs) is the speaker box, which closes by
    // itself after its display time; the talk window (style 0) is the conversation box,
    // which waits for the player. The following speaker keeps the box for its next line.
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ShowTalk(kind, id, style == 0, nextSpeaker);
}

bool CHudParagraphPresenter::IsTalkTextShown() const {
    const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    // Either box showing text is enough, from state 2 upwards. Without a panel the answer is true,
    // so a wait for the text cannot hang.
    return !panel || panel->speaker.state >= 2 || panel->conversation.state >= 2;
}

bool CHudParagraphPresenter::IsTalkTextFinished() const {
    const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    // Both boxes have to be done, since a line may have gone to either of them.
    return !panel || (panel->IsSpeakerDone() && panel->IsConversationDone());
}

void CHudParagraphPresenter::ClearTalkText() {
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ClearConversationText();
}

void CHudParagraphPresenter::ResetMessagePanel() {
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->Reset();
}

// The battle messages the paragraphs post are the headline: the talk boxes answer for
// themselves through the talk queue, and the notice box never holds a paragraph.
bool CHudParagraphPresenter::IsMessagePanelIdle() const {
    const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    return !panel || panel->headlineState == 0;
}

bool CHudParagraphPresenter::IsPopupShown() const {
    const CTitleCard* card = CBattle2D::GetTitleCard();
    // Without a card nothing is shown, so a wait for the popup to close ends at once.
    return card != nullptr && card->shown != 0;
}

void CHudParagraphPresenter::OpenPopup(std::int32_t imageA, std::int32_t imageB) {
    // Picture ids come with a base added and the card wants them counted from zero: an id equal to
    // the base becomes 0, and one below it becomes -1.
    if (CTitleCard* card = CBattle2D::GetTitleCard())
        (void)card->ShowTitleCard(imageA >= kPictureABase ? imageA - kPictureABase : -1,
                                  imageB >= kPictureBBase ? imageB - kPictureBBase : -1);
}

void CHudParagraphPresenter::ShowMessage(std::int32_t messageId, const char* text) {
    LogPrintf(GetLog(), "Battle Paragraphs : message %d shown\n", messageId);
    // Null text is shown as an empty headline. The message id goes into the log only; it does not
    // choose the text.
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ShowHeadline(text ? text : "");
}

// A fade's own end state (the screen left dark) is no longer a wait: only the frames
// still to run are.
bool CHudParagraphPresenter::IsScreenFading() const {
    const CScreenFade* fade = GetScreenFade();
    // Only the A count is looked at, and with no fade object the screen counts as not fading.
    return fade != nullptr && fade->GetRemainingA() > 0.0f;
}

void CHudParagraphPresenter::ShowEndPanel(std::uint32_t frames, std::uint8_t outcome) {
    if (CClearTimeBanner* banner = CBattle2D::GetClearTimeBanner()) banner->Show(static_cast<float>(frames), outcome != 0);
}

bool CHudParagraphPresenter::IsPartyCalloutIdle() const {
    const CPartyCallout* callout = CBattle2D::GetPartyCallout();
    // A missing callout is reported as not idle, the opposite of IsMessagePanelIdle.
    return callout != nullptr && callout->active == 0;
}

void CHudParagraphPresenter::StartPartyCallout() {
    if (CPartyCallout* callout = CBattle2D::GetPartyCallout()) callout->StartPartyCallout();
}

void CHudParagraphPresenter::StartObjectiveAnnouncement(bool voice) {
    if (CObjectiveAnnouncement* announcement = CBattle2D::GetObjectiveAnnouncement())
        announcement->StartObjectiveAnnouncement(voice);
}

void CHudParagraphPresenter::AddPing(float x, float z, std::uint32_t unitSlot) {
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->AddPing(x, z, unitSlot);
}

void CHudParagraphPresenter::SetFixedMarker(std::uint32_t slot, float x, float z, std::uint32_t unitSlot) {
    // The names cross here: the presenter's fixed markers are the map's area markers, while the
    // presenter's SetAreaMarker draws the map's point and flag markers. ClearFixedMarker follows
    // the same pairing.
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->SetAreaMarker(slot, x, z, unitSlot);
}

void CHudParagraphPresenter::ClearFixedMarker(std::uint32_t slot) {
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->ClearAreaMarker(slot);
}

void CHudParagraphPresenter::SetAreaMarker(std::uint32_t slot, std::uint32_t kind, float x, float z, std::int32_t value) {
    CBattleMiniMap* map = CBattle2D::GetMiniMap();
    if (map == nullptr) return;
    // Kind 1 ignores the value. Any other kind becomes a flag marker, with the value reduced to 0
    // or 1, so 7 is passed as 1.
    if (kind == 1) map->SetPointMarker(slot, x, z);
    else map->SetFlagMarker(slot, x, z, value != 0 ? 1 : 0);
}

void CHudParagraphPresenter::ClearAreaMarker(std::uint32_t slot) {
    // One call serves both kinds, so the caller need not remember whether the slot held a point or
    // a flag.
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->ClearSymbolMarker(slot);
}

void CHudParagraphPresenter::SetDestination(float x, float z) {
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->SetDestination(x, z);
}

void CHudParagraphPresenter::ClearDestination() {
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->ClearDestination();
}

void CHudParagraphPresenter::ExpandTemporarily() {
    if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->ExpandTemporarily();
}

void CHudParagraphPresenter::RequestBgm(std::int32_t bgm) {
    CBattleSoundManager* sound = GetBattleSoundManager();
    // Without the sound manager no music is requested at all, so what plays and what the manager
    // records do not drift apart. A negative id is ignored and leaves the present music running.
    if (sound == nullptr || bgm < 0) return;
    ::RequestBGM(static_cast<std::uint32_t>(bgm), kBattleMusicVolume, true, false, false, nullptr);
    // Recorded right after the request, so the manager names the same music that was asked for.
    sound->SetCurrentBGM(static_cast<std::uint32_t>(bgm));
}

void CHudParagraphPresenter::StopBgm(std::int32_t fade) {
    ::StopBGM(fade < 0 ? 0u : static_cast<std::uint32_t>(fade));
    // The stop above goes out even without a manager, unlike in RequestBgm; the manager, if there
    // is one, is then told that no music is current.
    if (CBattleSoundManager* sound = GetBattleSoundManager()) sound->SetCurrentBGM(CBattleSoundManager::kNone);
}

void CHudParagraphPresenter::SetPlayInputDisabled(bool disabled) {
    CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    // The pad manager takes "enabled", the reverse of the argument: disabled true is passed on as
    // 0.
    const std::uint8_t on = disabled ? 0 : 1;
    pads->SetActionMapEnabled(on);
    pads->SetGameStickEnabled(on);
    pads->SetAllActionsEnabled(0);
    // The triggers are cleared after the update, so that presses it picks up do not carry over the
    // switch.
    UpdateInput();
    pads->ClearPadTriggers();
}
