/*
 * Plays an encoded sine tone through a source voice on a stepped null sink and judges the captured
 * mix by length, crossing count, RMS and sample equality. The tone is encoded once and shared by
 * the tests; a rig builds engine, mastering voice and source voice around it, packets are
 * submitted with a table of cumulative decoded bytes, and draining steps the engine and takes what
 * was mixed. Samples are 16-bit mono, so a table value divided by 2 is a frame count, the unit of
 * the expectations. Submission has to come before draining, since the mix advances only by the
 * passes a test asks for.
 */
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "tools/fixtures/WmaToneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace plat::snd;

// A 1 kHz half-scale mono tone at the mix rate, so the capture is the decode itself.
const fixtures::WmaToneLayout kWmaToneLayout{1, kMixRate, 64000, 1000.0, kMixRate};

// Encoded at the first call and then shared by reference, so a test that needs different packet
// bytes alters a copy.
const fixtures::WmaTone& WmaTestTone() {
    static const fixtures::WmaTone tone = fixtures::EncodeWmaTone(kWmaToneLayout);
    return tone;
}

// The tone supplies the byte rate, packet size and private bytes, while tag, channels and bits can
// be overridden to build formats a voice should refuse. The private bytes and cbSize come from the
// same vector and must stay in step.
WaveFormat WmaTestFormat(const fixtures::WmaTone& tone, std::uint16_t tag = kFormatWma2, std::uint16_t channels = 1,
                         std::uint16_t bits = 16) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = kMixRate;
    f.avgBytesPerSec = tone.avgBytesPerSec;
    f.blockAlign = tone.packetBytes;
    f.bitsPerSample = bits;
    f.cbSize = static_cast<std::uint16_t>(tone.privateFlags.size());
    std::memcpy(f.extension, tone.privateFlags.data(), tone.privateFlags.size());
    return f;
}

// Use one rig at a time: the knobs are set outside the engine, and a rig's destructor puts the
// defaults back, which would undo the settings of another rig still alive. The tests therefore
// close a block around each rig before making the next.
struct WmaRig {
    Engine* engine = nullptr;
    MasteringVoice* master = nullptr;
    SourceVoice* voice = nullptr;

    explicit WmaRig(const WaveFormat& format) {
        MixerKnobs knobs;
        knobs.sink = SinkKind::kNullStepped;
        // One channel makes a captured frame a single float, which is what lets Drain size its
        // vector as passes times kPassFrames and the tests index it by frame.
        knobs.nullChannels = 1;
        knobs.nullChannelMask = DeviceChannelMask(1);
        SetMixerKnobs(knobs);
        EXPECT_EQ(CreateEngine(&engine), kOk);
        EXPECT_EQ(engine->CreateMasteringVoice(&master, 1, kMixRate, 0, 0, nullptr), kOk);
        EXPECT_EQ(engine->CreateSourceVoice(&voice, &format, 0, 2.0f, nullptr, nullptr, nullptr), kOk);
        if (voice) voice->Start();
    }
    ~WmaRig() {
        if (engine) engine->Release();
        SetMixerKnobs(MixerKnobs{});
    }
    // Everything the voice plays, with the trailing silence after its end cut off.
    std::vector<float> Drain(std::uint32_t passes) {
        EXPECT_EQ(RunPasses(engine, passes), kOk);
        std::vector<float> out(static_cast<std::size_t>(passes) * kPassFrames);
        // Shrinks the vector to the count actually taken, so its size can be less than the passes
        // requested.
        out.resize(TakeCapturedMix(engine, out.data(), passes * kPassFrames));
        return out;
    }
};

// Submits `count` packets starting at `first`, with `packets` pointing at where packet 0 would
// lie. The tone's table counts from the start of the stream but a buffer's table counts from its
// own start, so the total before `first` is subtracted: with totals 100, 300, 500, packets 1 and 2
// get the table 200, 400.
HResult WmaSubmitPackets(SourceVoice* voice, const fixtures::WmaTone& tone, const std::uint8_t* packets,
                         std::uint32_t first, std::uint32_t count, std::uint32_t playBegin = 0, bool last = true) {
    std::vector<std::uint32_t> table;
    const std::uint32_t before = first == 0 ? 0 : tone.decodedBytes[first - 1];
    for (std::uint32_t k = first; k < first + count; ++k) table.push_back(tone.decodedBytes[k] - before);
    AudioBuffer b{};
    b.flags = last ? kEndOfStream : 0;
    b.audioBytes = count * tone.packetBytes;
    b.audioData = packets + static_cast<std::size_t>(first) * tone.packetBytes;
    b.playBegin = playBegin;
    const AudioBufferWma wma{table.data(), count};
    return voice->SubmitSourceBuffer(&b, &wma);
}

// Needs from < to, both within the vector; an empty range would divide zero by zero.
double WmaRms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

std::size_t WmaRisingCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    // Zero counts as the positive side, so a cycle that touches exactly 0 is counted once: -0.1,
    // 0.0, 0.2 gives one crossing, not two.
    for (std::size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0.0f && s[i] >= 0.0f;
    return n;
}

// Index one past the last sample louder than the noise floor.
std::size_t WmaSoundEnd(const std::vector<float>& s) {
    std::size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < 1e-4f) --end;
    // An empty or wholly quiet capture gives 0. A tone that ends near a zero crossing gives a
    // little less than its true length, so callers compare with a margin below.
    return end;
}

TEST(MixerWma, WholeStreamDecodesToTheToneForItsTableLength) {
    const fixtures::WmaTone& tone = WmaTestTone();
    ASSERT_GT(tone.PacketCount(), 10u);
    const std::uint32_t total = tone.decodedBytes.back() / 2;
    // The decoder yields a little less than the encoder was given; the table says how much.
    ASSERT_GT(total, kMixRate * 9 / 10);
    WmaRig rig(WmaTestFormat(tone));
    ASSERT_NE(rig.voice, nullptr);
    ASSERT_EQ(WmaSubmitPackets(rig.voice, tone, tone.packets.data(), 0, tone.PacketCount()), kOk);
    // The division drops a partial pass; the four extra passes cover it and leave at least three
    // more in which playing past the table would show.
    const std::vector<float> out = rig.Drain(total / kPassFrames + 4);
    // Nothing plays past the table's frames.
    EXPECT_LE(WmaSoundEnd(out), total);
    EXPECT_GT(WmaSoundEnd(out), total - 4096);
    // Half a second from the middle: 500 cycles of 1 kHz at half scale (RMS 0.5 / sqrt 2).
    const std::size_t from = 12000, to = 36000;
    EXPECT_NEAR(double(WmaRisingCrossings(out, from, to)), 500.0, 2.0);
    EXPECT_NEAR(WmaRms(out, from, to), 0.3536, 0.03);
}

TEST(MixerWma, PacketByPacketMatchesTheWholeBufferAndSeekLandsInAPacket) {
    const fixtures::WmaTone& tone = WmaTestTone();
    ASSERT_GT(tone.PacketCount(), 10u);
    const std::uint32_t total = tone.decodedBytes.back() / 2;
    std::vector<float> whole, split;
    {
        WmaRig rig(WmaTestFormat(tone));
        ASSERT_EQ(WmaSubmitPackets(rig.voice, tone, tone.packets.data(), 0, tone.PacketCount()), kOk);
        whole = rig.Drain(total / kPassFrames + 4);
    }
    {
        // One packet a buffer, as a streaming feeder submits them, each in its own copy.
        WmaRig rig(WmaTestFormat(tone));
        // Separate allocations keep a packet from being followed in memory by the next one, so
        // decoding across the buffer boundary cannot succeed by reading on.
        std::vector<std::vector<std::uint8_t>> copies;
        for (std::uint32_t k = 0; k < tone.PacketCount(); ++k) {
            copies.emplace_back(tone.packets.begin() + std::ptrdiff_t(k) * tone.packetBytes,
                                tone.packets.begin() + std::ptrdiff_t(k + 1) * tone.packetBytes);
        }
        std::uint32_t k = 0;
        // Queues at most 32 packets, then plays 8 passes, so later packets join a stream already
        // under way. Both loops share k, and only the final packet carries the end-of-stream flag.
        while (k < tone.PacketCount()) {
            for (std::uint32_t n = 0; n < 32 && k < tone.PacketCount(); ++n, ++k) {
                const std::uint8_t* base = copies[k].data() - std::ptrdiff_t(k) * tone.packetBytes;
                ASSERT_EQ(WmaSubmitPackets(rig.voice, tone, base, k, 1, 0, k + 1 == tone.PacketCount()), kOk);
            }
            const std::vector<float> part = rig.Drain(8);
            split.insert(split.end(), part.begin(), part.end());
        }
        const std::vector<float> rest = rig.Drain(total / kPassFrames + 4);
        split.insert(split.end(), rest.begin(), rest.end());
    }
    ASSERT_GE(split.size(), total);

    // Exact equality is intended: cutting the stream into buffers must not change a single sample.
    for (std::uint32_t i = 0; i < total; ++i) ASSERT_EQ(split[i], whole[i]) << "frame " << i;

    // A start inside packet 6: the first frames are that packet's, from the offset asked for.
    const std::uint32_t packetStart = tone.decodedBytes[5] / 2;
    const std::uint32_t begin = packetStart + 100;
    WmaRig rig(WmaTestFormat(tone));
    AudioBuffer b{};
    b.flags = kEndOfStream;
    b.audioBytes = tone.PacketCount() * tone.packetBytes;
    b.audioData = tone.packets.data();
    b.playBegin = begin;
    const AudioBufferWma wma{tone.decodedBytes.data(), tone.PacketCount()};
    ASSERT_EQ(rig.voice->SubmitSourceBuffer(&b, &wma), kOk);
    const std::vector<float> seeked = rig.Drain(total / kPassFrames + 4);
    EXPECT_LE(WmaSoundEnd(seeked), total - begin);
    // From the packet after on the decoder has caught up with the straight run.
    const std::uint32_t settled = tone.decodedBytes[6] / 2 - begin;
    for (std::uint32_t i = settled; i < settled + 4800; ++i) ASSERT_NEAR(seeked[i], whole[begin + i], 1e-4) << i;
}

TEST(MixerWma, DamagedPacketsKeepTheTimingAndNeverCrash) {
    const fixtures::WmaTone& tone = WmaTestTone();
    ASSERT_GT(tone.PacketCount(), 20u);
    const std::uint32_t total = tone.decodedBytes.back() / 2;
    struct Damage {
        const char* name;
        std::uint8_t fill;
        bool random;
    };
    const Damage cases[] = {{"zeros", 0x00, false}, {"ones", 0xFF, false}, {"noise", 0, true}};
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> packets = tone.packets;
        // Reseeded for each case, so the noise is the same on every run.
        std::uint32_t seed = 12345;
        // One packet damaged alone and two in a row, to cover both a single gap and a longer one.
        for (std::uint32_t k : {3u, 10u, 11u}) {
            std::uint8_t* p = packets.data() + std::size_t(k) * tone.packetBytes;
            for (std::uint32_t i = 0; i < tone.packetBytes; ++i) {
                seed = seed * 1103515245u + 12345u;
                p[i] = d.random ? static_cast<std::uint8_t>(seed >> 16) : d.fill;
            }
        }
        WmaRig rig(WmaTestFormat(tone));
        ASSERT_EQ(WmaSubmitPackets(rig.voice, tone, packets.data(), 0, tone.PacketCount()), kOk);
        const std::vector<float> out = rig.Drain(total / kPassFrames + 4);
        // Checked before the length, because a NaN is never below the noise floor and would count
        // as sound.
        for (float s : out) ASSERT_TRUE(std::isfinite(s));
        EXPECT_LE(WmaSoundEnd(out), total);
        // The tone is back once the damage is a few packets behind.
        const std::size_t from = tone.decodedBytes[16] / 2;
        EXPECT_NEAR(WmaRms(out, from, from + 9600), 0.3536, 0.05);
    }
}

TEST(MixerWma, FormatAndTableChecks) {
    const fixtures::WmaTone& tone = WmaTestTone();
    ASSERT_GT(tone.PacketCount(), 2u);
    struct FormatCase {
        const char* name;
        std::uint16_t tag, channels, bits;
        bool accepted;
    };
    // There is no encoder for the professional variant: only its format checks.
    const FormatCase formats[] = {{"wma2 mono", kFormatWma2, 1, 16, true},
                                  {"pro five channels", kFormatWmaPro, 5, 16, true},
                                  {"pro seven channels", kFormatWmaPro, 7, 16, false},
                                  {"eight bits", kFormatWma2, 1, 8, false}};
    // The engine is built by hand here because WmaRig expects the voice to be created, which the
    // refused formats must not allow.
    for (const FormatCase& c : formats) {
        SCOPED_TRACE(c.name);
        MixerKnobs knobs;
        knobs.sink = SinkKind::kNullStepped;
        SetMixerKnobs(knobs);
        Engine* engine = nullptr;
        ASSERT_EQ(CreateEngine(&engine), kOk);
        MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, kMixRate, 0, 0, nullptr), kOk);
        WaveFormat f = WmaTestFormat(tone, c.tag, c.channels, c.bits);
        // The private bytes belong to the tone's own encoding, so the professional format declares
        // none.
        if (c.tag == kFormatWmaPro) f.cbSize = 0;
        SourceVoice* voice = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&voice, &f, 0, 2.0f, nullptr, nullptr, nullptr) == kOk, c.accepted);
        engine->Release();
        SetMixerKnobs(MixerKnobs{});
    }

    WmaRig rig(WmaTestFormat(tone));
    AudioBuffer b{};
    b.audioBytes = 2 * tone.packetBytes;
    b.audioData = tone.packets.data();
    const std::uint32_t good[2] = {tone.decodedBytes[0], tone.decodedBytes[1]};
    // The totals fall by 2 bytes, one whole frame, so only their order is wrong.
    const std::uint32_t backwards[2] = {good[1] + 2, good[1]};
    // The buffer holds two packets, so a table of three or of no entries disagrees with its size.
    const AudioBufferWma tooMany{good, 3}, stepBack{backwards, 2}, empty{good, 0};
    EXPECT_EQ(rig.voice->SubmitSourceBuffer(&b), kInvalidArg);  // no table
    EXPECT_EQ(rig.voice->SubmitSourceBuffer(&b, &empty), kInvalidArg);
    EXPECT_EQ(rig.voice->SubmitSourceBuffer(&b, &tooMany), kInvalidArg);
    EXPECT_EQ(rig.voice->SubmitSourceBuffer(&b, &stepBack), kInvalidArg);
    // The same buffer and voice now succeed, which pins the four refusals on the table alone.
    const AudioBufferWma ok{good, 2};
    EXPECT_EQ(rig.voice->SubmitSourceBuffer(&b, &ok), kOk);
}

} // namespace
