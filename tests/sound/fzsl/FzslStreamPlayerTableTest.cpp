/*
 * Checks a table that spreads streams over a fixed number of player slots and names each stream by
 * a handle. Every test builds a PlayerRig, which creates the table in its own aligned memory on
 * the stepped device. A play claims a slot and returns a handle, but the start only waits in the
 * slot until the first and second update phases have run. Later calls go by handle, by slot mask
 * or by index, and the tests tell stale handles from ones whose stream has merely ended.
 */
#include "FzslStreamDeviceRig.h"
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/stream/FzslStream.h"
#include "sound/fzsl/stream/FzslStreamPlayerTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

namespace {

using namespace fzsl;

fixtures::Bytes PlayerWav() {
    fixtures::WavLayout layout;
    layout.rate = 48000;
    layout.frames = 96000;
    return fixtures::BuildWav(layout);
}

// The base class creates the device before the table member takes it, and destroys it only after
// the table is gone.
struct PlayerRig : fzsl_test::StreamRig {
    explicit PlayerRig(std::uint32_t players) : table(device) {
        config.slotCount = players;
        config.ringBytes = 65536;
        // The 16 extra bytes pay for rounding the address up: one that leaves 4 on division by 16
        // moves by 12, an aligned one by 0.
        work.resize(CFzslStreamPlayerTable::GetWorkSize(config) + 16);
        void* at = work.data() + ((16 - reinterpret_cast<std::uintptr_t>(work.data()) % 16) % 16);
        EXPECT_EQ(table.Create(config, at), 0);
    }
    ~PlayerRig() { table.Destroy(); }
    // Each set bit of the mask allows the slot of that number; 0 allows all of them.
    std::uint32_t Play(std::uint32_t mask, CFzslStrFile* file, std::int32_t expected = 0) {
        std::uint32_t handle = 0;
        EXPECT_EQ(table.Play(mask, file, 0, SStreamStartRecord{}, 0.0f, &handle), expected);
        return handle;
    }
    SStreamSlotConfig config;
    std::vector<std::uint8_t> work;
    CFzslStreamPlayerTable table;
};

TEST(FzslStreamPlayerTable, ChoosesFreeSlotsThenTheOldestAllowed) {
    fzsl_test::MemoryStreamFile file(PlayerWav());
    PlayerRig rig(2);
    EXPECT_GE(rig.table.GetDeviceSlot(), 0);
    const std::uint32_t a = rig.Play(0, &file.file);
    const std::uint32_t b = rig.Play(0, &file.file);
    // The low byte of a handle is its slot number. The rest must change with each start, as b and
    // c below share slot 1 and yet only c is accepted.
    EXPECT_EQ(a & 0xFF, 0u);
    EXPECT_EQ(b & 0xFF, 1u);
    const std::uint32_t c = rig.Play(0x2, &file.file);  // slot 1, though slot 0 is older
    EXPECT_EQ(c & 0xFF, 1u);
    EXPECT_EQ(rig.table.SetVolume(b, 0.5f, 0), -5);  // replaced: its handle is gone
    EXPECT_EQ(rig.table.SetVolume(c, 0.5f, 0), 0);
    const std::uint32_t d = rig.Play(0, &file.file);  // the least recently started is slot 0
    EXPECT_EQ(d & 0xFF, 0u);
    // Bit 2 names a third slot, which a table of two does not have.
    rig.Play(0x4, &file.file, -5);
    // Four plays succeeded, but two of them replaced a waiting start whose reference was given
    // back, which leaves one user per slot.
    EXPECT_EQ(file.file.Users(), 2u);
}

TEST(FzslStreamPlayerTable, RefusedPlaysAndSetters) {
    fzsl_test::MemoryStreamFile memory(PlayerWav());
    // Both files hold the same bytes, so it is the kind of file that gets this one refused and not
    // its contents.
    fzsl_test::DiskStreamFile disk(PlayerWav());
    PlayerRig rig(2);
    rig.Play(0, &disk.file, -5);
    rig.Play(0, nullptr, -5);
    SStreamStartRecord start;
    start.pitch = 1.5f;
    EXPECT_EQ(rig.table.Play(0, &memory.file, 0, start, 0.0f, nullptr), -5);
    EXPECT_EQ(rig.table.Play(0, &memory.file, 0, SStreamStartRecord{}, 1.5f, nullptr), -5);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    SStream3DBlock where;
    where.minDistance = 2.0f;
    where.maxDistance = 10.0f;
    std::uint32_t positional = 0;
    ASSERT_EQ(rig.table.Play3D(0, &memory.file, 0, SStreamStartRecord{}, where, &positional), 0);
    const std::uint32_t plain = rig.Play(0, &memory.file);
    // A stream is either panned or placed: the one from Play3D takes no pan, and the plain one
    // takes no position.
    EXPECT_EQ(rig.table.SetPan(positional, 0.5f), -5);
    EXPECT_EQ(rig.table.SetPan(plain, 0.5f), 0);
    // Mask 0 reaches both slots, and the positional stream among them does not make the call fail,
    // unlike the call by handle above.
    EXPECT_EQ(rig.table.SetPanMask(0, 0.25f), 0);
    EXPECT_EQ(rig.table.Set3D(plain, where, SStreamRequest::kPosition), -5);
    // Only the parts whose bits are set get checked: 0x1 looks at the position, 0x4 at the minimum
    // distance and 0x8 at the maximum. So a NaN position is refused with 0x1 but passes with 0x2,
    // and a minimum of 0 is refused with 0x4 but passes with 0x8. With 0xC the two distances are
    // also compared, and 5 to 4 fails.
    struct Case {
        float minDistance, maxDistance, x;
        std::uint32_t parts;
        std::int32_t expected;
    } cases[] = {
        {2.0f, 10.0f, 1.0f, 0xF, 0},         {0.0f, 10.0f, 1.0f, 0x4, -5},       {nan, 10.0f, 1.0f, 0x4, -5},
        {5.0f, 4.0f, 1.0f, 0xC, -5},         {2.0f, nan, 1.0f, 0x8, -5},         {2.0f, 10.0f, nan, 0x1, -5},
        {2.0f, 10.0f, nan, 0x2, 0},          {0.0f, 1e-30f, 1.0f, 0x8, 0},
    };
    for (const Case& c : cases) {
        SStream3DBlock b;
        b.minDistance = c.minDistance;
        b.maxDistance = c.maxDistance;
        b.position.x = c.x;
        EXPECT_EQ(rig.table.Set3D(positional, b, c.parts), c.expected) << c.parts;
        // The mask form refuses the same values, and the plain stream in the other slot does not
        // turn a good block into an error.
        EXPECT_EQ(rig.table.Set3DMask(0, b, c.parts), c.expected == 0 ? 0 : -5) << c.parts;
    }
    SStreamChannelStatus out;
    // Junk put in beforehand, so the zeros below prove that a refused query still clears both
    // outputs.
    out.status = 9;
    float level = 3.0f;
    EXPECT_EQ(rig.table.GetInfoByIndex(4, &out, &level), -5);
    EXPECT_EQ(out.status, 0u);
    EXPECT_EQ(level, 0.0f);
}

TEST(FzslStreamPlayerTable, UpdatesPlayAndRetireStreams) {
    fzsl_test::MemoryStreamFile file(PlayerWav());
    PlayerRig rig(1);
    const std::uint32_t handle = rig.Play(0, &file.file);
    SStreamChannelStatus out;
    ASSERT_EQ(rig.table.GetInfo(handle, &out, nullptr), 0);
    EXPECT_EQ(out.status, 3u);  // the start waits for the update
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Both phases run on each turn, as the start is handed over by the updates and the channel
    // thread then needs time to begin. The mixer is not stepped, so the stream cannot run out
    // while this waits.
    do {
        rig.table.UpdateFirstPhase();
        rig.table.UpdateSecondPhase();
        ASSERT_EQ(rig.table.GetInfo(handle, &out, nullptr), 0);
    } while ((out.status & 0xFFFF) != CStreamChannel::kPlaying && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(out.status & 0xFFFF, CStreamChannel::kPlaying);
    ASSERT_EQ(rig.table.Stop(handle, 0, 0), 0);
    // The body runs at least once, so the stop is handed over even if the shared time limit has
    // already passed.
    do {
        rig.table.UpdateFirstPhase();
        rig.table.UpdateSecondPhase();
        rig.table.GetInfo(handle, &out, nullptr);
    } while (out.status != 0 && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(out.status, 0u);
    EXPECT_EQ(file.file.Users(), 0u);
    // The slot has not been reused, so the handle of the ended stream is still known and the call
    // succeeds. Only a handle whose slot was taken by another start gives -5.
    EXPECT_EQ(rig.table.SetVolume(handle, 0.5f, 0), 0);  // inactive: nothing to do
}

} // namespace

namespace {
TEST(FzslStreamPlayerTable, TheFlatPerHandleCallsReachTheirStreamAndRefuseStaleHandlesAndNoTable) {
    fzsl_test::MemoryStreamFile file(PlayerWav());
    PlayerRig rig(1);
    CFzslStreamPlayerTable* t = &rig.table;
    const std::uint32_t first = rig.Play(0, &file.file);
    const std::uint32_t handle = rig.Play(0, &file.file); // takes the one slot: first is stale
    SFzslFilterParams filter{};
    SStream3DBlock where;
    SStreamChannelStatus out;
    using Call = std::int32_t (*)(CFzslStreamPlayerTable*, std::uint32_t, SFzslFilterParams*, SStream3DBlock*,
                                  SStreamChannelStatus*);
    // All entries share one signature so that a single loop can drive them; a lambda without
    // captures converts to the plain function pointer. Stop comes last, so the calls before it
    // meet a stream that is still waiting to start.
    const Call calls[] = {
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetVolume(p, h, 0.5f, 0);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetPitch(p, h, 0.5f, 0);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetPan(p, h, -0.5f);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetFloatParam(p, h, 0.5f);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetLowPass(p, h, 8000);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetHighPass(p, h, 100);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerPause(p, h, true, 0);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams* f, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerSetFilters(p, h, 1, f);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus* o) {
            return FzslPlayerGetInfo(p, h, o, nullptr);
        },
        [](CFzslStreamPlayerTable* p, std::uint32_t h, SFzslFilterParams*, SStream3DBlock*, SStreamChannelStatus*) {
            return FzslPlayerStop(p, h, 0, 0);
        },
    };
    // Each call is tried without a table, with the stale handle and then with the live one. The
    // refused stop on the stale handle must leave the new stream in the same slot alone.
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(calls[i](nullptr, handle, &filter, &where, &out), -5) << i;
        EXPECT_EQ(calls[i](t, first, &filter, &where, &out), -5) << i;
        EXPECT_EQ(calls[i](t, handle, &filter, &where, &out), 0) << i;
    }
    // A plain stream takes no position; the table-wide calls and the file's format.
    EXPECT_EQ(FzslPlayerSet3D(t, handle, &where, SStreamRequest::kPosition), -5);
    // A stream has filters 0 and 1. The same description was accepted by the call for several
    // filters, so the index is what is refused.
    EXPECT_EQ(FzslPlayerSetFilter(t, handle, 2, &filter), -5);
    EXPECT_EQ(FzslPlayerSetMasterFade(t, 2.0f, 0), -5);
    EXPECT_EQ(FzslPlayerSetMasterFade(t, 0.5f, 100), 0);
    EXPECT_EQ(FzslPlayerSetMute(t, true), 0);
    EXPECT_EQ(FzslPlayerGetDeviceSlot(t), t->GetDeviceSlot());
    // Without a table the answer is -1, which cannot be taken for a real slot, as those start at
    // 0.
    EXPECT_EQ(FzslPlayerGetDeviceSlot(nullptr), -1);
    SStreamInfo info{};
    // Reading the format needs only the file and no table.
    EXPECT_EQ(FzslPlayerGetFileInfo(&file.file, 0, &info), 0);
    EXPECT_NE(FzslStreamGetFileInfo(nullptr, 0, &info), 0);
}
} // namespace
