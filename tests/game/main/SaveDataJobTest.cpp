// The save-data job through the real save-file worker in a documents folder of the
// test's own, with a stand-in for the save image; and the save request over it.
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tests/source/system/SaveFolderFixture.h"
#include "tools/fixtures/Lzp2BlockWriter.h"
#include "tools/fixtures/ScrambledSaveWriter.h"

#include "platform/Thread.h"

#include <chrono>
#include <random>

namespace {

// The image the stand-in writes, and what it was last handed to read.
struct SaveImageStandIn {
    Bytes image = Bytes(kSaveImageBytes, 0);
    Bytes read;
    bool acceptRead = true;
    int writes = 0;
};
SaveImageStandIn* g_saveStandIn = nullptr;

bool StandInWrite(std::uint8_t* buffer, std::uint32_t size) {
    if (size != g_saveStandIn->image.size()) return false;
    std::copy(g_saveStandIn->image.begin(), g_saveStandIn->image.end(), buffer);
    ++g_saveStandIn->writes;
    return true;
}
bool StandInRead(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode) {
    if (mode != 0) return false;
    g_saveStandIn->read.assign(buffer, buffer + size);
    return g_saveStandIn->acceptRead;
}
const SaveImageHooks kStandInHooks{StandInWrite, StandInRead};

Bytes StructuredImage() {
    Bytes image(kSaveImageBytes, 0);
    // Slots of repeated records with counters and names, and a zero reserved tail.
    for (std::uint32_t i = 0; i + 4 < 640000; ++i) image[i] = static_cast<std::uint8_t>((i % 58384) < 200 ? i % 13 : (i / 64) % 7);
    return image;
}
Bytes RandomImage() {
    std::mt19937 random(1234);
    Bytes image(kSaveImageBytes);
    for (std::uint8_t& b : image) b = static_cast<std::uint8_t>(random());
    return image;
}

class SaveDataJobTest : public SmallSystemHeapTest, public SaveFolderFixture {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        SetUpSaveFolder();
        g_saveStandIn = &standIn;
        SetSaveImageHooks(&kStandInHooks);
        CSaveDataJob::Create();
        ASSERT_NE(CSaveDataJob::Get(), nullptr);
    }
    void TearDown() override {
        if (workers) ShutdownWorkerThreadMgr();
        CSaveDataJob::Destroy();
        SetSaveImageHooks(nullptr);
        g_saveStandIn = nullptr;
        TearDownSaveFolder();
        SmallSystemHeapTest::TearDown();
    }
    void StartWorkers() {
        ASSERT_TRUE(CreateWorkerThreadMgr());
        workers = true;
    }
    // Polls once per "step" as the frames do.
    static void WaitIdle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (CSaveDataJob::IsBusy()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the job never finished";
            plat::YieldThread();
        }
    }
    static void RunJob(std::uint32_t kind) {
        CSaveDataJob::Start(kind);
        WaitIdle();
    }
    static std::string Flags() {
        std::string f;
        f += CSaveDataJob::Succeeded() ? 's' : '-';
        f += CSaveDataJob::IsLoaded() ? 'l' : '-';
        f += CSaveDataJob::IsCorrupt() ? 'c' : '-';
        f += CSaveDataJob::Exists() ? 'e' : '-';
        return f;
    }

    SaveImageStandIn standIn;
    bool workers = false;
};

TEST_F(SaveDataJobTest, WrittenFilesAreWholeBlocksWithAZeroTailAndReadBackTheSameImage) {
    StartWorkers();
    const struct {
        const char* name;
        Bytes image;
    } cases[] = {{"structured", StructuredImage()}, {"zero", Bytes(kSaveImageBytes, 0)}, {"random", RandomImage()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.image = c.image;
        RunJob(CSaveDataJob::kWrite);
        EXPECT_EQ(Flags(), "sl-e");
        Bytes file;
        ASSERT_TRUE(ReadFileBytes(savePath, &file));
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.size() % 102400, 0u);
        EXPECT_LE(file.size(), 716800u);
        EXPECT_EQ(file.size(), CSaveDataJob::GetPackedSize());
        ASSERT_EQ(std::string(file.begin(), file.begin() + 4), "LZP2");
        // The stored block ends at its compressed-size field + 16; zeros after it up
        // to the check in the last 8 bytes.
        const std::uint32_t stored = (file[12] | file[13] << 8 | file[14] << 16 | static_cast<std::uint32_t>(file[15]) << 24) + 16;
        ASSERT_LE(stored + 8, file.size());
        EXPECT_TRUE(std::all_of(file.begin() + stored, file.end() - 8, [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "SVCK");

        standIn.read.clear();
        RunJob(CSaveDataJob::kExists);
        EXPECT_EQ(Flags(), "sl-e");
        EXPECT_TRUE(standIn.read.empty());
        RunJob(CSaveDataJob::kRead);
        EXPECT_EQ(Flags(), "sl-e");
        EXPECT_TRUE(standIn.read == c.image);
    }
}

TEST_F(SaveDataJobTest, DamagedFilesAreCorruptAndOnlyTheRightCheckByteLoads) {
    StartWorkers();
    Bytes plain = StructuredImage();
    plain[12345] = 0x5A;
    const auto lzp2Claiming = [](std::uint32_t decoded) {
        return fixtures::Lzp2BlockWriter().Run(16000, 1).Build(decoded);
    };
    Bytes packed(kSaveFileBufferBytes);
    const std::uint32_t packedSize = PackSaveImage(plain.data(), kSaveImageBytes, packed.data(), kSaveFileBufferBytes);
    ASSERT_GT(packedSize, 0u);
    const std::uint32_t stored = (packed[12] | packed[13] << 8 | packed[14] << 16 | static_cast<std::uint32_t>(packed[15]) << 24) + 16;
    // Its stream cut from the check: so the cut and lengthened files below decode.
    ASSERT_LT(stored, 60000u);
    Bytes unchecked(packed.begin(), packed.begin() + stored);
    unchecked.resize((stored + 102399) / 102400 * 102400, 0);
    Bytes scrambled = fixtures::BuildScrambledSave(plain);
    Bytes shortScrambled(scrambled.begin(), scrambled.end() - 1);
    const struct {
        const char* name;
        Bytes file;
        const char* flags;
    } cases[] = {
        {"scrambled, right check byte", scrambled, "sl-e"},
        {"scrambled, wrong check byte", fixtures::BuildScrambledSave(plain, 1), "--c-"},
        {"scrambled, one byte short", shortScrambled, "--c-"},
        {"scrambled, a block longer", [&] { Bytes b = scrambled; b.resize(b.size() + 1000, 0); return b; }(), "sl-e"},
        {"LZP2 decoding to 642,715", lzp2Claiming(642715), "--c-"},
        {"LZP2 decoding to 0x1000000", lzp2Claiming(0x1000000), "--c-"},
        {"LZP2 decoding to 0x1000001", lzp2Claiming(0x1000001), "--c-"},
        {"LZP2 of the right size, stream too short", lzp2Claiming(642716), "--c-"},
        {"LZP2 cut in its stream", Bytes(packed.begin(), packed.begin() + stored / 2), "--c-"},
        {"header only", Bytes(packed.begin(), packed.begin() + 16), "--c-"},
        {"larger than the buffer", Bytes(716801, 0), "--c-"},
        {"the packed file", Bytes(packed.begin(), packed.begin() + packedSize), "sl-e"},
        {"the packed file as written before the check", unchecked, "sl-e"},
        // Without the check only that exact length and its zero tail may load: a cut or
        // lengthened save whose stream still decodes is another game.
        {"written before the check, a byte in its zero tail",
         [&] {
             Bytes b = unchecked;
             b[stored + 100] = 1;
             return b;
         }(),
         "--c-"},
        {"written before the check, a block longer", [&] { Bytes b = unchecked; b.resize(b.size() + 102400, 0); return b; }(),
         "--c-"},
        {"the packed file cut to 60,000 bytes", Bytes(packed.begin(), packed.begin() + 60000), "--c-"},
        {"the packed file with 100 bytes appended",
         [&] {
             Bytes b(packed.begin(), packed.begin() + packedSize);
             std::mt19937 random(7);
             for (int i = 0; i < 100; ++i) b.push_back(static_cast<std::uint8_t>(random()));
             return b;
         }(),
         "--c-"},
        {"the packed file, its check changed",
         [&] {
             Bytes b(packed.begin(), packed.begin() + packedSize);
             b[packedSize - 1] ^= 0x01;
             return b;
         }(),
         "--c-"},
        {"the packed file, its magic changed",
         [&] {
             Bytes b(packed.begin(), packed.begin() + packedSize);
             b[0] ^= 0x01;
             return b;
         }(),
         "--c-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(savePath, c.file);
        standIn.read.clear();
        RunJob(CSaveDataJob::kRead);
        EXPECT_EQ(Flags(), c.flags);
        if (c.flags[1] == 'l') {
            // The scrambled form's last byte is its check value, not image data.
            ASSERT_EQ(standIn.read.size(), plain.size());
            EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 1, standIn.read.begin()));
        }
    }

    // The image reader refusing it (a newer version) is corrupt too.
    standIn.acceptRead = false;
    RunJob(CSaveDataJob::kRead);
    EXPECT_EQ(Flags(), "--c-");
}

// The check is the standard CRC-32 of the image: for the nine bytes "123456789" it is
// the well-known 0xCBF43926, stored after the marker low byte first.
TEST(SavePacking, TheCheckIsTheImagesCrc32InTheLastEightBytes) {
    const std::uint8_t image[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    Bytes file(kSaveFileBlock * 2);
    const std::uint32_t size = PackSaveImage(image, sizeof image, file.data(), static_cast<std::uint32_t>(file.size()));
    ASSERT_EQ(size, kSaveFileBlock);
    const Bytes check = {'S', 'V', 'C', 'K', 0x26, 0x39, 0xF4, 0xCB};
    EXPECT_TRUE(std::equal(check.begin(), check.end(), file.begin() + size - 8));
    std::uint8_t back[sizeof image] = {};
    bool checkFailed = true;
    EXPECT_TRUE(UnpackSaveFile(file.data(), size, back, sizeof image, &checkFailed));
    EXPECT_FALSE(checkFailed);
    file[size - 3] ^= 0x80; // a byte of the CRC
    EXPECT_FALSE(UnpackSaveFile(file.data(), size, back, sizeof image, &checkFailed));
    EXPECT_TRUE(checkFailed);
}

TEST_F(SaveDataJobTest, AMissingFileIsNeitherLoadedNorCorrupt) {
    StartWorkers();
    RunJob(CSaveDataJob::kWrite);
    ASSERT_EQ(Flags(), "sl-e");
    std::filesystem::remove(savePath);
    RunJob(CSaveDataJob::kExists);
    EXPECT_EQ(Flags(), "-l--"); // a test of existence leaves the loaded image alone
    RunJob(CSaveDataJob::kRead);
    EXPECT_EQ(Flags(), "----");
}

TEST_F(SaveDataJobTest, ARefusedSubmissionFinishesAtOnceAsAFailure) {
    // No worker threads: nothing accepts the request.
    CSaveDataJob::Start(CSaveDataJob::kWrite);
    EXPECT_FALSE(CSaveDataJob::IsBusy());
    EXPECT_EQ(Flags(), "----");
    EXPECT_FALSE(std::filesystem::exists(savePath));
    // Later jobs run normally once the worker is there.
    StartWorkers();
    RunJob(CSaveDataJob::kWrite);
    EXPECT_EQ(Flags(), "sl-e");
}

TEST_F(SaveDataJobTest, KindsOutsideTheTableAndAMissingImageWriterStartNothingUsable) {
    StartWorkers();
    for (std::uint32_t kind : {1u, 4u, 5u, 7u}) {
        CSaveDataJob::Start(kind);
        EXPECT_FALSE(CSaveDataJob::IsBusy()) << kind;
    }
    SetSaveImageHooks(nullptr);
    RunJob(CSaveDataJob::kWrite);
    EXPECT_EQ(Flags(), "----");
    EXPECT_FALSE(std::filesystem::exists(savePath));
}

TEST_F(SaveDataJobTest, SaveRequestsFailWithoutAnImageAndASecondStartWaitsForTheFirst) {
    StartWorkers();
    CSaveRequest* request = CSaveRequest::Instance();
    RunJob(CSaveDataJob::kRead); // no file: nothing loaded
    request->Start();
    EXPECT_EQ(request->GetResult(), CSaveRequest::kFailed);
    EXPECT_FALSE(request->Poll());

    RunJob(CSaveDataJob::kWrite);
    const int writesBefore = standIn.writes;
    request->Start();
    EXPECT_EQ(request->GetResult(), CSaveRequest::kRunning);
    request->Start(); // waits for the first, then saves again
    EXPECT_EQ(request->GetResult(), CSaveRequest::kRunning);
    EXPECT_EQ(standIn.writes, writesBefore + 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (request->Poll()) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_EQ(request->GetResult(), CSaveRequest::kSucceeded);

    std::filesystem::remove_all(folder);
    // A file where the folder should be: the write fails.
    WriteFileBytes(documents + "/Brenmoor/Orvanthe/Savedata", Bytes(1, 0));
    request->Start();
    while (request->Poll()) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_EQ(request->GetResult(), CSaveRequest::kFailed);
}

} // namespace
