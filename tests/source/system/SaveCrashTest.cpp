// A process that dies in the middle of a save, or whose writes start failing, leaves
// either the previous files or the complete new ones, and nothing a later read takes.
// The save runs in a forked child straight on the worker function (a forked child
// has no worker threads); the parent looks at what is left.
#include "platform/AtomicFile.h"
#include "source/system/SaveDataIo.h"
#include "source/system/SaveFile.h"

#include "SaveFolderFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDiedAtStage = 42;

// In the child only: which replacement (1 the save, 2 the key map) dies at which stage.
int g_dieInWrite = 0;
plat::AtomicWriteStage g_dieAt = plat::AtomicWriteStage::TemporaryOpened;
int g_writesStarted = 0;

void DieAtStage(plat::AtomicWriteStage stage) {
    if (stage == plat::AtomicWriteStage::TemporaryOpened) ++g_writesStarted;
    if (g_writesStarted == g_dieInWrite && stage == g_dieAt) _exit(kDiedAtStage);
}

class SaveCrashTest : public testing::Test, public SaveFolderFixture {
protected:
    void SetUp() override {
        SetUpSaveFolder();
        WriteFileBytes(savePath, oldSave);
        WriteFileBytes(keyMapPath, oldKeyMap);
        std::memcpy(store.map, newKeyMap.data(), newKeyMap.size());
    }
    void TearDown() override { TearDownSaveFolder(); }

    // Runs a write of newSave in a child prepared by `prepare`; answers its exit code.
    template <typename Prepare>
    int WriteInChild(Prepare prepare) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            prepare();
            SaveDataIoState state;
            state.kind = kSaveDataWrite;
            state.subKind = 0;
            state.buffer = const_cast<unsigned char*>(newSave.data());
            state.size = newSave.size();
            SaveDataWorker(&state);
            _exit(static_cast<int>(state.result.load()));
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }

    // A read request as the next run makes it.
    Bytes ReadBack(std::uint32_t* result) {
        Bytes buffer(oldSave.size() + newSave.size());
        SaveDataIoState state;
        state.kind = kSaveDataRead;
        state.subKind = 0;
        state.buffer = buffer.data();
        state.size = buffer.size();
        SaveDataWorker(&state);
        *result = state.result.load();
        buffer.resize(state.size);
        return buffer;
    }

    const Bytes oldSave = PatternBytes(102400, 11);
    const Bytes newSave = PatternBytes(204800, 12);
    const Bytes oldKeyMap = PatternBytes(72, 13);
    const Bytes newKeyMap = PatternBytes(72, 14);
};

TEST_F(SaveCrashTest, DeathAtEachStageLeavesOldOrWholeNewFiles) {
    using Stage = plat::AtomicWriteStage;
    const struct {
        int write;
        Stage stage;
        bool newSaveStands;
        bool newKeyMapStands;
    } cases[] = {
        {1, Stage::TemporaryOpened, false, false}, {1, Stage::HalfWritten, false, false},
        {1, Stage::Synced, false, false},          {1, Stage::Renamed, true, false},
        {2, Stage::TemporaryOpened, true, false},  {2, Stage::HalfWritten, true, false},
        {2, Stage::Synced, true, false},           {2, Stage::Renamed, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "write " << c.write << " stage " << static_cast<int>(c.stage));
        WriteFileBytes(savePath, oldSave);
        WriteFileBytes(keyMapPath, oldKeyMap);
        ASSERT_EQ(WriteInChild([&] {
                      g_dieInWrite = c.write;
                      g_dieAt = c.stage;
                      plat::SetAtomicWriteHook(&DieAtStage);
                  }),
                  kDiedAtStage);

        Bytes save, keyMap;
        ASSERT_TRUE(ReadFileBytes(savePath, &save));
        ASSERT_TRUE(ReadFileBytes(keyMapPath, &keyMap));
        EXPECT_EQ(save, c.newSaveStands ? newSave : oldSave);
        EXPECT_EQ(keyMap, c.newKeyMapStands ? newKeyMap : oldKeyMap);

        // The next run reads what stands, whatever temporary was left behind.
        std::uint32_t result = 0;
        EXPECT_EQ(ReadBack(&result), save);
        EXPECT_EQ(result, kSaveResultSuccess);
        EXPECT_EQ(Bytes(store.map, store.map + 72), keyMap);

        // and its next save replaces any leftover.
        std::memcpy(store.map, newKeyMap.data(), 72);
        EXPECT_EQ(WriteInChild([] {}), static_cast<int>(kSaveResultSuccess));
        ASSERT_TRUE(ReadFileBytes(savePath, &save));
        EXPECT_EQ(save, newSave);
        EXPECT_FALSE(std::filesystem::exists(savePath + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(keyMapPath + ".tmp"));
    }
}

TEST_F(SaveCrashTest, AFileSizeLimitMidWriteFailsTheSaveAndKeepsTheOldOne) {
    // Above the key map, below the new save: only the save's write runs into it.
    const int result = WriteInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{50000, 50000};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(result, static_cast<int>(kSaveResultWriteFailed));
    Bytes bytes;
    ASSERT_TRUE(ReadFileBytes(savePath, &bytes));
    EXPECT_EQ(bytes, oldSave);
    EXPECT_FALSE(std::filesystem::exists(savePath + ".tmp"));
    ASSERT_TRUE(ReadFileBytes(keyMapPath, &bytes));
    EXPECT_EQ(bytes, newKeyMap); // the key map is still written
    EXPECT_EQ(g_saveTestQuits.load(), 0);
}

} // namespace
