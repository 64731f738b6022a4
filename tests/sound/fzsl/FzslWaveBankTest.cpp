/*
 * Builds wave bank images in memory and checks how the sound-effect engine validates, attaches and
 * answers queries about them, then how single layers are made playable. The bank tests share a
 * small rig that runs the engine without a device; a bank has to attach before its route, names,
 * lengths or loop flags can be read. The last two tests bypass that engine: one turns layer
 * records into wave formats and judges whether they can play, the other renders ADPCM through the
 * platform mixer and compares it with a reference decoder.
 */
#include "SeTestRig.h"

#include "platform/TextCodePage.h"
#include "sound/fzsl/se/FzslWaveBank.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace fzsl;
using namespace fzsl::impl::se;
using fixtures::Bytes;

// An engine without a device: attach and the queries need none.
struct BankRig {
    // The block is sized from the configuration, so Initialize must get the same one. It is
    // declared before the engine in order to outlive it, and the destructor body terminates the
    // engine while both still exist.
    setest::AlignedBlock work{CSeEngine::GetWorkSize(SSeConfig{0, 2, 2, 4})};
    CSeEngine engine;
    BankRig() { EXPECT_EQ(engine.Initialize(nullptr, SSeConfig{0, 2, 2, 4}, work.Get()), kFzslOk); }
    ~BankRig() { engine.Terminate(); }
    std::int32_t Attach(const Bytes& header, const Bytes& data, std::uint32_t slot = 0) {
        SBankImages b;
        b.header = header.data();
        b.headerSize = static_cast<std::uint32_t>(header.size());
        b.data = data.data();
        b.dataSize = static_cast<std::uint32_t>(data.size());
        // Hands over pointers into the caller's vectors, and the header query later returns that
        // same address, so the bytes must stay in place while the bank is queried.
        return engine.AttachBank(slot, 0, b);
    }
    const std::uint8_t* Header(std::uint32_t slot = 0) {
        // A non-null start value that is no bank's address, so a null result must have been
        // written by the call. The query itself succeeds even after a refused attach.
        const std::uint8_t* h = reinterpret_cast<const std::uint8_t*>(1);
        EXPECT_EQ(engine.GetBankHeader(slot, 0, &h), kFzslOk);
        return h;
    }
};

void PatchU32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Low byte first and one byte at a time, so the offset need not be aligned: 0x10000000 becomes
    // 00 00 00 10.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PatchU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

fixtures::WaveBankPlan TwoSoundBank() {
    fixtures::WaveBankPlan plan;
    plan.sounds.push_back(setest::OneLayerSound(100));
    plan.sounds.back().name = "footstep";
    fixtures::WaveSoundPlan explicitLayers = setest::OneLayerSound(50);
    explicitLayers.flags = 0x4000;
    explicitLayers.layerStride = 80;
    explicitLayers.layerGap = 8;
    explicitLayers.layers.push_back(setest::PcmLayer(60));
    explicitLayers.name = "door";
    plan.sounds.push_back(explicitLayers);
    return plan;
}

TEST(FzslWaveBank, AttachChecksEveryStructuralBound) {
    const fixtures::WaveBankImages good = fixtures::BuildWaveBank(TwoSoundBank());
    const std::uint32_t sound1 = fixtures::WaveBankSoundOffset(good.header, 1);
    const std::uint32_t names = fixtures::WaveBankNameTableOffset(good.header);
    // Every row but the first damages one place of a good bank. Some offsets still start inside
    // the image, such as a sound record 20 bytes or a name table 8 bytes before its end, so
    // checking the start alone would accept them. A name table with a foreign tag is no error: the
    // bank attaches all the same.
    struct Row {
        const char* what;
        std::function<void(Bytes&)> breakIt;
        std::int32_t expected;
    } rows[] = {
        {"well formed", [](Bytes&) {}, kFzslOk},
        {"bad magic", [](Bytes& h) { h[3] = '3'; }, kFzslNotSupported},
        {"shorter than the fixed header", [](Bytes& h) { h.resize(20); }, kFzslNotSupported},
        {"sound offsets beyond the image", [](Bytes& h) { PatchU16(h, 6, 0xFFFF); }, kFzslNotSupported},
        {"sound record beyond the image", [&](Bytes& h) { PatchU32(h, 28, static_cast<std::uint32_t>(h.size() - 20)); },
         kFzslNotSupported},
        {"explicit layer table beyond the image", [&](Bytes& h) { PatchU16(h, sound1 + 46, 0xFFFF); },
         kFzslNotSupported},
        {"layer offset beyond the image", [&](Bytes& h) { PatchU16(h, sound1 + 44, 0xFFF0); }, kFzslNotSupported},
        {"name table beyond the image", [](Bytes& h) { PatchU32(h, 20, static_cast<std::uint32_t>(h.size() - 8)); },
         kFzslNotSupported},
        {"name entries beyond the image", [&](Bytes& h) { PatchU32(h, names + 12, 0x10000000); }, kFzslNotSupported},
        {"name offset beyond the image", [&](Bytes& h) { PatchU32(h, names + 16, 0x7FFFFFFF); }, kFzslNotSupported},
        {"name without its terminator", [](Bytes& h) { h.pop_back(); }, kFzslNotSupported},
        {"name table of another kind", [&](Bytes& h) { h[names] = 'X'; }, kFzslOk},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BankRig rig;
        Bytes header = good.header;
        r.breakIt(header);
        // An exact-size copy, so any read past the end is caught.
        Bytes exact(header.begin(), header.end());
        ASSERT_EQ(rig.Attach(exact, good.data), r.expected);
        if (r.expected != kFzslOk) EXPECT_EQ(rig.Header(), nullptr);
        else EXPECT_EQ(rig.Header(), exact.data());
    }
}

TEST(FzslWaveBank, RouteComesFromTheKindWord) {
    // Kind 7 has no route of its own and gets that of kind 0. The output below starts at 0, which
    // no row expects, so an unwritten result fails.
    const std::pair<std::uint32_t, std::uint8_t> rows[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {7, 1}};
    for (auto [kind, route] : rows) {
        fixtures::WaveBankPlan plan = TwoSoundBank();
        plan.kind = kind;
        const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
        BankRig rig;
        ASSERT_EQ(rig.Attach(bank.header, bank.data), kFzslOk);
        std::uint8_t got = 0;
        ASSERT_EQ(rig.engine.GetBankRoute(0, 0, &got), kFzslOk);
        EXPECT_EQ(got, route) << "kind " << kind;
    }
}

TEST(FzslWaveBank, LengthsNamesAndLoopFlags) {
    fixtures::WaveBankPlan plan;
    for (int i = 0; i < 200; ++i) {
        fixtures::WaveSoundPlan s = setest::OneLayerSound(10);
        s.name = "se_" + std::to_string(i);
        plan.sounds.push_back(s);
    }
    // 1.5 s at 48000 Hz and 2 s at 24000 Hz.
    plan.sounds[0].layers = {setest::PcmLayer(72000, 48000), setest::PcmLayer(48000, 24000)};
    // A layer of an unknown codec has no length; its rate field says 0 Hz.
    plan.sounds[1].layers.push_back(setest::PcmLayer(10));
    plan.sounds[1].layers.back().rateField = 0x00200000;
    plan.sounds[2].flags = 0x0001;
    plan.sounds[3].flags = 0x0001;
    plan.sounds[3].limitMs = 500;
    plan.sounds[4].present = false;
    plan.sounds[5].name = "\xC3\xA9t\xC3\xA9";
    const fixtures::WaveBankImages bank = fixtures::BuildWaveBank(plan);
    BankRig rig;
    ASSERT_EQ(rig.Attach(bank.header, bank.data), kFzslOk);

    // The longest layer decides: 72000 frames at 48000 Hz are 1500 ms, 48000 at 24000 Hz are 2000
    // ms. In the next sound 10 frames are about 0.2 ms, cut to 0. An absent sound, an index past
    // the 200 and slot 2, where nothing is attached, give an error code through the same return
    // value.
    EXPECT_EQ(rig.engine.GetSoundLength(0, 0, 0), 2000);
    EXPECT_EQ(rig.engine.GetSoundLength(0, 0, 1), 0);  // 10 frames at 48000 Hz
    EXPECT_EQ(rig.engine.GetSoundLength(0, 0, 4), kFzslBadArgument);
    EXPECT_EQ(rig.engine.GetSoundLength(0, 0, 200), kFzslBadArgument);
    EXPECT_EQ(rig.engine.GetSoundLength(2, 0, 0), kFzslBadArgument);

    char name[256];
    std::uint8_t group = 9;
    ASSERT_EQ(rig.engine.GetSoundInfo(0, 0, 127, 3, name, &group), kFzslOk);
    EXPECT_STREQ(name, "se_127");
    EXPECT_EQ(group, 0);
    // Index 128 succeeds but yields no name, although the bank holds 200 sounds and index 127
    // still has one. Filling the buffer first proves that the call wrote the empty string.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(rig.engine.GetSoundInfo(0, 0, 128, 1, name, nullptr), kFzslOk);
    EXPECT_STREQ(name, "");
    char16_t wide[256];
    // The wide query converts from the process code page, so the bytes C3 A9 become U+00E9 as
    // expected only while that page is UTF-8.
    ASSERT_EQ(plat::GetProcessCodePage(), plat::kCodePageUtf8);
    ASSERT_EQ(rig.engine.GetSoundInfoW(0, 0, 5, 1, wide, nullptr), kFzslOk);
    EXPECT_EQ(std::u16string(wide), u"\u00e9t\u00e9");

    // The outputs start at 9, a value no entry expects. Sounds 2 and 3 carry the same flag, but
    // the 500 ms limit turns the answer for sound 3 into 0. Absent and out-of-range sounds get 255
    // in their own entry, and the call as a whole still succeeds.
    CSeEngine::SLoopQuery q[] = {{2, 9}, {3, 9}, {0, 9}, {4, 9}, {300, 9}};
    ASSERT_EQ(rig.engine.GetLoopFlags(0, 0, q, 5), kFzslOk);
    EXPECT_EQ(q[0].out, 1);
    EXPECT_EQ(q[1].out, 0);
    EXPECT_EQ(q[2].out, 0);
    EXPECT_EQ(q[3].out, 255);
    EXPECT_EQ(q[4].out, 255);
}

TEST(FzslWaveBank, LayerFormatsAndPlayability) {
    SLayerRecord l{};
    l.rate = 44100;
    l.channels = 4;
    plat::snd::WaveFormat f;
    std::uint32_t mask = 9;
    BuildLayerFormat(l, false, &f, &mask);
    EXPECT_EQ(f.formatTag, plat::snd::kFormatExtensible);
    // The record has no mask, so four channels get a default one: front left and right plus back
    // left and right.
    EXPECT_EQ(f.channelMask, 0x33u);
    EXPECT_EQ(f.validBitsPerSample, 16);
    l.channels = 2;
    BuildLayerFormat(l, false, &f, &mask);
    EXPECT_EQ(f.formatTag, plat::snd::kFormatPcm);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(mask, 0u);
    l.channels = 1;
    l.channelMask = 16;
    BuildLayerFormat(l, false, &f, &mask);
    EXPECT_EQ(mask, 0x200u);
    BuildLayerFormat(l, true, &f, &mask);
    EXPECT_EQ(mask, 0u);  // a 3D-panned mono layer drops its mask unless it is the LFE
    l.codec = 1;
    l.channelMask = 0;
    l.blockAlign = 256;
    l.samplesPerBlock = 500;
    BuildLayerFormat(l, false, &f, &mask);
    EXPECT_EQ(f.formatTag, plat::snd::kFormatAdpcm);
    // A mono block of 256 bytes holds (256 - 7) * 2 + 2 = 500 frames, and the integer division
    // gives 22579 bytes per second.
    EXPECT_EQ(f.avgBytesPerSec, 256u * 44100u / 500u);
    EXPECT_EQ(f.coefficients[5][1], -208);

    std::uint8_t data[1024] = {};
    SBankImages bank;
    bank.data = data;
    bank.dataSize = sizeof data;
    SLayerRecord p{};
    p.rate = 48000;
    p.channels = 1;
    p.length = 100;
    p.dataSize = 200;
    // The base record is an exact fit: 100 mono 16-bit frames in 200 bytes. An offset of
    // 0xFFFFFFF0 plus 200 wraps to 184 in 32 bits and would seem to lie inside the 1024-byte
    // image. In mono ADPCM a 64-byte block holds (64 - 7) * 2 + 2 = 116 frames and a 12-byte rest
    // holds 12, so a length of 128 plays and 129 does not.
    struct Row {
        const char* what;
        std::function<void(SLayerRecord&)> change;
        bool playable;
    } rows[] = {
        {"plain", [](SLayerRecord&) {}, true},
        {"data past the image", [](SLayerRecord& x) { x.dataOffset = 900; }, false},
        {"offset wraps", [](SLayerRecord& x) { x.dataOffset = 0xFFFFFFF0u; }, false},
        {"stereo", [](SLayerRecord& x) { x.channels = 2; x.dataSize = 400; }, false},
        {"rate 0", [](SLayerRecord& x) { x.rate = 0; }, false},
        {"codec 2", [](SLayerRecord& x) { x.codec = 2; }, false},
        {"length beyond the data", [](SLayerRecord& x) { x.length = 101; }, false},
        {"loop start at the length", [](SLayerRecord& x) { x.loopStart = 100; }, false},
        {"ADPCM well formed", [](SLayerRecord& x) { x.codec = 1; x.blockAlign = 64; x.samplesPerBlock = 116; x.length = 400; x.dataSize = 256; }, true},
        {"ADPCM partial last block", [](SLayerRecord& x) { x.codec = 1; x.blockAlign = 64; x.samplesPerBlock = 116; x.length = 116 + 12; x.dataSize = 64 + 12; }, true},
        {"ADPCM length past a partial block", [](SLayerRecord& x) { x.codec = 1; x.blockAlign = 64; x.samplesPerBlock = 116; x.length = 116 + 13; x.dataSize = 64 + 12; }, false},
        {"ADPCM inconsistent block", [](SLayerRecord& x) { x.codec = 1; x.blockAlign = 64; x.samplesPerBlock = 117; }, false},
        {"ADPCM block of headers only", [](SLayerRecord& x) { x.codec = 1; x.blockAlign = 7; x.samplesPerBlock = 2; }, false},
    };
    for (const Row& r : rows) {
        SLayerRecord x = p;
        r.change(x);
        EXPECT_EQ(LayerPlayable(bank, x), r.playable) << r.what;
    }
}

// The mixer's ADPCM frames against libavcodec's decoder: a one-to-one voice at the
// mix rate copies its input exactly.
TEST(FzslWaveBank, AdpcmDecodesBitExactAgainstTheReference) {
    // The frame counts cover whole and partial last blocks. A stereo block spends 14 bytes on its
    // header and then one byte per frame, so 256 bytes hold 242 + 2 = 244 frames.
    struct Row {
        std::uint32_t channels;
        std::uint16_t blockAlign;
        std::uint32_t frames;
    } rows[] = {{1, 64, 3 * 116 + 37}, {1, 256, 2 * 500}, {1, 512, 1012 + 501}, {2, 256, 3 * 244 + 11}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.channels << " channels, block " << r.blockAlign);
        const std::vector<std::int16_t> signal = fixtures::WaveTestSignal(r.frames, r.channels, r.blockAlign);
        const Bytes encoded = fixtures::EncodeMsAdpcm(signal, r.channels, 48000, r.blockAlign);
        ASSERT_FALSE(encoded.empty());
        const std::vector<std::int16_t> reference = fixtures::DecodeMsAdpcmReference(encoded, r.channels, 48000, r.blockAlign);
        ASSERT_GE(reference.size(), std::size_t(r.frames) * r.channels);

        // The null sink is stepped by the test itself and has as many channels as the source, so
        // no channel mixing alters the samples. The knobs are global: they are set before the
        // engine is created and put back to their defaults after its release.
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        knobs.nullChannels = r.channels;
        knobs.nullChannelMask = plat::snd::DeviceChannelMask(r.channels);
        plat::snd::SetMixerKnobs(knobs);
        plat::snd::Engine* engine = nullptr;
        ASSERT_EQ(plat::snd::CreateEngine(&engine), plat::snd::kOk);
        plat::snd::MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master, r.channels, plat::snd::kMixRate, 0, 0, nullptr), plat::snd::kOk);
        SLayerRecord l{};
        l.rate = 48000;
        l.codec = 1;
        l.channels = r.channels;
        l.blockAlign = r.blockAlign;
        l.samplesPerBlock = fixtures::MsAdpcmSamplesPerBlock(r.blockAlign, r.channels);
        plat::snd::WaveFormat f;
        std::uint32_t mask;
        BuildLayerFormat(l, false, &f, &mask);
        plat::snd::SourceVoice* voice = nullptr;
        ASSERT_EQ(engine->CreateSourceVoice(&voice, &f, 0, 2.0f, nullptr, nullptr, nullptr), plat::snd::kOk);
        plat::snd::AudioBuffer b{};
        b.audioBytes = static_cast<std::uint32_t>(encoded.size());
        b.audioData = encoded.data();
        ASSERT_EQ(voice->SubmitSourceBuffer(&b), plat::snd::kOk);
        ASSERT_EQ(voice->Start(), plat::snd::kOk);
        // Rounds up, so that a last partial pass is rendered too.
        const std::uint32_t passes = (r.frames + plat::snd::kPassFrames - 1) / plat::snd::kPassFrames;
        ASSERT_EQ(plat::snd::RunPasses(engine, passes), plat::snd::kOk);
        std::vector<float> mix(std::size_t(passes) * plat::snd::kPassFrames * r.channels);
        ASSERT_EQ(plat::snd::TakeCapturedMix(engine, mix.data(), passes * plat::snd::kPassFrames),
                  passes * plat::snd::kPassFrames);
        plat::snd::VoiceState state;
        voice->GetState(&state);
        EXPECT_GE(state.samplesPlayed, r.frames);
        std::size_t mismatches = 0;
        // A 16-bit sample divided by 32768 is exact in a float, so scaling back allows a
        // comparison without tolerance. The loop stops at r.frames because the reference may be
        // longer than the signal and the last pass may run past it.
        for (std::size_t i = 0; i < std::size_t(r.frames) * r.channels; ++i)
            mismatches += mix[i] * 32768.0f != float(reference[i]) ? 1 : 0;
        EXPECT_EQ(mismatches, 0u);
        engine->Release();
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
    }
}

} // namespace
