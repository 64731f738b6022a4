#pragma once
// The battle HUD's answers to the paragraphs and the talk queue: talks into the
// message panel (the talk window as the speaker box, the message log style as the
// conversation box), battle messages as the headline, the clear-time banner, the party
// callout, the objective announcement, and the
// mini-map's pings, markers, destination pin and expansion; voice channel 0, which a
// talk's voice is started on, waited for, interrupted and stopped; the voices and the
// screen fade the paragraphs wait for; the battle music; the pad's input at the end of
// play. The banner and the battle map's display state keep the neutral answers: the
// message panel shows no banner and the battle keeps no map display state.
#include "game/battle/scene/ParagraphPresenter.h"

class CHudParagraphPresenter final : public IParagraphPresenter {
public:
    // Voice channel 0, which talks speak on.
    bool IsVoiceRequestPending() const override;
    bool IsVoiceChannelBusy() const override;
    bool IsVoicePlaying() const override;
    // Any voice playing, or any voice channel busy.
    bool IsAnyVoiceActive() const override;
    // The battle's voice line on channel 0.
    void PlayVoice(std::int32_t voiceId) override;
    void SetVoiceTalkFlag(bool on) override;
    void InterruptVoice() override;
    // At once, without a fade.
    void StopVoice() override;

    void ShowTalk(std::uint32_t kind, std::int32_t id, std::uint32_t style, std::int32_t nextSpeaker) override;
    // One of the two talk boxes has its text up.
    bool IsTalkTextShown() const override;
    // Both boxes are hidden, closing, or done with their text.
    bool IsTalkTextFinished() const override;
    void ClearTalkText() override;
    void ResetMessagePanel() override;
    // No battle message (the headline) is up.
    bool IsMessagePanelIdle() const override;
    void ShowMessage(std::int32_t messageId, const char* text) override;
    // The HUD's modal card is its title card: the paragraphs wait while it stands, and
    // their card command opens it with the scenario pictures A (50 + id) and B (150 + id).
    bool IsPopupShown() const override;
    void OpenPopup(std::int32_t imageA, std::int32_t imageB) override;

    // The main fade (channel A) still has frames to run.
    bool IsScreenFading() const override;

    // The clear-time banner with the battle's frames; a non-zero outcome is a record.
    void ShowEndPanel(std::uint32_t frames, std::uint8_t outcome) override;

    bool IsPartyCalloutIdle() const override;
    void StartPartyCallout() override;
    void StartObjectiveAnnouncement(bool voice) override;

    void AddPing(float x, float z, std::uint32_t unitSlot) override;
    // The fixed markers are the mini-map's 16 unit-following area markers; the
    // paragraphs' area markers are its 16 symbol markers, kind 1 a point and kind 0 a
    // flag whose style is whether it carries a value.
    void SetFixedMarker(std::uint32_t slot, float x, float z, std::uint32_t unitSlot) override;
    void ClearFixedMarker(std::uint32_t slot) override;
    void SetAreaMarker(std::uint32_t slot, std::uint32_t kind, float x, float z, std::int32_t value) override;
    void ClearAreaMarker(std::uint32_t slot) override;
    void SetDestination(float x, float z) override;
    void ClearDestination() override;
    void ExpandTemporarily() override;

    // Played through the music manager while the battle's sound stands, and kept as the
    // battle's current music (none once stopped).
    void RequestBgm(std::int32_t bgm) override;
    void StopBgm(std::int32_t fade) override;

    // The action map and the game stick off (or on again); every action stays off
    // until the scene gives the input back, and what was pressed before is dropped.
    void SetPlayInputDisabled(bool disabled) override;
};
