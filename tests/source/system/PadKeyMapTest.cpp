/*
 * Tests the key map in memory and as a file: defaults, presets and single bindings first, then
 * which files are accepted and what happens when reading or writing fails. The map is one flat
 * byte array with a pad, a keyboard and a mouse section, each indexed by logical input. The file
 * tests work in a temporary folder and attach the log to a temporary stream, so they can read back
 * what was logged. A rejected file is replaced by the defaults as a whole, never merged with them.
 */
#include "source/system/GameHooks.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// DefaultKeyMap fills a buffer of the caller's, which must already hold kKeyMapSize bytes.
std::vector<std::uint8_t> Defaults() {
    std::vector<std::uint8_t> map(kKeyMapSize);
    DefaultKeyMap(map.data());
    return map;
}

TEST(PadKeyMap, DefaultsPresetsAndBindings) {
    std::vector<std::uint8_t> map = Defaults();
    EXPECT_EQ(GetPadBinding(map.data(), 23), 23);
    EXPECT_EQ(GetKeyboardBinding(map.data(), 0, kPadInputUp), 45);  // X
    EXPECT_EQ(GetKeyboardBinding(map.data(), 0, kPadInputLeftStickUp), 17); // W
    EXPECT_EQ(GetKeyboardBinding(map.data(), 0, kPadInputLeftThumb), kKeyMapNone);
    EXPECT_EQ(GetMouseBinding(map.data(), kPadInputX), 0);
    EXPECT_EQ(GetMouseBinding(map.data(), kPadInputDown), 9);
    // The find functions look the other way, from a physical button or key to the logical input it
    // serves.
    EXPECT_EQ(FindMouseBinding(map.data(), 1), kPadInputY);

    ApplyKeyMapPreset(map.data(), 2);
    EXPECT_EQ(GetKeyboardBinding(map.data(), 0, kPadInputRightStickUp), 145);
    EXPECT_EQ(GetKeyboardBinding(map.data(), 0, kPadInputRightStickDown), 146);
    EXPECT_EQ(FindKeyboardBinding(map.data(), 0, 24), kPadInputRightTrigger);
    EXPECT_TRUE(IsValidKeyMap(map.data()));
    // Preset 4 undoes what preset 2 changed: the whole array must equal the defaults again, not
    // just the keys looked at above.
    ApplyKeyMapPreset(map.data(), 4);
    EXPECT_EQ(map, Defaults());

    // Other keyboard sets, out-of-range inputs and values read and store none.
    EXPECT_EQ(GetKeyboardBinding(map.data(), 1, 0), kKeyMapNone);
    // Mind the argument order: the setter takes the input and then the keyboard set, the getter
    // the set and then the input. This writes to set 1, which is ignored, so input 0 still reads
    // 45.
    SetKeyboardBinding(map.data(), 0, 1, 30);
    EXPECT_EQ(GetBinding(map.data(), 1, 0), 45);
    EXPECT_EQ(GetBinding(map.data(), 0, 24), kKeyMapNone);
    EXPECT_EQ(GetBinding(map.data(), 3, 0), kKeyMapNone);
    // 1000 does not fit in a byte. It is stored as none instead of being cut to 232, which would
    // be a different binding.
    SetBinding(map.data(), 2, 5, 1000);
    EXPECT_EQ(GetMouseBinding(map.data(), 5), kKeyMapNone);
    SetBinding(map.data(), 0, 3, 7);
    EXPECT_EQ(FindPadBinding(map.data(), 7), 3);
    ClearKeyboardMap(map.data(), 0);
    EXPECT_EQ(FindKeyboardBinding(map.data(), 0, 45), kKeyMapNone);
}

TEST(PadKeyMap, OnlyCapturableKeysAreBindable) {
    for (std::uint32_t key : {0u, 1u, 14u, 28u, 58u, 69u, 70u, 88u, 112u, 115u, 121u, 123u, 148u, 183u, 197u, 200u,
                              203u, 205u, 208u, 219u, 255u})
        EXPECT_FALSE(IsBindableKey(key)) << key;
    // 145 and 146 have to stay bindable because preset 2 uses them for the right stick.
    for (std::uint32_t key : {2u, 17u, 57u, 145u, 146u, 157u, 218u}) EXPECT_TRUE(IsBindableKey(key)) << key;
}

class KeyMapFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the X characters in the string itself, so the pattern must be a
        // writable string and holds the real folder name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovt_keymap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        logStream = std::tmpfile();
        ASSERT_NE(logStream, nullptr);
        AttachLogStream(logStream);
    }
    void TearDown() override {
        // The reset detaches the log but does not close the stream, as the tests go on using it
        // after a reset. The fixture owns the stream and closes it here, once the log has let go
        // of it.
        ResetLogFileForNewRun();
        std::fclose(logStream);
        std::system(("rm -rf '" + folder + "'").c_str());
        InstallGameHooks(GameHooks{});
    }
    void Write(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder + kKeyMapFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The flush and rewind are required between writing and reading the same stream. Reading
    // starts at the beginning, so the text covers what was logged so far.
    std::string LogText() {
        std::fflush(logStream);
        std::rewind(logStream);
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, logStream)) text += buffer;
        return text;
    }
    // The buffer starts as 0xAA so that bytes the reader failed to fill would show up in the
    // comparison. ReadKeyMapFile returns true even when it falls back to the defaults.
    std::vector<std::uint8_t> Load() {
        std::vector<std::uint8_t> out(kKeyMapSize, 0xAA);
        EXPECT_TRUE(ReadKeyMapFile(out.data(), folder.c_str(), kKeyMapFileName));
        return out;
    }

    std::string folder;
    std::FILE* logStream = nullptr;
};

TEST_F(KeyMapFile, OnlyA72ByteFileOfValidEntriesIsTaken) {
    // Differs from the defaults in the pad, keyboard and mouse sections, so a comparison shows
    // whether the file was taken or replaced.
    std::vector<std::uint8_t> custom = Defaults();
    custom[0] = 3;                                // pad Up gives Right
    custom[kKeyMapKeyboardOffset + 0] = 146;      // ':' for Up
    custom[kKeyMapMouseOffset + 12] = kKeyMapNone;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool taken;
        bool logged;
    };
    // Each copy gets a single bad entry in one section, which must be enough to refuse the whole
    // file. Pad value 24 is one past the last input, 23.
    std::vector<std::uint8_t> badKey = custom, badMouse = custom, badPad = custom;
    badKey[kKeyMapKeyboardOffset + 3] = 28; // Return is fixed
    badMouse[kKeyMapMouseOffset + 3] = 10;
    badPad[5] = 24;
    std::vector<std::uint8_t> longer = custom;
    longer.push_back(0);
    // The valid row has to stay first: it expects no message, and rewinding the stream does not
    // remove text logged by earlier rows. The zero-filled row has the right length but fails
    // because key 0 is not bindable.
    const std::vector<Case> cases = {
        {"valid", custom, true, false},
        {"71 bytes", std::vector<std::uint8_t>(custom.begin(), custom.end() - 1), false, true},
        {"73 bytes", longer, false, true},
        {"zero-filled", std::vector<std::uint8_t>(kKeyMapSize, 0), false, true},
        {"fixed key", badKey, false, true},
        {"mouse 10", badMouse, false, true},
        {"pad 24", badPad, false, true},
    };
    for (const Case& c : cases) {
        ResetLogFileForNewRun();
        std::rewind(logStream);
        AttachLogStream(logStream);
        Write(c.bytes);
        EXPECT_EQ(Load(), c.taken ? custom : Defaults()) << c.name;
        const std::string log = LogText();
        EXPECT_EQ(log.find("Key map file ignored") != std::string::npos, c.logged) << c.name << ": " << log;
    }
}

TEST_F(KeyMapFile, MissingOrUnreadableFilesGiveTheDefaults) {
    EXPECT_EQ(Load(), Defaults());
    EXPECT_EQ(LogText(), ""); // a first run has no file: nothing to say
    // A folder under the file's name exists but cannot be read as a file. Unlike a missing file,
    // this is logged.
    ASSERT_EQ(mkdir((folder + kKeyMapFileName).c_str(), 0755), 0);
    EXPECT_EQ(Load(), Defaults());
    EXPECT_NE(LogText().find("unreadable"), std::string::npos);
    // A FIFO is refused at once instead of waiting for a writer that never comes.
    ASSERT_EQ(rmdir((folder + kKeyMapFileName).c_str()), 0);
    ASSERT_EQ(mkfifo((folder + kKeyMapFileName).c_str(), 0600), 0);
    ResetLogFileForNewRun();
    std::rewind(logStream);
    AttachLogStream(logStream);
    EXPECT_EQ(Load(), Defaults());
    EXPECT_NE(LogText().find("Key map file ignored (unreadable)"), std::string::npos);
}

// Global because the hook lambda below captures nothing.
bool g_quitAsked = false;

TEST_F(KeyMapFile, WriteCreatesTheFolderAndFailureAsksToQuit) {
    GameHooks hooks{};
    hooks.requestQuit = [] { g_quitAsked = true; };
    InstallGameHooks(hooks);
    g_quitAsked = false;

    std::vector<std::uint8_t> custom = Defaults();
    custom[kKeyMapKeyboardOffset] = 30;
    // Neither a nor b exists yet, so the write has to create both levels.
    const std::string nested = folder + "a/b/";
    ASSERT_TRUE(WriteKeyMapBytes(custom.data(), nested.c_str()));
    std::vector<std::uint8_t> back(kKeyMapSize);
    ASSERT_TRUE(ReadKeyMapFile(back.data(), nested.c_str(), kKeyMapFileName));
    EXPECT_EQ(back, custom);
    EXPECT_FALSE(g_quitAsked);

    // The path below treats this plain file as a folder, so creating the folder must fail.
    Write({1, 2, 3}); // a file where the folder should be
    const std::string blocked = folder + kKeyMapFileName + "/";
    EXPECT_FALSE(WriteKeyMapBytes(custom.data(), blocked.c_str()));
    EXPECT_TRUE(g_quitAsked);
    // The whole log is compared, which also shows that the successful write above logged nothing.
    EXPECT_EQ(LogText(), "Open Save File Write Failed\nthe save folder cannot be written\n");
    EXPECT_FALSE(WriteKeyMapBytes(custom.data(), ""));
}

} // namespace
