/*
 * Checks that stream requests clamp and record what is asked of them, and that a slot table
 * carries them to the channels. Control runs one way: a request gathers changes, Tick merges them
 * into its slot's command, FlushAll posts that command to the channel, and GetSlotStatus reads
 * back the outcome. SlotTableRig supplies the table, its work memory and a linked list of
 * requests, one per slot. The tests declare their file ahead of the rig, so the rig is torn down
 * while the file still exists.
 */
#include "FzslGatedMemoryFile.h"
#include "FzslStreamDeviceRig.h"
#include "FzslStreamTestSupport.h"
#include "sound/fzsl/stream/FzslStreamSlotTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace fzsl;

// Cut-offs are held to 20..20000 Hz: 10 becomes 20 and 30000 becomes 20000, while 440 passes
// through. Zero is not raised to 20; it turns the filter off with type 0 and frequency 0.
TEST(FzslStreamRequest, PassFiltersAreClamped) {
    struct Case {
        bool high;
        std::uint32_t hz, type;
        float frequency;
    } cases[] = {{false, 10, 1, 20.0f}, {false, 30000, 1, 20000.0f}, {false, 0, 0, 0.0f}, {false, 440, 1, 440.0f},
                 {true, 5, 2, 20.0f},   {true, 24000, 2, 20000.0f},  {true, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        SStreamRequest r;
        if (c.high)
            r.RequestHighPass(c.hz);
        else
            r.RequestLowPass(c.hz);
        const SFzslFilterParams& f = r.filters[c.high ? 1 : 0];
        EXPECT_EQ(f.type, c.type) << c.hz;
        EXPECT_FLOAT_EQ(f.frequency, c.frequency) << c.hz;
        if (c.type) {
            EXPECT_NEAR(f.q, 0.7071f, 1e-6f);
        }
        // The mask bit follows the filter's index, 1 << 0 for low pass and 1 << 1 for high pass.
        // It is set for the off cases too, so switching a filter off travels as a change like any
        // other.
        EXPECT_EQ(r.filterMask, c.high ? 2u : 1u);
        EXPECT_EQ(r.pending, SStreamRequest::kFilters);
    }
}

// The same file started again while the request is its only other user: the new
// reference comes first, so the file is never closed in between.
TEST(FzslStreamRequest, StartsStopsAndHandles) {
    fzsl_test::GatedMemoryFile file(fixtures::Bytes(64, 0));
    SStreamRequest r;
    r.slot = 2;
    SStreamStartRecord start;
    start.flags = SStreamCommand::kStartPaused;
    start.lowPassHz = 30000;
    r.RequestStart2D(&file, 0, start, -0.5f);
    const std::uint32_t first = r.handle;
    // The handle carries the slot in its low byte and a non-zero part above it. The second start
    // below gets a new handle, so the first one no longer matches the request.
    EXPECT_EQ(first & 0xFF, 2u);
    EXPECT_NE(first >> 8, 0u);
    EXPECT_EQ(r.state, SStreamRequest::kStartPending | SStreamRequest::kStartPaused);
    EXPECT_EQ(r.pending, SStreamRequest::kStart | SStreamRequest::kPan | SStreamRequest::kFilters);
    EXPECT_FLOAT_EQ(r.filters[0].frequency, 20000.0f);
    EXPECT_EQ(r.filters[1].type, 0u);
    EXPECT_EQ(file.Users(), 1u);
    r.RequestStart2D(&file, 0, start, 0.0f);
    EXPECT_EQ(file.Users(), 1u);
    EXPECT_EQ(file.closed.load(), 0);
    EXPECT_NE(r.handle, first);
    r.RequestVolume(0.3f, 0);
    r.RequestVolume(0.6f, 100);  // the later change replaces the first
    EXPECT_FLOAT_EQ(r.volume.value, 0.6f);

    r.RequestStop(500, 2);  // the start is dropped, the request stays active
    EXPECT_EQ(file.Users(), 0u);
    EXPECT_EQ(r.state, SStreamRequest::kActive);
    EXPECT_EQ(r.pending & (SStreamRequest::kStart | SStreamRequest::kStop), SStreamRequest::kStop);
    EXPECT_EQ(r.stop.fadeMs, 500u);
    r.RequestSetState(0);  // the stream ended: the request is cleared
    EXPECT_EQ(r.pending, 0u);
    r.RequestStop(500, 2);
    EXPECT_EQ(r.pending, 0u);
}

struct SlotTableRig : fzsl_test::StreamRig {
    explicit SlotTableRig(std::uint32_t slots) : table(device) {
        config.slotCount = slots;
        config.ringBytes = 65536;
        work.resize(CStreamSlotTable::GetWorkSize(config) + 16);
        // The 16 spare bytes let the start move up to the next multiple of 16: an address ending
        // in 8 moves by 8, and an aligned one by (16 - 0) % 16 = 0.
        at = work.data() + ((16 - reinterpret_cast<std::uintptr_t>(work.data()) % 16) % 16);
        EXPECT_EQ(table.Initialize(config, at), 0);
        for (std::uint32_t i = 0; i < slots; ++i) requests.emplace_back().slot = i;
        // Links are set in a second pass, since emplace_back may move the elements while the
        // vector grows and would leave next pointing at freed memory.
        for (std::uint32_t i = 0; i + 1 < slots; ++i) requests[i].next = &requests[i + 1];
    }
    ~SlotTableRig() {
        table.Terminate();
        for (SStreamRequest& r : requests) r.Clear();
    }
    // Returns Tick's result and drops that of FlushAll, so a post that finds the mailbox full does
    // not show here.
    std::int32_t Update(bool wait) {
        const std::int32_t r = table.Tick(&requests[0], wait);
        table.FlushAll(wait);
        return r;
    }
    template <class Test> bool WaitFor(std::uint32_t slot, Test test) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (test(table.GetSlotStatus(slot, nullptr, nullptr))) return true;
            plat::YieldThread();
        }
        return false;
    }
    SStreamSlotConfig config;
    std::vector<std::uint8_t> work;
    std::uint8_t* at = nullptr;
    CStreamSlotTable table;
    std::vector<SStreamRequest> requests;
};

fixtures::Bytes SlotWav() {
    fixtures::WavLayout layout;
    layout.rate = 48000;
    layout.frames = 96000;
    return fixtures::BuildWav(layout);
}

TEST(FzslStreamSlotTable, WorkSizeAndEmptyTable) {
    SStreamSlotConfig config;
    config.slotCount = 2;
    // The slot array is rounded up to 16 bytes and followed by one ring per slot, each rounded up
    // as well: 1000 becomes 1008. Left at its default, a ring is 131072 bytes.
    const std::uint32_t slots = (2 * sizeof(SStreamSlot) + 15) / 16 * 16;
    EXPECT_EQ(CStreamSlotTable::GetWorkSize(config), slots + 2 * 131072u);
    config.ringBytes = 1000;
    EXPECT_EQ(CStreamSlotTable::GetWorkSize(config), slots + 2 * 1008u);
    fzsl_test::StreamRig rig;
    CStreamSlotTable table(rig.device);
    EXPECT_EQ(table.Initialize(config, nullptr), -5);
    EXPECT_EQ(table.Tick(nullptr, false), -3);
    EXPECT_EQ(table.SetMasterVolume(0.5f, 0), -3);
    EXPECT_EQ(table.SetMute(true), -3);
    SStreamChannelStatus out;
    // A value other than zero beforehand shows that the status is cleared even when the slot does
    // not exist.
    out.status = 7;
    EXPECT_EQ(table.GetSlotStatus(3, &out, nullptr), 0u);
    EXPECT_EQ(out.status, 0u);
}

TEST(FzslStreamSlotTable, RequestsReachTheirChannels) {
    fzsl_test::MemoryStreamFile file(SlotWav());
    SlotTableRig rig(2);
    SStreamStartRecord start;
    start.volume = 0.8f;
    // The second request is used, so Tick has to follow next from the head it is given.
    rig.requests[1].RequestStart2D(&file.file, 0, start, 0.0f);
    EXPECT_EQ(file.file.Users(), 1u);
    EXPECT_EQ(rig.table.Tick(&rig.requests[0], false), 0);
    EXPECT_EQ(rig.table.GetSlotStatus(1, nullptr, nullptr) & 3u, 3u);  // merged, not yet posted
    EXPECT_EQ(rig.table.FlushAll(false), 0);
    ASSERT_TRUE(rig.WaitFor(1, [](std::uint32_t s) { return (s & 0xFFFF) == CStreamChannel::kPlaying; }));
    SStreamChannelStatus status;
    rig.table.GetSlotStatus(1, &status, nullptr);
    EXPECT_FLOAT_EQ(status.stream, 0.8f);
    EXPECT_EQ(rig.table.GetSlotStatus(0, nullptr, nullptr), 0u);

    rig.requests[1].RequestVolume(0.25f, 0);
    rig.requests[1].RequestVolume(0.5f, 0);
    EXPECT_EQ(rig.table.Tick(&rig.requests[0], false), 0);
    EXPECT_FLOAT_EQ(rig.table.GetSlot(1)->command.stream.value, 0.5f);
    rig.table.FlushAll(true);
    EXPECT_EQ(rig.table.SetMasterVolume(0.5f, 0), 0);
    rig.table.FlushAll(true);
    rig.requests[1].RequestStop(0, 0);
    rig.Update(true);
    ASSERT_TRUE(rig.WaitFor(1, [](std::uint32_t s) { return s == 0; }));
    rig.table.GetSlotStatus(1, &status, nullptr);
    // An idle slot still reports its last volumes, although its status is 0 and the file has been
    // released.
    EXPECT_FLOAT_EQ(status.stream, 0.5f);
    EXPECT_FLOAT_EQ(status.master, 0.5f);
    EXPECT_EQ(file.file.Users(), 0u);
}

// A channel held inside a start keeps its mailbox full: an update without wait keeps
// the request for later; one with wait posts the older command first.
TEST(FzslStreamSlotTable, BusyChannelKeepsTheRequest) {
    fzsl_test::GatedMemoryFile file(SlotWav());
    SlotTableRig rig(1);
    SStreamRequest& r = rig.requests[0];
    file.armed.store(true);
    r.RequestStart2D(&file, 0, SStreamStartRecord{}, 0.0f);
    EXPECT_EQ(rig.Update(false), 0);
    while (!file.entered.load()) plat::YieldThread();
    // From here one change is parked at each stage: this volume in the mailbox, the pitch in the
    // slot's command, and the volume of 0.75 in the request, since the command ahead of it cannot
    // be posted. That last step is where Tick returns 1.
    r.RequestVolume(0.5f, 0);
    EXPECT_EQ(rig.Update(false), 0);  // into the mailbox
    r.RequestPitch(0.5f, 0);
    EXPECT_EQ(rig.Update(false), 0);  // merged; the post finds the mailbox full
    EXPECT_EQ(rig.table.GetSlot(0)->command.flags, SStreamCommand::kPitch);
    r.RequestVolume(0.75f, 0);
    EXPECT_EQ(rig.table.Tick(&r, false), 1);
    EXPECT_EQ(r.pending, SStreamRequest::kVolume);
    // The gate must open before the waiting Tick, which needs the channel to empty its mailbox.
    file.open.store(true);
    EXPECT_EQ(rig.table.Tick(&r, true), 0);
    EXPECT_EQ(r.pending, 0u);
    EXPECT_EQ(rig.table.FlushAll(true), 0);
    ASSERT_TRUE(rig.WaitFor(0, [](std::uint32_t s) { return (s & 0xFFFF) == CStreamChannel::kPlaying; }));
    SStreamChannelStatus status;
    // Wait until the last command has been applied too.
    for (const auto until = fzsl_test::StreamRig::WaitDeadline(); std::chrono::steady_clock::now() < until;) {
        rig.table.GetSlotStatus(0, &status, nullptr);
        if (status.stream == 0.75f) break;
        plat::YieldThread();
    }
    EXPECT_FLOAT_EQ(status.stream, 0.75f);
    // The pitch shows that the older command was posted and not overwritten by the later volume.
    EXPECT_FLOAT_EQ(status.pitch, 0.5f);
}

} // namespace
