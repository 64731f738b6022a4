#include "tests/game/sound/SoundArchiveFixture.h"

#include "game/data/Archive.h"
#include "game/main/Main.h"
#include "game/data/MusicFixData.h"
#include "game/data/VoiceFixData.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundWorld.h"
#include "game/sound/SoundSettings.h"
#include "game/sound/VoiceManager.h"
#include "game/sound/VoicePlay.h"
#include "platform/snd/MixerKnobs.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "sound/SoundResourceLock.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StreamAudioWriters.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes VoiceWav(std::uint32_t frames) {
    fixtures::WavLayout wav;
    wav.rate = 48000;
    wav.frames = frames;
    return fixtures::BuildWav(wav);
}

// Voice set 1: 0 a tenth of a second, 1 a second, 2 empty, 3 larger than a channel
// buffer. Voice set 0: two voices of a second.
class VoiceArchive : public SoundArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::PackedContainerWriter set1(0);
        set1.Add(VoiceWav(4800)).Add(VoiceWav(48000)).Add(Bytes{}).Add(VoiceWav(110000));
        fixtures::PackedContainerWriter set0(0);
        set0.Add(VoiceWav(48000)).Add(VoiceWav(48000));
        fixtures::LinkDataWriter writer;
        writer.SetRaw(6788, set1.Build());
        writer.SetRaw(6789, set0.Build());
        StartSound(writer);
        m_voices = GetVoiceManager();
        ASSERT_NE(m_voices, nullptr);
    }
    void TearDown() override {
        SetFrameStep(1);
        SoundArchiveFixture::TearDown();
        EXPECT_EQ(GetVoiceManager(), nullptr);
        EXPECT_EQ(GetBattleSoundManager(), nullptr);
    }
    // One frame: the background-read pump, the managers, the library, `passes` mixer passes.
    void Frame(std::uint32_t passes = 1) {
        CBackReadScheduler::Update();
        UpdateSoundManagers();
        fzgl::UpdateSoundAndPresent(nullptr, m_device, nullptr);
        plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(m_device->GetLibraryDevice());
        plat::snd::RunPasses(engine, passes);
        engine->Release();
        plat::SleepMs(1);
    }
    template <class Done>
    bool Frames(Done done, std::uint32_t passes = 1) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            Frame(passes);
        }
        return done();
    }

    CVoiceManager* m_voices = nullptr;
};

TEST_F(VoiceArchive, VoicesThatCannotBeHeldWholeDoNotExistAndBothBusyChannelsRefuse) {
    EXPECT_TRUE(m_voices->VoiceExists(0));
    EXPECT_TRUE(m_voices->VoiceExists(1));
    EXPECT_FALSE(m_voices->VoiceExists(2));  // empty
    EXPECT_FALSE(m_voices->VoiceExists(3));  // 440 044 bytes
    EXPECT_FALSE(m_voices->VoiceExists(4));  // past the group
    EXPECT_FALSE(m_voices->VoiceExists(3265));
    m_voices->SetBackgroundLoading(false);
    EXPECT_EQ(PlayVoiceAuto(1, true, 1.0f, 0.0f, 0.0f, 0), 0);
    EXPECT_EQ(PlayVoiceAuto(1, true, 1.0f, 0.0f, 0.0f, 0), 1);
    EXPECT_EQ(PlayVoiceAuto(0, true, 1.0f, 0.0f, 0.0f, 0), -1);
    EXPECT_FALSE(HasFreeVoiceChannel());
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0) && IsVoicePlaying(1); }, 0));
    EXPECT_TRUE(IsVoicePlayingWithoutPosition(0));
    StopVoice();
    ASSERT_TRUE(Frames([] { return !IsAnyVoicePlaying(); }));
    EXPECT_TRUE(HasFreeVoiceChannel());
}

TEST_F(VoiceArchive, AShortVoiceFromTheBackgroundReadPlaysToItsEndAndFreesItsChannel) {
    const Vector4 at{100, 0, 0, 1};
    EXPECT_EQ(PlayVoiceAtAuto(0, at, nullptr, 1.0f, 0.0f, 0), 0);
    EXPECT_TRUE(IsVoiceChannelBusy(0));
    ASSERT_TRUE(Frames([] { return IsVoicePositioned(0); }, 0));
    EXPECT_FALSE(IsVoiceChannelBusy(0));
    ASSERT_TRUE(Frames([&] { return !IsVoicePlaying(0) && m_voices->GetChannel(0)->id == CVoiceManager::kNoVoice; }));
}

TEST_F(VoiceArchive, AStopWhileLoadingLeavesThePlayerAloneAndDropsTheChannelAfterTheRead) {
    ASSERT_TRUE(PrepareVoiceOnChannel(0, 1));
    StopVoiceChannel(0, 0);
    EXPECT_TRUE(IsVoiceChannelBusy(0));
    EXPECT_EQ(m_voices->GetChannel(0)->id, 1u);
    ASSERT_TRUE(Frames([&] { return m_voices->GetChannel(0)->id == CVoiceManager::kNoVoice; }, 0));
    EXPECT_FALSE(IsVoiceChannelBusy(0));
    for (int i = 0; i < 5; ++i) Frame(0);
    EXPECT_FALSE(IsVoicePlaying(0));
}

TEST_F(VoiceArchive, APlayingVoiceTimesOutAfter1200SixtiethsUnlessPaused) {
    m_voices->SetBackgroundLoading(false);
    SetFrameStep(3);
    ASSERT_TRUE(PlayVoiceAuto(1, false, 1.0f, 0.0f, 0.0f, 0) == 0);
    ASSERT_TRUE(PlayVoiceAuto(1, false, 1.0f, 0.0f, 0.0f, 0) == 1);
    // No mixer passes: the library keeps both voices playing.
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0) && IsVoicePlaying(1); }, 0));
    SetVoicePaused(1, true);
    for (std::uint32_t i = 0; i < 400; ++i) Frame(0);
    // Timed out: the channel is free again for the next voice.
    EXPECT_EQ(m_voices->GetChannel(0)->playTime, CVoiceManager::kPlayTimeLimit);
    EXPECT_EQ(m_voices->GetChannel(0)->id, CVoiceManager::kNoVoice);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
    EXPECT_TRUE(IsVoicePlaying(1));
    EXPECT_LT(m_voices->GetChannel(1)->playTime, 10u);
}

// A run stepped a fixed sixtieth a frame times its voices by the step count: a voice
// asked for is read there and then, starts on the next frame and plays exactly its own
// length in sixtieths, whether the mixer got through it at once (many passes a frame) or
// not at all (none), so a talk waiting on it shows and closes at the same step.
TEST_F(VoiceArchive, AFixedStepRunTimesAVoiceByItsLengthNotByTheMixer) {
    CMain::Instance()->SetFixedFrameStep(true);
    SetVoiceSetOption(1);
    for (const std::uint32_t passes : {0u, 64u}) {
        SCOPED_TRACE(passes);
        // Voice 0 of set 1: 4800 frames at 48 kHz, six sixtieths.
        ASSERT_EQ(PlayVoiceAuto(0, false, 1.0f, 0.0f, 0.0f, 0), 0);
        EXPECT_TRUE(IsVoiceChannelBusy(0));
        Frame(passes);
        EXPECT_FALSE(IsVoiceChannelBusy(0)) << "the voice was read when asked for and started on the next frame";
        EXPECT_EQ(m_voices->GetChannel(0)->length, 6u);
        for (int frame = 1; frame < 6; ++frame) {
            EXPECT_TRUE(IsVoicePlaying(0)) << "after " << frame << " sixtieths";
            Frame(passes);
        }
        EXPECT_FALSE(IsVoicePlaying(0)) << "after its six sixtieths";
        EXPECT_EQ(m_voices->GetChannel(0)->id, CVoiceManager::kNoVoice);
    }
    CMain::Instance()->SetFixedFrameStep(false);
}

TEST_F(VoiceArchive, ReplacingAPlayingVoiceAndSwitchingTheVoiceSetReadTheRightArchive) {
    m_voices->SetBackgroundLoading(false);
    PlayVoiceOnChannel(0, 1, false, 1.0f, 0.0f, 0.0f, 0);
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0); }));
    // Voice 0 over the playing voice 1: from set 0 a second long, from set 1 a tenth.
    SetVoiceSetOption(0);
    PlayVoiceOnChannel(0, 0, false, 1.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(m_voices->GetChannel(0)->size, VoiceWav(48000).size());
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0); }));
    SetVoiceSetOption(1);
    PlayVoiceOnChannel(0, 0, false, 1.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(m_voices->GetChannel(0)->size, VoiceWav(4800).size());
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0); }));
    ASSERT_TRUE(Frames([] { return !IsVoicePlaying(0); }));
}

// A talk waits while a play request has not started, so the request must end: once
// its voice plays, when the voice cannot load, and never for a voice only prepared.
// The talk flag rides on the channel's voice and goes with it.
TEST_F(VoiceArchive, APlayRequestIsPendingUntilItsVoiceStartsAndTheTalkFlagGoesWithTheVoice) {
    EXPECT_FALSE(IsAnyVoiceRequestPending());
    PlayVoiceOnChannel(0, 1, true, 1.0f, 0.0f, 0.0f, 1);
    EXPECT_TRUE(IsAnyVoiceRequestPending());
    SetVoiceChannelTalkFlag(0, true);
    EXPECT_TRUE(IsVoiceChannelTalkFlagSet(0));
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(1));
    ASSERT_TRUE(Frames([] { return IsVoicePlaying(0) && !IsAnyVoiceRequestPending(); }, 0));
    EXPECT_TRUE(IsVoiceChannelTalkFlagSet(0));
    SetVoiceChannelTalkFlag(0, false);
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(0));
    // The next voice on the channel starts without the flag of the one before.
    SetVoiceChannelTalkFlag(0, true);
    m_voices->SetBackgroundLoading(false);
    PlayVoiceOnChannel(0, 0, true, 1.0f, 0.0f, 0.0f, 1);
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(0));
    SetVoiceChannelTalkFlag(0, true);
    // Stopped while it loads: the next update drops the voice and its flag.
    StopVoiceChannel(0, 0);
    Frame(0);
    EXPECT_FALSE(IsAnyVoiceRequestPending());
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(0));
    // An empty voice makes no request; a held voice is none either.
    PlayVoiceOnChannel(0, 2, true, 1.0f, 0.0f, 0.0f, 1);
    EXPECT_FALSE(IsAnyVoiceRequestPending());
    ASSERT_TRUE(PrepareVoiceOnChannel(1, 0));
    EXPECT_FALSE(IsAnyVoiceRequestPending());
    SetVoiceChannelTalkFlag(1, true);
    EXPECT_TRUE(IsVoiceChannelTalkFlagSet(1));
    // No flag on a channel without a voice.
    SetVoiceChannelTalkFlag(0, true);
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(0));
    SetVoiceChannelTalkFlag(2, true);
    EXPECT_FALSE(IsVoiceChannelTalkFlagSet(2));
}

// Stored situation records: 13 little-endian words and the kind.
void SituAddRecord(Bytes& out, std::uint8_t kind, const std::int16_t (&words)[13]) {
    for (std::int16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(w) >> 8));
    }
    out.push_back(kind);
    out.push_back(0);
}

// Speakers 10..22; kind 3: speaker 10 says voice 0, speaker 11 voice 1, the rest
// nothing; kind 4: everybody says voice 1 except speakers 10..12 (voice 0).
class SituVoiceArchive : public VoiceArchive, public ISoundWorld {
protected:
    void SetUp() override {
        VoiceArchive::SetUp();
        Bytes records;
        SituAddRecord(records, 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
        SituAddRecord(records, 3, {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
        SituAddRecord(records, 4, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        CAllSituationVoiceFixData::Create();
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(records.size()), records.data());
        ASSERT_TRUE(CAllSituationVoiceFixData::GetInstance()->ReadAll(ar, false));
        ASSERT_TRUE(CAllSituationVoiceFixData::GetInstance()->BuildTalkerIndex());
        m_voices->SetBackgroundLoading(false);
        SetSoundWorld(this);
    }
    void TearDown() override {
        SetSoundWorld(nullptr);
        CAllSituationVoiceFixData::Destroy();
        CAllBgmFixData::Destroy();
        VoiceArchive::TearDown();
    }
    bool GetBattleFlags(std::uint64_t* out) override {
        *out = battleFlags;
        return inBattle;
    }
    std::uint32_t GetSideSpeakers(std::uint32_t* units, std::int32_t* speakers, std::uint32_t max) override {
        // Twenty voiced units; the first thirteen are speakers 10, 11, 12 in turn.
        for (std::uint32_t i = 0; i < 20 && i < max; ++i) {
            units[i] = 100 + i;
            speakers[i] = i < 13 ? static_cast<std::int32_t>(10 + i % 3) : static_cast<std::int32_t>(13 + i % 9);
        }
        return 20;
    }
    std::int32_t GetUnitActor(std::uint32_t unit) override { return unit == 100 ? 7 : -1; }
    bool GetActorPosition(std::uint32_t actor, Vector4* out) override {
        *out = {300, 0, 400, 0};
        return actor == 7 && actorAlive;
    }
    std::uint32_t PlayingSize() { return m_voices->GetChannel(0)->size; }

    CSituVoiceManager m_situ;
    bool inBattle = false, actorAlive = true;
    std::uint64_t battleFlags = 0;
};

TEST_F(SituVoiceArchive, ASituationSpeaksOnAFreeChannelWithoutPositionUnlessSwitchedOffOrQuiet) {
    m_situ.SetSituationEnabled(3, false);
    m_situ.RequestSituationVoice(3, 10, CSituVoiceManager::kNoUnit, false);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
    m_situ.EnableAllSituations();
    // Speaker 12 has nothing to say in situation 3, speaker 99 is no speaker.
    m_situ.RequestSituationVoice(3, 12, CSituVoiceManager::kNoUnit, false);
    m_situ.RequestSituationVoice(3, 99, CSituVoiceManager::kNoUnit, false);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
    // A battle phase that keeps them quiet, unless forced.
    inBattle = true;
    battleFlags = 0x80000;
    m_situ.RequestSituationVoice(3, 10, CSituVoiceManager::kNoUnit, false);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
    m_situ.RequestSituationVoice(3, 11, CSituVoiceManager::kNoUnit, true);
    EXPECT_EQ(m_voices->GetChannel(0)->id, 1u);
    ASSERT_TRUE(Frames([] { return IsVoicePlayingWithoutPosition(0); }, 0));
}

// The title card and the talk ask for their voices when their texts are done, which is not
// the same step in every language: the pick must leave the fight's shared sequence alone.
TEST_F(SituVoiceArchive, ChoosingAmongVoicesLeavesTheSharedRandomSequenceAlone) {
    inBattle = true;
    SetRandomState(777);
    m_situ.RequestRandomSideSituationVoice(13, 14);
    m_situ.RequestSideSituationVoice(3);
    m_situ.RequestRandomSituationVoice(2, 3, 10, CSituVoiceManager::kNoUnit, true);
    EXPECT_EQ(GetRandomState(), 777u);
}

TEST_F(SituVoiceArchive, NothingSpeaksWhileSpecialMusicPlaysOrIsOnItsWay) {
    Bytes music = {5, 0, 1, 0};  // piece 5 is special
    CAllBgmFixData::Create();
    CArchive ar;
    ar.Open(ArchiveMode::Read, 4, music.data());
    ASSERT_TRUE(CAllBgmFixData::GetInstance()->ReadAll(ar, false));
    RequestBGM(5, 0.4975f, true, false, false, nullptr);
    m_situ.RequestSituationVoice(3, 10, CSituVoiceManager::kNoUnit, true);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
}

TEST_F(SituVoiceArchive, ASideVoiceComesFromOneOfItsFirstThirteenSpeakers) {
    // Whichever is picked, only the first thirteen say voice 0.
    for (int round = 0; round < 8; ++round) {
        m_situ.RequestSideSituationVoice(4);
        EXPECT_EQ(m_voices->GetChannel(0)->id, 0u);
        EXPECT_EQ(PlayingSize(), VoiceWav(4800).size());
        StopVoice();
        ASSERT_TRUE(Frames([] { return !IsAnyVoicePlaying(); }));
    }
}

// The battle's talk line follows no speaker: it is busy while its voice plays and free
// once the voice has ended, so the requests that wait for both lines go on.
TEST_F(SituVoiceArchive, ATalkLineWithoutASpeakerIsFreeOnceItsVoiceEnds) {
    ASSERT_TRUE(CreateBattleSoundManager());
    ASSERT_TRUE(BattleSoundPlayVoice(0));
    EXPECT_TRUE(GetBattleSoundManager()->IsVoiceLine0Busy());
    ASSERT_TRUE(Frames([] {
        UpdateBattleSound();
        return !GetBattleSoundManager()->GetVoiceLine(0).pending;
    }));
    EXPECT_TRUE(GetBattleSoundManager()->IsVoiceLine0Busy()) << "its voice plays";
    EXPECT_FALSE(GetBattleSoundManager()->GetVoiceLine(0).tracked);
    EXPECT_TRUE(Frames([] {
        UpdateBattleSound();
        return !IsVoicePlaying(0) && !GetBattleSoundManager()->IsVoiceLine0Busy();
    }));
}

TEST_F(SituVoiceArchive, InABattleSceneAUnitSpeaksOnTheSecondLineAtItsActorUntilTheActorGoes) {
    ASSERT_TRUE(CreateBattleSoundManager());
    m_situ.RequestSituationVoice(3, 11, 100, false);
    const VoiceChannel* line = m_voices->GetChannel(1);
    EXPECT_EQ(line->id, 1u);
    EXPECT_EQ(line->position.x, 300.0f);
    EXPECT_EQ(line->position.z, 400.0f);
    EXPECT_EQ(m_voices->FindFreeChannel(), 0);
    ASSERT_TRUE(Frames([] {
        UpdateBattleSound();
        return IsVoicePositioned(1) && !GetBattleSoundManager()->GetVoiceLine(1).pending;
    }));
    EXPECT_TRUE(GetBattleSoundManager()->IsVoiceLine1Busy());
    actorAlive = false;
    UpdateBattleSound();
    ASSERT_TRUE(Frames([] {
        UpdateBattleSound();
        return !IsVoicePlaying(1) && !GetBattleSoundManager()->IsVoiceLine1Busy();
    }));
    // Left standing: the managers' end takes it down, and the fixture's end finds every
    // block of the sound allocator given back.
}


// A fixed-step run's voice of each stream form the players read: an Ogg in the library's
// own container, a plain Ogg and a WAV of a fifth of a second, and bytes that are no stream
// at all (the player's slot cannot start them, and their length cannot be read).
class StepTimedStreamForms : public SoundArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::VorbisLayout layout;
        layout.channels = 1;
        layout.rate = 24000;
        layout.frames = 12000;
        const Bytes ogg = fixtures::EncodeVorbis(layout);
        ASSERT_FALSE(ogg.empty());
        fixtures::WavLayout wav;
        wav.rate = 24000;
        wav.frames = 4800;
        fixtures::PackedContainerWriter set(0);
        set.Add(fixtures::WrapFqvs(ogg, {0, 0, 1, 0, 0})).Add(ogg).Add(fixtures::BuildWav(wav)).Add(Bytes(4800, 0x5A));
        fixtures::LinkDataWriter writer;
        writer.SetRaw(6788, set.Build());
        writer.SetRaw(6789, set.Build());
        StartSound(writer);
        CMain::Instance()->SetFixedFrameStep(true);
        m_voices = GetVoiceManager();
        ASSERT_NE(m_voices, nullptr);
    }
    void TearDown() override {
        CMain::Instance()->SetFixedFrameStep(false);
        SoundArchiveFixture::TearDown();
    }
    void Frame() {
        CBackReadScheduler::Update();
        UpdateSoundManagers();
        fzgl::UpdateSoundAndPresent(nullptr, m_device, nullptr);
        plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(m_device->GetLibraryDevice());
        plat::snd::RunPasses(engine, 1);
        engine->Release();
        plat::SleepMs(1);
    }
    CVoiceManager* m_voices = nullptr;
};

// Each form's length comes from its stream: 12000 frames at 24 kHz are 30 sixtieths, 4800
// are 12; the bytes that are no stream give none.
TEST_F(StepTimedStreamForms, EachStreamFormGivesItsLengthAndBytesThatAreNoStreamGiveNone) {
    const std::uint32_t lengths[] = {30, 30, 12, 0};
    for (std::uint32_t id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(m_voices->PlayOnChannel(1, id, false, 1.0f, 0.0f, 0.0f, 0));
        Frame();
        EXPECT_EQ(m_voices->GetChannel(1)->length, lengths[id]);
        m_voices->StopAll();
        Frame();
    }
}

// A voice without a length has no step to end at: it ends as the player's slot says, as
// soon as the slot gives it up, not after the 1200 sixtieths that would hold every talk
// and paragraph waiting on the voice channels for twenty seconds.
TEST_F(StepTimedStreamForms, AVoiceWithoutALengthEndsWhenThePlayersSlotLetsItGo) {
    ASSERT_EQ(PlayVoiceAuto(3, false, 1.0f, 0.0f, 0.0f, 0), 0);
    std::uint32_t frames = 0;
    for (Frame(); IsVoicePlaying(0) && frames < 200; ++frames) Frame();
    EXPECT_FALSE(IsVoicePlaying(0)) << "still playing after " << frames << " frames";
    Frame();
    EXPECT_LT(m_voices->GetChannel(0)->playTime, 60u);
    EXPECT_EQ(m_voices->GetChannel(0)->id, CVoiceManager::kNoVoice);
}

} // namespace
