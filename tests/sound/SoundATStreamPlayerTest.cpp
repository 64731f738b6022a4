#include "SoundTestRig.h"

#include "engine/core/ByteArrayInputStream.h"
#include "platform/Thread.h"
#include "sound/SoundATStreamEngine.h"
#include "sound/SoundATStreamPlayer.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamset.h"
#include "tools/fixtures/StreamAudioWriters.h"
#include "tools/wavebank/StreamsetWriter.h"

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stream set in memory: a WAV, then two heads of the refused format (version
// bytes 3 and 2), then one of the other refused magic.
class SoundATPlayerRig : public soundtest::SoundFileSystemRig {
protected:
    void SetUp() override {
        fzgl::CSoundATStreamEngine::SetManualPasses(true);
        fzgl::CSoundATStreamPlayer::SetManualSteps(true);
        SoundFileSystemRig::SetUp();
        fixtures::WavLayout wav;
        wav.rate = 48000;
        wav.frames = 48000;
        auto head = [](const char* magic, std::uint8_t version) {
            Bytes b(96, 0);
            std::memcpy(b.data(), magic, 4);
            b[15] = version;
            return b;
        };
        setImage = fixtures::BuildStreamset({fixtures::BuildWav(wav), head("ATSP", 3), head("ATSP", 2), head("ATSL", 1)});
        fzgl::CByteArrayInputStream stream;
        stream.Attach(setImage.data(), 0, setImage.size());
        set = device->CreateStreamsetInMemory(&stream, nullptr);
        ASSERT_NE(set, nullptr);
        fzgl::ATStreamPlayerDesc desc;
        desc.device = device;
        desc.headBytes = 0;
        player = fzgl::CSoundATStreamPlayer::Create(desc, &allocator);
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        if (player) fzgl::ReleaseRefLocked(player);
        if (set) fzgl::ReleaseRefLocked(set);
        SoundFileSystemRig::TearDown();
        fzgl::CSoundATStreamEngine::SetManualPasses(false);
        fzgl::CSoundATStreamPlayer::SetManualSteps(false);
    }
    Bytes setImage;
    fzgl::CSoundStreamset* set = nullptr;
    fzgl::CSoundATStreamPlayer* player = nullptr;
};

TEST_F(SoundATPlayerRig, RefusedHeadsEndTheRequestWithoutPlayingWhateverTheirVersionByte) {
    for (std::uint32_t index : {1u, 2u, 3u}) {
        EXPECT_EQ(player->Play(set, index, false, 5), 1);
        EXPECT_EQ(player->GetState(), 3u);
        player->Step(100);
        EXPECT_EQ(player->GetState(), 0u) << index;  // idle again
        EXPECT_EQ(player->CheckHead(set, set->GetStreamOffset(index)), 0xFFFFFFFFu);
        EXPECT_TRUE(player->GetEngine()->IsIdle());
    }
    EXPECT_EQ(player->CheckHead(set, set->GetStreamOffset(0)), 0u);
    EXPECT_EQ(player->CheckHead(set, static_cast<std::uint32_t>(setImage.size()) - 10), 0xFFFFFFFFu);
    EXPECT_EQ(set->m_refCount, 1u);
}

TEST_F(SoundATPlayerRig, RequestsRefuseBadListsAndLongFadesAndFoldTimelessChanges) {
    fzsl::SStreamChannelPair twice[2] = {{1, 0.5f}, {1, 0.4f}};
    fzsl::SStreamChannelPair seventh[1] = {{6, 0.5f}};
    fzgl::ATPlayRecord record;
    record.play.pairCount = 2;
    record.play.pairs = twice;
    EXPECT_EQ(player->Play(set, 0, &record, 0), -5);
    record.play.pairCount = 1;
    record.play.pairs = seventh;
    EXPECT_EQ(player->Play(set, 0, &record, 0), -5);
    EXPECT_EQ(player->CommandBits(), 0u);

    EXPECT_FALSE(player->SetVolume(0.5f, 30001));
    EXPECT_FALSE(player->Stop(30001, 0, 0));
    EXPECT_FALSE(player->Pause(30001));
    EXPECT_FALSE(player->SetFloatParam(1.5f));

    // Output 4 with a time: stored, but no command and nothing at the next play.
    EXPECT_TRUE(player->SetOutputVolume(4, 0.25f, 500));
    EXPECT_TRUE(player->Pause(0));
    EXPECT_TRUE(player->SetVolume(0.5f, 0));
    EXPECT_EQ(player->Play(set, 0, false, 9), 1);
    EXPECT_EQ(player->PendingRecord().pairCount, 0u);
    EXPECT_FLOAT_EQ(player->PendingRecord().volume, 0.5f);
    // Output 4 at time 0 while a request is pending joins its list.
    EXPECT_TRUE(player->SetOutputVolume(4, 0.75f, 0));
    ASSERT_EQ(player->PendingRecord().pairCount, 1u);
    EXPECT_EQ(player->PendingRecord().pairs[0].channel, 4u);
    EXPECT_FLOAT_EQ(player->PendingRecord().pairs[0].volume, 0.75f);
    // A pause before the play makes the pending request start paused.
    EXPECT_TRUE(player->Pause(0));
    fzsl::SStreamChannelStatus status;
    ASSERT_TRUE(player->GetStatus(&status));
    EXPECT_EQ(status.status, 11u);
    EXPECT_EQ(player->GetState(), 11u);
    EXPECT_EQ(set->m_refCount, 2u);  // the pending request's
    EXPECT_TRUE(player->Stop(0, 0, 0));
    EXPECT_EQ(set->m_refCount, 1u);
}

TEST_F(SoundATPlayerRig, APlayedStreamRunsOnABorrowedChannelAndAReplacementHandsItBack) {
    EXPECT_EQ(player->Play(set, 0, false, 1), 1);
    std::uint32_t now = 500;
    EXPECT_EQ(player->Step(now), 0u);  // head read, channel borrowed, start posted
    EXPECT_EQ(player->GetEngine()->AcquireChannel(), nullptr);  // the player holds it
    ASSERT_TRUE(Drive([&] { return (player->GetState() & 0x3) == 0x1; }));
    EXPECT_EQ(player->GetUserWord(), 1u);
    // A fade of output 2 over 300 ms runs on the thread's clock.
    EXPECT_TRUE(player->SetOutputVolume(2, 0.0f, 300));
    EXPECT_EQ(player->Step(now += 10), 10u);  // begun
    EXPECT_EQ(player->Step(now += 150), 10u);  // running
    EXPECT_EQ(player->Step(now += 200), 50u);  // done, nothing running
    // A second play with a hand-over time: the old stream fades on the engine.
    fzgl::ATPlayRecord next;
    next.handOverMs = 400;
    EXPECT_EQ(player->Play(set, 0, &next, 2), 1);
    EXPECT_EQ(player->Step(now += 10), 0u);
    // The caller's, the pending request's, the fading channel's, and the one the
    // library's readers hold while the set's file is in use.
    EXPECT_EQ(set->m_refCount, 4u);
    EXPECT_EQ(player->Step(now += 10), 0u);  // the new request borrows the other channel
    ASSERT_TRUE(Drive([&] { return (player->GetState() & 0x3) == 0x1; }));
}

TEST(SoundATPlayerParts, FadersFollowTheirCurvesAndFreezeWhereTheyStand) {
    const struct {
        std::uint32_t kind;
        float v, out;
    } curves[] = {{1, 0.25f, 0.25f}, {2, 1.0f / 3.0f, 0.5f}, {3, 0.5f, 0.25f}, {4, 0.5f, 0.5f}, {4, 0.0f, 0.0f},
                  {9, 0.7f, 0.7f}};
    for (const auto& c : curves) EXPECT_NEAR(fzgl::ATFader::Curve(c.kind, c.v), c.out, 1e-6f) << c.kind;
    fzgl::ATFader f;
    f.Start(100, 0.0f, 1.0f, 1);
    EXPECT_FALSE(f.Step(10));  // waiting until begun
    f.Begin(1000);
    EXPECT_TRUE(f.Step(1025));
    EXPECT_FLOAT_EQ(f.output, 0.25f);
    f.Freeze(1050);
    EXPECT_FLOAT_EQ(f.from, 0.5f);
    EXPECT_EQ(f.duration, 50u);
    EXPECT_TRUE(f.waiting);
    f.Begin(2000);
    EXPECT_TRUE(f.Step(2050));
    EXPECT_FLOAT_EQ(f.output, 1.0f);
    EXPECT_FALSE(f.Running());
}

TEST(SoundATPlayerParts, HeadWordsTurnFromBigEndianAndTheRandomSequenceIsTheClassicOne) {
    std::uint32_t head[16] = {};
    head[0] = 0x50535441;  // magic, never turned
    head[3] = 0x00000201;  // version 1.2.0.0 stored big-endian
    head[9] = 0x78563412;
    head[13] = 0x01000000;
    std::uint32_t versioned[16];
    std::memcpy(versioned, head, sizeof head);
    fzgl::CSoundATStreamPlayer::SwapHeadWordsVersioned(versioned);
    EXPECT_EQ(versioned[0], 0x50535441u);
    EXPECT_EQ(versioned[3], 0x01020000u);
    EXPECT_EQ(versioned[9], 0x12345678u);
    EXPECT_EQ(versioned[13], 0x01000000u);  // beyond word 9: untouched
    EXPECT_EQ(fzgl::CSoundATStreamPlayer::GetHeadWord9(versioned), 0x12345678u);
    fzgl::CSoundATStreamPlayer::SwapHeadWords(head);
    EXPECT_EQ(head[13], 1u);
    head[3] = 0x01010000;
    EXPECT_EQ(fzgl::CSoundATStreamPlayer::GetHeadWord9(head), 0u);
}

TEST_F(SoundATPlayerRig, TheOwnGeneratorAndTheLookupTable) {
    player->SetRandomSeed(1);
    EXPECT_EQ(player->Random(), 16838u);
    EXPECT_EQ(player->Random(), 5758u);
    fzgl::ATLookupRecord* table = player->GetLookupTable();
    table[1] = {7, 1, 0, 42, 0};
    table[0] = {7, 2, 0, 41, 0};
    EXPECT_EQ(player->FindEntry(7), 42u);
    EXPECT_EQ(player->FindEntry(0), 0xFFFFFFFFu);
    EXPECT_EQ(player->FindEntry(8), 0xFFFFFFFFu);
}

} // namespace
