/*
 * Checks the stream file class over a memory block and over disk files, along with its count of
 * users. Opening fixes the mode: memory, or a disk mode that follows the type of the drive. The
 * mode then decides how reads past the end are reported and whether a direct pointer is available.
 * The user count is separate from opening and calls the two hooks at its edges.
 */
#include "platform/Drive.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace fzsl;

// Counts the hook calls, so the test can tell a first or last user from those in between.
class CountingStrFile : public CFzslStrFile {
public:
    std::int32_t OnOpened() override {
        ++opened;
        return 0;
    }
    void OnClosed() override { ++closed; }
    int opened = 0, closed = 0;
};

TEST(FzslStrFile, OpenMemoryChecksStateBeforeArguments) {
    std::uint8_t bytes[8] = {};
    CFzslStrFile file;
    std::uint32_t error = 99;
    EXPECT_EQ(file.OpenMemory(nullptr, 8, &error), kFzslBadArgument);
    // The start value 99 shows that the error is written, as 0, even when the argument is refused.
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.OpenMemory(bytes, 8, nullptr), kFzslOk);
    EXPECT_EQ(file.GetMode(), CFzslStrFile::kMemory);
    EXPECT_TRUE(file.IsMemory());
    // The null block would be a bad argument, but an open file is reported first. The same goes
    // for the path that does not exist.
    EXPECT_EQ(file.OpenMemory(nullptr, 8, nullptr), kFzslFileAlreadyOpen);
    EXPECT_EQ(file.OpenA("/nowhere", nullptr), kFzslFileAlreadyOpen);
    EXPECT_EQ(file.Close(nullptr), kFzslOk);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST(FzslStrFile, MemoryReadsStayInsideTheBlock) {
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    CFzslStrFile file;
    std::uint8_t out[16] = {};
    EXPECT_EQ(file.Read(out, 4, 0, nullptr), kFzslAbsent);
    ASSERT_EQ(file.OpenMemory(bytes, 16, nullptr), kFzslOk);
    struct Case {
        std::uint32_t count;
        std::uint64_t offset;
        std::int32_t result;
    };
    // A count of 0 passes at any offset. 4 at 12 ends exactly at 16, while 5 at 12 would end at
    // 17. In the last row offset plus count would wrap round to 2 and look valid.
    const Case cases[] = {
        {0, 1000, kFzslOk},           {16, 0, kFzslOk},  {4, 12, kFzslOk}, {5, 12, kFzslBadArgument},
        {1, 17, kFzslBadArgument},    {4, ~0ull - 1, kFzslBadArgument},  // the sum would wrap
    };
    for (const Case& c : cases) EXPECT_EQ(file.Read(out, c.count, c.offset, nullptr), c.result) << c.offset;
    EXPECT_EQ(file.Read(nullptr, 4, 0, nullptr), kFzslBadArgument);
    ASSERT_EQ(file.Read(out, 4, 12, nullptr), kFzslOk);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[3], 15);
    // The position just past the last byte is still given out; one further is null.
    EXPECT_EQ(file.GetMemoryPointer(16), bytes + 16);
    EXPECT_EQ(file.GetMemoryPointer(17), nullptr);
    EXPECT_EQ(file.GetMemoryPointer(~0ull), nullptr);
}

TEST(FzslStrFile, DiskFilesByDriveType) {
    const std::string folder = fixtures::MakeScratchFolder("fzsl-strfile");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/a.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);

    CFzslStrFile file;
    std::uint32_t error = 0;
    EXPECT_EQ(file.OpenA(("C:" + folder + "/missing.bin").c_str(), &error), kFzslOpenFailed);
    EXPECT_EQ(error, 2u);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.OpenA(("C:" + path).c_str(), &error), kFzslOk);
    EXPECT_EQ(file.GetMode(), CFzslStrFile::kFixed);
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_EQ(file.GetMemoryPointer(0), nullptr);
    char out[10] = {};
    EXPECT_EQ(file.Read(out, 4, 6, nullptr), kFzslOk);
    EXPECT_EQ(out[0], '6');
    // Only four bytes are left from offset 6. On disk a short read is a failed read, whereas a
    // memory block reports a bad argument.
    EXPECT_EQ(file.Read(out, 5, 6, nullptr), kFzslReadFailed);  // short
    EXPECT_EQ(file.GetReadPriority(), 2);
    EXPECT_EQ(file.SetReadPriority(1), kFzslNotSupported);
    EXPECT_EQ(file.WaitAsync(), kFzslNotSupported);
    file.Close(nullptr);

    // A drive typed as an optical one.
    ASSERT_TRUE(plat::MapDrive('Q', folder.c_str(), plat::DriveType::CdRom));
    EXPECT_EQ(file.OpenW(u"Q:\\a.bin", nullptr), kFzslOk);
    // It is the same file as before, so the optical mode comes from the type of the mapped drive.
    EXPECT_EQ(file.GetMode(), CFzslStrFile::kOptical);
    file.Close(nullptr);
    // Drive mappings are shared by the process and would otherwise carry over into later tests.
    // The file is removed before its folder, which has to be empty.
    plat::ResetDrives();
    std::remove(path.c_str());
    std::remove(folder.c_str());
}

TEST(FzslStrFile, UserCountCallsTheHooksAtTheEdges) {
    CountingStrFile file;
    EXPECT_FALSE(file.IsBusy());
    EXPECT_EQ(file.AddUser(), 0);  // OnOpened's result
    // The first user gets the result of OnOpened, later ones the new count. A return of 0 is
    // therefore no count of users.
    EXPECT_EQ(file.AddUser(), 2);
    EXPECT_EQ(file.opened, 1);
    EXPECT_TRUE(file.IsBusy());
    file.RemoveUser();
    EXPECT_EQ(file.closed, 0);
    file.RemoveUser();
    EXPECT_EQ(file.closed, 1);
    // An unbalanced release neither wraps the count nor closes again.
    file.RemoveUser();
    EXPECT_EQ(file.closed, 1);
    EXPECT_EQ(file.Users(), 0u);
    // With the count still at 0 the next user is a first one again, and OnOpened runs a second
    // time.
    EXPECT_EQ(file.AddUser(), 0);
    EXPECT_EQ(file.opened, 2);
}

} // namespace
