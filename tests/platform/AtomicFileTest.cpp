/*
 * Exercises plat::WriteFileAtomic on a real directory: what a success leaves behind, how a
 * symbolic link is treated, and what each failure reports. Each test gets its own scratch
 * directory from the fixture, prepares the old state there with plain streams, makes the call, and
 * then looks at the disk as well as at the returned error.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; an unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovt_atomic_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string dir;
};

TEST_F(AtomicFileTest, ReplacesWholeAndClearsALeftoverTemporary) {
    const std::string path = dir + "/store.txt";
    Put(path, "old contents");
    Put(path + ".tmp", "half of an earlier crash");
    // Starts as a failure value, so the check for None proves that a success writes the error too.
    plat::AtomicWriteError error = plat::AtomicWriteError::Path;
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), "new", 3, 0600, &error));
    EXPECT_EQ(error, plat::AtomicWriteError::None);
    EXPECT_EQ(Contents(path), "new");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(plat::WriteFileAtomic(path.c_str(), nullptr, 0)); // an empty file is a file
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(AtomicFileTest, ALinkStaysALinkAndItsTargetIsReplaced) {
    const std::string target = dir + "/real.bin";
    const std::string link = dir + "/link.bin";
    Put(target, "old");
    fs::create_symlink(target, link);
    // The temporary is looked for beside the resolved target, not beside the link.
    ASSERT_TRUE(plat::WriteFileAtomic(link.c_str(), "newer", 5));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "newer");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST_F(AtomicFileTest, FailuresNameTheirStepAndLeaveTheOldFile) {
    plat::AtomicWriteError error = plat::AtomicWriteError::None;
    EXPECT_FALSE(plat::WriteFileAtomic((dir + "/missing/file").c_str(), "x", 1, 0644, &error));
    EXPECT_EQ(error, plat::AtomicWriteError::Create);

    // A link whose target is missing fails while the path is resolved, and the missing target must
    // not be created.
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    EXPECT_FALSE(plat::WriteFileAtomic((dir + "/dangling").c_str(), "x", 1, 0644, &error));
    EXPECT_EQ(error, plat::AtomicWriteError::Path);
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));

    // A file cannot be renamed over a directory, so this reaches the last step; the temporary made
    // by then must be gone afterwards.
    const std::string folder = dir + "/taken";
    fs::create_directory(folder);
    Put(folder + "/inside", "kept");
    EXPECT_FALSE(plat::WriteFileAtomic(folder.c_str(), "x", 1, 0644, &error));
    EXPECT_EQ(error, plat::AtomicWriteError::Rename);
    EXPECT_EQ(Contents(folder + "/inside"), "kept");
    EXPECT_FALSE(fs::exists(folder + ".tmp"));
}

} // namespace
