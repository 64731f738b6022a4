/*
 * Tests how recorded segments travel from the recording thread through the ring to the dispatcher,
 * and from there as command lists, queries and markers to the immediate context. A kick hands over
 * the current segment, and a list kick also adds an entry to the frame's submission list, which
 * SubmitFrame or a wait works off in order. Fences and display list handles report progress along
 * that path. Tests that need a busy dispatcher close the shared latch and let a helper thread open
 * it, because the thread that records may itself be blocked.
 */
#include "engine/graphics/RetiredObjects.h"
#include "platform/Thread.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <algorithm>
#include <string>
#include <thread>

namespace gfxtest {
namespace {

using namespace fzgl;

void GfxRect(CDX11GraphicsDevice* g, float x = 0.0f, std::uint32_t color = 0xFFFFFFFFu) {
    const float screen[4] = {x, 0, x + 1, 1}, uv[4] = {0, 0, 1, 1};
    g->DrawRect2D(screen, uv, color, 0.0f);
}

// Keeps only the calls that submission itself makes, in trace order, and drops the rest so that
// the expected sequences stay short. The marker texts are collected when texts is not null.
std::vector<plat::GpuOp> SubmissionOps(const std::vector<plat::GpuCall>& trace, std::vector<std::u16string>* texts) {
    std::vector<plat::GpuOp> ops;
    for (const plat::GpuCall& call : trace) {
        switch (call.op) {
        case plat::GpuOp::ExecuteCommandList:
        case plat::GpuOp::End:
        case plat::GpuOp::EndEvent:
            ops.push_back(call.op);
            break;
        case plat::GpuOp::BeginEvent:
            ops.push_back(call.op);
            if (texts) texts->push_back(call.text);
            break;
        default:
            break;
        }
    }
    return ops;
}

// Opens the capture's latch once a held handler was entered and the recording side
// had time to find the ring full.
std::thread GfxOpenLatchLater() {
    // Runs on its own thread because the caller may be stuck in a kick, a submit or a shutdown
    // until the latch opens. The caller has to join it, and a command of the held opcode must
    // reach the dispatcher or this loop does not end.
    return std::thread([] {
        while (Capture().heldEntered.load() == 0) plat::SleepMs(1);
        plat::SleepMs(50);
        Capture().holdOpen = true;
    });
}

using GfxHandOver = GfxFixture;
using GfxDisplayList = GfxFixture;
using GfxFence = GfxFixture;
using GfxOverflow = GfxFixture;
using GfxDeviceObjects = GfxFixture;
using GfxRetire = GfxFixture;

TEST_F(GfxHandOver, EveryThirtySecondCountedDrawKicksWithoutAList) {
    // One draw short of the automatic kick, so the ring is still untouched.
    for (int i = 0; i < 31; ++i) GfxRect(gfx);
    EXPECT_EQ(gfx->m_ringHead.load(), 0u);
    GfxRect(gfx);
    EXPECT_EQ(gfx->m_ringHead.load(), 1u);
    EXPECT_EQ(gfx->m_submissionUsed, 0u) << "an automatic kick ends no command list";
    EXPECT_EQ(gfx->m_kickCountdown, 32);
    // The next segment starts where the handed-over one ended, so no word is replayed twice.
    EXPECT_EQ(gfx->m_segmentStart, gfx->m_write);
    EXPECT_EQ(Replayed().size(), 32u);
}

TEST_F(GfxHandOver, ListKicksHandOverOnlyWhatEndsAList) {
    // No work was recorded yet, so the list kick neither moves the ring nor adds an entry.
    gfx->Kick(true);
    EXPECT_EQ(gfx->m_ringHead.load(), 0u) << "nothing at frame start";
    GfxRect(gfx);
    gfx->Kick(true);
    EXPECT_EQ(gfx->m_ringHead.load(), 1u);
    gfx->Kick(true);
    EXPECT_EQ(gfx->m_ringHead.load(), 1u) << "a list kick right after another";
    EXPECT_EQ(gfx->m_submissionUsed, 1u);
    // Earlier parts of this list went over automatically: the empty segment still ends it.
    GfxRect(gfx);
    // Hands the rectangle over without ending its list, so the segment is empty when the next list
    // kick comes. That kick still goes over, because the list has content: the ring head moves
    // from 1 to 3 and one entry is added.
    gfx->Kick(false);
    gfx->Kick(true);
    EXPECT_EQ(gfx->m_ringHead.load(), 3u);
    EXPECT_EQ(gfx->m_submissionUsed, 2u);
    // The restoring command opens the list that follows a list kick.
    EXPECT_EQ(OpsOf(Replayed()), (std::vector<std::uint32_t>{kGfxDrawRect2D, kGfxRestoreState, kGfxDrawRect2D}));
}

TEST_F(GfxHandOver, AOneWordFirstCommandStillEndsADisplayList) {
    gfx->SubmitFrame(nullptr);
    // The segment holds a single word, which must still count as work when the list is closed.
    gfx->SetAlphaToCoverage(true);
    const std::uint64_t handle = gfx->CloseDisplayList();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(gfx->m_submissionUsed, 2u) << "the list kick and the query end";
    EXPECT_EQ(OpsOf(Replayed()), (std::vector<std::uint32_t>{kGfxSetAlphaToCoverage}));
}

TEST_F(GfxHandOver, AFullRingMakesTheRecorderWaitAndLosesNothing) {
    TearDown();
    GfxParams params;
    params.ringCapacity = 2;
    SetUpWith(params);
    // Set after SetUpWith, which resets the held opcode and opens the latch.
    Capture().heldOp = kGfxDrawLine2D;
    Capture().holdOpen = false;
    std::thread opener = GfxOpenLatchLater();
    for (int i = 0; i < 10; ++i) {
        // The first line stops the dispatcher in its handler, so with a capacity of 2 the ring
        // fills up and a later kick has to wait for the opener.
        gfx->DrawLine2D(static_cast<float>(i), 0, 1, 1, 0, 0);
        gfx->Kick(false);
    }
    opener.join();
    const auto replayed = Replayed();
    ASSERT_EQ(replayed.size(), 10u);
    // The x value numbers the lines, so this checks their order and not just their count.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GfxBitsFloat(replayed[i].words[1]), static_cast<float>(i));
    EXPECT_GT(gfx->m_stats.fullRingWaits, 0u);
}

TEST_F(GfxHandOver, SubmissionRunsListsQueriesAndDeferredMarkersInOrder) {
    TearDown();
    GfxParams params;
    params.deferredMarkers = 1;
    SetUpWith(params);
    ASSERT_TRUE(gfx->EnableMarkers(true));
    GfxRect(gfx);
    // The timestamp ends the list before it, which puts the first rectangle's list ahead of the
    // query's End in the submission.
    ASSERT_TRUE(gfx->WriteTimestamp(0));
    EXPECT_FALSE(gfx->WriteTimestamp(0)) << "once per frame";
    GfxRect(gfx);
    ASSERT_TRUE(gfx->BeginMarker(0xFF0000FFu, "pass"));
    GfxRect(gfx);
    ASSERT_NE(gfx->CloseDisplayList(), 0u);
    gfx->EndMarker();
    GfxRect(gfx);
    // Cleared right before the submission, so that the trace holds only this frame's hand-over to
    // the immediate context.
    null->ClearRecords();
    gfx->SubmitFrame(nullptr);
    std::vector<std::u16string> texts;
    using plat::GpuOp;
    // The four rectangles end up in four lists. The timestamp, the marker's begin, and the display
    // list's query end followed by the marker's end stand between them in the order they were
    // recorded.
    EXPECT_EQ(SubmissionOps(ImmediateTrace(), &texts),
              (std::vector<GpuOp>{GpuOp::ExecuteCommandList, GpuOp::End, GpuOp::ExecuteCommandList, GpuOp::BeginEvent,
                                  GpuOp::ExecuteCommandList, GpuOp::End, GpuOp::EndEvent,
                                  GpuOp::ExecuteCommandList}));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"pass"}));
    // The marker text went through replay inside a SKIP: colour, then the text's words.
    std::vector<DecodedCommand> skips;
    for (const DecodedCommand& c : Capture().Take()) {
        if (c.op == kGfxSkip) skips.push_back(c);
    }
    ASSERT_EQ(skips.size(), 1u);
    // The skip word, the colour, and two words for the 5 bytes of "pass" with its zero.
    ASSERT_EQ(skips[0].words.size(), 4u);
    EXPECT_EQ(skips[0].words[0], GfxWord(kGfxSkip, 3));
    EXPECT_EQ(skips[0].words[1], 0xFF0000FFu);
    EXPECT_STREQ(reinterpret_cast<const char*>(&skips[0].words[2]), "pass");
}

TEST_F(GfxHandOver, AFailedListIsSkippedAtSubmission) {
    null->SetFinishFails(true);
    GfxRect(gfx);
    null->ClearRecords();
    gfx->SubmitFrame(nullptr);
    // With no finished list there is nothing to execute, and the entry is passed over without
    // stopping the submission.
    EXPECT_TRUE(SubmissionOps(ImmediateTrace(), nullptr).empty());
    null->SetFinishFails(false);
    // A failure must not stick: the next frame's list is executed normally.
    GfxRect(gfx);
    null->ClearRecords();
    gfx->SubmitFrame(nullptr);
    EXPECT_EQ(SubmissionOps(ImmediateTrace(), nullptr), (std::vector<plat::GpuOp>{plat::GpuOp::ExecuteCommandList}));
}

TEST_F(GfxHandOver, FramesOfKicksFencesAndLists) {
    std::size_t rects = 0;
    // The fixture has four frame slots, so twelve frames use every slot three times and run over
    // data left by earlier frames.
    for (int frame = 0; frame < 12; ++frame) {
        ASSERT_TRUE(gfx->BeginScene(0x31, 0, 1.0f, 0));
        ASSERT_TRUE(gfx->Begin2D());
        std::uint64_t fences[8] = {};
        for (int i = 0; i < 80; ++i) {
            GfxRect(gfx, static_cast<float>(i));
            ++rects;
            // Draws 9, 19 and so on up to 79 are each followed by a fence, which fills indexes 0
            // to 7.
            if (i % 10 == 9) fences[i / 10] = gfx->InsertFence();
        }
        gfx->WaitFence(fences[3]);
        EXPECT_TRUE(gfx->IsFenceDone(fences[3]));
        const std::uint64_t list = gfx->CloseDisplayList();
        EXPECT_NE(list, 0u);
        gfx->WaitDisplayList(list);
        EXPECT_TRUE(gfx->IsDisplayListDone(list));
        gfx->End2D();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        // SubmitFrame moved on to a new generation, so all eight handles count as done, including
        // those that were not waited for.
        for (std::uint64_t fence : fences) EXPECT_TRUE(gfx->IsFenceDone(fence)) << "an earlier generation";
    }
    // 12 frames of 80 rectangles make 960, with none lost or replayed twice by automatic kicks,
    // fences or list ends.
    EXPECT_EQ(Capture().CountOf(kGfxDrawRect2D), rects);
    EXPECT_EQ(Capture().CountOf(kGfxEndScene), 12u);
}

TEST_F(GfxDisplayList, TheNinthCloseAnswersZeroAndDoesNotKick) {
    std::uint64_t handles[8];
    for (std::uint64_t& handle : handles) {
        GfxRect(gfx);
        handle = gfx->CloseDisplayList();
        EXPECT_NE(handle, 0u);
        // Bit 31 is the topmost bit of a handle and set in each one, so a real handle differs from
        // 0 even when its other fields are 0.
        EXPECT_EQ(handle >> 31, 1u);
    }
    // Handle fields: frame slot, query index, entry index (list entry, then the end).
    EXPECT_EQ(handles[2] & 0xFFu, gfx->m_frameSlot);
    EXPECT_EQ((handles[2] >> 8) & 0xFFu, 2u);
    // Each close takes two entries, so the third list sits at entry 4 and its query end at entry
    // 5.
    EXPECT_EQ((handles[2] >> 16) & 0x7FFFu, 5u);
    GfxRect(gfx);
    const std::uint32_t head = gfx->m_ringHead.load();
    const std::uint32_t used = gfx->m_submissionUsed;
    // The refused close must leave the ring and the submission list alone. The rectangle stays in
    // the open segment.
    EXPECT_EQ(gfx->CloseDisplayList(), 0u);
    EXPECT_EQ(gfx->m_ringHead.load(), head);
    EXPECT_EQ(gfx->m_submissionUsed, used);
    // 0 counts as done, so a caller may wait on the result of a refused close.
    EXPECT_TRUE(gfx->IsDisplayListDone(0));
}

// With the frame's lists used up, the wait for everything recorded still replays and
// submits it: releases rely on it.
TEST_F(GfxDisplayList, WaitingForTheRecordedCommandsPastTheLastListKicksAndReplays) {
    for (std::uint32_t i = 0; i < 8; ++i) ASSERT_NE(gfx->CloseDisplayList(), 0u);
    ASSERT_EQ(gfx->CloseDisplayList(), 0u);
    GfxRect(gfx);
    const std::uint64_t fence = gfx->InsertFence();
    const std::uint32_t head = gfx->m_ringHead.load();
    // No display list handle is left to wait on, so this has to do the kick, the wait for the
    // dispatcher and the submission by itself.
    gfx->WaitRecordedCommands();
    EXPECT_EQ(gfx->m_ringHead.load(), head + 1) << "the recorded words were kicked";
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_TRUE(gfx->IsFenceDone(fence)) << "and replayed";
    EXPECT_EQ(gfx->m_submissionDone, gfx->m_submissionUsed) << "and handed to the device";
    EXPECT_EQ(Capture().CountOf(kGfxDrawRect2D), 1u);
}

TEST_F(GfxDisplayList, WaitsSubmitUpToTheListAndOldSlotsCountAsDone) {
    GfxRect(gfx);
    const std::uint64_t first = gfx->CloseDisplayList();
    GfxRect(gfx);
    const std::uint64_t second = gfx->CloseDisplayList();
    EXPECT_FALSE(gfx->IsDisplayListDone(first)) << "its query end waits for submission";
    gfx->WaitDisplayList(first);
    // The first close took entries 0 and 1, so two are submitted while the second list's entries 2
    // and 3 stay behind.
    EXPECT_EQ(gfx->m_submissionDone, 2u) << "submitted up to and including its entry";
    EXPECT_TRUE(gfx->IsDisplayListDone(first));
    EXPECT_FALSE(gfx->IsDisplayListDone(second));
    gfx->SubmitFrame(nullptr);
    // With queries that never become ready, a positive answer can come only from comparing the
    // frame slots.
    null->SetQueriesNeverReady(true);
    EXPECT_TRUE(gfx->IsDisplayListDone(second)) << "a handle of another frame slot";
    null->SetQueriesNeverReady(false);
}

TEST_F(GfxFence, AFenceStillInTheUnsubmittedSegmentIsHandedOverByItsWait) {
    GfxRect(gfx);
    const std::uint64_t fence = gfx->InsertFence();
    // The low 28 bits of a fence hold a word index and the four above them the frame generation,
    // which repeats after 16 frames.
    EXPECT_EQ(fence >> 28, gfx->m_frameCounter & 15u);
    EXPECT_FALSE(gfx->IsFenceDone(fence));
    EXPECT_EQ(gfx->m_ringHead.load(), 0u);
    // The fence still lies in the open segment, so a wait that did not kick would never see it
    // replayed.
    gfx->WaitFence(fence);
    EXPECT_EQ(gfx->m_ringHead.load(), 1u);
    EXPECT_TRUE(gfx->IsFenceDone(fence));
    const std::uint64_t polled = gfx->InsertFence();
    // The first poll answers at once without waiting. Nothing else in the loop below kicks, so
    // polling itself has to hand the segment over.
    EXPECT_FALSE(gfx->PollFence(polled));
    while (!gfx->PollFence(polled)) plat::SleepMs(1);
    EXPECT_TRUE(gfx->IsFenceDone(0));
}

TEST_F(GfxFence, OldGenerationsAreDoneAndAStaleDataWordDoesNotHang) {
    const std::uint64_t old = gfx->InsertFence();
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsFenceDone(old)) << "another generation";
    // A handle of this generation naming a data word equal to the recorded mark.
    GfxRect(gfx, 0.0f, kFenceRecorded);
    // A rectangle ends with its colour and then its depth, so the colour is two words before the
    // write position. The index counts from the start of the first command buffer.
    const std::uint64_t colourWord = static_cast<std::uint64_t>(gfx->m_write - 2 - gfx->m_commandBuffer[0]);
    const std::uint64_t stale = (static_cast<std::uint64_t>(gfx->m_frameCounter & 15u) << 28) | colourWord;
    EXPECT_FALSE(gfx->IsFenceDone(stale));
    // Replaying a rectangle does not change its colour word, so the mark stays. The wait has to
    // end once the dispatcher has nothing left to replay.
    gfx->WaitFence(stale);
    EXPECT_FALSE(gfx->IsFenceDone(stale)) << "the wait ended on an idle dispatcher";
}

TEST_F(GfxOverflow, TenThousandRectanglesInFourKiBStayBalanced) {
    TearDown();
    GfxParams params;
    // 4096 bytes hold 1024 words, and a rectangle takes 11, so at most 93 fit while 10000 are
    // drawn.
    params.bufferBytes = 4096;
    SetUpWith(params);
    // Local to the test, so it ends before the fixture's TearDown counts the live GPU objects.
    CDX11Surface target;
    MakeSurface(target, false);
    CDX11Surface* set[1] = {&target};
    for (int frame = 0; frame < 2; ++frame) {
        const int count = frame == 0 ? 10000 : 10;
        ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
        ASSERT_TRUE(gfx->PushRenderTargets(set, 1, 1, 0, 0));
        ASSERT_TRUE(gfx->Begin2D());
        for (int i = 0; i < count; ++i) GfxRect(gfx, static_cast<float>(i));
        gfx->End2D();
        gfx->PopRenderTargets(0);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        const auto ops = OpsOf(Replayed());
        const auto countOf = [&](std::uint32_t op) { return std::count(ops.begin(), ops.end(), op); };
        for (std::uint32_t op : {kGfxBeginScene, kGfxEndScene, kGfxPushRenderTargets, kGfxPopRenderTargets, kGfxBegin2D,
                                 kGfxEnd2D}) {
            // Opening and closing commands must stay paired even when draws are dropped, so each
            // of them is expected exactly once.
            EXPECT_EQ(countOf(op), 1) << "frame " << frame << " op 0x" << std::hex << op;
        }
        EXPECT_EQ(ops.back(), kGfxEndScene);
        if (frame == 0) {
            EXPECT_LT(countOf(kGfxDrawRect2D), count);
            EXPECT_GT(gfx->m_stats.lastDroppedCommands, 0u);
        } else {
            EXPECT_EQ(countOf(kGfxDrawRect2D), count) << "the next frame records normally";
            EXPECT_EQ(gfx->m_stats.lastDroppedCommands, 0u);
        }
        std::lock_guard<std::mutex> lock(Capture().mutex);
        // The second frame's counts start from an empty capture, as Take does not remove anything.
        Capture().commands.clear();
    }
}

TEST_F(GfxOverflow, ASubmissionListOfEightKeepsItsLastEntryForThePresent) {
    TearDown();
    GfxParams params;
    params.submissionEntries = 8;
    SetUpWith(params);
    std::vector<std::uint64_t> handles;
    for (int i = 0; i < 4; ++i) {
        GfxRect(gfx);
        handles.push_back(gfx->CloseDisplayList());
    }
    // Three closes take 2 x 3 = 6 of the 8 entries. A fourth would need the seventh and the
    // eighth, but the eighth is kept for the present, so it answers 0.
    EXPECT_EQ(handles, (std::vector<std::uint64_t>{handles[0], handles[1], handles[2], 0}));
    EXPECT_NE(handles[2], 0u);
    GfxRect(gfx);
    // A list kick needs one entry and takes the seventh, which leaves just the kept one. The
    // timestamp below is refused for that reason.
    gfx->Kick(true);
    EXPECT_EQ(gfx->m_submissionUsed, 7u);
    EXPECT_FALSE(gfx->WriteTimestamp(1));
    GfxRect(gfx);
    const std::uint32_t head = gfx->m_ringHead.load();
    gfx->Kick(true); // becomes a plain kick
    EXPECT_EQ(gfx->m_ringHead.load(), head + 1);
    EXPECT_EQ(gfx->m_submissionUsed, 7u);
    GfxRect(gfx);
    null->ClearRecords();
    gfx->SubmitFrame(nullptr);
    const auto ops = SubmissionOps(ImmediateTrace(), nullptr);
    // Three closed lists, the list kick and the closing list make 5. Only the three display lists
    // have a query end.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), plat::GpuOp::ExecuteCommandList), 5);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), plat::GpuOp::End), 3);
    EXPECT_EQ(ops.back(), plat::GpuOp::ExecuteCommandList) << "the present's closing list";
    // The rectangles of the refused close and of the plain kick are replayed too: 4 + 1 + 1 + 1 =
    // 7.
    EXPECT_EQ(Capture().CountOf(kGfxDrawRect2D), 7u);
}

TEST_F(GfxDeviceObjects, RefusesWhatTheHandlesCannotHold) {
    // The fixture's own device has to go first, as GetInstance is checked to be null after each
    // refused create.
    gfx->Shutdown();
    gfx = nullptr;
    const struct {
        const char* name;
        // Each case changes a single field of a valid description, so a refusal points to that
        // field.
        void (*edit)(S_GRAPHICS_DEVICE_DESC&);
    } cases[] = {
        {"frame slots 257", [](S_GRAPHICS_DEVICE_DESC& s) { s.frameSlots = 257; }},
        {"display lists 257", [](S_GRAPHICS_DEVICE_DESC& s) { s.deviceParam.displayListsPerFrame = 257; }},
        {"entries 32769", [](S_GRAPHICS_DEVICE_DESC& s) { s.deviceParam.submissionEntriesPerFrame = 32769; }},
        {"ring 1024", [](S_GRAPHICS_DEVICE_DESC& s) { s.deviceParam.ringCapacity = 1024; }},
        {"buffer 2^28 + 1 words", [](S_GRAPHICS_DEVICE_DESC& s) { s.deviceParam.commandBufferBytes = (1u << 30) + 4; }},
        {"ring 0", [](S_GRAPHICS_DEVICE_DESC& s) { s.deviceParam.ringCapacity = 0; }},
    };
    for (const auto& c : cases) {
        S_GRAPHICS_DEVICE_DESC setup = Setup(GfxParams{});
        c.edit(setup);
        EXPECT_EQ(CDX11GraphicsDevice::Create(setup), nullptr) << c.name;
        EXPECT_EQ(CDX11GraphicsDevice::GetInstance(), nullptr) << c.name;
    }
    S_GRAPHICS_DEVICE_DESC setup = Setup(GfxParams{});
    // 256 frame slots and 256 display lists still fit the two 8-bit handle fields, as their
    // indexes end at 255. A ring of 1023 is likewise accepted where 1024 is refused.
    setup.frameSlots = 256;
    setup.deviceParam.ringCapacity = 1023;
    setup.deviceParam.displayListsPerFrame = 256;
    // Stored in the fixture's member so that TearDown shuts this device down.
    gfx = CDX11GraphicsDevice::Create(setup);
    ASSERT_NE(gfx, nullptr);
    EXPECT_NE(gfx->m_replay[0], nullptr);
}

TEST_F(GfxDeviceObjects, ReleaseReplaysQueuedSegmentsThenStopsTheThread) {
    Capture().heldOp = kGfxDrawLine2D;
    Capture().holdOpen = false;
    std::thread opener = GfxOpenLatchLater();
    for (int i = 0; i < 6; ++i) {
        gfx->DrawLine2D(static_cast<float>(i), 0, 1, 1, 0, 0);
        gfx->Kick(false);
    }
    // Six segments were kicked and the first one is held, so the shutdown meets a queue that still
    // has work. It has to replay the queue before it stops the thread.
    gfx->Shutdown();
    gfx = nullptr;
    opener.join();
    // The capture outlives the device, and after the shutdown no replay is left to wait for.
    EXPECT_EQ(Capture().CountOf(kGfxDrawLine2D), 6u);
}

// An engine object that only counts its end.
struct CountedObject final : CResource {
    std::atomic<int>* ended = nullptr;
    // Does not free the object: the tests keep these on the stack or in a vector and only need to
    // see how often the end came.
    void Destroy() override { ended->fetch_add(1); }
};

TEST_F(GfxRetire, AnObjectLetGoOfOnAnotherThreadWaitsForTheFrameStartAfterItsCommandsReplayed) {
    std::atomic<int> ended{0};
    CountedObject a, b;
    for (CountedObject* o : {&a, &b}) {
        o->ended = &ended;
        // Stands for one owner, whose reference RetireResource gives up.
        o->m_refCount = 1;
    }
    // The drawing thread recorded a command the dispatcher has not replayed yet.
    Capture().heldOp = kGfxDrawLine2D;
    Capture().holdOpen = false;
    gfx->DrawLine2D(0, 0, 1, 1, 0, 0);
    gfx->Kick(false);
    while (Capture().heldEntered.load() == 0) plat::SleepMs(1);
    // Retired from a thread that does not record, while the dispatcher is held inside the line
    // command.
    std::thread step([&] { RetireResource(&a); });
    step.join();
    EXPECT_EQ(ended.load(), 0) << "the replay may still name it";
    EXPECT_EQ(GetRetiredResourceCount(), 1u);
    // SubmitFrame has to wait for the replay, so the latch must be opened from another thread.
    std::thread opener = GfxOpenLatchLater();
    gfx->SubmitFrame(nullptr);
    opener.join();
    EXPECT_EQ(ended.load(), 1) << "the frame start after the replay lets it go";
    RetireResource(&b);
    EXPECT_EQ(ended.load(), 1) << "retired in the new frame, whose commands are not replayed";
    // b went with the frame that was open at the time, so this submission ends it and empties the
    // list.
    gfx->SubmitFrame(nullptr);
    EXPECT_EQ(ended.load(), 2);
    EXPECT_EQ(GetRetiredResourceCount(), 0u);
}

TEST_F(GfxRetire, AFullListOrNoDeviceLetsGoAtOnceAndTheDevicesEndTakesTheRest) {
    std::atomic<int> ended{0};
    std::vector<CountedObject> objects(kRetiredObjectCapacity + 3);
    for (CountedObject& o : objects) {
        o.ended = &ended;
        o.m_refCount = 1;
    }
    // The loop includes the index kRetiredObjectCapacity, so one object more than the list holds
    // is retired, and that last one ends at once.
    for (std::uint32_t i = 0; i <= kRetiredObjectCapacity; ++i) RetireResource(&objects[i]);
    EXPECT_EQ(ended.load(), 1) << "the one past the list";
    EXPECT_EQ(GetRetiredResourceCount(), kRetiredObjectCapacity);
    RetireResource(&objects[kRetiredObjectCapacity + 1]);
    EXPECT_EQ(ended.load(), 2);
    gfx->SubmitFrame(nullptr);
    // The submission ends the whole list, which adds to the two objects that found no room.
    EXPECT_EQ(ended.load(), static_cast<int>(kRetiredObjectCapacity) + 2);
    // Held by the device when it goes: its end lets go; without a device nothing holds.
    CountedObject held;
    held.ended = &ended;
    held.m_refCount = 1;
    RetireResource(&held);
    TearDown();
    EXPECT_EQ(ended.load(), static_cast<int>(kRetiredObjectCapacity) + 3);
    // The last of the capacity + 3 objects, not used so far, meets no device and ends immediately.
    RetireResource(&objects.back());
    EXPECT_EQ(ended.load(), static_cast<int>(kRetiredObjectCapacity) + 4);
    // The test framework runs TearDown once more after the body, and that needs a complete
    // fixture: only gfx was set to null, the other pointers still name released objects.
    SetUp();
}

} // namespace
} // namespace gfxtest
