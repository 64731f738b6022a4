/*
 * Drives CFzslXA2Stream from Initialize through Play to Stop or the end of the data, on devices
 * whose mixer passes the tests run themselves. A CFzslStreamSource, opened and positioned first,
 * supplies the audio from memory or from disk through a ring. Results are judged by return codes,
 * by the callback log and, in the last two tests, by the captured mix. Teardown keeps one order
 * throughout: the stream is terminated before its source is closed, and the device goes last.
 */
#include "FzslStreamDeviceRig.h"
#include "FzslStreamTestSupport.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/reader/FzslStreamSource.h"
#include "sound/fzsl/reader/FzslVorbisStrReader.h"
#include "sound/fzsl/stream/FzslXA2Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace fzsl;

// Signed like the stream's own results, so a command refused for lack of Initialize reads as
// negative.
constexpr std::int32_t kStreamNotInit = static_cast<std::int32_t>(0x800401F0u);

using fzsl_test::StreamRig;

// Collects the callbacks as (kind, value) pairs in the order they arrive. Both the writer and the
// readers take the lock, so a callback may come from another thread than the test's.
struct CallbackLog {
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
    // Static so that it fits a plain function pointer; the log itself travels through the user
    // pointer given to SetCallback.
    static void Record(std::uint32_t kind, std::uint32_t value, void* user) {
        auto* log = static_cast<CallbackLog*>(user);
        std::lock_guard<std::mutex> guard(log->lock);
        log->events.emplace_back(kind, value);
    }
    // Takes the lock itself, and std::mutex is not recursive, so it must not be called by code
    // that already holds the lock.
    int Count(std::uint32_t kind) {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (const auto& e : events) n += e.first == kind;
        return n;
    }
};

fixtures::Bytes StreamWav(std::uint32_t frames, bool loop) {
    fixtures::WavLayout layout;
    layout.rate = 48000;
    layout.frames = frames;
    if (loop) {
        layout.withLoop = true;
        // The loop covers the second half, and loopEnd names the last frame inside it. For 48000
        // frames that is 24000 to 47999, so each extra round adds 24000 frames.
        layout.loopStart = frames / 2;
        layout.loopEnd = frames - 1;
    }
    return fixtures::BuildWav(layout);
}

// A memory stream opened in a source and an initialised streaming voice that logs its
// callbacks; torn down in the order the voice needs.
struct MemoryStreamRig : StreamRig {
    explicit MemoryStreamRig(fixtures::Bytes bytes) : file(std::move(bytes)) {
        EXPECT_EQ(source.Open(&file.file, 0), 0);
        EXPECT_EQ(stream.Initialize(device), 0);  // which clears any callback
        // Set after Initialize, because a callback set earlier would be lost.
        stream.SetCallback(&CallbackLog::Record, &log);
    }
    // Runs before the members and the StreamRig base are destroyed, so the voice is gone while the
    // source, the log and the device still exist.
    ~MemoryStreamRig() {
        stream.Terminate();
        source.Close();
    }
    // Declared before the source, which reads from it, so it is destroyed after the source.
    fzsl_test::MemoryStreamFile file;
    CFzslStreamSource source;
    CFzslXA2Stream stream;
    CallbackLog log;
};

TEST(FzslXA2Stream, CommandsNeedAnInitialisedStream) {
    CFzslXA2Stream stream;
    EXPECT_FALSE(stream.IsInitialized());
    EXPECT_EQ(stream.Stop(), kStreamNotInit);
    EXPECT_EQ(stream.SetVolume(0.5f), kStreamNotInit);
    CFzslStreamSource source;
    EXPECT_EQ(stream.Play(&source, 0, 1, 1, 0, 0, 0), kStreamNotInit);
    EXPECT_EQ(stream.Initialize(nullptr), static_cast<std::int32_t>(0x80004003u));
    // A nonzero start value shows that GetStatus writes 0 through the pointer even when the stream
    // is not initialised. The same is done with played below.
    std::uint32_t progress = 7;
    EXPECT_EQ(stream.GetStatus(nullptr, &progress, nullptr, nullptr), 0u);
    EXPECT_EQ(progress, 0u);
    std::uint64_t played = 9;
    EXPECT_EQ(stream.GetPlayPosition(&played), 0u);
    EXPECT_EQ(played, 0u);
}

TEST(FzslStreamRing, InMemoryStreamPlaysToItsEnd) {
    MemoryStreamRig rig(StreamWav(4800, false));
    CFzslStreamSource& source = rig.source;
    CFzslXA2Stream& stream = rig.stream;
    CallbackLog& log = rig.log;
    // A null source is refused with an argument error, and the refusal must leave the stream able
    // to play, as the next call shows.
    EXPECT_EQ(stream.Play(nullptr, 0, 1, 1, 0, 0, 0), plat::snd::kInvalidArg);
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(stream.SetLoopCount(3), 1);  // no loop: nothing to change
    ASSERT_TRUE(rig.RunUntil(stream, CFzslXA2Stream::kStopped));
    {
        // The lock is held just for this block. Released before Stop, it cannot block a callback
        // that Stop might send.
        std::lock_guard<std::mutex> guard(log.lock);
        // The whole run yields two events of kind 0: value 1 when play starts and value 0 when it
        // ends. An extra or repeated notice would fail the size check.
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[0], std::make_pair(0u, 1u));
        EXPECT_EQ(log.events[1], std::make_pair(0u, 0u));
    }
    // The stream has already ended by itself, yet Stop gives 1, as it also does for a paused or a
    // playing stream in the tests below.
    EXPECT_EQ(stream.Stop(), 1);
}

TEST(FzslStreamRing, LoopCountTwoWrapsTwiceThenEnds) {
    MemoryStreamRig rig(StreamWav(48000, true));
    CFzslStreamSource& source = rig.source;
    CFzslXA2Stream& stream = rig.stream;
    CallbackLog& log = rig.log;
    // The fifth argument is the loop count. Two wraps play 48000 + 2 * 24000 = 96000 frames before
    // the stream stops by itself.
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 2, 0, 0), 0);
    ASSERT_TRUE(rig.RunUntil(stream, CFzslXA2Stream::kStopped));
    EXPECT_EQ(log.Count(CFzslXA2Stream::kLoopNotice), 2);
}

TEST(FzslStreamRing, PauseResumeAndPanCommands) {
    MemoryStreamRig rig(StreamWav(48000, true));
    CFzslStreamSource& source = rig.source;
    CFzslXA2Stream& stream = rig.stream;
    CallbackLog& log = rig.log;
    // A loop count of -1 sets no limit, so the stream keeps looping until SetLoopCount changes it
    // further down.
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, -1, 0, 0), 0);
    EXPECT_EQ(stream.SetPaused(1), 0);
    EXPECT_EQ(stream.GetStatus(nullptr, nullptr, nullptr, nullptr), CFzslXA2Stream::kPaused);
    // Pausing a paused stream gives 1 instead of 0 and sends no callback, which is why the count
    // below stays at 2.
    EXPECT_EQ(stream.SetPaused(1), 1);
    EXPECT_EQ(log.Count(CFzslXA2Stream::kStateChanged), 2);  // playing, paused
    EXPECT_EQ(stream.SetPaused(0), 0);
    // The two pan commands exclude each other: the one that does not match the mode chosen in Play
    // gives 1, which is not an error. The positional start further down turns both results around.
    EXPECT_EQ(stream.SetPan3D(0.5f, 0.5f), 1);  // not positional
    EXPECT_EQ(stream.SetPan(0.5f), 0);
    // The third buffer queued at the start already reached the loop end.
    const int noticesBefore = log.Count(CFzslXA2Stream::kLoopNotice);
    EXPECT_EQ(noticesBefore, 1);
    EXPECT_EQ(stream.SetLoopCount(0), 1);
    // SetLoopCount sends a loop notice of its own. No pass runs between the two counts, so the
    // added one comes from this call.
    EXPECT_EQ(log.Count(CFzslXA2Stream::kLoopNotice), noticesBefore + 1);
    // With the loop count now 0 the stream plays out.
    ASSERT_TRUE(rig.RunUntil(stream, CFzslXA2Stream::kStopped));

    SStreamPosition again{0, {0}};
    // The source was read to its end, so it has to be moved back to frame 0 before it can be
    // played again.
    ASSERT_EQ(source.Seek(again), 0);
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, -1, CFzslXA2Stream::kPositional | CFzslXA2Stream::kStartPaused, 0), 0);
    EXPECT_EQ(stream.GetStatus(nullptr, nullptr, nullptr, nullptr), CFzslXA2Stream::kPaused);
    EXPECT_EQ(stream.SetPan(0.5f), 1);
    EXPECT_EQ(stream.SetPan3D(0.5f, 0.5f), 0);
    EXPECT_EQ(stream.Stop(), 1);
    EXPECT_EQ(stream.GetStatus(nullptr, nullptr, nullptr, nullptr), CFzslXA2Stream::kStopped);
}

TEST(FzslStreamRing, StreamFromDiskThroughTheRing) {
    StreamRig rig;
    fzsl_test::DiskStreamFile file(StreamWav(96000, false));
    std::vector<std::uint8_t> ring(96000);
    CFzslStreamSource source;
    // The ring has to be given before Open, and it is declared before the source so that it
    // outlives it.
    ASSERT_EQ(source.SetDecodeMemory(ring.data(), static_cast<std::uint32_t>(ring.size())), 0);
    ASSERT_EQ(source.Open(&file.file, 0), 0);
    SStreamPosition start{0, {48000}};
    ASSERT_EQ(source.Seek(start), 0);
    CFzslXA2Stream stream;
    ASSERT_EQ(stream.Initialize(rig.device), 0);
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(stream.GetStatus(nullptr, nullptr, nullptr, nullptr), CFzslXA2Stream::kPlaying);
    std::uint64_t played = 0;
    // The return value is the position within the stream, while the pointer receives the frames
    // played since Play. No pass has run yet, so they are 48000 and 0.
    EXPECT_EQ(stream.GetPlayPosition(&played), 48000u);  // from the middle on
    EXPECT_EQ(played, 0u);
    ASSERT_TRUE(rig.RunUntil(stream, CFzslXA2Stream::kStopped));
    stream.Terminate();
    source.Close();
}

// Commands from other threads while the stream starts and stops: the caller lock keeps
// every round trip whole.
TEST(FzslStreamRing, CommandsFromManyThreadsDuringStarts) {
    StreamRig rig;
    fzsl_test::MemoryStreamFile file(StreamWav(48000, true));
    CFzslStreamSource source;
    ASSERT_EQ(source.Open(&file.file, 0), 0);
    CFzslXA2Stream stream;
    ASSERT_EQ(stream.Initialize(rig.device), 0);
    std::atomic<bool> quit{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&, t] {
            while (!quit.load()) {
                // One thread pans and two set the volume. Either may meet a stopped voice or the
                // wrong pan mode and get 1, so only negative results count as wrong.
                const std::int32_t r = t == 0 ? stream.SetPan3D(0.1f, 0.2f) : stream.SetVolume(0.5f);
                if (r < 0) wrong.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        SStreamPosition start{0, {0}};
        ASSERT_EQ(source.Seek(start), 0);
        // Odd rounds are positional and even ones are not, so the panning thread meets both modes
        // as the voice is restarted.
        EXPECT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, -1, i % 2 ? CFzslXA2Stream::kPositional : 0u, 0), 0);
        rig.Run(2);
        EXPECT_EQ(stream.Stop(), 1);
    }
    // Has to come before the joins, since the threads leave their loop on this flag alone. Once
    // they are joined the error count is final and the stream can be terminated without a caller
    // still inside it.
    quit.store(true);
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    stream.Terminate();
    source.Close();
}

} // namespace

namespace {

using namespace fzsl;

// The mix of a looping stereo Ogg stream at 48 kHz, frequency ratio 1, equals the
// decoder's own output across the loop point.
TEST(FzslStreamRing, MixAcrossAnOggLoopEqualsTheDecodersOutput) {
    StreamRig rig;
    fixtures::VorbisLayout layout;
    layout.frames = 24000;
    layout.comments = {"LOOP=12000"};
    const fixtures::Bytes ogg = fixtures::EncodeVorbis(layout);
    // The decoder's own output, straight.
    fzsl_test::MemoryStreamFile reference(ogg);
    CFzslVorbisStrReader decoder(nullptr, 0);
    ASSERT_EQ(decoder.Open(&reference.file, 0), 0);
    std::vector<std::int16_t> pcm(24000 * 2);
    std::uint32_t have = 0;
    while (have < pcm.size() * 2) {
        // Passed in as the room left and returned as the bytes delivered, which may be fewer, so
        // the loop goes on from where the last read ended. A read of 0 bytes fails the test
        // instead of looping forever.
        std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2) - have;
        ASSERT_EQ(decoder.ReadPcm(reinterpret_cast<std::uint8_t*>(pcm.data()) + have, &bytes), 0);
        ASSERT_GT(bytes, 0u);
        have += bytes;
    }
    decoder.Close();

    fzsl_test::MemoryStreamFile file(ogg);
    CFzslStreamSource source;
    ASSERT_EQ(source.Open(&file.file, 0), 0);
    CFzslXA2Stream stream;
    ASSERT_EQ(stream.Initialize(rig.device), 0);
    ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 1, 0, 0), 0);
    const std::vector<float> mix = rig.CaptureUntilStopped(stream);
    stream.Terminate();
    source.Close();

    // One full pass and then the loop part again: 24000 + 12000 = 36000 stereo frames, matching
    // the loop count of 1 given to Play. Dividing by 32768 maps the 16-bit samples to the mixer's
    // float range.
    std::vector<float> expected;
    for (std::uint32_t f = 0; f < 24000; ++f)
        for (int c = 0; c < 2; ++c) expected.push_back(pcm[2 * f + c] / 32768.0f);
    for (std::uint32_t f = 12000; f < 24000; ++f)
        for (int c = 0; c < 2; ++c) expected.push_back(pcm[2 * f + c] / 32768.0f);
    // The voice starts on a pass boundary: find the pass where its first frames landed.
    auto startsAt = [&](std::size_t at) {
        // Compares 200 samples, or 100 stereo frames. The tolerance of 1e-4 is a little over three
        // 16-bit steps of 1/32768.
        for (std::size_t i = 0; i < 200; ++i)
            if (at + i >= mix.size() || std::fabs(mix[at + i] - expected[i]) > 1e-4f) return false;
        return true;
    };
    // Steps by whole passes of interleaved stereo, hence the factor 2, and gives up after ten. If
    // none matches, the comparison below reports the difference.
    std::size_t lead = 0;
    while (lead < 10 * 2 * plat::snd::kPassFrames && !startsAt(lead)) lead += 2 * plat::snd::kPassFrames;
    // Keeps the indexing below within the mix.
    ASSERT_GE(mix.size(), lead + expected.size());
    float worst = 0.0f;
    // Kept for the message: a frame of 24000 or more lies after the wrap, which tells a fault at
    // the loop point from one in plain decoding.
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const float d = std::fabs(mix[lead + i] - expected[i]);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 1e-4f) << "at sample " << worstAt << " (frame " << worstAt / 2 << ")";
}

} // namespace

namespace {

using namespace fzsl;

// A six-channel Vorbis stream comes in Vorbis order (FL, FC, FR, SL, SR, LFE); each
// channel must reach its own speaker of a 5.1 output (FL, FR, FC, LFE, SL, SR).
TEST(FzslStreamRing, SixChannelVorbisLandsOnItsSpeakers) {
    // The knobs are global and have to be set before the device is created.
    plat::snd::MixerKnobs knobs;
    knobs.sink = plat::snd::SinkKind::kNullStepped;
    knobs.nullChannels = 6;
    knobs.nullChannelMask = 0x60F;
    plat::snd::SetMixerKnobs(knobs);
    SFzslDeviceConfig config{};
    config.outputChannels = 6;
    std::vector<unsigned char> block(FzslDeviceGetWorkSize(&config) + 16);
    // Rounds the address up to a multiple of 16. The outer remainder keeps an aligned address in
    // place: one ending in 8 moves by 8, one ending in 0 by 16 % 16 = 0.
    void* at = block.data() + ((16 - reinterpret_cast<std::uintptr_t>(block.data()) % 16) % 16);
    CFzslDeviceCore* device = nullptr;
    ASSERT_EQ(FzslDeviceCreate(&device, &config, at, FzslDeviceGetWorkSize(&config)), kFzslOk);
    plat::snd::Engine* engine = FzslDeviceGetEngine(device);
    // Indexed by Vorbis channel and giving the output slot. Channel 1, the centre, goes to slot 2,
    // and channel 5, the LFE, goes to slot 3.
    const int speakerOf[6] = {0, 2, 1, 4, 5, 3};
    for (int channel = 0; channel < 6; ++channel) {
        SCOPED_TRACE(channel);
        fixtures::VorbisLayout layout;
        layout.channels = 6;
        layout.frames = 9600;
        // Sound in a single channel makes any energy on another speaker a routing error.
        layout.onlyChannel = channel;
        fzsl_test::MemoryStreamFile file(fixtures::EncodeVorbis(layout));
        CFzslStreamSource source;
        ASSERT_EQ(source.Open(&file.file, 0), 0);
        ASSERT_EQ(source.GetWaveFormat()->channelMask, 0x60Fu);
        CFzslXA2Stream stream;
        ASSERT_EQ(stream.Initialize(device), 0);
        ASSERT_EQ(stream.Play(&source, 0, 1.0f, 1.0f, 0, 0, 0), 0);
        double energy[6] = {};
        std::vector<float> pass(6 * plat::snd::kPassFrames);
        for (const auto until = StreamRig::WaitDeadline();
             std::chrono::steady_clock::now() < until && stream.GetStatus(nullptr, nullptr, nullptr, nullptr) != 0;) {
            bool end = false;
            // A pass runs once two buffers are queued or the final one is. Stepping sooner could
            // let the mixer run ahead of the refill and put gaps in the sound.
            if (stream.GetQueuedBuffers(&end) < 2 && !end) {
                plat::YieldThread();
                continue;
            }
            plat::snd::RunPasses(engine, 1);
            const std::uint32_t n = plat::snd::TakeCapturedMix(engine, pass.data(), plat::snd::kPassFrames);
            // Adds up squared samples per speaker over the n frames really captured, since a pass
            // may deliver fewer than the buffer holds.
            for (std::uint32_t f = 0; f < n; ++f)
                for (int s = 0; s < 6; ++s) energy[s] += static_cast<double>(pass[6 * f + s]) * pass[6 * f + s];
        }
        stream.Terminate();
        source.Close();
        const int expected = speakerOf[channel];
        EXPECT_GT(energy[expected], 100.0);
        for (int s = 0; s < 6; ++s) {
            if (s == expected) continue;
            // Allows a thousandth of the energy, 30 dB down, for small residues instead of asking
            // for pure silence.
            EXPECT_LT(energy[s], energy[expected] * 1e-3) << "speaker " << s;
        }
    }
    // Gives back the engine reference taken from FzslDeviceGetEngine before the device goes. The
    // knobs are then reset so that later tests do not inherit six channels.
    engine->Release();
    FzslDeviceDestroy(device);
    plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
}

} // namespace
