#include "engine/core/FsMirror.h"
#include "FsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace fzgl;

std::string Pattern(std::size_t size, char seed) {
    std::string s(size, 0);
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 13 + i / 97) % 50);
    return s;
}

// Slow files on the disc drive D: and the network drive N:, the cache file on T:.
class FsMirror : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        mkdir((root_ + "/net").c_str(), 0777);
        ASSERT_TRUE(plat::MapDrive('N', (root_ + "/net").c_str(), plat::DriveType::Remote));
        Start(kGameFlags | kFsMirrorCache, 10, 8, 0, 16);
        ASSERT_EQ(FsMount(fs_, "D:", "D:", 0), 0);
        ASSERT_EQ(FsMount(fs_, "N:", "N:", 0), 0);
        ASSERT_EQ(FsMirrorOpen(fs_, "cache.bin", 1 << 20), 0);
    }
    std::uint64_t Valid(const char* path) {
        std::uint64_t valid = 99;
        EXPECT_EQ(FsMirrorQueryPath(fs_, path, &valid, false), 0);
        return valid;
    }
};

TEST_F(FsMirror, FilesReadFromTheStartAreMirroredAndServedFromTheCacheFile) {
    const std::string a = Pattern(100000, 'a'), c = Pattern(200000, 'c');
    Put("disc/a.bin", a);
    Put("disc/b.bin", a);
    Put("disc/c.bin", c);
    Put("play/x/t.bin", a);
    EXPECT_EQ(ReadAll("D:a.bin", 0x81), a);
    EXPECT_EQ(Valid("D:a.bin"), a.size());
    std::uint64_t h = 0, n = 0;
    char buf[100];
    ASSERT_EQ(FsOpenFile(fs_, "D:b.bin", 0x81, 2, &h, 0, false), 0);
    ASSERT_EQ(FsReadFileAt(fs_, h, 5000, buf, 100, &n, false), 0);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(Valid("D:b.bin"), 0u); // first read from the middle
    EXPECT_EQ(ReadAll("t.bin", 0x81), a);
    EXPECT_EQ(Valid("t.bin"), 0u); // the cache file's own device

    // Changed behind the file system's back: the mirrored bytes answer.
    Put("disc/a.bin", Pattern(100000, 'A'));
    EXPECT_EQ(ReadAll("D:a.bin", 0x81), a);

    // Only the first 40,000 bytes mirrored: those from the cache file, the rest from the disc.
    std::string head(40000, 0);
    ASSERT_EQ(FsOpenFile(fs_, "D:c.bin", 0x81, 2, &h, 0, false), 0);
    ASSERT_EQ(FsReadFile(fs_, h, head.data(), head.size(), &n, false), 0);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(Valid("D:c.bin"), 40000u);
    const std::string c2 = Pattern(200000, 'C');
    Put("disc/c.bin", c2);
    EXPECT_EQ(ReadAll("D:c.bin", 0x81), c.substr(0, 40000) + c2.substr(40000));
    EXPECT_EQ(Valid("D:c.bin"), c.size()); // the rest was mirrored on the way
}

TEST_F(FsMirror, WritesTruncateTheMirrorAndBigFilesNeverFit) {
    const std::string w = Pattern(50000, 'w');
    Put("net/w.bin", w);
    std::uint64_t h = 0, n = 0;
    std::string all(w.size(), 0);
    ASSERT_EQ(FsOpenFile(fs_, "N:w.bin", 0x83, 2, &h, 0, false), 0);
    ASSERT_EQ(FsReadFile(fs_, h, all.data(), all.size(), &n, false), 0);
    EXPECT_EQ(Valid("N:w.bin"), w.size());
    ASSERT_EQ(FsWriteFileAt(fs_, h, 10, "XYZ", 3, &n, false, false), 0);
    std::uint64_t valid = 0;
    EXPECT_EQ(FsMirrorQueryFile(fs_, h, &valid, true), 0);
    EXPECT_EQ(valid, 13u);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(ReadAll("N:w.bin", 0x81).substr(0, 16), w.substr(0, 10) + "XYZ" + w.substr(13, 3));

    // A file larger than the whole cache file evicts everything and is not mirrored.
    Put("disc/big.bin", Pattern(2 << 20, 'b'));
    EXPECT_EQ(ReadAll("D:big.bin", 0x81).size(), 2u << 20);
    EXPECT_EQ(Valid("D:big.bin"), 0u);
    EXPECT_EQ(Valid("N:w.bin"), 0u);
}

TEST_F(FsMirror, UnmountDeleteAndCloseDropWhatIsCached) {
    const std::string a = Pattern(70000, 'a');
    Put("disc/a.bin", a);
    Put("net/n.bin", a);
    EXPECT_EQ(ReadAll("D:a.bin", 0x81), a);
    EXPECT_EQ(ReadAll("N:n.bin", 0x81), a);
    ASSERT_EQ(FsUnmount(fs_, "D:"), 0);
    ASSERT_EQ(FsMount(fs_, "D:", "D:", 0), 0);
    EXPECT_EQ(Valid("D:a.bin"), 0u); // a new file under the old name is not the cached one
    ASSERT_EQ(FsDeleteFile(fs_, "N:n.bin"), 0);
    Put("net/n.bin", Pattern(70000, 'z'));
    EXPECT_EQ(Valid("N:n.bin"), 0u);
    EXPECT_EQ(ReadAll("N:n.bin", 0x81), Pattern(70000, 'z'));

    EXPECT_EQ(FsMirrorOpen(fs_, "other.bin", 1 << 20), -11);
    EXPECT_TRUE(Exists("play/x/cache.bin"));
    EXPECT_EQ(FsMirrorClose(fs_), 0);
    EXPECT_FALSE(Exists("play/x/cache.bin"));
    EXPECT_EQ(FsMirrorClose(fs_), -19);
    EXPECT_EQ(Valid("N:n.bin"), 0u);
    EXPECT_EQ(FsMirrorOpen(fs_, "cache.bin", 100), -1);
}

TEST_F(FsFixture, MirrorNeedsItsConfiguration) {
    Start();
    EXPECT_EQ(FsMirrorOpen(fs_, "cache.bin", 1 << 20), -12);
    EXPECT_EQ(FsMirrorClose(fs_), -12);
}

} // namespace
