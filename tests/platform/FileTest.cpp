/*
 * Checks the drive-letter file layer against a real folder: opens, sharing, searches, directory
 * operations, attributes and path building. The fixture maps a fresh scratch folder as T:, so a
 * test can act through a path such as T:\f.bin and confirm the result through the POSIX path under
 * m_root, or the other way round. Name matching and UTF-8/UTF-16 conversion need no drive and run
 * as plain tests. Drive mappings and the current directory are shared by the whole process, so
 * tests that change them have to put them back.
 */
#include "platform/Drive.h"
#include "platform/File.h"
#include "platform/PathText.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary folder mapped as drive T: (fixed), removed afterwards.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fixtures::MakeScratchFolder("ovt_file");
        ASSERT_FALSE(m_root.empty());
        ASSERT_TRUE(plat::MapDrive('T', m_root.c_str(), plat::DriveType::Fixed));
    }
    // The mappings outlive the fixture object, so they are reset here; this also drops any extra
    // drive a test mapped, such as D:.
    void TearDown() override {
        plat::ResetDrives();
        std::system(("rm -rf " + m_root).c_str());
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call opens it.
    void Put(const std::string& rel, const std::string& bytes) {
        std::ofstream(m_root + "/" + rel, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so an empty result alone does not
    // prove that the file exists; pair it with Exists where that matters.
    std::string Get(const std::string& rel) {
        std::ifstream f(m_root + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& rel) {
        struct stat st;
        return stat((m_root + "/" + rel).c_str(), &st) == 0;
    }
    std::string m_root;
};

TEST_F(FileTest, DispositionsOnExistingAndMissingFiles) {
    struct Case {
        plat::Disposition disposition;
        std::uint32_t access;
        bool exists;
        std::uint32_t error;
        // For a refused open this is the size left on disk, with 0 standing for a missing file:
        // CreateNew over "hello" must fail and still leave 5 bytes.
        std::uint64_t size; // after the open
    } cases[] = {
        {plat::Disposition::OpenExisting, plat::kAccessRead, true, 0, 5},
        {plat::Disposition::OpenExisting, plat::kAccessRead, false, plat::kErrFileNotFound, 0},
        {plat::Disposition::OpenAlways, plat::kAccessWrite, true, 0, 5},
        {plat::Disposition::OpenAlways, plat::kAccessWrite, false, 0, 0},
        {plat::Disposition::CreateAlways, plat::kAccessWrite, true, 0, 0},
        {plat::Disposition::CreateAlways, plat::kAccessWrite, false, 0, 0},
        {plat::Disposition::CreateNew, plat::kAccessWrite, true, plat::kErrFileExists, 5},
        {plat::Disposition::TruncateExisting, plat::kAccessWrite, true, 0, 0},
        {plat::Disposition::TruncateExisting, plat::kAccessWrite, false, plat::kErrFileNotFound, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.disposition));
        // Rows share one file name, so whatever the previous row left or created is removed first;
        // otherwise a row with exists set to false would find a file.
        unlink((m_root + "/f.bin").c_str());
        if (c.exists) Put("f.bin", "hello");
        plat::FileHandle f;
        EXPECT_EQ(plat::OpenFile(u"T:\\f.bin", c.access, plat::kShareNone, c.disposition, &f), c.error);
        if (c.error == 0) {
            // 99 matches no row, so a size that was never written cannot pass as an expected 0 or
            // 5.
            std::uint64_t size = 99;
            EXPECT_EQ(plat::GetFileSize(f, &size), 0u);
            EXPECT_EQ(size, c.size);
            plat::CloseFile(f);
        } else {
            EXPECT_EQ(f, plat::kNoFile);
            EXPECT_EQ(Exists("f.bin") ? Get("f.bin").size() : 0u, c.size);
        }
    }
}

// Only a missing last component counts as a missing file. A missing folder on the way, or a drive
// letter with no mapping, is a missing path, and CreateDirectory does not make the parent "a" in
// order to create "b".
TEST_F(FileTest, MissingFileAndMissingDirectoryStayDistinct) {
    plat::FileHandle f;
    EXPECT_EQ(plat::OpenFile(u"T:\\nofile", plat::kAccessRead, 0, plat::Disposition::OpenExisting, &f),
              plat::kErrFileNotFound);
    EXPECT_EQ(plat::OpenFile(u"T:\\nodir\\nofile", plat::kAccessRead, 0, plat::Disposition::OpenExisting, &f),
              plat::kErrPathNotFound);
    EXPECT_EQ(plat::OpenFile(u"Q:\\x", plat::kAccessRead, 0, plat::Disposition::OpenExisting, &f),
              plat::kErrPathNotFound);
    EXPECT_EQ(plat::CreateDirectory(u"T:\\a\\b"), plat::kErrPathNotFound);
}

// Only plain files open, and the kind is known before anything could wait: a FIFO
// without a writer would otherwise hold a read open (and a write open fail late).
TEST_F(FileTest, SpecialFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((m_root + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((m_root + "/dir").c_str(), 0700), 0);
    struct Case {
        const char16_t* path;
        std::uint32_t access;
    } const cases[] = {
        {u"T:\\pipe", plat::kAccessRead},
        {u"T:\\pipe", plat::kAccessWrite},
        {u"T:\\pipe", plat::kAccessRead | plat::kAccessWrite},
        {u"T:\\dir", plat::kAccessRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        plat::FileHandle f;
        EXPECT_EQ(plat::OpenFile(c.path, c.access, plat::kShareRead, plat::Disposition::OpenExisting, &f),
                  plat::kErrAccessDenied);
        EXPECT_EQ(f, plat::kNoFile);
    }
    // Cleared first so that EINVAL must come from the refusal itself; the missing file further
    // down gives ENOENT instead, which lets a caller tell the wrong kind of file from no file.
    errno = 0;
    EXPECT_EQ(plat::OpenPlainFileForRead((m_root + "/pipe").c_str()), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(plat::OpenPlainFileForRead("/dev/null"), -1);
    EXPECT_EQ(plat::OpenPlainFileForRead((m_root + "/none").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    Put("plain", "abc");
    const int fd = plat::OpenPlainFileForRead((m_root + "/plain").c_str());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads of a kept file block as usual";
    close(fd);
}

TEST_F(FileTest, NamesAreFoundWithoutRegardToCase) {
    mkdir((m_root + "/Data").c_str(), 0777);
    Put("Data/LinkData.Idx", "abc");
    plat::FileHandle f;
    // Both separators and a different case in the folder and in the file name must still lead to
    // Data/LinkData.Idx.
    ASSERT_EQ(plat::OpenFile(u"T:/DATA\\linkdata.IDX", plat::kAccessRead, plat::kShareRead,
                             plat::Disposition::OpenExisting, &f), 0u);
    char buf[8] = {};
    std::uint32_t done = 0;
    // Reading 8 bytes from offset 1 of the 3-byte file succeeds with the 2 bytes that remain, so a
    // short read is not an error. The zeroed buffer supplies the terminator that the string
    // comparison needs.
    EXPECT_EQ(plat::ReadFileAt(f, 1, buf, 8, &done), 0u);
    EXPECT_EQ(done, 2u);
    EXPECT_STREQ(buf, "bc");
    plat::CloseFile(f);
    // A create under a case-folded folder makes the new name inside the existing one.
    ASSERT_EQ(plat::OpenFile(u"T:\\data\\New.bin", plat::kAccessWrite, 0, plat::Disposition::CreateNew, &f), 0u);
    plat::CloseFile(f);
    EXPECT_TRUE(Exists("Data/New.bin"));
}

// Two readers that both allow reading coexist. The third open conflicts both ways: it wants to
// write, which the readers do not share, and it shares nothing while they are still open.
TEST_F(FileTest, SharingRefusesConflictingOpens) {
    Put("s.bin", "x");
    plat::FileHandle r1, r2, w;
    ASSERT_EQ(plat::OpenFile(u"T:\\s.bin", plat::kAccessRead, plat::kShareRead, plat::Disposition::OpenExisting, &r1), 0u);
    EXPECT_EQ(plat::OpenFile(u"T:\\s.bin", plat::kAccessRead, plat::kShareRead, plat::Disposition::OpenExisting, &r2), 0u);
    EXPECT_EQ(plat::OpenFile(u"T:\\s.bin", plat::kAccessWrite, 0, plat::Disposition::CreateAlways, &w),
              plat::kErrSharingViolation);
    EXPECT_EQ(Get("s.bin"), "x"); // the refused create-always truncated nothing
    plat::CloseFile(r1);
    plat::CloseFile(r2);
}

TEST_F(FileTest, FindListsMatchesThenNoMoreFiles) {
    Put("a1.bin", "1");
    Put("B2.BIN", "22");
    Put("c.txt", "");
    mkdir((m_root + "/dir.bin").c_str(), 0777);
    plat::Find* find = nullptr;
    plat::FindData data;
    // FindFirst already delivers the first match, so the loop counts before it calls FindNext.
    // B2.BIN matches in spite of its case, and dir.bin is listed with the directory attribute,
    // giving two files and one directory.
    ASSERT_EQ(plat::FindFirst(u"T:\\*.bin", &find, &data), 0u);
    int files = 0, dirs = 0;
    std::uint32_t e = 0;
    do {
        (data.attributes & plat::kAttrDirectory) ? ++dirs : ++files;
    } while ((e = plat::FindNext(find, &data)) == 0);
    EXPECT_EQ(e, plat::kErrNoMoreFiles);
    plat::FindClose(find);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(dirs, 1);
    // A folder without a match and a folder that does not exist give different errors.
    EXPECT_EQ(plat::FindFirst(u"T:\\*.zip", &find, &data), plat::kErrFileNotFound);
    EXPECT_EQ(plat::FindFirst(u"T:\\none\\*", &find, &data), plat::kErrPathNotFound);
}

// The pattern has to cover the whole name, so "*.bi" does not match "x.bin". "*.*" is a special
// case that also matches a name without a dot, such as "readme".
TEST(FileName, WildcardsMatchWholeNames) {
    struct Case { const char16_t* text; const char16_t* pattern; bool match; } cases[] = {
        {u"abc", u"a*c", true}, {u"ac", u"a*c", true}, {u"abc", u"A?C", true}, {u"ab", u"a?c", false},
        {u"abcd", u"a*c", false}, {u"readme", u"*.*", true}, {u"x.bin", u"*.bin", true}, {u"x.bin", u"*.bi", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::MatchFileName(c.text, c.pattern), c.match);
    // A long run of stars against a long mismatch ends quickly (no backtracking blow-up).
    std::u16string text(4000, u'a'), pattern;
    // The text holds no "b", so the match must fail at the final letter; a matcher that retried
    // every way of placing the 100 stars over 4000 letters would practically never finish.
    for (int i = 0; i < 100; ++i) pattern += u"*a";
    pattern += u"b";
    EXPECT_FALSE(plat::MatchFileName(text.c_str(), pattern.c_str()));
}

// The steps build on each other: the folder cannot be removed while it holds f, a move onto the
// existing g is refused rather than replacing it, and only after the renamed file is deleted does
// RemoveDirectory succeed.
TEST_F(FileTest, DirectoriesRenameDeleteAndReadOnly) {
    EXPECT_EQ(plat::CreateDirectory(u"T:\\d"), 0u);
    EXPECT_EQ(plat::CreateDirectory(u"T:\\d"), plat::kErrAlreadyExists);
    Put("d/f", "1");
    Put("g", "2");
    EXPECT_EQ(plat::RemoveDirectory(u"T:\\d"), plat::kErrDirNotEmpty);
    EXPECT_EQ(plat::MoveFile(u"T:\\d\\f", u"T:\\g"), plat::kErrAlreadyExists);
    EXPECT_EQ(plat::MoveFile(u"T:\\d\\f", u"T:\\d\\h"), 0u);
    EXPECT_EQ(plat::DeleteFile(u"T:\\d\\h"), 0u);
    EXPECT_EQ(plat::DeleteFile(u"T:\\d\\h"), plat::kErrFileNotFound);
    EXPECT_EQ(plat::RemoveDirectory(u"T:\\d"), 0u);
    std::uint32_t attr = 0;
    EXPECT_EQ(plat::SetReadOnly(u"T:\\g", true), 0u);
    EXPECT_EQ(plat::GetFileAttributes(u"T:\\g", &attr), 0u);
    EXPECT_TRUE(attr & plat::kAttrReadOnly);
    EXPECT_EQ(plat::SetReadOnly(u"T:\\g", false), 0u);
    EXPECT_EQ(plat::GetFileAttributes(u"T:\\g", &attr), 0u);
    EXPECT_FALSE(attr & plat::kAttrReadOnly);
}

TEST_F(FileTest, DrivesCurrentDirectoryAndFullPaths) {
    EXPECT_EQ(plat::GetDriveType(u"C:\\"), plat::DriveType::Fixed);
    EXPECT_EQ(plat::GetDriveType(u"t:\\"), plat::DriveType::Fixed);
    EXPECT_EQ(plat::GetDriveType(u"Q:\\"), plat::DriveType::NoRootDir);
    // D: and T: now map the same folder, so either letter is a correct answer for a path inside
    // it; the checks below therefore take the letter from the first result and compare the rest.
    ASSERT_TRUE(plat::MapDrive('D', m_root.c_str(), plat::DriveType::CdRom));
    EXPECT_EQ(plat::GetDriveType(u"D:\\"), plat::DriveType::CdRom);

    mkdir((m_root + "/play").c_str(), 0777);
    // The current directory belongs to the process, so it is saved here and restored at the end,
    // before the fixture deletes the folder it points into.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir((m_root + "/play").c_str()), 0);
    char16_t out[512];
    // The longest mapped directory that holds the current directory names its drive.
    ASSERT_GT(plat::GetCurrentDirectory(out, 512), 0u);
    EXPECT_EQ(std::u16string(out).substr(1), u":\\play");
    const char16_t drive = out[0];
    // Relative names start from \play: "." is dropped and ".." cancels "b", which gives
    // \play\a\c.bin. A leading backslash starts at the drive's root, surplus ".." steps stop at
    // that root, and a trailing slash is kept but turned into a backslash.
    struct Case { const char16_t* in; const char16_t* out; } cases[] = {
        {u"a\\.\\b\\..\\c.bin", u":\\play\\a\\c.bin"},
        {u"\\x.bin", u":\\x.bin"},
        {u"..\\..\\..\\y", u":\\y"},
        {u"sub/", u":\\play\\sub\\"},
    };
    for (const auto& c : cases) {
        ASSERT_GT(plat::GetFullPath(c.in, out, 512), 0u);
        EXPECT_EQ(out[0], drive);
        EXPECT_EQ(std::u16string(out + 1), std::u16string(c.out));
    }
    ASSERT_GT(plat::GetFullPath(u"c:x", out, 512), 0u);
    ASSERT_EQ(chdir(saved), 0);
}

TEST(PathText, Utf8RoundTripAndRefusals) {
    char16_t wide[8];
    // The text is "a", a two-byte letter and a four-byte emoji: 7 bytes in UTF-8, and 1 + 1 + 2 =
    // 4 units in UTF-16, as the emoji takes a surrogate pair. A length of -1 reads up to the
    // terminator, which the returned counts leave out.
    EXPECT_EQ(plat::Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80", -1, wide, 8), 4);
    char back[16];
    EXPECT_EQ(plat::Utf16ToUtf8(wide, -1, back, 16), 7);
    EXPECT_STREQ(back, "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(plat::Utf8ToUtf16("\xC0\x80", -1, wide, 8), -1); // overlong
    EXPECT_EQ(plat::Utf8ToUtf16("abcdefgh", -1, wide, 8), -1); // no room for the terminator
    // A high surrogate with no low one after it is not a character, so the conversion is refused
    // instead of writing a substitute.
    const char16_t lone[] = {0xD800, 0};
    EXPECT_EQ(plat::Utf16ToUtf8(lone, -1, back, 16), -1);
}

} // namespace
