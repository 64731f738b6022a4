/*
 * Runs the stream engine against one file that holds two streams back to back, the second starting
 * at byte first.size(). The fixture switches the engine to manual passes, so its scheduling moves
 * only when a test calls Pass with a time from its own clock. The tests queue byte ranges of that
 * file as segments, let Drive wait for a state, and read fades and states back by segment id. The
 * smaller tests check limits, option translation and a cached file window without running a pass.
 */
#include "SoundTestRig.h"

#include "engine/core/Fs.h"
#include "platform/Drive.h"
#include "platform/Thread.h"
#include "sound/SoundATStreamEngine.h"
#include "sound/SoundStreamPlayer.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tools/fixtures/StreamAudioWriters.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace fzgl {
// Sets the engine's next id directly, so a test can start just before the 32-bit wrap instead of
// queueing billions of segments.
struct ATStreamEngineProbe {
    static void SetNextId(CSoundATStreamEngine* engine, std::uint32_t id) { engine->m_nextId = id; }
};
} // namespace fzgl

namespace {

using Bytes = std::vector<std::uint8_t>;

class SoundATEngineRig : public soundtest::SoundFileSystemRig {
protected:
    void SetUp() override {
        // The mode is static and outlives the fixture, so it is set before the rig builds anything
        // and cleared only after the rig is torn down. Left on, it would carry over into tests
        // that follow.
        fzgl::CSoundATStreamEngine::SetManualPasses(true);
        SoundFileSystemRig::SetUp();
    }
    void TearDown() override {
        // The engine was made from the rig's device and allocator, so its reference has to go
        // while both still exist.
        if (engine) fzgl::ReleaseRefLocked(engine);
        engine = nullptr;
        SoundFileSystemRig::TearDown();
        fzgl::CSoundATStreamEngine::SetManualPasses(false);
    }

    // Returns null when creation is refused. A test that gets an engine stores it in the member of
    // that name, which TearDown releases.
    fzgl::CSoundATStreamEngine* MakeEngine(std::uint32_t channels = 2) {
        fzgl::ATStreamEngineDesc desc;
        desc.device = device;
        desc.channels = channels;
        return fzgl::CSoundATStreamEngine::Create(desc, &allocator);
    }
    fzgl::CSoundATStreamEngine* engine = nullptr;
};

TEST_F(SoundATEngineRig, CreationAndSettingsRefuseOutOfRangeValues) {
    for (std::uint32_t channels : {1u, 5u}) EXPECT_EQ(MakeEngine(channels), nullptr) << channels;
    allocator.threadSafe = false;
    EXPECT_EQ(MakeEngine(2), nullptr);
    allocator.threadSafe = true;
    engine = MakeEngine(4);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetChannelCount(), 4u);
    EXPECT_FALSE(engine->SetMargin(99));
    EXPECT_TRUE(engine->SetMargin(100));
    EXPECT_EQ(engine->GetMargin(), 100u);
    // Output indexes end at 5, although this engine has four channels: outputs and channels are
    // counted separately.
    EXPECT_FALSE(engine->SetOutputVolume(6, 0.5f));
    EXPECT_TRUE(engine->SetOutputVolume(5, 0.5f));
}

TEST_F(SoundATEngineRig, QueueOptionsTranslateToCurvesAndOffsetModes) {
    // Each pair is the input word, then the expected result. The groups combine independently: in
    // 0x2123 the 0x3 becomes 0x300, the 0x20 becomes 0x2000, the 0x2000 becomes 32, and the 0x100
    // adds nothing.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0x1, 0x100},   {0x2, 0x200},    {0x3, 0x300},    {0x4, 0},      {0x10, 0x1000}, {0x30, 0x3000},
        {0x40, 0},      {0x1000, 16},    {0x2000, 32},    {0x3000, 16},  {0x10000, 64},  {0x20000, 128},
        {0x30000, 64},  {0x2123, 0x2300 | 32},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fzgl::CSoundATStreamEngine::MakeQueueOptions(in), out) << std::hex << in;
}

TEST_F(SoundATEngineRig, IdsSkipZeroAndQueueingSchedulesThePreviousFadeOut) {
    engine = MakeEngine(4);
    ASSERT_NE(engine, nullptr);
    // The first segment takes the highest id. Adding one would give 0, the value that means a
    // refused request, so the id after it has to be 1.
    fzgl::ATStreamEngineProbe::SetNextId(engine, 0xFFFFFFFFu);
    const std::uint64_t a = first.size();
    const std::uint32_t id0 = engine->QueueSegmentEx(0, file, 0, a, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7);
    EXPECT_EQ(id0, 0xFFFFFFFFu);
    // Offset mode 0: 3 - overlap; 16 with a cross-fade: cross-fade - fade-out - overlap;
    // 32: -(fade-out + overlap), limited to minus the end.
    struct Case {
        std::uint32_t options;
        std::int32_t startOffset;
        std::uint32_t crossFade, fadeOut, nextStart;
        std::int32_t fadeStart;  // end + offset
    };
    // For the first row, the overlap is 50 because the start offset is -50, so the fade begins at
    // 1000 + 3 - 50 = 953.
    const Case cases[] = {
        {0x00, -50, 0, 200, 1000, 1000 + 3 - 50},
        {0x10 | 0x200, -50, 300, 200, 1000, 1000 + 300 - 200 - 50},
        {0x20, -50, 0, 200, 1000, 1000 - 250},
        {0x20, -50, 0, 2000, 1000, 0},
    };
    std::uint32_t previous = id0;
    for (const Case& c : cases) {
        const std::uint32_t id = engine->QueueSegmentEx(c.options, file, a, second.size(), nullptr, 0, c.startOffset,
                                                        48000, 0, 0, c.crossFade, c.fadeOut, c.nextStart, 0, 0);
        ASSERT_NE(id, 0u);
        std::int32_t start = 0;
        std::uint32_t time = 0;
        std::int32_t curve = 0;
        // Queueing a segment schedules the fade on the one before it, so the question goes to the
        // previous id, and before that segment is stopped.
        ASSERT_TRUE(engine->GetSegmentFadeOut(previous, &start, &time, &curve));
        EXPECT_EQ(start, c.fadeStart) << c.options;
        EXPECT_EQ(time, c.fadeOut);
        EXPECT_EQ(curve, std::int32_t(fzgl::CSoundATStreamEngine::CurveMode(c.options & 0xF00)));
        EXPECT_TRUE(engine->StopSegment(previous, 0));
        previous = id;
        if (id == 1) break;
    }
    EXPECT_EQ(previous, 1u);  // the id after 0xFFFFFFFF
    // This segment was queued with user word 7. It has been stopped since, and a stopped id reads
    // as 0.
    EXPECT_EQ(engine->GetSegmentUserWord(id0), 0u);
}

TEST_F(SoundATEngineRig, ACachedWindowServesItsFirstBytesFromMemoryAndStraddlesIntoTheFile) {
    fzgl::CSoundATStreamEngine::CCachedSoundStreamFile window;
    ASSERT_EQ(window.OpenWindow(file, first.size(), second.size(), 1, 4, nullptr), 0);
    EXPECT_EQ(window.GetSize(), second.size());
    // The filler marks bytes that came from memory, so each checked byte shows which source served
    // it.
    Bytes cache(16, 0xEE);
    ASSERT_TRUE(window.SetCache(cache.data(), cache.size()));
    std::uint8_t got[24] = {};
    ASSERT_EQ(window.Read(got, 8, 4, nullptr), 0);
    EXPECT_EQ(got[0], 0xEE);
    // The third argument is the offset in the window. 24 bytes from offset 4 cover bytes 4 to 27:
    // the first 12 come from the 16-byte cache, the other 12 from the file.
    ASSERT_EQ(window.Read(got, 24, 4, nullptr), 0);
    EXPECT_EQ(got[11], 0xEE);                 // byte 15 of the cache
    EXPECT_EQ(got[12], second[16]);           // byte 16 of the window, from the file
    EXPECT_EQ(std::memcmp(got + 12, second.data() + 16, 12), 0);
    window.Close(nullptr);
    // Starts at 1 so that the 0 below proves GetCache wrote it.
    std::uint64_t size = 1;
    EXPECT_EQ(window.GetCache(&size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(SoundATEngineRig, ASegmentWithoutJoinPointStartsWhenPreparedAndFadesThePreviousOneThen) {
    engine = MakeEngine(2);
    ASSERT_NE(engine, nullptr);
    std::uint32_t now = 1000;
    const std::uint32_t a = engine->QueueSegmentEx(0, file, 0, first.size(), nullptr, 0, 0, 48000, 0, 0, 0, 0, 0, 0, 1);
    ASSERT_NE(a, 0u);
    engine->Pass(now);  // takes a channel and asks for a paused start
    // Prepared: paused with the start no longer pending; started: playing, pause gone.
    auto prepared = [&](std::uint32_t id) { return (engine->GetSegmentState(id) & 0x10A) == 0x108; };
    // Here 0x1 must be set while 0x8 and 0x100 are both clear, so a segment that is still paused
    // does not count.
    auto playing = [&](std::uint32_t id) { return (engine->GetSegmentState(id) & 0x109) == 0x1; };
    ASSERT_TRUE(Drive([&] { return prepared(a); }));
    engine->Pass(now += 3);  // no previous segment: resumed at once
    ASSERT_TRUE(Drive([&] { return playing(a); }));

    // The next one: no join point (nextStart 0), a fade-out of 500 ms at offset 0.
    const std::uint32_t b =
        engine->QueueSegmentEx(0x30, file, first.size(), second.size(), nullptr, 0, 0, 48000, 0, 0, 0, 500, 0, 0, 2);
    ASSERT_NE(b, 0u);
    engine->Pass(now += 3);
    ASSERT_TRUE(Drive([&] { return prepared(b); })) << std::hex << engine->GetSegmentState(b);
    engine->Pass(now += 3);
    ASSERT_TRUE(Drive([&] { return playing(b); }));
    // The outgoing stream fades (stop fade) while the new one plays.
    EXPECT_TRUE(Drive([&] { return (engine->GetSegmentState(a) & 0x200) != 0; }));
    std::int32_t curve = 0;
    // Start and time are not wanted here, and null is accepted for them.
    ASSERT_TRUE(engine->GetSegmentFadeOut(a, nullptr, nullptr, &curve));
    EXPECT_EQ(curve, -1);  // no longer scheduled
}

} // namespace
