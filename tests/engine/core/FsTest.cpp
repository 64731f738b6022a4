/*
 * Runs the file system's calls against real files under root_ and checks both the returned codes
 * and what is on disk afterwards. The fixture starts fs_, with T: standing for root_ and T:/play/x
 * as the current directory, so "f.bin" is play/x/f.bin on disk; D: is served from the disc
 * directory. A result of 0 is success and negative values are errors. A failed transfer leaves its
 * error on the handle until FsClearFileError, and a handle stays in use until its close call sets
 * it to 0.
 */
#include "engine/core/Fs.h"
#include "engine/core/System.h"
#include "FsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

TEST_F(FsFixture, CreateNeedsTheWorkSizeAtAnyAlignment) {
    FsConfig config{kGameFlags, 10, 64, 1, 0, 0};
    const std::uint64_t need = FsGetWorkSize(&config);
    // The 64 spare bytes leave need bytes available even at the largest offset, 63.
    std::vector<unsigned char> block(need + 64);
    for (std::size_t offset : {0u, 1u, 7u, 31u, 63u}) {
        // Starts as a non-null junk address, so the test passes only if FsCreate really writes the
        // pointer.
        FsContext* fs = reinterpret_cast<FsContext*>(1);
        // One byte less is refused at each offset, so the reported size already includes whatever
        // aligning the block costs.
        EXPECT_EQ(FsCreate(&fs, &config, block.data() + offset, need - 1), -1);
        ASSERT_EQ(FsCreate(&fs, &config, block.data() + offset, need), 0);
        // Returns the address the caller passed in, not an aligned one inside the block.
        EXPECT_EQ(FsDestroy(fs), block.data() + offset);
    }
    // One file system per process; a stopped one refuses to stop again.
    Start();
    FsContext* second = nullptr;
    EXPECT_EQ(FsCreate(&second, &config, block.data(), need), -2);
    EXPECT_EQ(second, nullptr);
    FsConfig bad{kGameFlags, 0, 64, 1, 0, 0};
    // The config is checked before the running state: on the same started fs_, a bad config gives
    // -1 and a good one -3.
    EXPECT_EQ(FsInitialize(fs_, &bad, block.data()), -1);
    EXPECT_EQ(FsInitialize(fs_, &config, block.data()), -3);
    EXPECT_EQ(FsTerminate(fs_), 0);
    EXPECT_EQ(FsTerminate(fs_), -12);
}

TEST_F(FsFixture, SystemObjectStartsTheFileSystemInItsOwnHeap) {
    StartSystem();
    Put("play/x/a.bin", "A");
    EXPECT_EQ(ReadAll("a.bin"), "A");
    Stop();
    // Stopping also takes down the system object, so the global lookup finds nothing.
    EXPECT_EQ(GetSystem(), nullptr);
}

TEST_F(FsFixture, OpenDispositionsOnRealFiles) {
    Start();
    // Flag 0x1 reads, 0x2 writes and 0x4 creates. Adding 0x8 to a create keeps existing content,
    // so "hello" stays 5 bytes instead of being cut to 0.
    struct Case {
        const char* path;
        std::uint32_t flags;
        bool exists;
        std::int32_t result;
        std::uint64_t size;       // reported after the open
        // Null means that the file must not exist afterwards, so a failed open may not leave an
        // empty file behind.
        const char* contents;     // on disk afterwards
    } cases[] = {
        {"f.bin", 0x1, true, 0, 5, "hello"},
        {"f.bin", 0x1, false, -26, 0, nullptr},
        {"f.bin", 0x1 | 0x4, false, -26, 0, nullptr},         // create needs write access
        {"f.bin", 0x2 | 0x4, true, 0, 0, ""},                 // create or truncate
        {"f.bin", 0x2 | 0x4 | 0x8, true, 0, 5, "hello"},      // open or create
        {"f.bin", 0x2 | 0x4 | 0x8, false, 0, 0, ""},
        {"f.bin", 0x3 | 0x4, false, 0, 0, ""},
        {"f.bin", 0x2, false, -26, 0, nullptr},
        {"f.bin", 0x0, true, -1, 0, "hello"},
        {"nodir/f.bin", 0x1, false, -28, 0, nullptr},         // path not found is not "file not found"
        {"D:\\f.bin", 0x1, true, 0, 5, "hello"},              // disc reads
        {"D:\\f.bin", 0x2 | 0x4, true, -23, 0, "hello"},      // disc refuses writes
    };
    // Without this mount the D: paths would fail to resolve with -6 and the disc cases would never
    // reach the device.
    ASSERT_EQ(FsMount(fs_, "D:", "D:", 0), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " flags " + std::to_string(c.flags));
        const bool disc = c.path[0] == 'D';
        const std::string rel = disc ? "disc/f.bin" : "play/x/f.bin";
        // Each case sets up its own file, so none depends on what the one before left. The file
        // may be absent, so the result is ignored.
        unlink((root_ + "/" + rel).c_str());
        if (c.exists) Put(rel, "hello");
        std::uint64_t h = 0;
        EXPECT_EQ(FsOpenFile(fs_, c.path, c.flags, 2, &h, 0, false), c.result);
        if (c.result == 0) {
            EXPECT_EQ(FsGetFileSize(fs_, h), c.size);
            EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
            EXPECT_EQ(h, 0u);
        } else {
            // A failed open has to leave the handle at 0.
            EXPECT_EQ(h, 0u);
        }
        if (c.contents) {
            EXPECT_EQ(Get(rel), c.contents);
        } else {
            EXPECT_FALSE(Exists(rel));
        }
    }
}

TEST_F(FsFixture, ReadWriteSeekAndEndOfFile) {
    Start();
    std::uint64_t h = 0, n = 0, pos = 0;
    ASSERT_EQ(FsOpenFile(fs_, "rw.bin", 0x3 | 0x4, 2, &h, 0, false), 0);
    EXPECT_EQ(FsWriteFile(fs_, h, "hello world", 11, &n, false), 0);
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(FsGetFileSize(fs_, h), 11u);
    EXPECT_EQ(FsGetFilePosition(fs_, h), 11u);
    char buf[16] = {};
    EXPECT_EQ(FsReadFile(fs_, h, buf, 4, &n, false), 0);
    EXPECT_EQ(n, 0u); // at the end: nothing to read, not an error
    // Five back from the end of 11 bytes is 6, the start of "world".
    EXPECT_EQ(FsSeekFile(fs_, h, -5, kFsSeekEnd, &pos, false), 0);
    EXPECT_EQ(pos, 6u);
    // Asking for 16 with 5 left is a success with n at 5; a read is cut to the known size. buf was
    // zeroed, so the text is terminated.
    EXPECT_EQ(FsReadFile(fs_, h, buf, 16, &n, false), 0);
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "world");
    // 11 - 100 would be negative and is held at 0.
    EXPECT_EQ(FsSeekFile(fs_, h, -100, kFsSeekCurrent, &pos, false), 0);
    EXPECT_EQ(pos, 0u);
    // With the last argument false the target is held at the size, 11; with true, as in the next
    // seek, it may lie past the end.
    EXPECT_EQ(FsSeekFile(fs_, h, 100, kFsSeekStart, &pos, false), 0);
    EXPECT_EQ(pos, 11u);
    EXPECT_EQ(FsSeekFile(fs_, h, 100, kFsSeekStart, &pos, true), 0);
    EXPECT_EQ(pos, 100u);
    // 3 is not a valid seek origin.
    EXPECT_EQ(FsSeekFile(fs_, h, 0, 3, &pos, false), -1);
    // One byte written at offset 20 of an 11 byte file grows it to 21.
    EXPECT_EQ(FsWriteFileAt(fs_, h, 20, "!", 1, &n, true, false), 0);
    EXPECT_EQ(FsGetFileSize(fs_, h), 21u);
    EXPECT_EQ(FsFlushFile(fs_, h, false), 0);
    // An explicit offset past the end is an error, whereas a plain read at the end returns 0 bytes
    // and succeeds.
    EXPECT_EQ(FsReadFileAt(fs_, h, 30, buf, 1, &n, false), -21);
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(Get("play/x/rw.bin").size(), 21u);
    // Without waiting the handle comes at once and the state tells when the open is done.
    ASSERT_EQ(FsOpenFile(fs_, "rw.bin", 1, 2, &h, 0, true), 0);
    ASSERT_NE(h, 0u);
    std::uint32_t state = 0;
    // The size is asked for only after this wait, because the open may still be running.
    EXPECT_EQ(FsWaitFile(fs_, h, &state), 0);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(FsGetFileSize(fs_, h), 21u);
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
}

TEST_F(FsFixture, ClosedOrForgedHandlesAreRefused) {
    Start();
    Put("play/x/a.bin", "abc");
    std::uint64_t h = 0, h2 = 0, n = 0;
    ASSERT_EQ(FsOpenFile(fs_, "a.bin", 1, 2, &h, 0, false), 0);
    // Kept because the close sets h to 0.
    const std::uint64_t closed = h;
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    ASSERT_EQ(FsOpenFile(fs_, "a.bin", 1, 2, &h2, 0, false), 0);
    // The record is reused; the sequence bits tell the two handles apart.
    EXPECT_EQ(closed >> 5, h2 >> 5);
    // The low five bits hold the sequence; the bits above them name the record.
    EXPECT_NE(closed & 31, h2 & 31);
    char buf[4];
    FsInfo info;
    std::uint32_t state;
    // In order: a stale handle, the live one with its lowest bit flipped, the live one moved by 64
    // so that the sequence bits match but the record does not, and two values that were never
    // issued.
    const std::uint64_t forged[] = {closed, h2 ^ 1, h2 + (8ull << 3), std::uint64_t{12345} << 3, ~0ull};
    for (std::uint64_t bad : forged) {
        SCOPED_TRACE(bad);
        // The close and the window open take a pointer to the handle, so they get a copy and bad
        // keeps its value for the other calls.
        std::uint64_t copy = bad;
        EXPECT_EQ(FsReadFile(fs_, bad, buf, 1, &n, false), -16);
        EXPECT_EQ(FsWriteFile(fs_, bad, buf, 1, &n, false), -16);
        EXPECT_EQ(FsSeekFile(fs_, bad, 0, 0, nullptr, false), -16);
        EXPECT_EQ(FsFlushFile(fs_, bad, false), -16);
        EXPECT_EQ(FsCancelFile(fs_, bad, false), -16);
        EXPECT_EQ(FsCloseFile(fs_, &copy, false), -16);
        EXPECT_EQ(FsAbortFile(fs_, bad), -16);
        EXPECT_EQ(FsWaitFile(fs_, bad, &state), -16);
        EXPECT_EQ(FsClearFileError(fs_, bad), -16);
        EXPECT_EQ(FsSetFilePriority(fs_, bad, 3), -16);
        EXPECT_EQ(FsGetFileInfo(fs_, bad, &info), -16);
        EXPECT_EQ(FsOpenSubFile(fs_, bad, 0, 1, 1, 2, &copy), -16);
        // These getters return plain values instead of a result code, so a bad handle gets neutral
        // answers: state 0, priority 2 and zeros.
        EXPECT_EQ(FsGetFileState(fs_, bad, nullptr), 0);
        EXPECT_EQ(FsGetFilePriority(fs_, bad), 2u);
        EXPECT_EQ(FsGetFilePosition(fs_, bad), 0u);
        EXPECT_EQ(FsGetFileSize(fs_, bad), 0u);
        EXPECT_EQ(FsGetFileOpenFlags(fs_, bad), 0u);
    }
    // The live handle, whose record some of the forged ones share, is untouched by all these
    // calls.
    EXPECT_EQ(FsGetFileState(fs_, h2, nullptr), 1);
    // Nothing is in progress on this file, so there is nothing to cancel.
    EXPECT_EQ(FsCancelFile(fs_, h2, false), -9);
    EXPECT_EQ(FsCloseFile(fs_, &h2, false), 0);
}

TEST_F(FsFixture, ShortReadIsStickyThenLaterReadsFindTheFileClosed) {
    Start();
    Put("play/x/s.bin", "0123456789");
    std::uint64_t h = 0, n = 0;
    ASSERT_EQ(FsOpenFile(fs_, "s.bin", 1, 2, &h, 0, false), 0);
    // Shrinks the file behind the open handle. The handle still knows 10 bytes, so the read is not
    // cut to 4 beforehand and comes up short.
    ASSERT_EQ(truncate((root_ + "/play/x/s.bin").c_str(), 4), 0);
    char buf[10];
    EXPECT_EQ(FsReadFile(fs_, h, buf, 10, &n, false), -21);
    std::int32_t error = 0;
    EXPECT_EQ(FsGetFileState(fs_, h, &error), 8);
    EXPECT_EQ(error, -21);
    EXPECT_EQ(FsReadFile(fs_, h, buf, 2, &n, false), -21); // stored, nothing queued
    EXPECT_EQ(FsSeekFile(fs_, h, 0, 0, nullptr, false), -21);
    // Clears the stored error only. The seek works again, but the next read answers -28 as the
    // underlying file is closed.
    EXPECT_EQ(FsClearFileError(fs_, h), 0);
    EXPECT_EQ(FsSeekFile(fs_, h, 0, 0, nullptr, false), 0);
    EXPECT_EQ(FsReadFile(fs_, h, buf, 2, &n, false), -28);
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
}

TEST_F(FsFixture, WindowsStayInsideTheirRange) {
    Start();
    Put("play/x/w.bin", "0123456789");
    Put("play/x/rw.bin", "0123456789");
    std::uint64_t h = 0, rw = 0, w = 0, ww = 0, n = 0;
    ASSERT_EQ(FsOpenFile(fs_, "w.bin", 1, 2, &h, 0, false), 0);
    ASSERT_EQ(FsOpenFile(fs_, "rw.bin", 3, 2, &rw, 0, false), 0);
    // The file has 10 bytes. An offset of 10 is refused, and 5 + 6 passes the end. 2 + ~0 wraps
    // round to 1, so a plain sum would let it through. A window may not add write access, needs
    // some access, and cannot be made on a source open for writing.
    struct Case { std::uint64_t source; std::uint64_t offset, size; std::uint32_t flags; std::int32_t result; } cases[] = {
        {h, 10, 0, 1, -1}, {h, 9, 0, 1, 0}, {h, 5, 6, 1, -1}, {h, 2, ~0ull, 1, -1},
        {h, 0, 1, 3, -23}, {h, 0, 1, 0, -1}, {rw, 0, 1, 1, -22},
    };
    for (const auto& c : cases) {
        std::uint64_t out = 0;
        EXPECT_EQ(FsOpenSubFile(fs_, c.source, c.offset, c.size, c.flags, 2, &out), c.result) << c.offset;
        if (out) FsCloseFile(fs_, &out, false);
    }
    // Covers file bytes 2 to 7, "234567".
    ASSERT_EQ(FsOpenSubFile(fs_, h, 2, 6, 1, 2, &w), 0);
    // 4 + 3 passes the window's 6 bytes, although 2 + 4 + 3 = 9 would still fit in the file.
    EXPECT_EQ(FsOpenSubFile(fs_, w, 4, 3, 1, 2, &ww), -1); // passes the outer window's end
    // Offsets of nested windows add up: 2 + 1 = 3, so this one holds "345".
    ASSERT_EQ(FsOpenSubFile(fs_, w, 1, 3, 1, 2, &ww), 0);
    char buf[8] = {};
    EXPECT_EQ(FsReadFile(fs_, ww, buf, 8, &n, false), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_STREQ(buf, "345");
    FsInfo info;
    EXPECT_EQ(FsGetFileInfo(fs_, w, &info), 0);
    EXPECT_EQ(info.size, 6u);
    EXPECT_STREQ(info.name, "");
    // Closing the file and one window leaves the other window reading.
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(FsCloseFile(fs_, &w, false), 0);
    EXPECT_EQ(FsReadFileAt(fs_, ww, 0, buf, 2, &n, false), 0);
    EXPECT_EQ(std::string(buf, 2), "34");
    EXPECT_EQ(FsCloseFile(fs_, &ww, false), 0);
    EXPECT_EQ(FsCloseFile(fs_, &rw, false), 0);
}

TEST_F(FsFixture, DriveStylePathsResolveThroughTheCurrentDirectory) {
    Start();
    mkdir((root_ + "/play/x/data").c_str(), 0777);
    Put("play/x/data/a.bin", "A");
    Put("other/b.bin", "B");
    Put("save/c.bin", "C");
    Put("disc/e.bin", "E");
    // A path may climb only as far as the drive's root: from T:/play/x two ".." reach T:/ and a
    // third gives -6. Names match whatever their ASCII case, and both kinds of slash work.
    struct Case { const char* path; std::uint32_t flags; std::int32_t result; const char* contents; } cases[] = {
        {"data/a.bin", 1, 0, "A"},
        {"t:\\other\\b.bin", 1, 0, "B"},
        {"/save/c.bin", 1, 0, "C"},
        {"data/../../x/./data/a.bin", 1, 0, "A"},
        {"DATA/A.BIN", 1, 0, "A"},
        {"D:\\e.bin", 1, -6, nullptr},          // no mount and no native fallback
        {"D:\\e.bin", 1 | 0x1000, 0, "E"},       // a native path
        {"data/a.bin", 1 | 0x1000, 0, "A"},      // relative native path: against the process directory
        {"../../../f.bin", 1, -6, nullptr},
        {"\\\\server\\share\\f", 1, -6, nullptr},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so ReadAll has to set it.
        std::int32_t e = 1;
        const std::string got = ReadAll(c.path, c.flags, &e);
        EXPECT_EQ(e, c.result) << c.path;
        if (c.contents) {
            EXPECT_EQ(got, c.contents) << c.path;
        }
    }
    // The disc drive's files are served by the disc device.
    std::uint64_t h = 0;
    ASSERT_EQ(FsOpenFile(fs_, "D:\\e.bin", 1 | 0x1000, 2, &h, 0, false), 0);
    FsInfo info;
    EXPECT_EQ(FsGetFileInfo(fs_, h, &info), 0);
    EXPECT_EQ(info.storage, 4u);
    EXPECT_EQ(FsCloseFile(fs_, &h, true), 0);
    EXPECT_EQ(h, 0u); // closes on the caller's thread even without waiting
    ASSERT_EQ(FsOpenFile(fs_, "data/a.bin", 1, 2, &h, 0, false), 0);
    EXPECT_EQ(FsGetFileInfo(fs_, h, &info), 0);
    EXPECT_EQ(info.storage, 2u);
    // The reported name is the full path with its drive and forward slashes, not the relative text
    // passed to the open.
    EXPECT_STREQ(info.name, "T:/play/x/data/a.bin");
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);

    char native[64];
    EXPECT_EQ(FsGetNativePath(fs_, "data/a.bin", native, 64), 0);
    EXPECT_STREQ(native, "T:\\play\\x\\data\\a.bin");
    // A result that does not fit gives -15, and so does the overlong input path below.
    EXPECT_EQ(FsGetNativePath(fs_, "data/a.bin", native, 8), -15);
    const std::string tooLong(1100, 'a');
    EXPECT_EQ(FsOpenFile(fs_, tooLong.c_str(), 1, 2, &h, 0, false), -15);
}

TEST_F(FsFixture, MountsAndCurrentDirectory) {
    Start();
    char buf[64];
    // Returns the length without the terminator: "T:/play/x" has 9 characters.
    EXPECT_EQ(FsGetCurrentDirectory(fs_, buf, 64), 9);
    EXPECT_STREQ(buf, "T:/play/x");
    EXPECT_EQ(FsSetCurrentDirectory(fs_, "T:\\"), 0);
    EXPECT_EQ(FsGetCurrentDirectory(fs_, buf, 64), 3);
    EXPECT_STREQ(buf, "T:/");
    // Three characters and a terminator need 4 bytes, so 3 are too few.
    EXPECT_EQ(FsGetCurrentDirectory(fs_, buf, 3), -15);

    // Order matters: the first row mounts data:, which makes the next two duplicates, in another
    // case or for another root. The rest break a rule for the name or for the root.
    struct Case { const char* root; const char* name; std::int32_t result; } cases[] = {
        {"T:\\save", "data:", 0}, {"T:\\save", "DATA:", -7}, {"T:\\other", "data:", -7},
        {"T:\\save", "d", -1},    {"T:\\save", "a:b", -1},   {"T:\\save", "sp ace", -1},
        {"save", "sv", -6},       {"TT:\\save", "sv", -6},   {"Q:\\", "sv", -6},
    };
    for (const auto& c : cases) EXPECT_EQ(FsMount(fs_, c.root, c.name, 0), c.result) << c.name;
    // T: from the start plus data:; the refused rows added nothing.
    EXPECT_EQ(FsGetMountCount(fs_), 2);
    // The later mount is listed first.
    EXPECT_EQ(FsGetMountName(fs_, 0, buf, 64), 0);
    EXPECT_STREQ(buf, "data:");
    EXPECT_EQ(FsGetMountName(fs_, 2, buf, 64), -1);
    Put("save/c.bin", "C");
    std::uint64_t h = 0;
    ASSERT_EQ(FsOpenFile(fs_, "Data:c.bin", 1, 2, &h, 0, false), 0);
    EXPECT_EQ(FsUnmount(fs_, "data:"), -8); // a file is open on it
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(FsUnmount(fs_, "DATA:"), 0);
    EXPECT_EQ(FsUnmount(fs_, "data:"), 0); // no such mount: not an error
    EXPECT_EQ(FsGetMountCount(fs_), 1);
}

TEST_F(FsFixture, SlashRootedFindListsMatchingMounts) {
    Start(0x20002 | kFsSlashRooted, 10, 8);
    ASSERT_EQ(FsMount(fs_, "T:\\save", "/dlc", 0), 0);
    ASSERT_EQ(FsMount(fs_, "T:\\other", "/d", 0), 0);
    // With slash-rooted names a mount must begin with a slash and may have neither an empty part
    // nor a trailing slash.
    EXPECT_EQ(FsMount(fs_, "T:\\other", "dd", 0), -1);
    EXPECT_EQ(FsMount(fs_, "T:\\other", "/a//b", 0), -1);
    EXPECT_EQ(FsMount(fs_, "T:\\other", "/a/", 0), -1);
    auto list = [&](const char* pattern) {
        std::vector<std::string> names;
        FsInfo info;
        std::uint64_t h = 0;
        std::int32_t e = FsFindFirstFile(fs_, pattern, 1, 2, &info, &h, false);
        while (e == 0) {
            names.push_back(info.name);
            e = FsFindNextFile(fs_, h, &info, false);
        }
        // Every listing has to stop at the end of matches, -24, and not on some other error.
        EXPECT_EQ(e, -24);
        if (h) {
            EXPECT_EQ(FsFindClose(fs_, &h, false), 0);
        }
        return names;
    };
    // Later mounts come first: /d was added after /dlc, and /T was there from the start.
    EXPECT_EQ(list("/*"), (std::vector<std::string>{"/d", "/dlc", "/T"}));
    EXPECT_EQ(list("/d*"), (std::vector<std::string>{"/dlc"}));
    Put("save/p1.bin", "1");
    EXPECT_EQ(ReadAll("/dlc/p1.bin"), "1");
    char buf[64];
    // The drive appears as /T instead of T:, so the length is again 9.
    EXPECT_EQ(FsGetCurrentDirectory(fs_, buf, 64), 9);
    EXPECT_STREQ(buf, "/T/play/x");
}

TEST_F(FsFixture, DirectoryOperations) {
    Start();
    EXPECT_EQ(FsCreateDirectories(fs_, "a/b/c/"), 0);
    EXPECT_TRUE(Exists("play/x/a/b/c"));
    EXPECT_EQ(FsCreateDirectories(fs_, "a/b/c"), 0);
    EXPECT_EQ(FsCreateDirectory(fs_, "a"), 0);
    // Only FsCreateDirectories makes missing parents; the single form gives -28.
    EXPECT_EQ(FsCreateDirectory(fs_, "none/z"), -28);
    Put("play/x/a/b.bin", "bb");
    // An existing directory is accepted, but a file in the way gives -6, both as the last part and
    // in the middle of the path.
    EXPECT_EQ(FsCreateDirectory(fs_, "a/b.bin"), -6);
    EXPECT_EQ(FsCreateDirectories(fs_, "a/b.bin/z"), -6);

    FsInfo info;
    EXPECT_EQ(FsGetPathInfoA(fs_, "a/b.bin", &info), 0);
    // Type 1 is a file and 2 a directory.
    EXPECT_EQ(info.type, 1u);
    EXPECT_EQ(info.size, 2u);
    EXPECT_EQ(info.storage, 2u);
    EXPECT_STREQ(info.name, "T:/play/x/a/b.bin");
    EXPECT_GE(info.lastWrite.year, 2020);
    EXPECT_EQ(FsGetPathInfoA(fs_, "a/b", &info), 0);
    EXPECT_EQ(info.type, 2u);
    EXPECT_EQ(FsGetPathInfoA(fs_, "a/nothing", &info), -26);
    EXPECT_EQ(FsGetPathInfoA(fs_, "a/b", nullptr), -1);

    // Renames stay in the directory.
    for (const char* bad : {"../b.bin", "c/d.bin", "T:x.bin", "..", ".", ""})
        EXPECT_EQ(FsRenameFile(fs_, "a/b.bin", bad), -6) << bad;
    EXPECT_EQ(FsRenameFile(fs_, "a/b.bin", "c.bin"), 0);
    EXPECT_EQ(Get("play/x/a/c.bin"), "bb");

    FsDate date{2021, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(FsSetFileTimes(fs_, "a/c.bin", nullptr, &date, nullptr), 0);
    EXPECT_EQ(FsGetPathInfoA(fs_, "a/c.bin", &info), 0);
    // A bytewise comparison, so the whole date has to survive the trip to disk and back.
    EXPECT_EQ(std::memcmp(&info.lastWrite, &date, sizeof date), 0);
    std::uint64_t ft = 0;
    ASSERT_TRUE(FsDateToFileTime(date, &ft));
    EXPECT_EQ(FsCompareDate(date, ft), 0);
    // File times count 100 ns units, so 10000000 is one second and the date is the earlier of the
    // two.
    EXPECT_EQ(FsCompareDate(date, ft + 10000000ull), -1);

    // Find: nothing matching, then every match, then the end.
    std::uint64_t h = 0;
    // No match at all gives -26, unlike the -24 that ends a search with matches.
    EXPECT_EQ(FsFindFirstFile(fs_, "a/*.zip", 1, 2, &info, &h, false), -26);
    EXPECT_EQ(h, 0u);
    Put("play/x/a/d.bin", "d");
    ASSERT_EQ(FsFindFirstFile(fs_, "a/*.bin", 1, 2, &info, &h, false), 0);
    std::vector<std::string> names{info.name};
    char buf[2];
    std::uint64_t n;
    // A search handle is not a file: reading or closing it as one gives -18, and only FsFindClose
    // releases it.
    EXPECT_EQ(FsReadFile(fs_, h, buf, 1, &n, false), -18);
    EXPECT_EQ(FsFindNextFile(fs_, h, &info, false), 0);
    names.push_back(info.name);
    EXPECT_EQ(FsFindNextFile(fs_, h, &info, false), -24);
    EXPECT_EQ(FsFindNextFile(fs_, h, &info, false), -24); // stored
    EXPECT_EQ(FsCloseFile(fs_, &h, false), -18);
    EXPECT_EQ(FsFindClose(fs_, &h, false), 0);
    // Sorted because the search order is not part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"T:/play/x/a/c.bin", "T:/play/x/a/d.bin"}));

    EXPECT_EQ(FsDeleteFile(fs_, "a/c.bin"), 0);
    EXPECT_EQ(FsDeleteFile(fs_, "a/c.bin"), -26);
    EXPECT_EQ(FsRemoveDirectory(fs_, "a/b/c"), 0);
    // Still holds b and d.bin, so it cannot be removed.
    EXPECT_EQ(FsRemoveDirectory(fs_, "a"), -28);
}

TEST_F(FsFixture, Utf8NamesBothWays) {
    Start();
    Put("play/x/\xC3\xA9t\xC3\xA9.bin", "u");
    std::uint64_t h = 0;
    ASSERT_EQ(FsOpenFile(fs_, "\xC3\x89T\xC3\xA9.bin", 1, 2, &h, 0, false), -26); // only ASCII folds case
    ASSERT_EQ(FsOpenFile(fs_, "\xC3\xA9t\xC3\xA9.BIN", 1, 2, &h, 0, false), 0);
    FsInfo info;
    EXPECT_EQ(FsGetFileInfo(fs_, h, &info), 0);
    // Returns the spelling used in the open, .BIN, not the one on disk.
    EXPECT_STREQ(info.name, "T:/play/x/\xC3\xA9t\xC3\xA9.BIN");
    EXPECT_EQ(FsCloseFile(fs_, &h, false), 0);
    // 0xC3 starts a two-byte UTF-8 sequence and "(" cannot continue it, so the path is refused as
    // malformed.
    EXPECT_EQ(FsOpenFile(fs_, "\xC3(bad", 1, 2, &h, 0, false), -15);
    // 65001 is the Windows code page number for UTF-8.
    EXPECT_EQ(FsGetCodePage(), 65001u);
}

} // namespace
