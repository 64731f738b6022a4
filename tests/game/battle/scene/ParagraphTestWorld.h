/*
 * Connects a paragraph manager to a presenter whose calls end in plain vectors, counters and flags
 * that a test can preset or read. SetUp installs the battle environment, then creates the manager
 * and hands it the recorder; a test fills the recorder's talks, passes a written file to Load and
 * compares what was recorded. TearDown takes down manager, environment and heap in reverse order,
 * while the fixture's members are still alive.
 */
#pragma once
// The pieces a paragraph test stands on: the system heap, a battle environment, the
// paragraph manager with a recording presenter, and a file built by the fixture writer
// loaded into it.
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphPresenter.h"
#include "game/data/TalkFixData.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/ParagraphFileWriter.h"

#include <map>
#include <string>
#include <vector>

// Talks from a map {id: {next, voice, speaker}}; a panel whose text parts take the
// frames the test sets; what was shown.
class RecordingPresenter : public IParagraphPresenter {
public:
    struct STalk final : CTalkFixDataCommon {
        std::int32_t next = -1, voice = 5000, speaker = 0;
        std::int32_t GetNextTalkId() const override { return next; }
        std::int32_t GetVoiceId() const override { return voice; }
        std::int32_t GetActiveSpeakerId() const override { return speaker; }
        std::int32_t GetFirstSpeakerId() const override { return speaker; }
        std::int32_t GetSecondSpeakerId() const override { return -1; }
        std::int32_t GetSpeakerParam() const override { return 0; }
    };
    // Kinds other than 0 find nothing. The returned pointer aims into the map, whose nodes stay
    // put when further talks are added, so it holds until that entry is erased or the map goes.
    const CTalkFixDataCommon* GetTalk(std::uint32_t kind, std::int32_t id) const override {
        if (kind != 0) return nullptr;
        auto it = talks.find(id);
        return it != talks.end() ? &it->second : nullptr;
    }
    bool IsVoiceRequestPending() const override { return requestPending; }
    bool IsVoiceChannelBusy() const override { return channelBusy; }
    bool IsVoicePlaying() const override { return voicePlaying; }
    void PlayVoice(std::int32_t voiceId) override { voices.push_back(voiceId); }
    void SetVoiceTalkFlag(bool on) override { talkFlags.push_back(on); }
    void InterruptVoice() override { ++interrupts; }
    void StopVoice() override { ++stops; }
    void ShowTalk(std::uint32_t, std::int32_t id, std::uint32_t style, std::int32_t nextSpeaker) override {
        shown.push_back(id);
        styles.push_back(style);
        nextSpeakers.push_back(nextSpeaker);
    }
    bool IsTalkTextShown() const override { return textShown; }
    bool IsTalkTextFinished() const override { return textFinished; }
    void ShowMessage(std::int32_t id, const char* text) override {
        messages.push_back(id);
        messageTexts.push_back(text);
        // Recomputed on each message: with messageHoldsPanel set the panel turns busy until a test
        // sets panelIdle back; without it a message makes the panel idle even if a test had made
        // it busy.
        panelIdle = !messageHoldsPanel;
    }
    bool IsMessagePanelIdle() const override { return panelIdle; }
    void ShowEndPanel(std::uint32_t, std::uint8_t outcome) override { endPanels.push_back(outcome); }
    void SetPlayInputDisabled(bool disabled) override { inputOff.push_back(disabled); }
    void SetMapDisplayMode(std::int32_t mode) override { mapMode = mode; }
    // The other bits keep their value: from mask 5, switching bit 1 on gives 7, and switching bit
    // 0 off then gives 6. The bit must be below 32 for the shift to be defined.
    void SetMapDisplayBit(std::uint32_t bit, bool on) override { mapMask = on ? (mapMask | 1u << bit) : (mapMask & ~(1u << bit)); }
    void ShowBanner(std::int32_t id, std::int32_t) override { banners.push_back(id); }
    // The -1 joins the shown ids in one list, which keeps the order of both: showing 5 and then
    // hiding gives {5, -1}.
    void HideBanner() override { banners.push_back(-1); }
    bool IsPartyCalloutIdle() const override { return calloutIdle; }
    void StartPartyCallout() override { ++callouts; }
    void StartObjectiveAnnouncement(bool voice) override { announcements.push_back(voice); }

    std::map<std::int32_t, STalk> talks;
    bool requestPending = false, channelBusy = false, voicePlaying = false, textShown = true, textFinished = true;
    // A shown message holds the panel (as the HUD's strip does while it is up) until the
    // test lets it go.
    bool messageHoldsPanel = false, panelIdle = true;
    std::vector<std::int32_t> voices, shown, nextSpeakers, messages, endPanels, banners;
    std::int32_t mapMode = 99;
    std::uint32_t mapMask = 0;
    std::vector<std::uint32_t> styles;
    std::vector<std::string> messageTexts;
    std::vector<bool> inputOff, announcements, talkFlags;
    int interrupts = 0, stops = 0, callouts = 0;
    bool calloutIdle = true;
};

class ParagraphTestWorld : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        env_.Reset();
        CBattleEnv::SetInstance(&env_);
        CParagraphManager::Create();
        // A failure here returns from this SetUp alone; a derived SetUp that called it runs on.
        ASSERT_NE(CParagraphManager::GetInstance(), nullptr);
        manager().SetPresenter(&presenter_);
    }
    void TearDown() override {
        CParagraphManager::Destroy();
        CBattleEnv::SetInstance(nullptr);
        SystemHeapTest::TearDown();
    }
    static CParagraphManager& manager() { return *CParagraphManager::GetInstance(); }
    // Loads the writer's file; the words live in the test for the battle's length.
    std::uint32_t Load(const fixtures::ParagraphFileWriter& writer) {
        EXPECT_TRUE(writer.IsValid());
        const fixtures::Bytes bytes = writer.Build();
        // Kept in the member because the loader gets a pointer into it; a second Load replaces the
        // words of the first. The size passed along is in bytes, not words.
        file_ = fixtures::ParagraphFileWriter::ToWords(bytes);
        return manager().LoadParagraphs(file_.data(), bytes.size());
    }

    CBattleEnv env_;
    RecordingPresenter presenter_;
    std::vector<std::int32_t> file_;
};
