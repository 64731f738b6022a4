/*
 * Writes small archives, an index beside a body, then opens them and reads entries by id. Intact
 * archives are read whole, in part, through the file cache and on the background thread, and the
 * bytes are compared with those the entries were made from. Spoiled archives must either be
 * refused at the open with one message and exit status 1, or fail at the read without keeping heap
 * memory. An archive has to be written before it is opened, and tests that open several in a row
 * close each before replacing its files.
 */
#include "game/main/FileCacheManager.h"
#include "game/main/LinkDataReader.h"
#include "source/system/FailureExit.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixtures::ChunkMode;
using Bytes = std::vector<std::uint8_t>;

// Fills the writer but writes no file, so a test can still add entries or change the record count
// before WriteArchive. The byte vectors stay as members to serve as the expected contents.
class DataArchiveTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        small_ = fixtures::MakeGameLikeBytes(1000, 1);
        // Stored twice, raw as id 9 and compressed as id 7, so both read paths are compared with
        // the same bytes.
        big_ = fixtures::MakeGameLikeBytes(0x280000 + 3, 2);
        // In chunks of 0x10000 this gives 48 full ones and a last one of 17 bytes.
        packed_ = fixtures::MakeGameLikeBytes(0x300000 + 17, 3);
        single_ = fixtures::MakeGameLikeBytes(5000, 4);
        last_ = fixtures::MakeGameLikeBytes(300, 5);
        writer_.SetRaw(0, small_);
        writer_.SetRaw(9, big_);
        writer_.SetCompressed(5, packed_, 0x10000, ChunkMode::Alternate);
        writer_.SetCompressed(7, big_, 0x100000);
        writer_.SetCompressed(2, single_, 0x10000);
        writer_.SetRaw(7008, last_);
    }

    // Shortens the body already on disk. The assertion returns from this helper alone, and the
    // calling test goes on as failed.
    void Truncate(std::uint64_t size) {
        ASSERT_EQ(truncate((root_ + "/play/x/LINKDATA.BIN").c_str(), static_cast<off_t>(size)), 0);
    }

    fixtures::LinkDataWriter writer_;
    Bytes small_, big_, packed_, single_, last_;
};

// Copies the half-open range from, from + count, which must lie inside b; nothing checks it.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST_F(DataArchiveTest, ReadsEveryKindOfEntryByIdOffsetAndLength) {
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    // offset and length are what the read asks for, from and count what it should deliver. A
    // length of 0 asks for everything up to the end.
    struct Case {
        const char* name;
        std::int32_t id;
        std::uint32_t offset, length;
        const Bytes* data;
        std::size_t from, count;
    };
    // A range past the end is cut: 990 + 100 passes 1000, so 10 bytes arrive. An offset at or past
    // the end starts over from 0. The long raw range begins 3 bytes before the 1 MiB mark and ends
    // at 0x200007, 7 bytes past 2 MiB, so it touches three pieces.
    const Case cases[] = {
        {"raw, whole", 0, 0, 0, &small_, 0, 1000},
        {"raw, a range", 0, 100, 50, &small_, 100, 50},
        {"raw, offset at the end reads from 0", 0, 1000, 0, &small_, 0, 1000},
        {"raw, offset past the end reads from 0", 0, 5000, 10, &small_, 0, 10},
        {"raw, length past the end is cut", 0, 990, 100, &small_, 990, 10},
        {"raw, range across 1 MiB pieces", 9, 0xFFFFD, 0x10000A, &big_, 0xFFFFD, 0x10000A},
        {"raw, the last id", 7008, 0, 0, &last_, 0, 300},
        {"compressed, 64 KiB chunks raw and packed", 5, 0, 0, &packed_, 0, packed_.size()},
        {"compressed, 1 MiB chunks", 7, 0, 0, &big_, 0, big_.size()},
        {"compressed, single chunk", 2, 0, 0, &single_, 0, 5000},
        {"compressed, a part is decoded aside", 5, 0x10005, 4, &packed_, 0x10005, 4},
        {"compressed, the first bytes", 7, 0, 4, &big_, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetArchiveFileSize(c.id), c.data->size());
        // The 16 extra bytes guard the end: a part that was decoded in place instead of aside
        // would spill into them.
        Bytes out(c.count + 16, 0xEE);
        // A read into the caller's buffer answers that same pointer, which is how success is told
        // from a null answer.
        ASSERT_EQ(ReadArchiveFile(c.id, out.data(), c.offset, c.length, nullptr), out.data());
        EXPECT_TRUE(Slice(out, 0, c.count) == Slice(*c.data, c.from, c.count));
        EXPECT_TRUE(std::all_of(out.end() - 16, out.end(), [](std::uint8_t b) { return b == 0xEE; }));
        // Without a buffer a block of the count comes from the system heap.
        auto* block = static_cast<std::uint8_t*>(ReadArchiveFile(c.id, nullptr, c.offset, c.length, nullptr));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::memcmp(block, c.data->data() + c.from, c.count), 0);
        SystemHeapFree(block);
    }
}

TEST_F(DataArchiveTest, IdsWithoutAFileAnswerNothing) {
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    const std::uint64_t before = HeapUsed();
    // 1: an empty record; 7009-7508: downloadable files, none registered.
    for (const std::int32_t id : {1, 7009, 7508, 7509, -1}) {
        // Both forms are tried because they can fail differently: with a buffer nothing may be
        // answered, and without one no block may stay allocated.
        SCOPED_TRACE(id);
        char buffer[8];
        EXPECT_EQ(GetArchiveFileSize(id), 0u);
        EXPECT_EQ(ReadArchiveFile(id, buffer, 0, 0, nullptr), nullptr);
        EXPECT_EQ(ReadArchiveFile(id, nullptr, 0, 0, nullptr), nullptr);
    }
    EXPECT_EQ(HeapUsed(), before);
}

TEST_F(DataArchiveTest, IndexMissingOrShortRefusesTheOpen) {
    // An empty data folder: the message names the index, the folder looked in and
    // what writes the default data.
    char folder[512];
    // The message quotes the folder the game looked in, so the expected text is put together from
    // the real working folder.
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    ResetFailureExit();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenDataArchive());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OVT: the archive index LINKDATA.IDX is missing, unreadable or empty (scripts/run writes the default "
              "data and starts the game beside it); the game looked in its working folder " +
                  std::string(folder) + "\n");
    ResetFailureExit();
    // 7008 records cover ids 0 to 7007, one too few for the last id 7008. The refusal holds for
    // the whole archive, so even id 0 then has size 0.
    writer_.SetRecordCount(7008);
    WriteArchive(writer_);
    EXPECT_FALSE(OpenDataArchive());
    EXPECT_EQ(GetArchiveFileSize(0), 0u);
    // A longer index is read up to its last record.
    writer_.SetRecordCount(7100);
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    EXPECT_TRUE(ReadWhole(0) == small_);
}

// The body is opened with the index: a missing or unplain body (a FIFO would hold a
// reader for ever) refuses the open, and the start-up says why and ends non-zero,
// instead of running frames over an archive that reads nothing.
TEST_F(DataArchiveTest, AMissingOrSpecialBodyOrIndexRefusesTheOpen) {
    const std::string body = root_ + "/play/x/LINKDATA.BIN", index = root_ + "/play/x/LINKDATA.IDX";
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } const cases[] = {
        {"no body", [&] { std::remove(body.c_str()); }},
        {"body a FIFO", [&] { std::remove(body.c_str()); ASSERT_EQ(mkfifo(body.c_str(), 0600), 0); }},
        {"body a folder", [&] { std::remove(body.c_str()); ASSERT_EQ(mkdir(body.c_str(), 0700), 0); }},
        {"index a FIFO", [&] { std::remove(index.c_str()); ASSERT_EQ(mkfifo(index.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. Opening a leftover FIFO for writing would wait
        // for a reader, and a folder in the body's place could not be written as a file.
        std::remove(body.c_str());
        rmdir(body.c_str());
        std::remove(index.c_str());
        WriteArchive(writer_);
        c.spoil();
        // Reset for each case, so the status 1 checked below comes from this open and not from an
        // earlier one.
        ResetFailureExit();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenDataArchive());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(FailureExitStatus(), 1);
        EXPECT_EQ(said.rfind("OVT: the archive ", 0), 0u) << said;
        // The first letter of the case name selects the file the message must mention, so names of
        // index cases have to start with 'i' and names of body cases must not.
        EXPECT_NE(said.find(c.name[0] == 'i' ? "LINKDATA.IDX" : "LINKDATA.BIN"), std::string::npos) << said;
        CloseDataArchive();
    }
    ResetFailureExit();
}

// A body shorter than its index says is refused when the archive opens, as a missing
// body is: every entry is measured against it, a blob by its header's chunk sizes.
// Damage inside an entry's bytes shows only when it is read, which fails at once and
// gives back the block it took; none of these may hang on retries.
TEST_F(DataArchiveTest, DamagedBodiesFailCleanlyAndFreeTheirBlock) {
    Bytes index, body;
    // The intact bytes are kept in memory so that the loop can restore both files before each
    // case.
    writer_.Build(index, body);
    struct Case {
        const char* name;
        std::int32_t id; // the entry that fails: the first outside the body, or the one read
        bool refusedAtOpen;
        std::function<void()> damage;
    };
    const std::uint64_t packedAt = writer_.OffsetOf(5);
    // A cut also loses the entries behind it, but the message names the first: cutting one byte
    // before entry 9 takes the last byte of blob 7, so 7 is expected. Index records are 32 bytes,
    // with an 8-byte offset and then the size, lowest byte first.
    const Case cases[] = {
        {"body cut to half", 7, true, [&] { Truncate(body.size() / 2); }}, // inside blob 7
        {"raw entry cut by the end of the file", 9, true, [&] { Truncate(writer_.OffsetOf(9) + 1000); }},
        {"blob cut inside its chunks", 5, true, [&] { Truncate(packedAt + 0x20000); }},
        {"blob cut inside its header", 5, true, [&] { Truncate(packedAt + 8); }},
        {"blob's last chunk cut by 1 byte", 7, true, [&] { Truncate(writer_.OffsetOf(9) - 1); }},
        {"entry offset past the body", 0, true, [&] {
             Bytes bad = index;
             // Byte 7 is the highest byte of the 8-byte offset in record 0.
             bad[7] = 0x40; // offset of id 0 far beyond the file
             PutBytes("play/x/LINKDATA.IDX", bad);
         }},
        {"entry size past the body", 9, true, [&] {
             Bytes bad = index;
             // Byte 2 of the size counts units of 0x10000, so adding 0x10 turns 0x280003 into
             // 0x380003.
             bad[9 * 32 + 8 + 2] += 0x10; // 1 MiB more than the body holds
             PutBytes("play/x/LINKDATA.IDX", bad);
         }},
        {"chunk bytes damaged", 5, false, [&] {
             // Opened for reading and writing together, because writing alone would empty the
             // file. The stream closes when the lambda ends, which puts the bytes in the file
             // before the open.
             std::fstream f(root_ + "/play/x/LINKDATA.BIN", std::ios::in | std::ios::out | std::ios::binary);
             // The blob's 49 chunks need a header of 12 + 196 = 208 bytes, padded to 256, so this
             // offset lies in chunk data. The header stays intact and the open succeeds.
             f.seekp(static_cast<std::streamoff>(packedAt + 1024 + 100));
             f.put('\x55').put('\xAA').put('\x55');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes("play/x/LINKDATA.IDX", index);
        PutBytes("play/x/LINKDATA.BIN", body);
        c.damage();
        ResetFailureExit();
        testing::internal::CaptureStderr();
        const bool opened = OpenDataArchive();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.refusedAtOpen) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(FailureExitStatus(), 1);
            char first[32];
            // The closing bracket and line end are part of the searched text, so file 7 cannot be
            // mistaken for 70 or 7008.
            std::snprintf(first, sizeof first, "the first file %d)\n", c.id);
            EXPECT_EQ(said.rfind("OVT: the archive body ./LINKDATA.BIN is shorter than its index says", 0), 0u) << said;
            EXPECT_NE(said.find(first), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            ASSERT_TRUE(opened) << said;
            EXPECT_EQ(said, "");
            // Measured after the open, so what the open archive itself holds is not counted
            // against the failed read.
            const std::uint64_t before = HeapUsed();
            EXPECT_EQ(ReadArchiveFile(c.id, nullptr, 0, 0, nullptr), nullptr);
            EXPECT_EQ(HeapUsed(), before);
        }
        CloseDataArchive();
    }
    ResetFailureExit();
    // The whole body, with nothing after its last entry, still opens.
    PutBytes("play/x/LINKDATA.IDX", index);
    PutBytes("play/x/LINKDATA.BIN", body);
    ASSERT_TRUE(OpenDataArchive());
    EXPECT_TRUE(ReadWhole(7008) == last_);
}

// A background job that waits at a gate the test opens.
struct ArchiveJobGate {
    // Guards both flags. The job and the test wait on the same condition variable for different
    // flags, so it is signalled with notify_all.
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    // Set by the job once it runs, which lets the test know that it is no longer just queued.
    bool entered = false;
};

ArchiveJobGate& ArchiveGate() {
    static ArchiveJobGate gate;
    return gate;
}

void HoldArchiveJob(bool held) {
    {
        std::lock_guard<std::mutex> lock(ArchiveGate().m);
        ArchiveGate().held = held;
        // Cleared when the gate closes, or the mark of an earlier job would let
        // WaitArchiveJobEntered return before the new job has started.
        if (held) ArchiveGate().entered = false;
    }
    ArchiveGate().cv.notify_all();
}

// Runs as the background job. It reports its arrival first and then waits; the wait releases the
// mutex, without which HoldArchiveJob could not open the gate.
void HeldArchiveJob() {
    std::unique_lock<std::mutex> lock(ArchiveGate().m);
    ArchiveGate().entered = true;
    ArchiveGate().cv.notify_all();
    ArchiveGate().cv.wait(lock, [] { return !ArchiveGate().held; });
}

void WaitArchiveJobEntered() {
    std::unique_lock<std::mutex> lock(ArchiveGate().m);
    // The flag is tested before sleeping, so a job that arrived earlier is not missed.
    ArchiveGate().cv.wait(lock, [] { return ArchiveGate().entered; });
}

TEST_F(DataArchiveTest, QuitAndCancelStopEveryReadEvenOfCachedFiles) {
    writer_.SetRaw(330, small_);
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    SetLargeMemoryFlag(true);
    FileCacheLayout layout{0x10000, {0, 0, 0, 0, 0x4000, 0, 0}};
    ASSERT_NE(CreateFileCacheManager(&layout), nullptr);
    ASSERT_TRUE(ReadWhole(330) == small_);
    FileCacheRecord record{};
    // Proves that 330 really is in the cache. Without it the cached reads below could pass by
    // taking the ordinary archive path.
    ASSERT_TRUE(CFileCacheManager::GetInstance()->Lookup(&record, 330));
    ASSERT_EQ(record.usedSize, small_.size()); // 330 is served from the cache from now on

    // set brings the stop about and clear undoes it, so one loop can check refusal and recovery
    // for both kinds.
    struct Stop {
        const char* name;
        void (*set)();
        void (*clear)();
    };
    // A cancel stops reads while the background job it cancelled still runs, so the
    // job is held at a gate until the reads have been refused.
    const Stop stops[] = {
        {"quit", [] { CMain::Instance()->SetQuitFlag(1); }, [] { CMain::Instance()->SetQuitFlag(0); }},
        {"cancel",
         [] {
             // The gate must be closed before the job is queued, and the cancel must come after
             // the job has entered. Otherwise the job could finish or never start, and there would
             // be no running job for the cancel to act on.
             HoldArchiveJob(true);
             CBackReadScheduler::AddRequest(&HeldArchiveJob, nullptr, 1);
             CBackReadScheduler::Update();
             WaitArchiveJobEntered();
             CBackReadScheduler::CancelAll();
         },
         [] {
             // The gate opens before the wait; the other way round, the wait would be for a job
             // that cannot end.
             HoldArchiveJob(false);
             CBackReadScheduler::WaitFinished(true);
         }},
    };
    for (const Stop& stop : stops) {
        stop.set();
        Bytes out(1000, 0xEE);
        EXPECT_EQ(ReadArchiveFile(330, out.data(), 0, 0, nullptr), nullptr) << stop.name;  // cached, whole
        EXPECT_EQ(ReadArchiveFile(330, nullptr, 16, 32, nullptr), nullptr) << stop.name;   // cached, a part
        EXPECT_EQ(ReadArchiveFile(0, out.data(), 0, 0, nullptr), nullptr) << stop.name;    // not cached
        EXPECT_EQ(ReadArchiveFile(5, nullptr, 0, 0, nullptr), nullptr) << stop.name;       // not cached, compressed
        // A refused read must leave the buffer as it was, even when the cached copy was ready to
        // be delivered.
        EXPECT_EQ(out, Bytes(1000, 0xEE)) << stop.name;                                     // nothing copied
        // Once the stop is cleared, a cached and an uncached file must both read whole again, so
        // the refusals left nothing broken.
        stop.clear();
        EXPECT_TRUE(ReadWhole(330) == small_) << stop.name;
        EXPECT_TRUE(ReadWhole(0) == small_) << stop.name;
    }
    DestroyFileCacheManager();
}

TEST_F(DataArchiveTest, OneFileIsReadOnTheBackgroundThread) {
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    std::uint32_t state = 9;
    void* result = nullptr;
    // With no request queued the answer is true, so a true answer by itself does not mean that a
    // file was delivered.
    EXPECT_TRUE(IsBackReadFileFinished(&state, &result)); // none queued
    RequestBackReadFile(5, nullptr);
    EXPECT_FALSE(IsBackReadFileFinished(&state, &result));
    EXPECT_EQ(state, CBackReadScheduler::kQueued);
    // Update, WaitFinished and a second Update take the request from kQueued to kFinished; the
    // result is looked at after all three.
    CBackReadScheduler::Update();
    CBackReadScheduler::WaitFinished(true);
    CBackReadScheduler::Update();
    ASSERT_TRUE(IsBackReadFileFinished(&state, &result));
    EXPECT_EQ(state, CBackReadScheduler::kFinished);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::memcmp(result, packed_.data(), packed_.size()), 0);
    // The block belongs to the caller. It is freed separately from the request, which
    // RemoveBackReadFile takes off the queue.
    SystemHeapFree(result);
    RemoveBackReadFile();
    EXPECT_EQ(CBackReadScheduler::CountRequests(), 0u);
}

// Atomic because the hook may run on the thread of a direct read or on the background thread.
std::atomic<std::uint32_t> g_completedReads{0};
std::atomic<std::uint32_t> g_completedSize{0};
void CountCompletedRead(std::uint32_t size) {
    // The size is stored before the count goes up, so a thread that sees the new count also sees a
    // size at least that recent.
    g_completedSize.store(size);
    g_completedReads.fetch_add(1);
}

TEST_F(DataArchiveTest, CompletedReadHookSeesDeliveredReadsOnEitherThread) {
    WriteArchive(writer_);
    ASSERT_TRUE(OpenDataArchive());
    // The counters are globals and would keep their counts if the test ran again in the same
    // process.
    g_completedReads = 0;
    SetArchiveReadCompletedHook(&CountCompletedRead);
    EXPECT_TRUE(ReadWhole(0) == small_);
    EXPECT_EQ(g_completedReads.load(), 1u);
    EXPECT_EQ(g_completedSize.load(), 1000u);
    // A part of a file reports the whole file's size.
    std::uint8_t part[5];
    // Five bytes are delivered, yet the hook is given 0x280003, the size of file 9.
    ASSERT_NE(ReadArchiveFile(9, part, 10, 5, nullptr), nullptr);
    EXPECT_EQ(g_completedReads.load(), 2u);
    EXPECT_EQ(g_completedSize.load(), 0x280000u + 3);
    // Failed reads deliver nothing and are not counted.
    EXPECT_EQ(ReadArchiveFile(3, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(ReadArchiveFile(-1, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(g_completedReads.load(), 2u);

    std::uint32_t state = 0;
    void* result = nullptr;
    RequestBackReadFile(2, nullptr);
    CBackReadScheduler::Update();
    CBackReadScheduler::WaitFinished(true);
    CBackReadScheduler::Update();
    ASSERT_TRUE(IsBackReadFileFinished(&state, &result));
    ASSERT_NE(result, nullptr);
    SystemHeapFree(result);
    RemoveBackReadFile();
    // The background read counts once like a direct one, and the size reported for compressed file
    // 2 is its decoded 5000 bytes.
    EXPECT_EQ(g_completedReads.load(), 3u);
    EXPECT_EQ(g_completedSize.load(), 5000u);

    // The hook is set globally and would otherwise stay in place after this test. The read that
    // follows shows that reading works without one and that the count stays at 3.
    SetArchiveReadCompletedHook(nullptr);
    EXPECT_TRUE(ReadWhole(0) == small_);
    EXPECT_EQ(g_completedReads.load(), 3u);
}

} // namespace
