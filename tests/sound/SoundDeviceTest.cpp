/*
 * Follows the sound device from its two slots up to audible output. Bank images are built in
 * memory, read through a byte stream into reference-counted header and data objects, and installed
 * as pairs in an effect manager, which keeps its own references. The last test plays such a pair
 * and measures the captured mix. Most checks rest on reference counts and on the rig allocator's
 * counters, so each test gives back what it took, with the device last.
 */
#include "SoundTestRig.h"

#include "engine/core/ByteArrayInputStream.h"
#include "sound/SoundBank.h"
#include "sound/SoundEffectManager.h"
#include "sound/fzsl/se/FzslSe.h"
#include "tools/wavebank/WaveBankWriter.h"

#include "sound/SoundResourceLock.h"

#include <cmath>
#include <cstring>

namespace {

using soundtest::SoundDeviceRig;
using Bytes = std::vector<std::uint8_t>;

// A refused file gives null. Otherwise the caller owns the object's single reference and gives it
// back with SoundReleaseRef.
fzgl::CSoundBankHeaderData* ReadHeaderFile(fzgl::CSoundDevice* device, const Bytes& file) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    return device->CreateBankHeaderData(&stream, nullptr);
}

// The counterpart for data files, with the same ownership. The two kinds differ in their magic,
// and each reader refuses the other's.
fzgl::CSoundBankData* ReadDataFile(fzgl::CSoundDevice* device, const Bytes& file) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    return device->CreateBankData(&stream, nullptr);
}

// One PCM sound of silence with full-scale clicks at frame 0 and frame `clickAt`.
fixtures::WaveBankImages ClickBank(std::uint32_t frames, std::uint32_t clickAt) {
    // `clickAt` must be below `frames`, since the samples are indexed without a check. With
    // `clickAt` 0 both writes hit the same sample and the wave has a single click.
    fixtures::WaveLayerPlan layer;
    layer.rate = 48000;
    layer.samples.assign(frames, 0);
    layer.samples[0] = 32767;
    layer.samples[clickAt] = 32767;
    fixtures::WaveSoundPlan sound;
    sound.layers.push_back(layer);
    fixtures::WaveBankPlan plan;
    plan.sounds.push_back(sound);
    return fixtures::BuildWaveBank(plan);
}

const fzgl::EffectManagerDesc kEffectDesc{0, 2, 2, 8, 4, 4};

TEST_F(SoundDeviceRig, SlotsGiveTheSameDeviceAndAnInstalledDeviceOutlivesTheOneItReplaced) {
    fzgl::CSoundDevice* first = MakeDevice(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(allocator.lastTag, fzgl::kSoundAllocTag);
    fzgl::SoundDeviceDesc other;
    other.outputChannels = 7;  // ignored: the slot is taken
    // This call adds a reference to the device already in the slot, which is why the null
    // allocator does no harm and `first` needs two releases later.
    EXPECT_EQ(fzgl::CSoundDevice::Create(0, other, nullptr), first);
    EXPECT_EQ(first->m_refCount, 2u);
    EXPECT_EQ(fzgl::CSoundDevice::Create(2, other, &allocator), nullptr);
    EXPECT_EQ(fzgl::CSoundDevice::Get(2), nullptr);

    fzgl::CSoundDevice* second = MakeDevice(1);
    ASSERT_NE(second, nullptr);
    fzgl::SoundDeviceDesc install;
    install.install = second;
    // Installing puts an existing device into an occupied slot and adds a reference to it.
    // `second` now stands in both slots with two references, while `first` has left its slot but
    // lives on through its own two.
    EXPECT_EQ(fzgl::CSoundDevice::Create(0, install, nullptr), second);
    EXPECT_EQ(second->m_refCount, 2u);
    fzgl::ReleaseRefLocked(first);
    fzgl::ReleaseRefLocked(first);
    // The end of `first` must not clear slot 0, which belongs to `second` by now.
    EXPECT_EQ(fzgl::CSoundDevice::Get(0), second);
    EXPECT_EQ(fzgl::CSoundDevice::Get(1), second);
    fzgl::ReleaseRefLocked(second);
    fzgl::ReleaseRefLocked(second);
    // The last release of `second` has to empty both slots, or Get would return a dead device.
    EXPECT_EQ(fzgl::CSoundDevice::Get(0), nullptr);
    EXPECT_EQ(fzgl::CSoundDevice::Get(1), nullptr);
}

TEST_F(SoundDeviceRig, AnAllocatorThatIsNotThreadSafeOrFullMakesNoDevice) {
    allocator.threadSafe = false;
    EXPECT_EQ(MakeDevice(), nullptr);
    allocator.threadSafe = true;
    // Too little for a device, so a failed allocation ends in null just as an unsuitable allocator
    // does.
    allocator.limit = 64;
    EXPECT_EQ(MakeDevice(), nullptr);
}

TEST_F(SoundDeviceRig, BankFilesThatDoNotHoldTheirBodyGiveNothingAndLeaveNothing) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    // Counted after the device exists, so any block a refused file leaves behind shows up as a
    // difference.
    const std::uint32_t before = allocator.CountUsedBlocks();
    const Bytes body(40, 0x5A);
    struct Case {
        const char* name;
        Bytes file;
    };
    // Overwrites only the size field at byte 8. The body keeps its 40 bytes, so the stated size
    // and the content disagree.
    auto withSize = [&](const char* magic, std::uint32_t size) {
        Bytes f = fixtures::WaveBankFile(magic, body);
        std::memcpy(f.data() + 8, &size, 4);
        return f;
    };
    Bytes version = fixtures::WaveBankFile("_HBW", body);
    std::memcpy(version.data() + 4, "0001", 4);
    Bytes cut = fixtures::WaveBankFile("_HBW", body);
    // One byte is missing at the end while the size field still states the full length.
    cut.resize(cut.size() - 1);
    // Size 11 is one less than the magic, version and size fields take together. 0xFFFFFFF8 is
    // close enough to the 32-bit limit that adding 8 wraps to 0, so a bound computed by plain
    // addition would let it through.
    const Case cases[] = {
        {"version 0001", version},
        {"body cut short", cut},
        {"size 11", withSize("_HBW", 11)},
        {"size near 2^32", withSize("_HBW", 0xFFFFFFF8u)},
        {"data magic in a header file", fixtures::WaveBankFile("_DBW", body)},
        {"eleven bytes", Bytes(11, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadHeaderFile(device, c.file), nullptr) << c.name;
        EXPECT_EQ(allocator.CountUsedBlocks(), before) << c.name;
    }
    EXPECT_EQ(ReadDataFile(device, withSize("_DBW", 0xFFFFFFF8u)), nullptr);
    EXPECT_EQ(ReadDataFile(device, fixtures::WaveBankFile("_HBW", body)), nullptr);
    EXPECT_EQ(allocator.CountUsedBlocks(), before);
    fzgl::ReleaseRefLocked(device);
}

TEST_F(SoundDeviceRig, DataBodiesStartAlignedWithSpaceRoundedToEightBytes) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    // Body size, then the space expected for it: 13 rounds up to 16, 17 to 24, while 16 and 0 stay
    // as they are.
    const std::pair<std::uint32_t, std::uint32_t> bodies[] = {{13, 16}, {16, 16}, {0, 0}, {17, 24}};
    for (const auto& [body, space] : bodies) {
        fzgl::CSoundBankData* data = ReadDataFile(device, fixtures::WaveBankFile("_DBW", Bytes(body, 7)));
        ASSERT_NE(data, nullptr) << body;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data->GetBody()) % 16, 0u);
        // `lastSize` describes the newest allocation only, so it is read before anything else is
        // allocated.
        EXPECT_EQ(allocator.lastSize - fzgl::CSoundBankData::FixedBytes(), space) << body;
        EXPECT_EQ(data->GetBodySize(), body);
        // The object is found again from its body pointer alone, which needs the body at a fixed
        // distance from the object's start.
        EXPECT_EQ(fzgl::CSoundBankData::FromBody(data->GetBody()), data);
        EXPECT_EQ(data->m_refCount, 1u);
        fzgl::SoundReleaseRef(data);
    }
    fzgl::CSoundBankHeaderData* header = ReadHeaderFile(device, fixtures::WaveBankFile("_HBW", Bytes(13, 1)));
    ASSERT_NE(header, nullptr);
    // Header bodies are not rounded: 13 bytes take exactly 13.
    EXPECT_EQ(allocator.lastSize, fzgl::CSoundBankHeaderData::FixedBytes() + 13);
    EXPECT_EQ(fzgl::CSoundBankHeaderData::FromBody(header->GetBody()), header);
    fzgl::SoundReleaseRef(header);
    fzgl::ReleaseRefLocked(device);
}

TEST_F(SoundDeviceRig, SetBankHoldsOneReferencePerPairAndARefusedPairLeavesTheInstalledOne) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    fzgl::CSoundEffectManager* manager = device->CreateEffectManager(kEffectDesc, nullptr);
    ASSERT_NE(manager, nullptr);
    const fixtures::WaveBankImages good = ClickBank(480, 0);
    fzgl::CSoundBankHeaderData* header = ReadHeaderFile(device, fixtures::WaveBankFile("_HBW", good.header));
    fzgl::CSoundBankData* data = ReadDataFile(device, fixtures::WaveBankFile("_DBW", good.data));
    ASSERT_TRUE(header && data);

    // The manager adds its own reference to the loader's, which makes two on each object.
    EXPECT_TRUE(manager->SetBank(1, 1, header, data));
    EXPECT_EQ(header->m_refCount, 2u);
    EXPECT_TRUE(manager->SetBank(1, 1, header, data));  // the same pair again stays alive
    EXPECT_EQ(header->m_refCount, 2u);
    EXPECT_EQ(data->m_refCount, 2u);

    // A wave range past the data body, a null body, a group out of range: refused, and
    // the installed pair keeps its references.
    fixtures::WaveBankImages bad = good;
    // The shortened file is consistent in itself, so reading it succeeds. The mismatch shows only
    // when SetBank compares the header's wave range with the data body.
    bad.data.resize(bad.data.size() - 2);
    fzgl::CSoundBankHeaderData* badHeader = ReadHeaderFile(device, fixtures::WaveBankFile("_HBW", bad.header));
    fzgl::CSoundBankData* shortData = ReadDataFile(device, fixtures::WaveBankFile("_DBW", bad.data));
    ASSERT_TRUE(badHeader && shortData);
    EXPECT_FALSE(manager->SetBank(1, 1, badHeader, shortData));
    EXPECT_FALSE(manager->SetBank(1, 1, header, nullptr));
    EXPECT_FALSE(manager->SetBank(9, 0, header, data));
    EXPECT_EQ(header->m_refCount, 2u);
    EXPECT_EQ(data->m_refCount, 2u);
    // A refused pair gains no reference, so the loader's is still the only one.
    EXPECT_EQ(badHeader->m_refCount, 1u);
    fzsl::SFzslSeBankData held{};
    EXPECT_EQ(fzsl::FzslSeGetBank(manager->GetHandle(), 1, 1, &held), 0);
    // The library below the manager holds plain body pointers and no counts, so the manager's
    // references are what keep this memory valid.
    EXPECT_EQ(held.header, header->GetBody());
    EXPECT_EQ(held.data, data->GetBody());
    fzgl::SoundReleaseRef(badHeader);
    fzgl::SoundReleaseRef(shortData);

    EXPECT_TRUE(manager->UnloadBank(0, 0));  // empty slot
    // The loader drops its own references; the manager's release frees the pair.
    fzgl::SoundReleaseRef(header);
    fzgl::SoundReleaseRef(data);
    EXPECT_EQ(header->m_refCount, 1u);
    // Frees the pair as well, so `header` and `data` must not be touched from here on.
    fzgl::SoundReleaseRef(manager);
    fzgl::ReleaseRefLocked(device);
}

TEST_F(SoundDeviceRig, AClickInABankSoundsAsManySamplesAfterTheStartAsItLiesIntoTheWave) {
    fzgl::CSoundDevice* device = MakeDevice();
    ASSERT_NE(device, nullptr);
    fzgl::CSoundEffectManager* manager = device->CreateEffectManager(kEffectDesc, nullptr);
    ASSERT_NE(manager, nullptr);
    constexpr std::uint32_t kClick = 1234;
    const fixtures::WaveBankImages bank = ClickBank(4800, kClick);
    fzgl::CSoundBankHeaderData* header = ReadHeaderFile(device, fixtures::WaveBankFile("_HBW", bank.header));
    fzgl::CSoundBankData* data = ReadDataFile(device, fixtures::WaveBankFile("_DBW", bank.data));
    ASSERT_TRUE(manager->SetBank(0, 0, header, data));
    // The manager's references keep the bank alive for playback, so the loader's can go at once.
    fzgl::SoundReleaseRef(header);
    fzgl::SoundReleaseRef(data);

    plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(device->GetLibraryDevice());
    // Interleaved stereo, two floats a frame, with room for 48000 frames.
    std::vector<float> mix(48000 * 2);
    // Takes out what was captured before the play, so the frames collected below belong to the
    // sound.
    plat::snd::TakeCapturedMix(engine, mix.data(), 48000);
    fzsl::SFzslSePlayParams play{};
    play.volume = 1.0f;
    play.note = 60;  // the wave's own pitch
    std::uint32_t handle = 0;
    ASSERT_TRUE(manager->Play(&play, &handle));
    fzgl::UpdateSoundAndPresent(nullptr, device, nullptr);
    std::uint32_t frames = 0;
    for (std::uint32_t pass = 0; pass < 30; ++pass) {
        Passes(device, 1);
        // Each take is appended behind the frames already collected, and the room offered shrinks
        // by the same amount, so the buffer cannot overrun.
        frames += plat::snd::TakeCapturedMix(engine, mix.data() + frames * 2, 48000 - frames);
    }
    engine->Release();
    // Holds the frames whose left sample exceeds 0.1 in size. A loud frame within 4 of the last
    // entry is dropped, so one click spread over neighbouring samples counts once: after 100,
    // frame 104 is ignored and 105 would be new.
    std::vector<std::uint32_t> loud;
    for (std::uint32_t f = 0; f < frames; ++f)
        if (std::fabs(mix[f * 2]) > 0.1f && (loud.empty() || f > loud.back() + 4)) loud.push_back(f);
    // The wave's first click marks where it started sounding; the second follows it
    // by exactly its distance in the wave.
    ASSERT_EQ(loud.size(), 2u);
    // The delay before the sound starts cancels out in the difference: clicks at 700 and 1934 give
    // 1234. An exact match also needs the wave to play at its own pitch, hence note 60 above.
    EXPECT_EQ(loud[1] - loud[0], kClick);
    EXPECT_TRUE(manager->ReleaseHandle(handle));
    fzgl::SoundReleaseRef(manager);
    fzgl::ReleaseRefLocked(device);
}

} // namespace
