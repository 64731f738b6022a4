#pragma once
// What the paragraphs and the talk queue show and play: the battle HUD's message panel,
// popup, end panel, banner and markers, the voice channel and the music. The scene
// installs the HUD's and the sound's answers when they stand; until then every call
// gets the neutral answer written here (nothing shown, nothing playing, a talk text
// that shows and finishes at once), so a battle runs its rules without a screen.
#include <cstdint>

class CTalkFixDataCommon;

class IParagraphPresenter {
public:
    virtual ~IParagraphPresenter() = default;

    // Talk records of the four talk tables, in the copy of the game's language.
    virtual const CTalkFixDataCommon* GetTalk(std::uint32_t kind, std::int32_t id) const;

    // Voice channel 0 and the voice manager.
    virtual bool IsVoiceRequestPending() const { return false; }
    virtual bool IsVoiceChannelBusy() const { return false; }
    virtual bool IsVoicePlaying() const { return false; }
    virtual bool IsAnyVoiceActive() const { return false; }
    virtual void PlayVoice(std::int32_t /*voiceId*/) {}
    virtual void SetVoiceTalkFlag(bool /*on*/) {}
    virtual void InterruptVoice() {}
    virtual void StopVoice() {}

    // The message panel: a talk shown in the talk window (style 0) or the message log
    // (style 1), with the speaker of the talk after it; whether one of its two text
    // parts has shown its text, and whether both have finished.
    virtual void ShowTalk(std::uint32_t /*kind*/, std::int32_t /*id*/, std::uint32_t /*style*/, std::int32_t /*nextSpeaker*/) {}
    virtual bool IsTalkTextShown() const { return true; }
    virtual bool IsTalkTextFinished() const { return true; }
    virtual void ClearTalkText() {}
    virtual void ResetMessagePanel() {}
    virtual bool IsMessagePanelIdle() const { return true; }
    // A battle message, its text already formatted.
    virtual void ShowMessage(std::int32_t /*messageId*/, const char* /*text*/) {}

    virtual bool IsPopupShown() const { return false; }
    virtual void OpenPopup(std::int32_t /*imageA*/, std::int32_t /*imageB*/) {}
    virtual bool IsScreenFading() const { return false; }
    virtual void ShowEndPanel(std::uint32_t /*frames*/, std::uint8_t /*outcome*/) {}
    virtual void ShowBanner(std::int32_t /*textId*/, std::int32_t /*flag*/) {}
    virtual void HideBanner() {}

    // The battle map's display mode and the bits of its display mask.
    virtual void SetMapDisplayMode(std::int32_t /*mode*/) {}
    virtual void SetMapDisplayBit(std::uint32_t /*bit*/, bool /*on*/) {}

    // The map's fixed markers 0..15 and area markers 0..15 (kind 1 plain, kind 0 with
    // a value).
    virtual void SetFixedMarker(std::uint32_t /*slot*/, float /*x*/, float /*z*/, std::uint32_t /*unitSlot*/) {}
    virtual void ClearFixedMarker(std::uint32_t /*slot*/) {}
    virtual void SetAreaMarker(std::uint32_t /*slot*/, std::uint32_t /*kind*/, float /*x*/, float /*z*/, std::int32_t /*value*/) {}
    virtual void ClearAreaMarker(std::uint32_t /*slot*/) {}

    // The party's callout of the members whose level change is pending, before it
    // applies (the callout keeps itself to one at a time). The changes wait while there
    // is no callout or it is still showing the last ones.
    virtual bool IsPartyCalloutIdle() const { return false; }
    virtual void StartPartyCallout() {}
    // One of the field's objectives is complete: its announcement, with a spoken line
    // when asked.
    virtual void StartObjectiveAnnouncement(bool /*voice*/) {}

    // The mini-map's ping, destination pin and temporary expansion.
    virtual void AddPing(float /*x*/, float /*z*/, std::uint32_t /*unitSlot*/) {}
    virtual void SetDestination(float /*x*/, float /*z*/) {}
    virtual void ClearDestination() {}
    virtual void ExpandTemporarily() {}

    virtual void RequestBgm(std::int32_t /*bgm*/) {}
    virtual void StopBgm(std::int32_t /*fade*/) {}
    // The end of play: the pad's action map off (or on again) and its queued input
    // flushed.
    virtual void SetPlayInputDisabled(bool /*disabled*/) {}
};

// The neutral answers, for a manager or queue with no presenter installed.
IParagraphPresenter& GetNeutralParagraphPresenter();
