// Scheduling traces: callback files record every step the worker takes; the first
// step blocks until the test has queued everything, so the order is deterministic.
#include "engine/core/Fs.h"
#include "FsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <ostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

// One read as CbRead saw it: the file's letter and the bytes asked for. Runs() reuses the type
// with count as a number of steps.
struct Step {
    char file;
    std::uint64_t count;
    bool operator==(const Step&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so a failed trace prints entries such as
// Ax30.
void PrintTo(const Step& s, std::ostream* os) { *os << s.file << 'x' << s.count; }

// Reaches the callbacks as their user pointer and is shared by the test thread and the worker.
// Open keeps pointers into contents; std::map nodes stay in place, so adding another file leaves
// them valid.
struct Files {
    std::map<std::string, std::string> contents;
    std::mutex mutex;
    std::vector<Step> trace;
    // The first gated read counts entered down and then waits on gate; the test waits on entered,
    // queues its requests and opens gate.
    std::latch entered{1};
    std::latch gate{1};
    bool gated = true;
    bool firstSeen = false;
    bool seekOffByOne = false;
};

// Made by CbOpen and deleted by CbClose, so each open has its own position.
struct Open {
    Files* files;
    char name;
    const std::string* data;
    std::uint64_t pos;
};

std::int32_t CbOpen(const char* path, std::uint32_t, void** context, void* user) {
    auto* files = static_cast<Files*>(user);
    auto it = files->contents.find(path);
    if (it == files->contents.end()) return -26;
    *context = new Open{files, path[0], &it->second, 0};
    return 0;
}
void CbClose(void* context, void*) { delete static_cast<Open*>(context); }
std::int32_t CbRead(void* context, void* buffer, std::uint64_t count, std::uint64_t* done, void*) {
    auto* o = static_cast<Open*>(context);
    bool waitGate = false;
    {
        std::lock_guard<std::mutex> lock(o->files->mutex);
        // Records the size asked for, before it is cut to the bytes left.
        o->files->trace.push_back({o->name, count});
        // Becomes true for a single read across all files. The lock ends with this block, so the
        // mutex is not held while that read waits at the gate.
        if (o->files->gated && !o->files->firstSeen) waitGate = o->files->firstSeen = true;
    }
    if (waitGate) {
        // Must come before the wait: the test opens the gate only after entered has fired, so the
        // reverse order would deadlock.
        o->files->entered.count_down();
        o->files->gate.wait();
    }
    // Relies on pos being at most the size, as the subtraction is unsigned. With 2 bytes left, a
    // request for 5 delivers 2 and still returns 0.
    const std::uint64_t left = o->data->size() - o->pos;
    *done = count < left ? count : left;
    std::memcpy(buffer, o->data->data() + o->pos, *done);
    o->pos += *done;
    return 0;
}
std::int32_t CbSeek(void* context, std::uint64_t position, std::uint32_t, std::uint64_t* landed, void*) {
    auto* o = static_cast<Open*>(context);
    // The position moves to the right place even with seekOffByOne set; only the reported landing
    // point is one too high.
    o->pos = position;
    *landed = position + (o->files->seekOffByOne ? 1 : 0);
    return 0;
}
std::int32_t CbSize(void* context, std::uint64_t* size, void*) {
    *size = static_cast<Open*>(context)->data->size();
    return 0;
}
std::int32_t CbTimes(void*, FsDate*, FsDate*, FsDate*, void*) { return 0; }

// storage 4 is the disc and 2 the ordinary drive. first is the step size in bytes when a read
// starts a new run, next the size while it continues one.
FsCallbackFileDesc Desc(std::uint32_t storage, std::uint64_t first, std::uint64_t next) {
    FsCallbackFileDesc d{};
    d.storage = storage;
    d.firstReadStep = first;
    d.nextReadStep = next;
    d.open = CbOpen;
    d.close = CbClose;
    d.read = CbRead;
    d.seek = CbSeek;
    d.getSize = CbSize;
    d.getTimes = CbTimes;
    return d;
}

class FsScheduling : public FsFixture {
protected:
    std::uint64_t OpenCb(const char* name, std::size_t size, const FsCallbackFileDesc& desc) {
        // Must be stored before the open, because CbOpen looks the name up here. The content
        // repeats the name's first letter, so a buffer shows which file filled it.
        files_.contents[name] = std::string(size, name[0]);
        std::uint64_t h = 0;
        EXPECT_EQ(FsOpenCallbackFile(fs_, name, 1, 2, &desc, &files_, &h, false), 0);
        return h;
    }
    std::vector<Step> Runs() { // consecutive steps of one file folded into (file, steps)
        std::vector<Step> runs;
        for (const Step& s : files_.trace) {
            if (!runs.empty() && runs.back().file == s.file) ++runs.back().count;
            else runs.push_back({s.file, 1});
        }
        return runs;
    }
    Files files_;
};

TEST_F(FsScheduling, EqualPrioritiesAlternateInBurstsOnTheDisc) {
    Start();
    const FsCallbackFileDesc desc = Desc(4, 1, 1);
    std::uint64_t a = OpenCb("A", 100, desc), b = OpenCb("B", 100, desc);
    std::vector<char> bufA(100), bufB(100);
    ASSERT_EQ(FsReadFile(fs_, a, bufA.data(), 100, nullptr, true), 0);
    // B is queued only once A's first step is running, which fixes A as the start of the trace.
    files_.entered.wait();
    ASSERT_EQ(FsReadFile(fs_, b, bufB.data(), 100, nullptr, true), 0);
    files_.gate.count_down();
    std::uint32_t state = 0;
    EXPECT_EQ(FsWaitFile(fs_, a, &state), 0);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(FsWaitFile(fs_, b, &state), 0);
    // Steps are one byte, so 100 bytes split into bursts of 30, 30, 30 and 10. The step held at
    // the gate counts towards A's first burst.
    EXPECT_EQ(Runs(), (std::vector<Step>{{'A', 30}, {'B', 30}, {'A', 30}, {'B', 30}, {'A', 30}, {'B', 30}, {'A', 10},
                                         {'B', 10}}));
    EXPECT_EQ(bufB, std::vector<char>(100, 'B'));
    FsCloseFile(fs_, &a, false);
    FsCloseFile(fs_, &b, false);
}

TEST_F(FsScheduling, StepSizesFollowSequentialRuns) {
    Start();
    // The reads below wait on this thread, which would then never reach the point of opening a
    // gate.
    files_.gated = false;
    // Declarators are evaluated left to right, so B is opened last; the first expectation depends
    // on that.
    std::uint64_t a = OpenCb("A", 40, Desc(2, 3, 5)), b = OpenCb("B", 40, Desc(2, 3, 5));
    char buf[40];
    auto steps = [&](std::uint64_t h, std::uint64_t size) {
        files_.trace.clear();
        EXPECT_EQ(FsReadFile(fs_, h, buf, size, nullptr, false), 0);
        std::vector<std::uint64_t> out;
        for (const Step& s : files_.trace) out.push_back(s.count);
        return out;
    };
    // B's open was served last, at position 0: its first read continues that run.
    EXPECT_EQ(steps(b, 12), (std::vector<std::uint64_t>{5, 5, 2}));
    // B now stands at 12, where its last read ended, so the run goes on with the larger step: 5
    // and then 1.
    EXPECT_EQ(steps(b, 6), (std::vector<std::uint64_t>{5, 1}));
    // Another file was served last: a first step.
    EXPECT_EQ(steps(a, 8), (std::vector<std::uint64_t>{3, 5}));
    // After a seek the position no longer continues the run.
    ASSERT_EQ(FsSeekFile(fs_, a, 0, kFsSeekStart, nullptr, false), 0);
    EXPECT_EQ(steps(a, 8), (std::vector<std::uint64_t>{3, 5}));
    FsCloseFile(fs_, &a, false);
    FsCloseFile(fs_, &b, false);
}

TEST_F(FsScheduling, RaisedPriorityIsServedAtTheNextPass) {
    Start();
    const FsCallbackFileDesc desc = Desc(2, 1, 1);
    std::uint64_t a = OpenCb("A", 3, desc), b = OpenCb("B", 3, desc), c = OpenCb("C", 3, desc);
    char bufs[3][3];
    ASSERT_EQ(FsReadFile(fs_, a, bufs[0], 3, nullptr, true), 0);
    files_.entered.wait();
    ASSERT_EQ(FsReadFile(fs_, b, bufs[1], 3, nullptr, true), 0);
    ASSERT_EQ(FsReadFile(fs_, c, bufs[2], 3, nullptr, true), 0);
    ASSERT_EQ(FsSetFilePriority(fs_, c, 5), 0);
    EXPECT_EQ(FsGetFilePriority(fs_, c), 5u);
    files_.gate.count_down();
    for (std::uint64_t h : {a, b, c}) FsWaitFile(fs_, h, nullptr);
    // A finishes the step it was in, then C with priority 5 overtakes both. A's other two steps
    // still come before B, which has equal priority but was queued later.
    EXPECT_EQ(Runs(), (std::vector<Step>{{'A', 1}, {'C', 3}, {'A', 2}, {'B', 3}}));
    for (std::uint64_t* h : {&a, &b, &c}) FsCloseFile(fs_, h, false);
}

TEST_F(FsScheduling, CancelEndsQueuedAndRunningTransfersWithAStickyError) {
    Start();
    const FsCallbackFileDesc desc = Desc(2, 1, 1);
    std::uint64_t a = OpenCb("A", 5, desc), b = OpenCb("B", 5, desc);
    char buf[2][5];
    ASSERT_EQ(FsReadFile(fs_, a, buf[0], 5, nullptr, true), 0);
    files_.entered.wait();
    ASSERT_EQ(FsReadFile(fs_, b, buf[1], 5, nullptr, true), 0);
    // Both cancels have to return while the worker is held at the gate, since it opens only
    // afterwards.
    EXPECT_EQ(FsCancelFile(fs_, a, true), 0); // in its first step
    EXPECT_EQ(FsCancelFile(fs_, b, true), 0); // still queued
    files_.gate.count_down();
    std::int32_t error = 0;
    for (std::uint64_t h : {a, b}) {
        std::uint32_t state = 0;
        EXPECT_EQ(FsWaitFile(fs_, h, &state), 0);
        EXPECT_EQ(state, 8u);
        EXPECT_EQ(FsGetFileState(fs_, h, &error), 8);
        EXPECT_EQ(error, -20);
        EXPECT_EQ(FsReadFile(fs_, h, buf[0], 1, nullptr, false), -20);
    }
    // The running step completes and nothing follows it; B was never read. Checked here because
    // the read of B below adds to the trace.
    EXPECT_EQ(Runs(), (std::vector<Step>{{'A', 1}}));
    EXPECT_EQ(FsClearFileError(fs_, b), 0);
    // Cancelling leaves the file usable: once the error is cleared, all 5 bytes of B can be read.
    EXPECT_EQ(FsReadFile(fs_, b, buf[1], 5, nullptr, false), 0);
    EXPECT_EQ(FsAbortFile(fs_, a), 0);
    EXPECT_EQ(FsGetFileState(fs_, a, nullptr), 0);
    // Off the disc a close without waiting keeps the handle until the worker is done.
    EXPECT_EQ(FsCloseFile(fs_, &b, true), 0);
    EXPECT_NE(b, 0u);
    FsWaitFile(fs_, b, nullptr); // -16 when the close has already finished
    EXPECT_EQ(FsGetFileState(fs_, b, nullptr), 0);
}

TEST_F(FsScheduling, CallbackSeekThatLandsElsewhereIsAShortTransfer) {
    Start();
    files_.gated = false;
    files_.seekOffByOne = true;
    std::uint64_t a = OpenCb("A", 10, Desc(2, 0, 0));
    char buf[4];
    std::uint64_t n = 0;
    // CbSeek is asked for 5 and reports 6, and the mismatch ends the transfer before any read
    // callback.
    EXPECT_EQ(FsReadFileAt(fs_, a, 5, buf, 4, &n, false), -21);
    EXPECT_TRUE(files_.trace.empty()); // nothing was read at the wrong place
    EXPECT_EQ(FsClearFileError(fs_, a), 0);
    EXPECT_EQ(FsReadFileAt(fs_, a, 0, buf, 4, &n, false), -28); // the callback file was closed
    EXPECT_EQ(FsCloseFile(fs_, &a, false), 0);
}

} // namespace
