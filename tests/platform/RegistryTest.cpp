/*
 * Checks the registry store, a text file of keys and values, through its open, create, query and
 * set calls and by reading or rewriting the file directly. An open key is no snapshot: queries
 * follow the file's present contents, and a damaged file makes queries, sets and creates fail
 * without being touched. Writers in separate processes must not lose each other's updates. The
 * fixture points the store into a scratch folder, while the last test looks at the default path
 * instead.
 */
#include "platform/Registry.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        folder = fixtures::MakeScratchFolder("ovt_registry");
        ASSERT_FALSE(folder.empty());
        path = folder + "/sub/registry.txt";
        plat::SetRegistryStorePath(path.c_str());
    }
    void TearDown() override {
        // Clears the override, on which the default path test at the end depends.
        plat::SetRegistryStorePath(nullptr);
        std::system(("rm -rf " + folder).c_str());
    }
    // Binary mode keeps line endings as they are for exact comparison. A file that cannot be
    // opened reads as an empty string.
    std::string FileText() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file, and the temporary stream closes at the end of the statement, so the
    // text is there for the next call. The sub folder must already exist, which is why tests
    // create a key first.
    void WriteFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string folder;
    std::string path;
};

TEST_F(RegistryTest, CreateAnswersCreatedThenOpenedAndValuesRoundTrip) {
    plat::RegKey* key = nullptr;
    EXPECT_EQ(plat::RegOpenKey("Software\\Game\\Graphic Setting", &key), plat::RegStatus::Missing);
    EXPECT_EQ(key, nullptr);

    plat::RegDisposition disposition;
    ASSERT_EQ(plat::RegCreateKey("Software\\Game\\Graphic Setting", &key, &disposition), plat::RegStatus::Ok);
    EXPECT_EQ(disposition, plat::RegDisposition::CreatedNew);
    EXPECT_EQ(plat::RegSetDword(key, "Vsync", 2), plat::RegStatus::Ok);
    // The name and the value hold the characters a line-based format could trip over: spaces, '=',
    // '%', a backslash and a newline.
    EXPECT_EQ(plat::RegSetString(key, "Path with spaces=%", "C:\\a b\n%"), plat::RegStatus::Ok);
    plat::RegCloseKey(key);

    // Names match without regard to case, and the parent of a key exists too.
    ASSERT_EQ(plat::RegCreateKey("SOFTWARE\\game\\graphic setting", &key, &disposition), plat::RegStatus::Ok);
    EXPECT_EQ(disposition, plat::RegDisposition::OpenedExisting);
    plat::RegCloseKey(key);
    ASSERT_EQ(plat::RegOpenKey("software\\GAME", &key), plat::RegStatus::Ok);
    plat::RegCloseKey(key);

    ASSERT_EQ(plat::RegOpenKey("Software\\Game\\Graphic Setting", &key), plat::RegStatus::Ok);
    std::uint32_t value = 0;
    EXPECT_EQ(plat::RegQueryDword(key, "VSYNC", &value), plat::RegStatus::Ok);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(plat::RegQueryDword(key, "Resolution", &value), plat::RegStatus::Missing);
    EXPECT_EQ(plat::RegQueryDword(key, "path with spaces=%", &value), plat::RegStatus::WrongType);

    char text[16];
    // size goes in as the buffer's capacity and comes out as the length needed. The text has 8
    // characters, so with its terminator the answer is 9.
    std::uint32_t size = 4;
    EXPECT_EQ(plat::RegQueryString(key, "path with spaces=%", text, &size), plat::RegStatus::TooSmall);
    EXPECT_EQ(size, 9u);
    size = sizeof text;
    EXPECT_EQ(plat::RegQueryString(key, "path with spaces=%", text, &size), plat::RegStatus::Ok);
    EXPECT_STREQ(text, "C:\\a b\n%");

    // Overwriting keeps the name as first written.
    EXPECT_EQ(plat::RegSetDword(key, "vsync", 0), plat::RegStatus::Ok);
    plat::RegCloseKey(key);
    EXPECT_NE(FileText().find(":Vsync 0\n"), std::string::npos);
    // Finding no lower-case spelling shows that the second write changed the existing entry and
    // did not add another.
    EXPECT_EQ(FileText().find("vsync"), std::string::npos);
}

// The query must give 7 from the rewritten file and not the 1 set through this key. The new text
// ends its lines in \r\n, so that ending has to be accepted as well.
TEST_F(RegistryTest, ChangesMadeBehindAnOpenKeyAreSeen) {
    plat::RegKey* key = nullptr;
    ASSERT_EQ(plat::RegCreateKey("K", &key, nullptr), plat::RegStatus::Ok);
    ASSERT_EQ(plat::RegSetDword(key, "A", 1), plat::RegStatus::Ok);
    // Another program rewrites the store while the key stays open.
    WriteFile("OVT-REGISTRY 1\r\nK :K\r\nD :A 7\r\n");
    std::uint32_t value = 0;
    EXPECT_EQ(plat::RegQueryDword(key, "A", &value), plat::RegStatus::Ok);
    EXPECT_EQ(value, 7u);
    plat::RegCloseKey(key);
}

TEST_F(RegistryTest, DamagedStoreFailsAndIsNeverOverwritten) {
    plat::RegKey* key = nullptr;
    // Made while the store is still sound, so that the queries and sets below fail because of the
    // file and not for want of a key.
    ASSERT_EQ(plat::RegCreateKey("K", &key, nullptr), plat::RegStatus::Ok);
    // 4294967296 is one more than 32 bits hold and must not wrap to 0. A last line without its
    // newline is refused because its 1 could be the start of a longer number.
    const char* damaged[] = {
        "garbage\n",
        "OVT-REGISTRY 1\nD :A 1\n",               // value before any key
        "OVT-REGISTRY 1\nK :K\nD :A 4294967296\n", // beyond 32 bits
        "OVT-REGISTRY 1\nK :K\nD :A 1\nD :a 2\n",  // the same name twice
        "OVT-REGISTRY 1\nK :K\nS :A :bad%Z1\n",    // broken escape
        "OVT-REGISTRY 1\nK :K\nK :k\n",           // the same key twice
        "OVT-REGISTRY 1\nK :K\nD :A 1",            // cut-off last line
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        WriteFile(text);
        std::uint32_t value = 0;
        EXPECT_EQ(plat::RegQueryDword(key, "A", &value), plat::RegStatus::Failed);
        EXPECT_EQ(plat::RegSetDword(key, "A", 5), plat::RegStatus::Failed);
        plat::RegKey* other = nullptr;
        EXPECT_EQ(plat::RegCreateKey("Other", &other, nullptr), plat::RegStatus::Failed);
        // Compared after both a set and a create have failed, so neither may have altered a byte.
        EXPECT_EQ(FileText(), text);
    }
    plat::RegCloseKey(key);
}

// Two programs writing at once (the game and the configuration tool) lose no update.
TEST_F(RegistryTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    constexpr int kEach = 40;
    auto writeAll = [](const char* prefix) {
        plat::RegKey* key = nullptr;
        if (plat::RegCreateKey("Shared", &key, nullptr) != plat::RegStatus::Ok) return false;
        bool ok = true;
        for (int i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            // The call stands before && ok so that later values are still written after one has
            // failed.
            ok = plat::RegSetDword(key, name.c_str(), static_cast<std::uint32_t>(i)) == plat::RegStatus::Ok && ok;
        }
        plat::RegCloseKey(key);
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit keeps the child out of the rest of the test run; otherwise its TearDown would delete
    // the folder while the parent is still writing. Its result travels back as the exit status.
    if (child == 0) _exit(writeAll("child") ? 0 : 1);
    EXPECT_TRUE(writeAll("parent"));
    int status = 0;
    // Waiting first means all 80 values have been written before they are read back.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    plat::RegKey* key = nullptr;
    ASSERT_EQ(plat::RegOpenKey("Shared", &key), plat::RegStatus::Ok);
    for (const char* prefix : {"child", "parent"}) {
        for (int i = 0; i < kEach; ++i) {
            // 99 lies outside the written range of 0 to 39, so a value that was never filled in
            // cannot pass.
            std::uint32_t value = 99;
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(plat::RegQueryDword(key, name.c_str(), &value), plat::RegStatus::Ok) << name;
            EXPECT_EQ(value, static_cast<std::uint32_t>(i));
        }
    }
    plat::RegCloseKey(key);
}

// A plain TEST, because the fixture's path override would hide the default.
TEST(RegistryPath, DefaultLiesUnderTheConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    char path[256];
    ASSERT_TRUE(plat::GetRegistryStorePath(path, sizeof path));
    EXPECT_STREQ(path, "/tmp/cfg/ovt/registry.txt");
    // A variable that was unset is removed again, not left behind as an empty string.
    if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

} // namespace
