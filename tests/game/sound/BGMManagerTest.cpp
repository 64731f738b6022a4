/*
 * Tests the music side of the sound system in three steps: how a music id becomes a file path,
 * what the free functions answer while no manager exists, and how a live manager carries requests
 * through to playing streams. For the last, a fixture writes small Vorbis streamsets into the
 * rig's folder before it starts the sound managers. Requests finish partly on another thread, so a
 * test steps whole frames until a condition holds instead of counting on a fixed frame. What a
 * call must do at once is checked before the next frame runs.
 */
#include "tests/sound/SoundTestRig.h"

#include "game/sound/BGMManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundManager.h"
#include "sound/MusicRequests.h"
#include "sound/SoundStreamPlayer.h"
#include "tools/fixtures/StreamAudioWriters.h"
#include "tools/wavebank/StreamsetWriter.h"

#include <sys/stat.h>

namespace {

TEST(BGMPaths, MusicIdsNameTheirFiles) {
    struct Case {
        std::uint32_t id;
        const char* path;  // null: no file
    } cases[] = {
        {0, "./bgm/bgm000.g1l"},
        {7, "./bgm/bgm007.g1l"},
        {99, "./bgm/bgm099.g1l"},
        {103, "./mdat/sound/bgm000.g1l"},
        {109, "./mdat/sound/bgm001.g1l"},
        {110, "./mdat/sound/bgm049.g1l"},
        {152, "./mdat/sound/bgm048.g1l"},
        {180, "./mdat/sound_WEST/bgm049.g1l"},
        {100, nullptr},
        {102, nullptr},
        {153, nullptr},
        {169, nullptr},
        {172, nullptr},
        {223, nullptr},
    };
    // The path starts as "untouched" and the option as 9, so a refused id has to leave the buffer
    // alone and still clear the option.
    for (const Case& c : cases) {
        char path[64] = "untouched";
        std::uint64_t option = 9;
        EXPECT_EQ(GetMusicFilePath(c.id, path, sizeof path, &option), c.path != nullptr) << c.id;
        EXPECT_STREQ(path, c.path ? c.path : "untouched") << c.id;
        EXPECT_EQ(option, 0u);
    }
    char digits[8];
    // Asking for nine digits gives only five, the lowest ones, so 123456 loses its leading 1. A
    // count of three pads 7 with zeros.
    FormatDecimalDigits(digits, 123456, 9);
    EXPECT_STREQ(digits, "23456");
    FormatDecimalDigits(digits, 7, 3);
    EXPECT_STREQ(digits, "007");
}

TEST(BGMPaths, FreeFunctionsWithoutAManagerAnswerNothing) {
    // The manager is a global, so these answers hold only if an earlier test has not left one
    // behind.
    ASSERT_EQ(GetBGMManager(), nullptr);
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    EXPECT_FALSE(IsBGMPlaying());
    EXPECT_FALSE(IsValidBGMId(5));
    // Zero could not stand for "no target", because it is a real id, the one of bgm000.
    EXPECT_EQ(GetTargetBGMId(), 0xFFFFFFFFu);
    EXPECT_EQ(GetBGMVolume(), kNormalBGMVolume);
    EXPECT_EQ(GetBGMVolumeFactor(5), nullptr);
    EXPECT_EQ(GetBGMPosition(), 0u);
}

// Music files 0 (the head), 5 and 6 in the rig's working folder: 5 loops for two
// seconds, 6 plays a tenth of a second once.
class BGMManagerDevice : public soundtest::SoundFileSystemRig {
protected:
    void SetUp() override {
        SoundFileSystemRig::SetUp();
        ASSERT_EQ(mkdir((m_folder + "/bgm").c_str(), 0755), 0);
        // At 48000 frames a second, 96000 frames last two seconds and 4800 a tenth. All three
        // files carry the LOOP tag, 6 included; a test that wants 6 to end passes false as the
        // request's third argument.
        for (auto [id, frames] : {std::pair{0u, 4800u}, std::pair{5u, 96000u}, std::pair{6u, 4800u}}) {
            fixtures::VorbisLayout layout;
            layout.frames = frames;
            layout.comments = {"LOOP=0"};
            const fixtures::Bytes file = fixtures::BuildStreamset({fixtures::EncodeVorbis(layout)});
            char name[32];
            std::snprintf(name, sizeof name, "/bgm/bgm%03u.g1l", id);
            m_files.push_back(m_folder + name);
            std::ofstream out(m_files.back(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        // The managers start only once the files are on disk, so a start never meets a
        // half-written one.
        ASSERT_TRUE(InitSoundManagers());
        ASSERT_TRUE(LoadSoundData());
        m_manager = GetBGMManager();
        ASSERT_NE(m_manager, nullptr);
    }
    void TearDown() override {
        // The managers end first, while the files and the rig's device still exist.
        TermSoundManagers();
        EXPECT_EQ(GetBGMManager(), nullptr);
        // A folder can be removed only when it is empty, so its files go before it.
        for (const std::string& f : m_files) std::remove(f.c_str());
        std::remove((m_folder + "/bgm").c_str());
        SoundFileSystemRig::TearDown();
    }
    // One game frame: the managers' update, the library's frame, one mixer pass.
    void Frame() {
        UpdateSoundManagers();
        fzgl::UpdateSoundAndPresent(nullptr, device, nullptr);
        Passes(device, 1);
        // The pause lets the start thread run between frames.
        plat::SleepMs(1);
    }
    template <class Done>
    bool Frames(Done done) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // limit of 3000 turns a start that never comes into a failed test instead of a hang.
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Takes a player index so that a displaced player can be watched while another one is current.
    float StreamVolume(std::uint32_t player) {
        fzsl::SStreamChannelStatus status;
        EXPECT_TRUE(m_manager->GetPlayer(player)->GetStatus(&status));
        return status.stream;
    }

    std::vector<std::string> m_files;
    CBGMManager* m_manager = nullptr;
};

TEST_F(BGMManagerDevice, ARequestStartsOnTheStartThreadAndTheSameIdOnlyChangesTheVolume) {
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    EXPECT_EQ(GetTargetBGMId(), 5u);
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 5; }));
    const std::uint32_t player = m_manager->GetCurrentPlayerIndex();
    EXPECT_FLOAT_EQ(GetBGMVolume(), kNormalBGMVolume);
    // The position has to pass 50 before the second request; a piece that started over would then
    // fail the same check after it.
    ASSERT_TRUE(Frames([&] { return GetBGMPosition() > 50; }));
    // Again with a new volume: the same piece goes on, its volume moves.
    RequestBGM(5, 0.25f, true, false, false, nullptr);
    EXPECT_EQ(m_manager->GetCurrentPlayerIndex(), player);
    EXPECT_FALSE(m_manager->IsStartPending());
    EXPECT_FLOAT_EQ(GetBGMVolume(), 0.25f);
    Frame();
    EXPECT_GT(GetBGMPosition(), 50u);
    EXPECT_EQ(GetCurrentBGMId(), 5u);
    // The system layer's stop reaches the manager: 1000 ms is 60 + 30 sixtieths.
    StopBGM(1000);
    EXPECT_EQ(m_manager->GetStopCountdown(), 90u);
    // The id is given up at once while the countdown still runs, so the end of the sound has to be
    // waited for separately.
    EXPECT_EQ(GetCurrentBGMId(), kNoMusic);
    ASSERT_TRUE(Frames([&] { return !IsBGMPlaying(); }));
}

TEST_F(BGMManagerDevice, ARequestQueuedDuringAStartFollowsTheLoopingPiece) {
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    Frame();
    // Whatever the thread has done by now, 6 is what the manager heads for.
    RequestBGM(6, kNormalBGMVolume, false, false, false, nullptr);
    EXPECT_EQ(GetTargetBGMId(), 6u);
    // Piece 5 was asked to loop and would not end by itself, so reaching 6 means the manager ended
    // it.
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 6; }));
    // 6 plays once and ends; nothing follows.
    ASSERT_TRUE(Frames([&] { return GetCurrentBGMId() == kNoMusic && !IsBGMPlaying(); }));
}

TEST_F(BGMManagerDevice, TwoRequestsInOneFrameFromSilenceStartTheSecond) {
    RequestBGM(6, kNormalBGMVolume, true, false, false, nullptr);
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 5; }));
    // Thirty more frames give the replaced request for 6 time to show up late, which it must not.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(GetCurrentBGMId(), 5u);
}

TEST_F(BGMManagerDevice, AnInterruptingPieceSilencesTheCurrentOneWhichComesBackAfterIt) {
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 5; }));
    // The start's own one-sixtieth fade settles first.
    for (int i = 0; i < 3; ++i) Frame();
    const std::uint32_t first = m_manager->GetCurrentPlayerIndex();
    BGMPlayParams params;
    params.fadeOutMs = 100;
    // The third argument makes 6 play once; its end is what brings the state back to kNormal and
    // the first player back.
    RequestBGM(6, kNormalBGMVolume, false, false, true, &params);
    EXPECT_EQ(m_manager->GetState(), CBGMManager::kFadingForInterrupt);
    ASSERT_TRUE(Frames([&] { return m_manager->GetState() == CBGMManager::kInterrupting; }));
    EXPECT_NE(m_manager->GetCurrentPlayerIndex(), first);
    // The displaced piece keeps playing, silent.
    EXPECT_LE(StreamVolume(first), 0.0f);
    ASSERT_TRUE(Frames([&] { return m_manager->GetState() == CBGMManager::kNormal; }));
    EXPECT_EQ(m_manager->GetCurrentPlayerIndex(), first);
    EXPECT_EQ(GetCurrentBGMId(), 5u);
    EXPECT_TRUE(IsBGMPlaying());
    // Back over 1000 ms.
    ASSERT_TRUE(Frames([&] { return StreamVolume(first) >= kNormalBGMVolume * 0.99f; }));
}

TEST_F(BGMManagerDevice, ACrossFadeStartsAtOnceOnTheOtherPlayer) {
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 5; }));
    const std::uint32_t first = m_manager->GetCurrentPlayerIndex();
    RequestBGM(6, kNormalBGMVolume, true, true, false, nullptr);
    // No frame runs between the request and these checks, so the player and the id have to change
    // inside the call itself.
    EXPECT_NE(m_manager->GetCurrentPlayerIndex(), first);
    EXPECT_EQ(GetCurrentBGMId(), 6u);
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying(); }));
}

TEST_F(BGMManagerDevice, AMissingFileLeavesThePlayerSilentAndLaterRequestsGoOn) {
    // Id 7 has a valid path, but the fixture writes no such file, so it is the opening that fails.
    RequestBGM(7, kNormalBGMVolume, true, false, false, nullptr);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(IsBGMPlaying());
    RequestBGM(5, kNormalBGMVolume, true, false, false, nullptr);
    // A failed start must not stay pending, or this request would wait behind it for good.
    ASSERT_TRUE(Frames([&] { return IsBGMPlaying() && GetCurrentBGMId() == 5; }));
}

} // namespace
