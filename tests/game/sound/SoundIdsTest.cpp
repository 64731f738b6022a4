/*
 * Checks the number schemes of the sound code and how its functions answer with no manager
 * running. The first cases are plain arithmetic: ids to categories, voice banks and timers, blocks
 * to slots and files, settings to gains. The later ones use SoundDeviceRig to call the play
 * functions without managers, to watch which ids the menu sounds ask for, and to test audibility
 * on a local CSoundManager. Volume settings, hooks and the observer are shared state, so the cases
 * that change them put them back.
 */
#include "game/sound/SEManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/SoundSettings.h"
#include "sound/SoundEffects.h"
#include "sound/SoundVolumes.h"

#include "tests/sound/SoundTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using soundtest::SoundDeviceRig;

TEST(SoundIdsTest, CategoriesAndVoiceIdsConvertBothWays) {
    struct Case {
        std::uint32_t id;
        std::int32_t category;
        std::uint8_t index;
    };
    // Categories 0 to 13 hold 128 ids each, so 261 is 2 * 128 + 5. Voice ids start at 14 * 128 =
    // 1792 and all fall in category 14, where the index is the place within a bank of 256 and the
    // bank itself is lost: 2000 - 1792 = 208.
    for (const Case& c : {Case{0, 0, 0}, Case{261, 2, 5}, Case{1791, 13, 127}, Case{2000, 14, 208},
                          Case{1800, 14, 8}, Case{78591, 14, 255}, Case{78592, -1, 0}}) {
        SoundCategoryRef ref;
        SoundIdToCategory(&ref, c.id);
        EXPECT_EQ(ref.category, c.category) << c.id;
        EXPECT_EQ(ref.index, c.index) << c.id;
    }
    EXPECT_EQ(SoundIdFromCategory(SoundCategoryRef{2, 5}), 261u);
    EXPECT_EQ(SoundIdFromCategory(SoundCategoryRef{16, 0}), kNoSoundId);
    EXPECT_EQ(SoundIdFromCategory(SoundCategoryRef{3, 128}), kNoSoundId);
    EXPECT_EQ(SoundIdFromCategory(SoundCategoryRef{-1, 0}), kNoSoundId);
    EXPECT_EQ(GetSoundCategorySize(15), 128u);
    EXPECT_EQ(GetSoundCategorySize(16), 0u);
    // 1792 + 299 * 256 + 255 = 78591, the last voice id.
    EXPECT_EQ(MakeVoiceId(299, 255), 78591u);
    EXPECT_EQ(MakeVoiceId(300, 0), kNoSoundId);
    EXPECT_EQ(MakeVoiceId(0, 256), kNoSoundId);
    EXPECT_EQ(VoiceBankOfId(1792 + 256 * 150 + 130), 150);
    EXPECT_EQ(VoiceIndexOfId(1792 + 256 * 150 + 130), 130u);
    EXPECT_EQ(VoiceBankOfId(1791), -1);
    // Past the voice range the index is 256, one above the largest real index, because 0 is a
    // valid one.
    EXPECT_EQ(VoiceIndexOfId(78592), 256u);
}

TEST(SoundIdsTest, BlocksNameTheirSlotsAndFiles) {
    struct Case {
        std::uint32_t block;
        std::int32_t slot1, slot0;
        std::uint32_t file1, file0;
    };
    // From block 14 on, the set 0 slot is the set 1 slot plus 15 and the set 0 file is the set 1
    // file plus 350: block 14 gives slots 4 and 19, files 6037 and 6387. Block 314 shares its
    // files with block 264, and 363 with 313, but they lie in slot 15 instead of 14. Block 414 is
    // out of range and gives -1 and 0.
    for (const Case& c : {Case{0, -1, -1, 125, 0}, Case{10, -1, -1, 135, 0}, Case{11, -1, -1, 6034, 0},
                          Case{14, 4, 19, 6037, 6387}, Case{113, 4, 19, 6136, 6486}, Case{114, 5, 20, 6137, 6487},
                          Case{129, 5, 20, 6152, 6502}, Case{130, 6, 21, 6153, 6503}, Case{313, 14, 29, 6336, 6686},
                          Case{264, 14, 29, 6287, 6637}, Case{314, 15, 30, 6287, 6637},
                          Case{363, 15, 30, 6336, 6686}, Case{413, 15, 30, 6386, 6736}, Case{414, -1, -1, 0, 0}}) {
        EXPECT_EQ(CSEManager::SlotOfBlockSet1(c.block), c.slot1) << c.block;
        EXPECT_EQ(CSEManager::SlotOfBlockSet0(c.block), c.slot0) << c.block;
        EXPECT_EQ(CSEManager::Set1FileOfBlock(c.block), c.file1) << c.block;
        EXPECT_EQ(CSEManager::Set0FileOfBlock(c.block), c.file0) << c.block;
    }
    // First halves count from block 14, so 14 + 299 = 313; second halves count from 314, so 314 +
    // 99 = 413.
    EXPECT_EQ(CSEManager::FirstHalfBlock(299), 313u);
    EXPECT_EQ(CSEManager::FirstHalfBlock(300), 0xFFFFFFFFu);
    EXPECT_EQ(CSEManager::SecondHalfBlock(99), 413u);
    EXPECT_EQ(CSEManager::SecondHalfBlock(100), 0xFFFFFFFFu);
}

TEST(SoundIdsTest, RepeatTimerIndexesSkipThePartyVoices) {
    EXPECT_EQ(CSEManager::IdToTimerIndex(1791), 1791u);
    EXPECT_EQ(CSEManager::IdToTimerIndex(1792), CSEManager::kTimers);   // bank 0
    EXPECT_EQ(CSEManager::IdToTimerIndex(27391), CSEManager::kTimers);  // bank 99, index 255
    // The 100 banks without timers cover 100 * 256 = 25600 ids, and later ids move down by that
    // much: 27392 becomes 1792 and 78591 becomes 52991.
    EXPECT_EQ(CSEManager::IdToTimerIndex(27392), 1792u);
    EXPECT_EQ(CSEManager::IdToTimerIndex(78591), 52991u);
    EXPECT_EQ(CSEManager::IdToTimerIndex(78592), CSEManager::kTimers);
    EXPECT_EQ(CSEManager::TimerIndexToId(52991), 78591u);
    EXPECT_EQ(CSEManager::TimerIndexToId(52992), 0xFFFFFFFFu);
}

TEST(SoundIdsTest, VolumeStepsAreOneAndAHalfDecibels) {
    // Setting 0 is silence, not the -15 dB that ten steps down from 10 would give.
    EXPECT_EQ(SoundVolumeGain(0), 0.0f);
    EXPECT_FLOAT_EQ(SoundVolumeGain(10), 1.0f);
    EXPECT_NEAR(SoundVolumeGain(8), 0.707946f, 1e-5);  // 10^(-3/20)
    EXPECT_NEAR(SoundVolumeGain(1), 0.211349f, 1e-5);  // 10^(-13.5/20)
    // The settings outlive the test, so they are saved here and put back at its end.
    const std::int32_t saved[kSoundVolumeCount] = {GetSoundVolumeSetting(0), GetSoundVolumeSetting(1),
                                                   GetSoundVolumeSetting(2), GetSoundVolumeSetting(3)};
    // The levels fit one and a half times the setting, rounded down: 7 gives 10.5, so 10, and 1
    // gives 1.5, so 1.
    for (auto [voice, level] : {std::pair{10, 15}, std::pair{7, 10}, std::pair{1, 1}, std::pair{0, 0}}) {
        const std::int32_t volumes[kSoundVolumeCount] = {10, 10, voice, 10};
        SetSoundVolumes(volumes);
        EXPECT_EQ(GetVoiceLevel(), level) << voice;
    }
    SetSoundVolumes(saved);
}

TEST_F(SoundDeviceRig, EveryFunctionAnswersWithoutItsManager) {
    ASSERT_EQ(GetSEManager(), nullptr);
    // Starting from 77 shows that a failed play writes 0 to the handle instead of leaving it
    // alone.
    std::uint32_t handle = 77;
    EXPECT_FALSE(PlaySE(0, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_EQ(handle, 0u);
    handle = 77;
    EXPECT_FALSE(PlaySEAt(400, Vector4{0, 0, 0, 1}, 0, nullptr, &handle, 1.0f, 60, 0.0f));
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(PlayCursorSE());
    EXPECT_FALSE(PlaySystemSE9To11(0));
    EXPECT_FALSE(StopSE(1));
    EXPECT_FALSE(FadeOutSE(1, 10, false));
    EXPECT_FALSE(SetSEVolume(1, 0.5f));
    EXPECT_EQ(GetSEMasterVolume(), 0.0f);
    EXPECT_EQ(CountSEEntries(), 0u);
    EXPECT_EQ(IsPrioritySE(3), 0u);
    EXPECT_TRUE(LoadCharacterVoiceBanks(0, true));  // no device: nothing to wait for
    EXPECT_FALSE(AreCharacterVoiceBanksLoaded(0));
    EXPECT_FALSE(IsSystemSELoaded());
    EXPECT_FALSE(IsLoopingSE(0));
    StopAllSENow(100);
    ReleaseHeldSE();
    // Success here does not mean that a manager exists, so callers still have to check
    // GetSoundManager for null.
    EXPECT_TRUE(InitSoundManagers());
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_FALSE(IsPositionAudible(Vector4{0, 0, 0, 1}));
    Vector4 listener;
    GetListenerPosition(&listener);
    EXPECT_EQ(listener.w, 1.0f);
    UpdateSoundManagers();
    TermSoundManagers();
}

// The observer lambda captures nothing, so it needs a list it can reach by a plain function call.
// The list lasts between tests and must be cleared before use.
std::vector<std::uint32_t>& HeardSounds() {
    static std::vector<std::uint32_t> heard;
    return heard;
}

TEST_F(SoundDeviceRig, TheMenuSoundsAndTheSystemLayersCancelPlayTheirOwnIds) {
    HeardSounds().clear();
    ClearRecordedSoundEffects();
    SetFixedSoundObserver([](std::uint32_t id) { HeardSounds().push_back(id); });
    PlayDecideSE();
    PlayCursorSE();
    PlayCancelSE();
    RequestCancelSE(); // no game handlers yet: only recorded
    InstallSoundEffectHooks();
    RequestCancelSE();
    RemoveSoundEffectHooks();
    SetFixedSoundObserver(nullptr);
    // The direct calls give 1, 4 and 5, and the second 5 comes from the request made while the
    // hooks were installed. The recorded text holds the two requests alone; the direct
    // PlayCancelSE leaves no line.
    EXPECT_EQ(HeardSounds(), (std::vector<std::uint32_t>{1, 4, 5, 5}));
    EXPECT_EQ(RecordedSoundEffects(), "PlayCancelSE\nPlayCancelSE\n");
    ClearRecordedSoundEffects();
}

TEST_F(SoundDeviceRig, AudibleInFrontAndUpTo300Behind) {
    CSoundManager manager;
    // The front vector has length 2, which must not scale distances: a point 200 behind would
    // otherwise count as 400 and be refused.
    manager.SetListener(Vector4{10, 0, 10, 1}, Vector4{}, Vector4{0, 0, 2, 0}, Vector4{0, 1, 0, 0});
    EXPECT_TRUE(manager.IsPositionAudible(Vector4{10, 0, 100000, 1}));
    // Only the distance along the front counts, so the 490 to the side changes nothing: -190 - 10
    // = -200.
    EXPECT_TRUE(manager.IsPositionAudible(Vector4{500, 50, -190, 1}));  // 200 behind
    EXPECT_FALSE(manager.IsPositionAudible(Vector4{10, 0, -390, 1}));   // 400 behind
    EXPECT_FALSE(manager.IsPositionAudible(Vector4{10, 0, -290, 1}));   // exactly 300
}

} // namespace
