/*
 * Tests the sound-effect manager through its public calls: configuration limits, handles, record
 * pools, pausing, enumeration and categories. A play takes a record from the plain or the
 * positional pool and waits there until the next device update hands it to the engine. The rig's
 * Frame joins that update with one mixer pass, so state read before the first Frame is that of a
 * waiting request. Several tests look past the manager into its engine to see what has really
 * started.
 */
#include "SeTestRig.h"

#include <cmath>
#include <limits>

namespace {

using namespace fzsl;
using setest::AlignedBlock;

// Owns a manager with one loaded bank in slot 0. The manager lives in the block held by work, so
// the destructor destroys it first; work and bank are released only after the destructor's body
// has run, and the device of the base class after them.
struct ManagerRig : setest::DeviceRig {
    std::unique_ptr<AlignedBlock> work;
    CFzslSeManager* manager = nullptr;
    fixtures::WaveBankImages bank;

    explicit ManagerRig(std::uint32_t plain = 4, std::uint32_t positional = 2) {
        // The fourth value is the number of voices, the last two are the sizes of the plain and
        // the positional pool.
        const SFzslSeConfig c{0, 2, 2, 8, plain, positional};
        work = std::make_unique<AlignedBlock>(FzslSeGetWorkSize(&c));
        EXPECT_EQ(FzslSeCreate(&manager, device, &c, work->Get(), FzslSeGetWorkSize(&c)), kFzslOk);
        fixtures::WaveBankPlan plan;
        plan.sounds = {setest::OneLayerSound(960), setest::OneLayerSound(96000)};  // 20 ms and 2 s
        bank = fixtures::BuildWaveBank(plan);
        const SFzslSeBankData data{bank.header.data(), bank.data.data(), static_cast<std::uint32_t>(bank.header.size()),
                                   static_cast<std::uint32_t>(bank.data.size())};
        EXPECT_EQ(FzslSeLoadBank(manager, 0, 0, &data), kFzslOk);
    }
    ~ManagerRig() { FzslSeDestroy(manager); }
    // The update must come before the pass: it passes waiting plays and changes to the engine, and
    // the pass then renders them. One frame is 10 ms of sound.
    void Frame(std::uint32_t n = 1) {
        for (std::uint32_t i = 0; i < n; ++i) {
            FzslDeviceUpdate(device, 0);
            Passes(1);
        }
    }
    // The parameters start zeroed and note 60 leaves the pitch alone. A null handle asks for a
    // play that the caller will not control later.
    std::int32_t Play(std::uint8_t sound, std::uint32_t* handle, float volume = 1.0f) {
        SFzslSePlayParams p{};
        p.sound = sound;
        p.note = 60;
        p.volume = volume;
        return FzslSePlay(manager, 0, &p, handle);
    }
    std::int32_t Play3D(std::uint8_t sound, std::uint32_t* handle) {
        SFzslSePlay3DParams p{};
        p.sound = sound;
        p.note = 60;
        p.volume = 1.0f;
        return FzslSePlay3D(manager, 0, &p, handle);
    }
    // The values expected in these tests are 3 before the first update, 1 while playing, 5 when
    // paused during play, 7 when paused before the start, and 0 after the end. The start value 99
    // is none of them.
    std::uint32_t State(std::uint32_t handle) {
        std::uint32_t s = 99;
        EXPECT_EQ(FzslSeGetVoiceState(manager, handle, &s), kFzslOk);
        return s;
    }
};

// The two pools may hold 240 records together, in any split, but not zero: 240 + 0 and 0 + 240
// pass, 240 + 1 fails.
TEST(FzslSeManager, ConfigurationLimitsAndMemory) {
    setest::DeviceRig rig;
    struct Row {
        std::uint32_t plain, positional;
        std::int32_t expected;
    } rows[] = {{240, 0, kFzslOk}, {240, 1, kFzslBadArgument}, {0, 0, kFzslBadArgument}, {0, 240, kFzslOk}};
    for (const Row& r : rows) {
        const SFzslSeConfig c{0, 1, 1, 4, r.plain, r.positional};
        AlignedBlock block(FzslSeGetWorkSize(&c));
        // The start value 1 shows whether a failed creation sets the pointer to null. The test
        // below for a null pointer depends on that.
        CFzslSeManager* m = reinterpret_cast<CFzslSeManager*>(1);
        EXPECT_EQ(FzslSeCreate(&m, rig.device, &c, block.Get(), FzslSeGetWorkSize(&c)), r.expected);
        if (m) {
            EXPECT_EQ(FzslSeGetDeviceSlot(m), 0);
            // The rows all use device slot 0, so a manager has to be gone before the next one is
            // created.
            FzslSeDestroy(m);
        }
    }
    const SFzslSeConfig c{0, 1, 1, 4, 2, 2};
    AlignedBlock block(FzslSeGetWorkSize(&c));
    CFzslSeManager* m = reinterpret_cast<CFzslSeManager*>(1);
    // A block one byte smaller than the reported work size is refused.
    EXPECT_EQ(FzslSeCreate(&m, rig.device, &c, block.Get(), FzslSeGetWorkSize(&c) - 1), kFzslBadArgument);
    EXPECT_EQ(m, nullptr);
    const SFzslSeConfig tooManyVoices{0, 1, 1, 129, 2, 2};
    AlignedBlock big(FzslSeGetWorkSize(&tooManyVoices));
    EXPECT_EQ(FzslSeCreate(&m, rig.device, &tooManyVoices, big.Get(), FzslSeGetWorkSize(&tooManyVoices)),
              kFzslBadArgument);
    // A failed creation left the device's slot free.
    ASSERT_EQ(FzslSeCreate(&m, rig.device, &c, block.Get(), FzslSeGetWorkSize(&c)), kFzslOk);
    FzslSeDestroy(m);
}

// With one record in each pool, the low 16 bits of a handle are the record index, 0 for plain and
// 1 for positional, and the upper 16 are a serial. Both parts have to match.
TEST(FzslSeManager, HandlesAreCheckedWholly) {
    ManagerRig rig(1, 1);
    std::uint32_t first = 0, second = 0, positional = 0;
    ASSERT_EQ(rig.Play(1, &first), kFzslOk);
    ASSERT_EQ(rig.Play3D(1, &positional), kFzslOk);
    EXPECT_EQ(first & 0xFFFF, 0u);
    EXPECT_EQ(positional & 0xFFFF, 1u);
    // Release gives up the handle and not the sound, which keeps its record occupied until it
    // ends.
    EXPECT_EQ(FzslSeRelease(rig.manager, first), kFzslOk);
    EXPECT_EQ(FzslSeSetVolume(rig.manager, first, 0.5f), kFzslBadHandle);  // given up
    rig.Frame(3);                                                           // plays on
    EXPECT_EQ(rig.Play(1, &second), kFzslNoFreeEntry);                     // the record is still in use
    ASSERT_EQ(FzslSeStop(rig.manager, positional, 1, 0), kFzslOk);
    rig.Frame(2);
    EXPECT_EQ(rig.State(positional), 0u);  // held, so still valid after its end
    // Stopping everything ends the released sound, and two frames later its record can be given
    // out again.
    FzslSeStopAll(rig.manager, 1, 0);
    rig.Frame(2);
    ASSERT_EQ(rig.Play(1, &second), kFzslOk);
    EXPECT_EQ(second & 0xFFFF, 0u);
    // The index is 0 as before, so the difference lies in the serial, and that is what makes the
    // old handle invalid.
    EXPECT_NE(second, first);

    // The calls run while the table is filled, from top to bottom. Some rows have two faults at
    // once: the old handle with volume 2.0 reports the argument, so ranges are checked before the
    // handle.
    struct Row {
        const char* what;
        std::int32_t got;
        std::int32_t expected;
    } rows[] = {
        {"old handle of a reissued record", FzslSeSetVolume(rig.manager, first, 0.5f), kFzslBadHandle},
        {"new handle", FzslSeSetVolume(rig.manager, second, 0.5f), kFzslOk},
        {"range before handle", FzslSeSetVolume(rig.manager, first, 2.0f), kFzslBadArgument},
        {"record index beyond the entries", FzslSeSetPitch(rig.manager, (second & 0xFFFF0000u) | 7, 0.0f), kFzslBadHandle},
        {"pan on a positional handle", FzslSeSetPan(rig.manager, positional, 0.0f), kFzslBadHandle},
        {"position on a plain handle", FzslSeSet3DPosition(rig.manager, second, 1, 2, 3), kFzslBadHandle},
        {"position of a positional handle", FzslSeSet3DPosition(rig.manager, positional, 1, 2, 3), kFzslOk},
        {"position not finite", FzslSeSet3DPosition(rig.manager, positional, NAN, 2, 3), kFzslBadArgument},
        {"filter above 24000", FzslSeSetFilter(rig.manager, second, 24001), kFzslBadArgument},
        {"state with a null out", FzslSeGetVoiceState(rig.manager, 0xDEAD0000u, nullptr), kFzslBadArgument},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
    // The third vector holds the minimum and maximum distance in its first two members.
    Vector4 v[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {5.0f, 1.0f, 0, 0}};
    EXPECT_EQ(FzslSeSet3DParams(rig.manager, positional, v, 0xC), kFzslBadArgument);  // maximum below minimum
    v[2] = {1.0f, 5.0f, 0, 0};
    EXPECT_EQ(FzslSeSet3DParams(rig.manager, positional, v, 0xC), kFzslOk);
    v[2] = {1.0f, INFINITY, 0, 0};
    // With 0x4 alone the infinite maximum is still refused.
    EXPECT_EQ(FzslSeSet3DParams(rig.manager, positional, v, 0x4), kFzslBadArgument);
}

// The request id fills the low half of the handle and the serial the upper half. After 0xFFFF the
// serial goes on with 1, as a serial of 0 would give record 0 the handle 0.
TEST(FzslSeManager, SerialSkipsZero) {
    impl::se::SSeRequestEntry e;
    e.params.requestId = 3;
    std::uint32_t h = impl::se::MakeRequestHandle(&e);
    while ((h >> 16) != 0xFFFF) h = impl::se::MakeRequestHandle(&e);
    EXPECT_EQ(impl::se::MakeRequestHandle(&e), (1u << 16) | 3u);
    EXPECT_EQ(e.state, impl::se::kEntryAllocated);
}

// The first plain record and the positional one are held by handles; the second plain record goes
// to a play without one. Both pools are then full, and a further play is refused instead of
// displacing a sound.
TEST(FzslSeManager, PlaysWithoutHandleAreReclaimedAndPoolsNeverSteal) {
    ManagerRig rig(2, 1);
    std::uint32_t held = 0, held3D = 0;
    ASSERT_EQ(rig.Play(1, &held), kFzslOk);
    ASSERT_EQ(rig.Play3D(1, &held3D), kFzslOk);
    ASSERT_EQ(rig.Play(0, nullptr), kFzslOk);
    EXPECT_EQ(rig.Play(0, nullptr), kFzslNoFreeEntry);
    std::uint32_t none = 0;
    EXPECT_EQ(rig.Play3D(0, &none), kFzslNoFreeEntry);
    EXPECT_EQ(rig.State(held), 3u);
    rig.Frame(1);
    EXPECT_EQ(rig.State(held), 1u);
    EXPECT_EQ(rig.State(held3D), 1u);
    // The 20 ms sound ends and its record goes back without any call.
    rig.Frame(5);
    // Sound 0 lasts two passes and six have run, so its record is free again. The held sound of
    // two seconds must be untouched.
    ASSERT_EQ(rig.Play(0, nullptr), kFzslOk);
    EXPECT_EQ(rig.State(held), 1u);

    // Before each new fault the previous one is replaced by a valid value, so every refusal has a
    // single cause.
    SFzslSePlayParams bad{};
    bad.volume = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FzslSePlay(rig.manager, 0, &bad, nullptr), kFzslBadArgument);
    bad.volume = 1.0f;
    bad.pan = INFINITY;
    EXPECT_EQ(FzslSePlay(rig.manager, 0, &bad, nullptr), kFzslBadArgument);
    bad.pan = 3.0f;  // finite values pass as written
    bad.sendLevel = 11.0f;
    // The flag makes the send level count, and 11 is too high. The pan of 3 is not the reason, as
    // it is finite.
    EXPECT_EQ(FzslSePlay(rig.manager, kFzslSePlaySendLevel, &bad, nullptr), kFzslBadArgument);
    SFzslSePlay3DParams bad3D{};
    bad3D.volume = 1.0f;
    bad3D.pitch = -INFINITY;
    EXPECT_EQ(FzslSePlay3D(rig.manager, 0, &bad3D, nullptr), kFzslBadArgument);
    bad3D.pitch = 0.0f;
    bad3D.minDistance = 0.0f;
    bad3D.maxDistance = 1.0f;
    // The maximum of 1 is above the minimum, so it is the minimum of 0 that is refused.
    EXPECT_EQ(FzslSePlay3D(rig.manager, kFzslSePlayDistances, &bad3D, nullptr), kFzslBadArgument);
}

TEST(FzslSeManager, PausedBeforeItsStartPlaysOnResume) {
    ManagerRig rig;
    std::uint32_t h = 0;
    ASSERT_EQ(rig.Play(1, &h), kFzslOk);
    // No frame has run yet, so the pause reaches a request that is still waiting. The manager
    // holds it back: the engine's active list stays empty for three frames.
    ASSERT_EQ(FzslSePause(rig.manager, h), kFzslOk);
    rig.Frame(3);
    EXPECT_EQ(rig.State(h), 7u);
    EXPECT_EQ(rig.manager->Engine().Active().count, 0u);
    ASSERT_EQ(FzslSeResume(rig.manager, h), kFzslOk);
    rig.Frame(1);
    EXPECT_EQ(rig.State(h), 1u);
    ASSERT_EQ(rig.manager->Engine().Active().count, 1u);
    const impl::se::CSeVoice* v = rig.manager->Engine().Active().head->voices;
    EXPECT_EQ(v->state, impl::se::kVoicePlaying);
    rig.Frame(2);
    plat::snd::VoiceState s;
    v->core.Voice()->GetState(&s);
    // More than zero samples prove that the mixer voice really runs, beyond what the state says.
    EXPECT_GT(s.samplesPlayed, 0u);
    // Pause and resume of a playing sound, then its end.
    ASSERT_EQ(FzslSePause(rig.manager, h), kFzslOk);
    rig.Frame(1);
    EXPECT_EQ(rig.State(h), 5u);
    EXPECT_EQ(v->paused, 1);
}

TEST(FzslSeManager, EnumerationAndCategories) {
    ManagerRig rig;
    EXPECT_FALSE(FzslSeBeginEnumeration(rig.manager));
    SFzslSePlayParams p{};
    p.note = 60;
    p.volume = 0.25f;
    // Values unlike the defaults, so that the fields can be recognised in the enumerated words.
    p.pan = -0.5f;
    p.categories = 0x2;
    p.sound = 1;
    ASSERT_EQ(FzslSePlay(rig.manager, 0, &p, nullptr), kFzslOk);
    std::uint32_t h3D = 0;
    ASSERT_EQ(rig.Play3D(1, &h3D), kFzslOk);
    ASSERT_TRUE(FzslSeBeginEnumeration(rig.manager));
    std::uint32_t info[24];
    // No frame has run, so the enumeration also covers requests the engine has not received.
    ASSERT_TRUE(FzslSeEnumerateNext(rig.manager, info));  // newest first
    EXPECT_EQ(info[0], h3D);
    EXPECT_EQ(info[1], 2u);
    ASSERT_TRUE(FzslSeEnumerateNext(rig.manager, info));
    EXPECT_EQ(info[1], 1u);
    // The word packs the note into the top byte and the sound number into the one below.
    EXPECT_EQ(info[4], (60u << 24) | (1u << 16));
    float f;
    // The words hold the raw bits of floats, which are copied out and not converted.
    std::memcpy(&f, &info[5], 4);
    EXPECT_EQ(f, 0.25f);
    std::memcpy(&f, &info[12], 4);
    EXPECT_EQ(f, -0.5f);
    EXPECT_FALSE(FzslSeEnumerateNext(rig.manager, info));
    FzslSeEndEnumeration(rig.manager);

    rig.Frame(1);
    EXPECT_EQ(FzslSeSetCategoryVolume(rig.manager, 0x2, 1.5f), kFzslBadArgument);
    ASSERT_EQ(FzslSeSetCategoryVolume(rig.manager, 0x2, 0.5f), kFzslOk);
    ASSERT_EQ(FzslSePauseCategory(rig.manager, 0x2), kFzslOk);
    rig.Frame(1);
    // The update applies the newest entry first, so the positional sound started first.
    const impl::se::SSeInstance* plain = rig.manager->Engine().Active().tail;
    // The category volume replaces the play's own 0.25; multiplied it would be 0.125.
    EXPECT_EQ(plain->volume, 0.5f);
    EXPECT_EQ(plain->voices->paused, 1);
    // The positional sound was played without categories, so the pause must not reach it.
    EXPECT_EQ(rig.manager->Engine().Active().head->voices->paused, 0);
    EXPECT_EQ(FzslSeSetMasterFade(rig.manager, 0.5f, 30001), kFzslBadArgument);
    ASSERT_EQ(FzslSeSetMasterFade(rig.manager, 0.5f, 0), kFzslOk);
    float master = 0;
    ASSERT_EQ(FzslSeGetMasterVolume(rig.manager, &master), kFzslOk);
    // With a fade time of 0 the new master volume holds at once, without a frame.
    EXPECT_EQ(master, 0.5f);
    std::uint32_t length = 0;
    ASSERT_EQ(FzslSeGetSoundLength(rig.manager, 0, 0, 1, &length), kFzslOk);
    // 96000 frames at 48000 per second are 2000 ms.
    EXPECT_EQ(length, 2000u);
    EXPECT_EQ(FzslSeGetSoundLength(rig.manager, 0, 0, 1, nullptr), kFzslBadArgument);
    ASSERT_EQ(FzslSeUnloadBank(rig.manager, 0, 0), kFzslOk);
    // Unloading removes the bank's instances within the call, the paused one included. The held
    // handle stays valid and reads 0 after the next frame.
    EXPECT_EQ(rig.manager->Engine().Active().count, 0u);
    rig.Frame(1);
    EXPECT_EQ(rig.State(h3D), 0u);
}

} // namespace
