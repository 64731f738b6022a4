/*
 * Checks how requests made to a stream manager merge into one pending command, and what an update
 * then does with it. Most tests give the manager a null device and run no update, so
 * PendingCommand shows the merged result with no channel thread involved. The user count of the
 * file shows whether a pending start still holds it. The later tests work on the stepped device:
 * one takes a start through Create, update, stop and Destroy, the other creates a manager in
 * memory supplied by the caller.
 */
#include "FzslGatedMemoryFile.h"
#include "FzslStreamDeviceRig.h"
#include "sound/fzsl/stream/FzslStreamManager.h"
#include "sound/fzsl/stream/FzslStream.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace fzsl;
using C = SStreamCommand;

fixtures::Bytes ManagerWav() {
    fixtures::WavLayout layout;
    layout.rate = 48000;
    layout.frames = 96000;
    return fixtures::BuildWav(layout);
}

// Requests merged before any update (no channel running).
struct StreamManagerRig {
    // The file stands before the manager because members are destroyed in reverse order: a test
    // may end with a start still pending, and the manager must go while the file it refers to
    // exists.
    fzsl_test::GatedMemoryFile file{ManagerWav()};
    CFzslStreamManager manager{nullptr};
};

TEST(FzslStreamManager, ChangesBeforeTheUpdateFoldIntoTheStart) {
    StreamManagerRig rig;
    // Channel 1 is set to 0.5 here and to 0.8 by the start's own pair. The start wins: its pair
    // reads 0.8 below and the separate channel volume mask ends up 0.
    const SStreamChannelPair one{1, 0.5f};
    ASSERT_EQ(rig.manager.SetOutputVolumes(1, &one, 0), 0);
    ASSERT_EQ(rig.manager.SetFloatParam(0.25f), 0);
    SStreamPlayRecord start;
    const SStreamChannelPair pairs[] = {{1, 0.8f}};
    start.pairCount = 1;
    start.pairs = pairs;
    start.flags = CFzslStreamManager::kLowPassGiven;
    // 10 Hz is under the lowest cutoff, and this path raises it to 20 instead of refusing it.
    start.lowPassHz = 10;
    ASSERT_EQ(rig.manager.Play(&rig.file, 0, start), 0);
    ASSERT_EQ(rig.manager.SetVolume(0.3f, 0), 0);
    ASSERT_EQ(rig.manager.SetPitch(-1.0f, 0), 0);
    const C c = rig.manager.PendingCommand();
    // Volume, pitch and send level have moved into the start, whether they were set before or
    // after Play, so they leave no flags of their own. The filters stay a separate part of the
    // command.
    EXPECT_EQ(c.flags, C::kStart | C::kFilters);
    EXPECT_EQ(c.start.flags, C::kInitialVolume | C::kInitialPitch | C::kInitialSendLevel);
    EXPECT_FLOAT_EQ(c.start.volume, 0.3f);
    EXPECT_FLOAT_EQ(c.start.pitch, -1.0f);
    EXPECT_FLOAT_EQ(c.start.sendLevel, 0.25f);
    ASSERT_EQ(c.start.pairCount, 1u);
    EXPECT_FLOAT_EQ(c.start.pairs[0].volume, 0.8f);
    EXPECT_EQ(c.channelVolumes.mask, 0u);
    EXPECT_EQ(c.filters.params[0].type, 1u);
    EXPECT_FLOAT_EQ(c.filters.params[0].frequency, 20.0f);
    EXPECT_EQ(rig.manager.GetState(), 3u);
    ASSERT_EQ(rig.manager.Pause(0), 0);
    // Pausing adds a bit to the state of a waiting start: 3 | 8 = 11.
    EXPECT_EQ(rig.manager.GetState(), 11u);
}

TEST(FzslStreamManager, StopBeforeTheUpdateDropsTheStart) {
    StreamManagerRig rig;
    SStreamPlayRecord start;
    start.flags = C::kInitialVolume;
    start.volume = 0.4f;
    const SStreamChannelPair pairs[] = {{2, 0.6f}};
    start.pairCount = 1;
    start.pairs = pairs;
    ASSERT_EQ(rig.manager.Play(&rig.file, 0, start), 0);
    // The same file again while the pending start is its only user: never closed between.
    ASSERT_EQ(rig.manager.Play(&rig.file, 0, start), 0);
    // Two plays but one user: the second start replaced the first, whose reference was given back.
    EXPECT_EQ(rig.file.Users(), 1u);
    EXPECT_EQ(rig.file.closed.load(), 0);
    ASSERT_EQ(rig.manager.Stop(1, 2000, 2), 0);
    EXPECT_EQ(rig.file.Users(), 0u);
    const C c = rig.manager.PendingCommand();
    // The start is gone, but the volume and the channel pair it carried live on as parts of their
    // own, so a later start is not needed to apply them. Channel 2 gives the mask 1 << 2 = 0x4.
    // The fade of 2000 ms becomes 0, as the dropped start had nothing to fade.
    EXPECT_EQ(c.flags, C::kStop | C::kStreamVolume | C::kChannelVolumes);
    EXPECT_EQ(c.stop.fadeMs, 0u);
    EXPECT_FLOAT_EQ(c.stream.value, 0.4f);
    EXPECT_EQ(c.channelVolumes.mask, 0x4u);
    EXPECT_EQ(rig.manager.Stop(0, 500, 0), 0);  // a pending stop without fade stays
    EXPECT_EQ(rig.manager.PendingCommand().stop.fadeMs, 0u);
}

TEST(FzslStreamManager, StopFadesByMode) {
    struct Case {
        // Two stops in a row, with the fade that stays pending. Mode 1 keeps the longer fade and
        // mode 2 the shorter, in either order; mode 3 keeps the 500 that was there first, and mode
        // 0 takes the 1000 that came last.
        std::uint32_t first, second, mode, kept;
    } cases[] = {{500, 1000, 1, 1000}, {1000, 500, 1, 1000}, {1000, 500, 2, 500}, {500, 1000, 2, 500},
                 {500, 1000, 3, 500},  {500, 1000, 0, 1000}};
    for (const Case& k : cases) {
        // A fresh manager for each case, as a stop left pending by the case before would take part
        // in the merge.
        CFzslStreamManager manager(nullptr);
        ASSERT_EQ(manager.Stop(k.mode, k.first, 0), 0);
        ASSERT_EQ(manager.Stop(k.mode, k.second, 0), 0);
        EXPECT_EQ(manager.PendingCommand().stop.fadeMs, k.kept) << k.mode << " " << k.first;
    }
}

TEST(FzslStreamManager, RefusedCallsChangeNothing) {
    StreamManagerRig rig;
    SStreamPlayRecord start;
    // The same channel named twice is refused, even with equal volumes.
    const SStreamChannelPair twice[] = {{2, 0.5f}, {2, 0.5f}};
    start.pairCount = 2;
    start.pairs = twice;
    EXPECT_EQ(rig.manager.Play(&rig.file, 0, start), -5);
    start.pairCount = 0;
    // One above the limit of 30000 ms. The manager refuses such a fade, while a channel given too
    // long a stop fade cuts it.
    start.fadeInMs = 30001;
    EXPECT_EQ(rig.manager.Play(&rig.file, 0, start), -5);
    start.fadeInMs = 0;
    start.flags = C::kInitialPitch;
    start.pitch = 1.5f;
    EXPECT_EQ(rig.manager.Play(&rig.file, 0, start), -5);
    EXPECT_EQ(rig.manager.Play(nullptr, 0, SStreamPlayRecord{}), -5);
    EXPECT_EQ(rig.file.Users(), 0u);
    EXPECT_EQ(rig.manager.SetVolume(1.5f, 0), -5);
    EXPECT_EQ(rig.manager.Stop(0, 30001, 0), -5);
    EXPECT_EQ(rig.manager.SetLowPass(24001), -5);
    const float levels[4] = {1.0f, 0.0f, 0.0f, 2.0f};
    EXPECT_EQ(rig.manager.SetOutputMatrix(2, 2, levels), -5);
    // One source by two outputs needs just the first two levels, which are both in range, so it is
    // the shape that is refused here and not a value.
    EXPECT_EQ(rig.manager.SetOutputMatrix(1, 2, levels), -5);
    EXPECT_EQ(rig.manager.SetFilter(2, SFzslFilterParams{1, 1000.0f, 0.7f, 1.0f}), -5);
    // An explicit filter at 10 Hz is refused, unlike SetLowPass and SetHighPass, which raise a low
    // cutoff to 20.
    EXPECT_EQ(rig.manager.SetFilter(0, SFzslFilterParams{1, 10.0f, 0.7f, 1.0f}), -5);
    EXPECT_EQ(rig.manager.PendingCommand().flags, 0u);
    // Zero is a valid cutoff and is not raised to 20: the filter gets type 0.
    EXPECT_EQ(rig.manager.SetLowPass(0), 0);
    EXPECT_EQ(rig.manager.PendingCommand().filters.params[0].type, 0u);
    EXPECT_EQ(rig.manager.ReleaseHold(0), -4);
    // Holds are counted: releasing one that was not taken gives -4, but -1 succeeds even with none
    // held.
    EXPECT_EQ(rig.manager.ReleaseHold(-1), 0);
    EXPECT_EQ(rig.manager.Hold(), 0);
    EXPECT_EQ(rig.manager.ReleaseHold(1), 0);
    EXPECT_EQ(rig.manager.ReleaseHold(1), -4);
}

// The flat forms of the filter, matrix and mute calls reach the same manager calls, a
// missing manager or description refused.
TEST(FzslStreamManager, TheFlatFilterMatrixAndMuteCallsSetThePendingCommand) {
    StreamManagerRig rig;
    CFzslStreamManager* m = &rig.manager;
    const SFzslFilterParams band{1, 1000.0f, 0.7f, 1.0f};
    EXPECT_EQ(FzslStreamSetHighPass(nullptr, 100), kFzslBadArgument);
    EXPECT_EQ(FzslStreamSetMute(nullptr, true), kFzslBadArgument);
    EXPECT_EQ(FzslStreamSetFilter(m, 0, nullptr), kFzslBadArgument);
    // Only one filter stands behind the pointer, so the count of 3 has to be refused before the
    // records are read.
    EXPECT_EQ(FzslStreamSetFilters(m, 3, &band), kFzslBadArgument);
    EXPECT_EQ(FzslStreamSetHighPass(m, 24001), kFzslBadArgument);
    EXPECT_EQ(FzslStreamSetOutputMatrix(m, 2, 2, nullptr), kFzslBadArgument);
    EXPECT_EQ(rig.manager.PendingCommand().flags, 0u);

    ASSERT_EQ(FzslStreamSetHighPass(m, 5), 0);
    C c = rig.manager.PendingCommand();
    EXPECT_EQ(c.flags, C::kFilters);
    EXPECT_EQ(c.filters.params[1].type, 2u);
    EXPECT_FLOAT_EQ(c.filters.params[1].frequency, 20.0f);
    ASSERT_EQ(FzslStreamSetFilter(m, 0, &band), 0);
    EXPECT_FLOAT_EQ(rig.manager.PendingCommand().filters.params[0].frequency, 1000.0f);
    // The types are swapped against the low pass and high pass calls, which use index 0 for type 1
    // and index 1 for type 2: either index takes either type.
    const SFzslFilterParams two[] = {{2, 300.0f, 0.7f, 1.0f}, {1, 8000.0f, 0.7f, 1.0f}};
    ASSERT_EQ(FzslStreamSetFilters(m, 2, two), 0);
    c = rig.manager.PendingCommand();
    EXPECT_FLOAT_EQ(c.filters.params[0].frequency, 300.0f);
    EXPECT_FLOAT_EQ(c.filters.params[1].frequency, 8000.0f);
    // The levels come packed, three sources for each of two outputs, but are stored in rows of 8.
    // So levels[4], the second source of row 1, lands at matrix[8 + 1], and the unused third row
    // at 16 stays 0.
    const float levels[6] = {1.0f, 0.5f, 0.25f, 0.0f, 0.75f, 1.0f};
    ASSERT_EQ(FzslStreamSetOutputMatrix(m, 3, 2, levels), 0);
    c = rig.manager.PendingCommand();
    EXPECT_EQ(c.flags, C::kFilters | C::kMatrix);
    EXPECT_FLOAT_EQ(c.matrix[2], 0.25f);
    EXPECT_FLOAT_EQ(c.matrix[3], 0.0f);  // row 0 ends after its three sources
    EXPECT_FLOAT_EQ(c.matrix[8 + 1], 0.75f);
    EXPECT_FLOAT_EQ(c.matrix[16], 0.0f);
    EXPECT_EQ(FzslStreamSetMute(m, true), rig.manager.SetMute(true));
}

TEST(FzslStreamManager, UpdatePostsTheStartToTheChannel) {
    fzsl_test::GatedMemoryFile file(ManagerWav());
    fzsl_test::StreamRig rig;
    CFzslStreamManager manager(rig.device);
    std::vector<std::uint8_t> ring(65536);
    SStreamChannelConfig config;
    config.ringBuffer = ring.data();
    config.ringBytes = static_cast<std::uint32_t>(ring.size());
    ASSERT_EQ(manager.Create(config), 0);
    EXPECT_GE(manager.GetDeviceSlot(), 0);
    ASSERT_EQ(manager.PlaySimple(&file, 0, true, 0, 0), 0);
    ASSERT_EQ(manager.SetVolume(0.5f, 0), 0);
    manager.UpdateSecondPhase();
    EXPECT_EQ(manager.PendingCommand().flags, 0u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The mixer is never stepped here, so the channel has to reach this state through its own
    // thread. If the time runs out, the status check below fails.
    while (manager.GetState() != (CStreamChannel::kPlaying | CStreamChannel::kLooping) && std::chrono::steady_clock::now() < until)
        plat::YieldThread();
    SStreamChannelStatus status;
    ASSERT_EQ(manager.GetStatus(&status), 0);
    EXPECT_EQ(status.status, CStreamChannel::kPlaying | CStreamChannel::kLooping);  // endless loop
    EXPECT_FLOAT_EQ(status.stream, 0.5f);
    ASSERT_EQ(manager.Stop(0, 0, 0), 0);
    manager.UpdateSecondPhase();
    // The ring is declared after the manager and would be freed first at the end of the scope, so
    // the channel must be shut down here while its buffer still exists.
    manager.Destroy();
    EXPECT_EQ(manager.GetDeviceSlot(), -1);
    EXPECT_EQ(file.Users(), 0u);
}

} // namespace

TEST(FzslStreamManager, FlatCreationRefusesMemoryOffTheManagersAlignment) {
    fzsl_test::StreamRig rig;
    ASSERT_NE(rig.device, nullptr);
    SStreamChannelConfig config{};
    const std::uint32_t size = FzslStreamGetWorkSize(&config);
    // Two alignments of slack: one to round the start up, one to leave room for the block shifted
    // by 8.
    std::vector<unsigned char> block(size + 2 * alignof(CFzslStreamManager));
    // Rounds up to the alignment. With 16, an address ending in 4 moves by 12; one already aligned
    // gives 16 - 0 = 16, which the outer remainder turns into 0.
    auto* at = block.data() + ((alignof(CFzslStreamManager) -
                                reinterpret_cast<std::uintptr_t>(block.data()) % alignof(CFzslStreamManager)) %
                               alignof(CFzslStreamManager));
    // A junk value that is not null, so the check below proves that a refused creation clears the
    // pointer.
    CFzslStreamManager* manager = reinterpret_cast<CFzslStreamManager*>(8);
    EXPECT_EQ(FzslStreamCreate(&manager, rig.device, &config, at + 8, size), kFzslBadArgument);
    EXPECT_EQ(manager, nullptr);
    ASSERT_EQ(FzslStreamCreate(&manager, rig.device, &config, at, size), kFzslOk);
    FzslStreamDestroy(manager);
}
