#include "FzslGatedMemoryFile.h"
#include "FzslStreamDeviceRig.h"
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/stream/FzslStreamChannel.h"
#include "sound/fzsl/stream/FzslStreamFaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace fzsl;

TEST(FzslStreamFade, CurveKinds) {
    struct Case {
        std::uint32_t kind;
        float x, expected;
    } cases[] = {
        {1, 0.5f, 0.5f},       {2, 0.5f, 0.70710678f}, {3, 0.5f, 0.25f},  {4, 0.5f, 0.5f},
        {4, 0.25f, 0.146447f}, {2, 1.0f, 1.0f},        {9, 0.3f, 0.3f},   {0, 0.3f, 0.3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(FzslFadeCurve(c.kind, c.x), c.expected, 1e-5f) << c.kind << " " << c.x;
}

TEST(FzslStreamFade, CurvedFadeRisesAndFalls) {
    SCurvedFade f;
    f.Begin(1000, 1.0f, 0.0f, 3);  // falling square: to + (from - to) * (1 - x)^2
    bool done = false;
    f.Step(5000, &done);  // the pending start takes this time
    EXPECT_FLOAT_EQ(f.current, 1.0f);
    f.Step(5250, &done);
    EXPECT_NEAR(f.current, 0.5625f, 1e-6f);
    EXPECT_EQ(f.Remaining(5250), 750u);
    f.Step(6000, &done);
    EXPECT_TRUE(done);
    EXPECT_FALSE(f.Running());
    EXPECT_FLOAT_EQ(f.current, 0.0f);

    f.Begin(400, 0.0f, 1.0f, 9);  // unknown kinds count as linear
    EXPECT_EQ(f.curve, 1u);
    f.Step(100, &done);
    f.Step(200, &done);
    EXPECT_NEAR(f.current, 0.25f, 1e-6f);
    f.Begin(0, 0.3f, 0.8f, 2);  // no time: the target at once
    EXPECT_FLOAT_EQ(f.current, 0.8f);
    EXPECT_FALSE(f.Running());
}

TEST(FzslStreamFade, LinearFadeJumpsFreezesAndGoesOn) {
    SLinearFade f;
    f.Reset(1.0f);
    f.Begin(500, 1.0f);  // already there: no fade
    EXPECT_FALSE(f.Running());
    f.Begin(1000, 0.0f);
    EXPECT_TRUE(f.pending);
    f.Step(0);
    f.Step(400);
    EXPECT_NEAR(f.current, 0.6f, 1e-6f);
    f.Freeze(400);  // 600 ms left from 0.6
    f.Step(5000);
    EXPECT_NEAR(f.current, 0.6f, 1e-6f);
    f.Step(5300);
    EXPECT_NEAR(f.current, 0.3f, 1e-6f);
    f.Step(5600);
    EXPECT_FALSE(f.Running());
    EXPECT_FLOAT_EQ(f.current, 0.0f);
    f.Begin(0, 0.7f);
    EXPECT_FLOAT_EQ(f.current, 0.7f);
}

fixtures::Bytes ChannelWav(std::uint32_t frames) {
    fixtures::WavLayout layout;
    layout.rate = 48000;
    layout.frames = frames;
    return fixtures::BuildWav(layout);
}

struct ChannelRig : fzsl_test::StreamRig {
    ChannelRig() : ring(262144), channel(device) {
        SStreamChannelConfig config;
        config.ringBuffer = ring.data();
        config.ringBytes = static_cast<std::uint32_t>(ring.size());
        EXPECT_EQ(channel.Start(config), 0);
    }
    ~ChannelRig() { channel.Shutdown(); }

    SStreamChannelStatus Status() {
        SStreamChannelStatus s;
        EXPECT_EQ(channel.GetStatus(&s, nullptr), 0);
        return s;
    }
    // Waits (without stepping the clock) until the status word satisfies the test.
    template <class Test> bool WaitFor(Test test) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (test(channel.GetStatusWord())) return true;
            plat::YieldThread();
        }
        return false;
    }
    // Steps the clock pass by pass, each time until the fading channel has stepped at
    // the new time (or stopped playing).
    void Advance(std::uint32_t passes) {
        for (std::uint32_t i = 0; i < passes; ++i) {
            Run(1);
            const std::uint32_t now = ClockMs();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            for (;;) {
                const SStreamChannelStatus s = Status();
                if (s.stepMs >= now || !(s.status & CStreamChannel::kPlaying)) break;
                if (std::chrono::steady_clock::now() > until) {
                    ADD_FAILURE() << "the channel did not step at " << now;
                    return;
                }
                plat::YieldThread();
            }
        }
    }
    bool Post(const SStreamCommand& c) { return channel.Post(c, nullptr, true) == 0; }

    std::vector<std::uint8_t> ring;
    CStreamChannel channel;
};

SStreamCommand StartCommand(CFzslStrFile* file, std::uint32_t startFlags = 0) {
    SStreamCommand c;
    c.flags = SStreamCommand::kStart;
    file->AddUser();  // the command's own reference
    c.start.source = file;
    c.start.flags = startFlags;
    return c;
}

SStreamCommand StopCommand(std::uint32_t fadeMs, std::uint32_t mode) {
    SStreamCommand c;
    c.flags = SStreamCommand::kStop;
    c.stop.fadeMs = fadeMs;
    c.stop.mode = mode;
    c.stop.curve = 1;
    return c;
}

bool Playing(std::uint32_t s) { return (s & 0xFFFF) == CStreamChannel::kPlaying; }

TEST(FzslStreamChannel, StartPlaysStopsAndReleasesTheFile) {
    fzsl_test::MemoryStreamFile file(ChannelWav(96000));
    ChannelRig rig;
    ASSERT_TRUE(rig.Post(StartCommand(&file.file)));
    ASSERT_TRUE(rig.WaitFor(Playing)) << std::hex << rig.channel.GetStatusWord();
    SStreamChannelStatus s = rig.Status();
    EXPECT_EQ(s.info[1], 48000u);
    EXPECT_EQ(s.info[2], 96000u);
    EXPECT_EQ(file.file.Users(), 1u);  // the reader's; the command's was released
    ASSERT_TRUE(rig.Post(StopCommand(0, 0)));
    ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return w == 0; }));
    EXPECT_EQ(file.file.Users(), 0u);
}

TEST(FzslStreamChannel, StreamThatEndsLeavesTheChannelEnded) {
    fzsl_test::MemoryStreamFile file(ChannelWav(4800));
    ChannelRig rig;
    ASSERT_TRUE(rig.Post(StartCommand(&file.file)));
    ASSERT_TRUE(rig.WaitFor(Playing));
    // Mixer passes until the stream has run out; the bound is time, as the reader thread
    // may be slow to feed it on a loaded machine.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until && rig.channel.GetStatusWord() != CStreamChannel::kEnded;) {
        rig.Run(1);
        plat::YieldThread();
    }
    EXPECT_TRUE(rig.WaitFor([](std::uint32_t w) { return w == CStreamChannel::kEnded; }));
}

// Starts that cannot play: a source that is no stream, a position unit that names
// nothing, a fraction outside [0, 1).
TEST(FzslStreamChannel, FailedStartsEndTheChannel) {
    fzsl_test::MemoryStreamFile wav(ChannelWav(9600));
    fzsl_test::MemoryStreamFile junk(fixtures::Bytes(512, 0x5A));
    ChannelRig rig;
    struct Case {
        CFzslStrFile* file;
        std::uint32_t flags;
        float fraction;
    } cases[] = {
        {&junk.file, 0, 0.0f},
        {&wav.file, 3u << SStreamCommand::kUnitShift, 0.0f},
        {&wav.file, 2u << SStreamCommand::kUnitShift, 1.0f},
    };
    for (const Case& c : cases) {
        SStreamCommand start = StartCommand(c.file, c.flags);
        start.start.fraction = c.fraction;
        ASSERT_TRUE(rig.Post(start));
        EXPECT_TRUE(rig.WaitFor([](std::uint32_t w) { return w == CStreamChannel::kEnded; })) << c.flags;
        EXPECT_EQ(c.file->Users(), 0u);
    }
}

TEST(FzslStreamChannel, StartPausedIsSilentUntilResume) {
    fzsl_test::MemoryStreamFile file(ChannelWav(96000));
    ChannelRig rig;
    ASSERT_TRUE(rig.Post(StartCommand(&file.file, SStreamCommand::kStartPaused)));
    ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return w == (CStreamChannel::kPlaying | CStreamChannel::kPaused); }));
    EXPECT_FLOAT_EQ(rig.channel.GetVolume(), 0.0f);
    SStreamCommand resume;
    resume.flags = SStreamCommand::kResume;
    ASSERT_TRUE(rig.Post(resume));
    ASSERT_TRUE(rig.WaitFor(Playing));
    EXPECT_FLOAT_EQ(rig.channel.GetVolume(), 1.0f);
}

// A stop fading over 2000 ms, then 1000 ms later a stop over 500 ms: the mode decides
// whether the running fade (1000 ms left) goes on.
TEST(FzslStreamChannel, SecondStopFadeByMode) {
    struct Case {
        std::uint32_t mode;
        bool keepsRunningFade;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        fzsl_test::MemoryStreamFile file(ChannelWav(240000));
        ChannelRig rig;
        ASSERT_TRUE(rig.Post(StartCommand(&file.file)));
        ASSERT_TRUE(rig.WaitFor(Playing));
        ASSERT_TRUE(rig.Post(StopCommand(2000, c.mode)));
        ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return (w & CStreamChannel::kStopFade) != 0; }));
        rig.Advance(100);
        EXPECT_NEAR(rig.channel.GetVolume(), 0.5f, 0.02f) << c.mode;
        ASSERT_TRUE(rig.Post(StopCommand(500, c.mode)));
        // A taken command is answered by the done event; posting again waits for it.
        ASSERT_TRUE(rig.Post(SStreamCommand{.flags = SStreamCommand::kLoopCount}));
        rig.Advance(60);
        const std::uint32_t w = rig.channel.GetStatusWord() & ~CStreamChannel::kLooping;
        if (c.keepsRunningFade) {
            EXPECT_EQ(w, CStreamChannel::kPlaying | CStreamChannel::kStopFade) << c.mode;
            EXPECT_NEAR(rig.channel.GetVolume(), 0.2f, 0.02f) << c.mode;
            rig.Advance(45);
        }
        EXPECT_TRUE(rig.WaitFor([](std::uint32_t s) { return s == 0; })) << c.mode;
    }
}

TEST(FzslStreamChannel, StopFadeWhilePausedWaitsForResumeAndIsCut) {
    fzsl_test::MemoryStreamFile file(ChannelWav(240000));
    ChannelRig rig;
    ASSERT_TRUE(rig.Post(StartCommand(&file.file, SStreamCommand::kStartPaused)));
    ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return (w & CStreamChannel::kPaused) != 0; }));
    ASSERT_TRUE(rig.Post(StopCommand(90000, 0)));  // cut to 30000 ms
    ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return (w & CStreamChannel::kStopFade) != 0; }));
    rig.Run(200);
    SStreamCommand resume;
    resume.flags = SStreamCommand::kResume;
    ASSERT_TRUE(rig.Post(resume));
    ASSERT_TRUE(rig.WaitFor([](std::uint32_t w) { return !(w & CStreamChannel::kPaused); }));
    rig.Advance(300);  // 3 s of the 30 s fade: 0.9 left, not 0.83 (the paused 2 s did not count)
    EXPECT_NEAR(rig.channel.GetVolume(), 0.9f, 0.005f);
}

TEST(FzslStreamChannel, BusyMailboxAndStartLeftAtShutdown) {
    fzsl_test::GatedMemoryFile first(ChannelWav(96000)), second(ChannelWav(96000));
    ChannelRig rig;
    first.armed.store(true);
    ASSERT_EQ(rig.channel.Post(StartCommand(&first), nullptr, false), 0);
    while (!first.entered.load()) plat::YieldThread();
    EXPECT_EQ(rig.channel.Post(StartCommand(&second), nullptr, false), 0);  // the thread took the first
    SStreamCommand volume;
    volume.flags = SStreamCommand::kStreamVolume;
    volume.stream.value = 0.5f;
    EXPECT_EQ(rig.channel.Post(volume, nullptr, false), 1);  // the second start still waits
    EXPECT_EQ(rig.channel.GetStatusWord(), CStreamChannel::kStartPending);
    // Update3D waits for an empty mailbox only while the channel takes commands, so it
    // returns once the shutdown has begun: then the held start may go on.
    std::thread releaser([&] {
        rig.channel.Update3D(SStream3DBlock{});
        first.open.store(true);
    });
    rig.channel.Shutdown();
    releaser.join();
    EXPECT_EQ(first.Users(), 0u);
    EXPECT_EQ(second.Users(), 0u);
    EXPECT_EQ(second.closed.load(), 1);
    EXPECT_EQ(rig.channel.GetStatusWord(), 0u);
}

} // namespace
