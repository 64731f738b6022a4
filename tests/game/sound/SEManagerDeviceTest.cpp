/*
 * Drives sound-effect playback through the free functions and a CSEManager running on a created
 * device, then checks the entries the manager keeps. SetUp starts the managers and loads two
 * banks, so ids in categories 0 and 2 can play. A play's bool result and its handle say different
 * things: a play may return true yet give handle 0 because no entry was made. UpdateSoundManagers
 * is the clock here, since fades and delayed plays move forward with its calls.
 */
#include "tests/sound/SoundTestRig.h"

#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundVolumes.h"

#include <cmath>
#include "tools/wavebank/WaveBankWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sound manager and an effect manager over device 0, with category 0 (slot 0, bank 0)
// and category 2 (slot 3, bank 1) holding a bank of one second-long silent sound.
class SEManagerDevice : public soundtest::SoundDeviceRig {
protected:
    void SetUp() override {
        SoundDeviceRig::SetUp();
        m_device = MakeDevice(0);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(InitSoundManagers());
        m_manager = GetSEManager();
        ASSERT_NE(m_manager, nullptr);
        ASSERT_TRUE(m_manager->IsReady());
        fixtures::WaveLayerPlan layer;
        layer.samples.assign(48000, 0);
        fixtures::WaveSoundPlan sound;
        sound.layers.push_back(layer);
        fixtures::WaveBankPlan plan;
        // Category 2 starts at id 256, so id 303, the highest one played from it, is index 47 and
        // needs all 48 sounds.
        for (int i = 0; i < 48; ++i) plan.sounds.push_back(sound);
        const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
        // The images are members, so they stay in memory until TearDown has ended the managers
        // that were given pointers into them.
        m_header = fixtures::WaveBankFile("_HBW", bank.header);
        m_data = fixtures::WaveBankFile("_DBW", bank.data);
        for (auto [slot, block] : {std::pair{0u, 0u}, std::pair{3u, 2u}}) {
            const std::uint32_t bankIndex = slot == 0 ? 0 : 1;
            ASSERT_TRUE(m_manager->LoadBankPair(slot, bankIndex, m_header.data(),
                                                static_cast<std::uint32_t>(m_header.size()), m_data.data(),
                                                static_cast<std::uint32_t>(m_data.size())));
            m_manager->SetSlotBlock(slot, bankIndex, block);
        }
        ASSERT_TRUE(LoadSoundData());
    }
    void TearDown() override {
        // The managers work on the device, so they end first; the reference from MakeDevice is
        // given up next and the rig goes last.
        TermSoundManagers();
        EXPECT_EQ(GetSEManager(), nullptr);
        fzgl::SoundReleaseRef(m_device);
        SoundDeviceRig::TearDown();
    }

    fzgl::CSoundDevice* m_device = nullptr;
    CSEManager* m_manager = nullptr;
    Bytes m_header, m_data;
};

TEST_F(SEManagerDevice, InstanceAndRepeatLimits) {
    std::uint32_t handle = 0;
    EXPECT_TRUE(PlaySE(3, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_NE(handle, 0u);
    // Again in the same sixtieth: refused quietly.
    EXPECT_TRUE(PlaySE(3, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_EQ(handle, 0u);
    // Nine more plays with kSERepeatOk pass the repeat timer and bring id 3 to ten entries, the
    // limit for one id. The next such play returns true but adds nothing, while kSEForce goes past
    // the limit and makes an eleventh.
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(PlaySE(3, kSERepeatOk, nullptr, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_EQ(CountSEEntriesOfId(3), 10u);
    EXPECT_TRUE(PlaySE(3, kSERepeatOk, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(PlaySE(3, kSEForce, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(CountSEEntriesOfId(3), 11u);
    // Two updates of one sixtieth clear the repeat timer.
    UpdateSoundManagers();
    UpdateSoundManagers();
    EXPECT_TRUE(PlaySE(4, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_NE(handle, 0u);
    // Unloaded categories do not resolve.
    EXPECT_FALSE(PlaySE(128, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    // Id 1792 is the first voice id, as 128 is the first of category 1. Neither has a bank here,
    // so the result is false, unlike the quiet refusals above.
    EXPECT_FALSE(PlaySE(1792, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
}

TEST_F(SEManagerDevice, PlainLimitDisplacesOnlyForPriority) {
    // Different ids, each played once, fill the plain limit without meeting the per-id limit or
    // the repeat timer.
    for (std::uint32_t id = 0; id < 32; ++id) ASSERT_TRUE(PlaySE(id, 0, nullptr, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_EQ(Count2DSEEntries(), 32u);
    std::uint32_t handle = 0;
    // With 32 entries an ordinary play fails outright. kSEForce gets in by removing one, so the
    // count stays at 32.
    EXPECT_FALSE(PlaySE(40, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_TRUE(PlaySE(40, kSEForce, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(Count2DSEEntries(), 32u);
    EXPECT_EQ(CountSEEntriesOfId(0), 0u);  // the first ordinary one made room
}

TEST_F(SEManagerDevice, CategoryVolumeFollowsTheSetting) {
    std::uint32_t handle = 0;
    ASSERT_TRUE(PlaySE(5, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_FLOAT_EQ(m_manager->FindEntry(handle)->categoryVolume, 0.708f);
    ApplySEVolumeSetting(8);
    ASSERT_TRUE(PlaySE(6, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    // Dividing by 0.708 leaves the setting's own gain: level 8 is two steps of 1.5 dB below 10, so
    // -3 dB. The stored volume itself is about 0.501.
    EXPECT_NEAR(m_manager->FindEntry(handle)->categoryVolume / 0.708f, 0.707946f, 1e-5);
}

TEST_F(SEManagerDevice, HeldFadeEndsSilentButAliveUntilReleased) {
    std::uint32_t handle = 0;
    ASSERT_TRUE(PlaySE(256, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(FadeOutSE(handle, 300, true));
    // The fade length sits in the flags from bit 18 up, and a request for 300 is stored as 255.
    EXPECT_EQ(m_manager->FindEntry(handle)->flags >> 18, 255u);  // capped
    EXPECT_TRUE(FadeOutSE(handle, 3, true));  // a running fade only gains the hold
    // These updates run the capped fade to its end. The hold keeps the entry findable and playing
    // until ReleaseHeldSE, which removes it at once, without another update; the dead handle then
    // makes FadeOutSE return false.
    for (int i = 0; i < 255; ++i) UpdateSoundManagers();
    ASSERT_NE(m_manager->FindEntry(handle), nullptr);
    EXPECT_TRUE(IsSEPlaying(handle));
    ReleaseHeldSE();
    EXPECT_EQ(m_manager->FindEntry(handle), nullptr);
    EXPECT_FALSE(FadeOutSE(handle, 3, false));
}

TEST_F(SEManagerDevice, UnheldFadeStopsTheSound) {
    std::uint32_t handle = 0;
    ASSERT_TRUE(PlaySE(7, 0, &handle, 1.0f, 0.0f, 60, 0.0f));
    EXPECT_TRUE(FadeOutSE(handle, 2, false));
    for (int i = 0; i < 3; ++i) UpdateSoundManagers();
    EXPECT_EQ(CountSEEntries(), 0u);
}

TEST_F(SEManagerDevice, PositionedPlaysAndCulling) {
    std::uint32_t handle = 0;
    const Vector4 behind{0, 0, -400, 1};
    EXPECT_TRUE(PlaySEAt(300, behind, 0, nullptr, &handle, 1.0f, 60, 0.0f));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(Count3DSEEntries(), 1u);
    // The same point got an entry above with culling off. With it on, the play still returns true
    // but gives handle 0.
    SetSEAudibilityCulling(true);
    EXPECT_TRUE(PlaySEAt(301, behind, 0, nullptr, &handle, 1.0f, 60, 0.0f));
    EXPECT_EQ(handle, 0u);
    SetSEAudibilityCulling(false);
    const Vector4 bad{NAN, 0, 0, 1};
    EXPECT_FALSE(PlaySEAt(302, bad, 0, nullptr, &handle, 1.0f, 60, 0.0f));
    // kSEAtListener places the sound at the listener, so the NaN that made the play of id 302 fail
    // does not matter here.
    EXPECT_TRUE(PlaySEAt(303, bad, kSEAtListener, nullptr, &handle, 1.0f, 60, 0.0f));
    EXPECT_EQ(m_manager->FindEntry(handle)->position.z, 0.0f);
}

TEST_F(SEManagerDevice, DelayedPlaysStartAfterTheirUpdatesWithoutTouchingTheCaller) {
    std::uint32_t handle = 99;
    SEPlayRequest request;
    request.id = 8;
    request.handle = &handle;
    ASSERT_TRUE(m_manager->AddDelayedPlay(request, 2));
    // Changing the request now does not disturb the first play, which still starts as id 8: its
    // values were taken when it was added.
    request.id = 300;
    ASSERT_TRUE(m_manager->AddDelayedPlayAt(request, 1));
    UpdateSoundManagers();
    EXPECT_EQ(Count3DSEEntries(), 1u);
    EXPECT_EQ(Count2DSEEntries(), 0u);
    UpdateSoundManagers();
    EXPECT_EQ(CountSEEntriesOfId(8), 1u);
    EXPECT_EQ(handle, 99u);
    // Both earlier plays have started and given their places back, so the full kDelayedPlays fit
    // again and one more is refused.
    for (std::uint32_t i = 0; i < CSEManager::kDelayedPlays; ++i) ASSERT_TRUE(m_manager->AddDelayedPlay(request, 5));
    EXPECT_FALSE(m_manager->AddDelayedPlay(request, 5));
}

} // namespace
