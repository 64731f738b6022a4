/*
 * Tests how the user's documents folder, language and text code page are derived from the
 * environment, from a config file and from overrides. ScopedEnv gives a test its own variables and
 * puts the old ones back when it leaves scope. The documents test works in a scratch home folder
 * with real files. Overrides and the process code page outlast a test, so each test that sets one
 * also resets it.
 */
#include "platform/Locale.h"
#include "platform/TextCodePage.h"
#include "platform/UserFolders.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Sets environment variables for one test and restores them after.
class ScopedEnv {
public:
    // The old value is copied at once, because setenv may invalidate the pointer from getenv. A
    // null `value` removes the variable for the test.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    // A variable that was unset before is removed again, not left as an empty one. Nested objects
    // for the same name unwind correctly because C++ destroys them in reverse order.
    ~ScopedEnv() {
        if (m_had) setenv(m_name, m_old.c_str(), 1); else unsetenv(m_name);
    }

private:
    // Kept as a bare pointer, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    bool m_had;
    std::string m_old;
};

TEST(UserFolders, DocumentsFromUserDirsElseHomeDocuments) {
    const std::string home = fixtures::MakeScratchFolder("ovt_home");
    ASSERT_FALSE(home.empty());
    ScopedEnv homeEnv("HOME", home.c_str());
    // Without this variable the config folder falls back to `.config` under HOME, which is the
    // scratch folder here.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    char out[512];
    ASSERT_TRUE(plat::GetDocumentsFolder(out, sizeof out));
    EXPECT_EQ(std::string(out), home + "/Documents");

    ASSERT_TRUE(plat::CreateFolderTree((home + "/.config").c_str()));
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next call reads it.
    std::ofstream(home + "/.config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    ASSERT_TRUE(plat::GetDocumentsFolder(out, sizeof out));
    EXPECT_EQ(std::string(out), home + "/Dokumente");
    EXPECT_FALSE(plat::GetDocumentsFolder(out, 4)); // does not fit

    // A FIFO under the name is passed over at once, as if the file were missing.
    std::remove((home + "/.config/user-dirs.dirs").c_str());
    // mkfifo fails on a name that exists, so the plain file had to be removed first.
    ASSERT_EQ(mkfifo((home + "/.config/user-dirs.dirs").c_str(), 0600), 0);
    ASSERT_TRUE(plat::GetDocumentsFolder(out, sizeof out));
    EXPECT_EQ(std::string(out), home + "/Documents");

    plat::SetDocumentsFolderOverride("/injected");
    ASSERT_TRUE(plat::GetDocumentsFolder(out, sizeof out));
    EXPECT_STREQ(out, "/injected");
    plat::SetDocumentsFolderOverride(nullptr);

    EXPECT_TRUE(plat::CreateFolderTree((home + "/a/b/c").c_str()));
    EXPECT_TRUE(plat::FolderExists((home + "/a/b/c").c_str()));
    std::ofstream(home + "/file") << "x";
    // `file` is a plain file, so no folder can be made beneath it.
    EXPECT_FALSE(plat::CreateFolderTree((home + "/file/sub").c_str()));
    std::system(("rm -rf " + home).c_str());
}

// The encoding after a dot and the modifier after an at sign do not change the answer. A bare `zh`
// counts as `zh_CN`, while `zh_TW` has its own id. Names that stand for no known language give 0.
TEST(Locale, LanguageIdFromLocaleNames) {
    struct Case {
        const char* name;
        std::uint16_t id;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"fr_CA", 0x040C}, {"ko_KR.UTF-8", 0x0412}, {"zh_TW.UTF-8", 0x0404},
        {"zh_CN.UTF-8", 0x0804}, {"zh", 0x0804},    {"it", 0x0410},          {"es_ES@euro", 0x040A},
        {"C", 0},                {"POSIX", 0},      {"", 0},                 {"xx_YY", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::LanguageIdFromLocaleName(c.name), c.id) << c.name;
}

TEST(Locale, VariablesDecideInOrderAndOverrideWins) {
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", "ko_KR.UTF-8");
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(plat::GetUserDefaultLanguageId(), 0x0412);
    {
        // LC_ALL is asked first, and its "C" settles the matter as US English instead of passing
        // on to the Korean LC_MESSAGES.
        ScopedEnv c("LC_ALL", "C");
        EXPECT_EQ(plat::GetUserDefaultLanguageId(), plat::kLanguageEnglishUs);
    }
    plat::SetUserDefaultLanguageOverride(0x0410);
    EXPECT_EQ(plat::GetUserDefaultLanguageId(), 0x0410);
    plat::SetUserDefaultLanguageOverride(0);
}

TEST(TextCodePage, ConvertsThroughTheThreeCodePages) {
    // "가" (U+AC00) is B0A1 in 949; U+4E2D is A4A4 in 950; é is C3A9 in UTF-8.
    struct Case {
        std::uint32_t codePage;
        const char* bytes;
        char16_t unit;
    } cases[] = {
        {plat::kCodePageKorean, "\xB0\xA1", u'\uAC00'},
        {plat::kCodePageTraditionalChinese, "\xA4\xA4", u'\u4E2D'},
        {plat::kCodePageUtf8, "\xC3\xA9", u'\u00E9'},
    };
    // A round trip: two bytes become one unit and a terminator, and back again. Both counts leave
    // out the terminator.
    for (const Case& c : cases) {
        char16_t wide[8];
        ASSERT_EQ(plat::MultiByteToUtf16(c.codePage, c.bytes, wide, 8), 1) << c.codePage;
        EXPECT_EQ(wide[0], c.unit);
        EXPECT_EQ(wide[1], 0);
        char narrow[8];
        ASSERT_EQ(plat::Utf16ToMultiByte(c.codePage, wide, narrow, 8), 2);
        EXPECT_STREQ(narrow, c.bytes);
    }
    // Three letters and a terminator need four units. On failure the output still starts with a
    // terminator, so it reads as empty text.
    char16_t small[2];
    EXPECT_EQ(plat::MultiByteToUtf16(plat::kCodePageUtf8, "abc", small, 2), -1);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(plat::MultiByteToUtf16(plat::kCodePageUtf8, "\xC3", small, 2), -1); // cut sequence
    EXPECT_EQ(plat::MultiByteToUtf16(1252, "a", small, 2), -1);

    EXPECT_EQ(plat::GetProcessCodePage(), plat::kCodePageUtf8);
    EXPECT_FALSE(plat::SetProcessCodePage(932));
    EXPECT_TRUE(plat::SetProcessCodePage(plat::kCodePageKorean));
    EXPECT_EQ(plat::GetProcessCodePage(), plat::kCodePageKorean);
    // The code page belongs to the process, so later tests would otherwise run with the Korean
    // one.
    plat::SetProcessCodePage(plat::kCodePageUtf8);
}

} // namespace
