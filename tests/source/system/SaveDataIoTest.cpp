#include "source/system/SaveDataIo.h"
#include "source/system/SaveFile.h"
#include "source/system/WorkerThreadMgr.h"

#include "EngineSystemFixture.h"
#include "SaveFolderFixture.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <random>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SaveDataIoTest : public SmallSystemHeapTest, public SaveFolderFixture {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        SetUpSaveFolder();
        ASSERT_TRUE(CreateWorkerThreadMgr());
    }
    void TearDown() override {
        ShutdownWorkerThreadMgr();
        TearDownSaveFolder();
        SmallSystemHeapTest::TearDown();
    }

    // Posts and polls as the save-data job does: once per step until done. The second
    // poll of a finished request must be false.
    static void RunToDone(const SaveDataRequest& request) {
        SubmitSaveDataRequest(&request);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsSaveDataRequestDone()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the request never finished";
            plat::YieldThread();
        }
        EXPECT_FALSE(IsSaveDataRequestDone());
        EXPECT_FALSE(GetSaveDataIoState()->busy.load());
    }
};

struct RequestCase {
    const char* name;
    std::function<void(SaveDataIoTest&)> prepare; // files on disk before the request
    std::uint32_t kind;
    std::uint32_t subKind;
    std::size_t capacity;  // buffer bytes (a heap block of exactly this size)
    std::uint64_t size;    // the request's size field
    std::uint32_t result;
    std::uint32_t error;
    std::uint64_t sizeAfter;
    int keyMapReads;
    int keyMapWrites;
};

const Bytes kOldSave = PatternBytes(1000, 1);
const Bytes kKeyMapOnDisk = PatternBytes(72, 9);

TEST_F(SaveDataIoTest, RequestsOverTheRealWorker) {
    const auto save = [](std::size_t size) {
        return [size](SaveDataIoTest& t) { WriteFileBytes(t.savePath, PatternBytes(size, 1)); };
    };
    const auto nothing = [](SaveDataIoTest&) {};
    const RequestCase cases[] = {
        {"read without save", nothing, kSaveDataRead, 0, 1000, 1000, kSaveResultNoFile, 2, 1000, 1, 0},
        {"read again, exact fit", save(1000), kSaveDataReadAgain, 0, 1000, 1000, kSaveResultSuccess, 0, 1000, 1, 0},
        {"read into a larger buffer", save(1000), kSaveDataRead, 0, 4096, 4096, kSaveResultSuccess, 0, 1000, 1, 0},
        {"read one byte over the buffer", save(1001), kSaveDataRead, 0, 1000, 1000, kSaveResultReadFailed, 12, 1001, 1, 0},
        {"read an empty save", save(0), kSaveDataRead, 0, 1000, 1000, kSaveResultReadFailed, 12, 0, 1, 0},
        // Not a plain file: there, but not readable as a save, which is not damage.
        {"read a folder named like the save",
         [](SaveDataIoTest& t) { fs::create_directories(t.savePath); }, kSaveDataRead, 0, 1000, 1000,
         kSaveResultUnreadable, 5, 1000, 1, 0},
        {"read a FIFO named like the save",
         [](SaveDataIoTest& t) {
             fs::create_directories(t.folder);
             ASSERT_EQ(mkfifo(t.savePath.c_str(), 0600), 0);
         },
         kSaveDataRead, 0, 1000, 1000, kSaveResultUnreadable, 5, 1000, 1, 0},
        {"measure", save(1000), kSaveDataMeasure, 0, 16, 16, kSaveResultSuccess, 0, 1000, 0, 0},
        {"measure a save of 4 GiB",
         [](SaveDataIoTest& t) {
             WriteFileBytes(t.savePath, {});
             fs::resize_file(t.savePath, 0x100000000ull); // sparse: no disk space taken
         },
         kSaveDataMeasure, 0, 16, 16, kSaveResultReadFailed, 12, 0x100000000ull, 0, 0},
        {"measure without save", nothing, kSaveDataMeasure, 0, 16, 16, kSaveResultNoFile, 2, 16, 0, 0},
        {"write of nothing", nothing, kSaveDataWrite, 0, 16, 0, kSaveResultWriteFailed, 12, 0, 0, 1},
        {"kind 4", save(1000), kSaveDataNothing, 0, 16, 16, kSaveResultNone, 12, 0, 0, 0},
        {"kind 5", save(1000), kSaveDataNothingToo, 0, 16, 16, kSaveResultNone, 12, 0, 0, 0},
        {"non-zero sub-kind", save(1000), kSaveDataRead, 1, 16, 16, kSaveResultNone, 12, 0, 0, 0},
        {"unknown kind", save(1000), 9, 0, 16, 16, kSaveResultNone, 12, 16, 0, 0},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents);
        InitSaveDataIoState(GetSaveDataIoState());
        store.reads = 0;
        store.writes = 0;
        std::memset(store.map, 0x5A, sizeof store.map);
        c.prepare(*this);
        Bytes before;
        const bool hadSave = fs::is_regular_file(savePath) && fs::file_size(savePath) < (1u << 20);
        if (hadSave) ReadFileBytes(savePath, &before);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[c.capacity]);
        std::memset(buffer.get(), 0xEE, c.capacity);

        RunToDone({c.kind, c.subKind, buffer.get(), c.size, nullptr});

        EXPECT_EQ(GetSaveDataRequestKind(), c.kind);
        EXPECT_EQ(GetSaveDataRequestResult(GetSaveDataIoState()), c.result);
        EXPECT_EQ(GetSaveDataRequestError(), c.error);
        EXPECT_EQ(GetSaveDataIoState()->size, c.sizeAfter);
        EXPECT_EQ(store.reads.load(), c.keyMapReads);
        EXPECT_EQ(store.writes.load(), c.keyMapWrites);
        const bool filled = c.result == kSaveResultSuccess && c.kind != kSaveDataMeasure;
        if (filled) {
            EXPECT_EQ(Bytes(buffer.get(), buffer.get() + before.size()), before);
        } else {
            EXPECT_EQ(buffer[0], 0xEE); // nothing read into the buffer
        }
        if (filled && c.capacity > before.size()) {
            EXPECT_EQ(buffer[before.size()], 0xEE);
        }
        Bytes after;
        if (hadSave) {
            EXPECT_TRUE(ReadFileBytes(savePath, &after));
            EXPECT_EQ(after, before);
        } else if (c.kind != kSaveDataMeasure) {
            EXPECT_FALSE(ReadFileBytes(savePath, &after));
        }
        EXPECT_EQ(g_saveTestQuits.load(), 0);
    }
}

TEST_F(SaveDataIoTest, ReadWithoutSaveStillLoadsTheKeyMap) {
    WriteFileBytes(keyMapPath, kKeyMapOnDisk);
    unsigned char buffer[16];
    RunToDone({kSaveDataRead, 0, buffer, sizeof buffer, nullptr});
    EXPECT_EQ(GetSaveDataRequestError(), 2u);
    EXPECT_EQ(Bytes(store.map, store.map + 72), kKeyMapOnDisk);
    EXPECT_EQ(store.lastFolder, folder);
}

TEST_F(SaveDataIoTest, WriteCreatesTheFolderChainAndReadsBackBothFiles) {
    ASSERT_FALSE(fs::exists(documents));
    const Bytes image = PatternBytes(102400, 3);
    std::memcpy(store.map, kKeyMapOnDisk.data(), 72);
    RunToDone({kSaveDataWrite, 0, const_cast<unsigned char*>(image.data()), image.size(), "ignored"});
    EXPECT_EQ(GetSaveDataRequestError(), 0u);
    Bytes onDisk;
    ASSERT_TRUE(ReadFileBytes(savePath, &onDisk));
    EXPECT_EQ(onDisk, image);
    ASSERT_TRUE(ReadFileBytes(keyMapPath, &onDisk));
    EXPECT_EQ(onDisk, kKeyMapOnDisk);
    EXPECT_FALSE(fs::exists(savePath + ".tmp"));
    EXPECT_STREQ(GetSaveDataIoState()->path, "ignored");

    std::memset(store.map, 0, 72);
    Bytes back(image.size());
    RunToDone({kSaveDataReadAgain, 0, back.data(), back.size(), nullptr});
    EXPECT_EQ(GetSaveDataRequestError(), 0u);
    EXPECT_EQ(back, image);
    EXPECT_EQ(Bytes(store.map, store.map + 72), kKeyMapOnDisk);
    EXPECT_EQ(LogText(), "");
}

TEST_F(SaveDataIoTest, ReadOnlySaveIsReplacedByAWritableOne) {
    WriteFileBytes(savePath, kOldSave);
    WriteFileBytes(keyMapPath, kKeyMapOnDisk);
    ASSERT_EQ(::chmod(savePath.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(keyMapPath.c_str(), 0444), 0);
    const Bytes image = PatternBytes(2048, 4);
    RunToDone({kSaveDataWriteAgain, 0, const_cast<unsigned char*>(image.data()), image.size(), nullptr});
    EXPECT_EQ(GetSaveDataRequestResult(GetSaveDataIoState()), kSaveResultSuccess);
    Bytes onDisk;
    ASSERT_TRUE(ReadFileBytes(savePath, &onDisk));
    EXPECT_EQ(onDisk, image);
    for (const std::string& path : {savePath, keyMapPath}) {
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0200, 0200u) << path;
    }
}

TEST_F(SaveDataIoTest, WriteFailuresKeepTheOldFiles) {
    const Bytes image = PatternBytes(4096, 5);
    SaveDataRequest write{kSaveDataWrite, 0, const_cast<unsigned char*>(image.data()), image.size(), nullptr};

    // A folder named like the save: the new file cannot take its place.
    fs::create_directories(savePath);
    WriteFileBytes(savePath + "/inside", kOldSave);
    RunToDone(write);
    EXPECT_EQ(GetSaveDataRequestResult(GetSaveDataIoState()), kSaveResultWriteFailed);
    EXPECT_TRUE(fs::is_directory(savePath));
    EXPECT_FALSE(fs::exists(savePath + ".tmp"));
    EXPECT_EQ(g_saveTestQuits.load(), 0); // the file was created: not an open failure
    const std::string renameFailed = "Save File Write Failed : " + savePath + " (rename: Is a directory)\n";
    EXPECT_EQ(LogText(), renameFailed);
    EXPECT_EQ(store.writes.load(), 1);

    // A plain file where the save folder should be: nothing can be created.
    fs::remove_all(documents);
    WriteFileBytes(documents + "/Brenmoor/Orvanthe/Savedata", kOldSave);
    RunToDone(write);
    EXPECT_EQ(GetSaveDataRequestError(), 12u);
    // The save, then the key map.
    EXPECT_EQ(LogText(), renameFailed + "Open Save File Write Failed\nthe save folder cannot be written\n"
                                        "Open Save File Write Failed\nthe save folder cannot be written\n");
    EXPECT_EQ(g_saveTestQuits.load(), 2);
    EXPECT_EQ(store.writes.load(), 2);
    Bytes onDisk;
    ASSERT_TRUE(ReadFileBytes(documents + "/Brenmoor/Orvanthe/Savedata", &onDisk));
    EXPECT_EQ(onDisk, kOldSave);
}

// A write that stops after the file was made says which step failed and why, and the
// old file stands. A log that cannot take the line (the same full disk) leaves it on
// stderr.
TEST_F(SaveDataIoTest, AFailedWriteSaysWhyInTheLogOrOnStderr) {
    const Bytes image = PatternBytes(4096, 5);
    WriteFileBytes(savePath, kOldSave);
    // The disk takes no more than 1 KiB of any file: the write stops as on a full disk.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto limitFiles = [&](bool on) {
        struct rlimit limit = before;
        if (on) limit.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    };
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const std::string line = "Save File Write Failed : " + savePath + " (write: File too large)\n";

    testing::internal::CaptureStderr();
    limitFiles(true);
    const bool wrote = WriteSaveFile(folder.c_str(), kSaveDataFileName, image.data(), image.size());
    limitFiles(false);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(LogText(), line);

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    AttachLogStream(full);
    std::fputs("a line the disk refuses\n", full);
    std::fflush(full);
    testing::internal::CaptureStderr();
    limitFiles(true);
    const bool wroteAgain = WriteSaveFile(folder.c_str(), kSaveDataFileName, image.data(), image.size());
    limitFiles(false);
    EXPECT_FALSE(wroteAgain);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OVT: " + line);
    AttachLogStream(logStream);
    std::fclose(full);
    std::signal(SIGXFSZ, previous);

    Bytes onDisk;
    ASSERT_TRUE(ReadFileBytes(savePath, &onDisk));
    EXPECT_EQ(onDisk, kOldSave);
    EXPECT_FALSE(fs::exists(savePath + ".tmp"));
    EXPECT_EQ(g_saveTestQuits.load(), 0);
}

TEST_F(SaveDataIoTest, ASaveFolderThatDoesNotFitIsNeverCut) {
    // The documents folder fits its own limit; with the save folder added it does not.
    std::string deep = root;
    while (deep.size() < 990) deep += "/" + std::string(std::min<std::size_t>(99, 999 - deep.size()), 'd');
    plat::SetDocumentsFolderOverride(deep.c_str());
    char text[kSavePathChars] = {};
    EXPECT_EQ(GetSaveFolderPath(nullptr, text, sizeof text), nullptr);
    EXPECT_STREQ(text, "");

    unsigned char buffer[16] = {1};
    RunToDone({kSaveDataWrite, 0, buffer, sizeof buffer, nullptr});
    EXPECT_EQ(GetSaveDataRequestResult(GetSaveDataIoState()), kSaveResultWriteFailed);
    EXPECT_EQ(LogText(), "Open Save File Write Failed\nthe save folder cannot be written\n");
    EXPECT_EQ(g_saveTestQuits.load(), 1);
    RunToDone({kSaveDataRead, 0, buffer, sizeof buffer, nullptr});
    EXPECT_EQ(GetSaveDataRequestResult(GetSaveDataIoState()), kSaveResultReadFailed);
    EXPECT_EQ(store.reads.load() + store.writes.load(), 0);
    std::error_code error;
    EXPECT_FALSE(fs::exists(root + "/" + std::string(99, 'd'), error)); // nothing created
}

TEST_F(SaveDataIoTest, DoneIsFalseBeforeAnyRequestAndABusyStateRefusesPosts) {
    EXPECT_FALSE(IsSaveDataRequestDone());
    EXPECT_EQ(GetSaveDataRequestKind(), 0xFFFFFFFFu);

    // Hold worker 4 so the save request waits in its queue.
    struct Hold {
        plat::Event* open = plat::CreateEvent(true, false);
        ~Hold() { plat::CloseEvent(open); }
        static void Run(void* self) { plat::WaitEvent(static_cast<Hold*>(self)->open, plat::kInfinite); }
    } hold;
    ASSERT_TRUE(SubmitWorkerRequest(4, &Hold::Run, "Hold", &hold));
    WriteFileBytes(savePath, kOldSave);
    unsigned char buffer[16];
    const SaveDataRequest measure{kSaveDataMeasure, 0, nullptr, 0, nullptr};
    ASSERT_TRUE(SubmitSaveDataRequest(&measure));
    EXPECT_FALSE(IsSaveDataRequestDone());
    const SaveDataRequest second{kSaveDataWrite, 0, buffer, sizeof buffer, nullptr};
    EXPECT_FALSE(SubmitSaveDataRequest(&second));
    EXPECT_EQ(GetSaveDataRequestKind(), kSaveDataMeasure);
    EXPECT_TRUE(GetSaveDataIoState()->busy.load());
    plat::SetEvent(hold.open);
    while (!IsSaveDataRequestDone()) plat::YieldThread();
    EXPECT_EQ(GetSaveDataRequestError(), 0u);
    EXPECT_EQ(GetSaveDataIoState()->size, kOldSave.size());
}

TEST_F(SaveDataIoTest, ARefusedSubmissionFinishesAsAFailure) {
    ShutdownWorkerThreadMgr(); // no worker to take it
    WriteFileBytes(savePath, kOldSave);
    unsigned char buffer[2000];
    const SaveDataRequest read{kSaveDataRead, 0, buffer, sizeof buffer, nullptr};
    EXPECT_FALSE(SubmitSaveDataRequest(&read));
    EXPECT_FALSE(GetSaveDataIoState()->busy.load());
    EXPECT_TRUE(IsSaveDataRequestDone());
    EXPECT_FALSE(IsSaveDataRequestDone());
    EXPECT_EQ(GetSaveDataRequestError(), 12u);
    EXPECT_EQ(store.reads.load(), 0);
}

// The save-data job posts and polls from the frame thread while worker 4 runs the
// requests: each round writes a new image and reads it back.
TEST_F(SaveDataIoTest, PostAndPollFromAnotherThread) {
    std::thread frame([] {
        Bytes back(8192);
        for (unsigned round = 0; round < 12; ++round) {
            const Bytes image = PatternBytes(4096 + round * 100, round);
            RunToDone({kSaveDataWrite, 0, const_cast<unsigned char*>(image.data()), image.size(), nullptr});
            ASSERT_EQ(GetSaveDataRequestError(), 0u);
            RunToDone({kSaveDataMeasure, 0, nullptr, 0, nullptr});
            ASSERT_EQ(GetSaveDataIoState()->size, image.size());
            RunToDone({kSaveDataRead, 0, back.data(), back.size(), nullptr});
            ASSERT_EQ(GetSaveDataRequestError(), 0u);
            ASSERT_EQ(Bytes(back.begin(), back.begin() + static_cast<long>(image.size())), image);
        }
    });
    frame.join();
    EXPECT_EQ(store.writes.load(), 12);
    EXPECT_EQ(store.reads.load(), 12);
}

// A save killed at any moment leaves the old file or the new one, whole: a child
// process writes two different saves in turn, the way a start-up write and the next
// save follow each other, and is killed with SIGKILL after a random delay. The delays
// run from nothing to twice the time the two writes take here and now (a busy disk
// makes the sync slow), so kills land before, inside and after the write, the sync and
// the rename; at least fifty of them, more until both contents have been seen.
class SaveKillTest : public ::testing::Test, public SaveFolderFixture {
protected:
    void SetUp() override { SetUpSaveFolder(); }
    void TearDown() override { TearDownSaveFolder(); }
};

TEST_F(SaveKillTest, AKilledWriterLeavesTheOldOrTheNewFileWhole) {
    const Bytes first = PatternBytes(7 * 102400, 3);
    const Bytes second = PatternBytes(5 * 102400, 4);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteSaveFile(folder.c_str(), kSaveDataFileName, second.data(), second.size()));
    ASSERT_TRUE(WriteSaveFile(folder.c_str(), kSaveDataFileName, first.data(), first.size()));
    const auto cycleUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::mt19937 random(20260518);
    std::uniform_int_distribution<long long> delayUs(0, std::max<long long>(2 * cycleUs, 20000));
    int sawFirst = 0, sawSecond = 0;
    for (int kill = 0; kill < 50 || (kill < 400 && (sawFirst == 0 || sawSecond == 0)); ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                WriteSaveFile(folder.c_str(), kSaveDataFileName, second.data(), second.size());
                WriteSaveFile(folder.c_str(), kSaveDataFileName, first.data(), first.size());
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill;
        Bytes onDisk;
        ASSERT_TRUE(ReadFileBytes(savePath, &onDisk)) << "kill " << kill;
        const bool isFirst = onDisk == first, isSecond = onDisk == second;
        ASSERT_TRUE(isFirst || isSecond) << "kill " << kill << ": " << onDisk.size() << " bytes";
        sawFirst += isFirst;
        sawSecond += isSecond;
    }
    // Both contents were seen, so kills did land between the writes' renames.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
}

} // namespace
