/*
 * Checks how settings travel between the registry store, the record in GameSettings and the values
 * derived from it, such as the frame step and the drawing scales. A typical test stores values,
 * calls LoadAllSettings or SaveAllSettings, then compares the record, the store and the exact log
 * lines. The log comparisons fix the order of reads and writes, so reordering settings breaks
 * them. SetUp supplies a 1920 x 1080 screen and an English system, hence the fallbacks of
 * resolution 6 and language 0 unless a test changes them.
 */
#include "SettingsFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using Lines = std::vector<std::string>;

// The layer value is named after the current directory, so that directory must stay the same
// between storing and reading. In /work the name is /work\OVT.exe.
std::string LayerValueName() {
    char folder[512];
    EXPECT_NE(getcwd(folder, sizeof folder), nullptr);
    return std::string(folder) + "\\OVT.exe";
}

// Different markers for a missing key and a missing value let a failed comparison show which of
// the two was absent.
std::string StoredLayer() {
    plat::RegKey* key = nullptr;
    if (plat::RegOpenKey("Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", &key) !=
        plat::RegStatus::Ok)
        return "<missing key>";
    char text[64];
    // Passed in as the buffer's capacity, and by pointer so that the query can change it.
    std::uint32_t size = sizeof text;
    const plat::RegStatus status = plat::RegQueryString(key, LayerValueName().c_str(), text, &size);
    plat::RegCloseKey(key);
    return status == plat::RegStatus::Ok ? text : "<missing>";
}

// Creates the key if needed, so a test can plant a layer text before the first load.
void StoreLayer(const char* text) {
    plat::RegKey* key = nullptr;
    ASSERT_EQ(plat::RegCreateKey("Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", &key,
                                 nullptr),
              plat::RegStatus::Ok);
    ASSERT_EQ(plat::RegSetString(key, LayerValueName().c_str(), text), plat::RegStatus::Ok);
    plat::RegCloseKey(key);
}

using SettingsTest = SettingsFixture;

TEST_F(SettingsTest, EmptyRegistryWritesTheReadDefaultsThenASecondRunOnlyReads) {
    plat::SetUserDefaultLanguageOverride(0x0407); // German
    LoadAllSettings(&GameSettings(), true);
    // Once the first write has made the "Graphic Setting" key, later reads open it and
    // log the failed query with 0 before writing their default.
    const Lines first = {
        "Set Reg Value Resolution : 6",
        "Get Reg Value WindowMode : 0", "Set Reg Value WindowMode : 0",
        "Get Reg Value Vsync : 0",      "Set Reg Value Vsync : 0",
        "Get Reg Value Language : 0",   "Set Reg Value Language : 2",
        "Get Reg Value Filter : 0",     "Set Reg Value Filter : 1",
        "Get Reg Value Setting : 0",    "Set Reg Value Setting : 1",
        "Get Reg Value MovieMode : 0",  "Set Reg Value MovieMode : 0",
        "Set Reg Value PadDecide : 0", // "Game Setting" does not exist yet
        "Get Reg Value WarningAnnounce : 0", "Set Reg Value WarningAnnounce : 0",
        "Windows 7 Compatible Mode OFF",
    };
    // Comparing whole lists checks order and absence as well as content: an extra read or a
    // repeated write fails here.
    EXPECT_EQ(LogLines(), first);
    // The thirteen custom values are neither read nor written under a preset.
    EXPECT_EQ(Stored("Shadow"), -1);
    EXPECT_EQ(Stored("PadDecide", "Game Setting"), 0);
    EXPECT_EQ(StoredLayer(), "");
    EXPECT_EQ(GameSettings().Get(SettingId::Shadow), 2u); // preset 1
    EXPECT_EQ(GetTextLanguage(), 2u);
    EXPECT_EQ(GetFrameStep(), 1u);

    // The store survives NewRun, so the values written by the first load are found now. Language
    // is read as 2 and no Set line may appear.
    NewRun();
    LoadAllSettings(&GameSettings(), true);
    const Lines second = {
        "Get Reg Value Resolution : 6", "Get Reg Value WindowMode : 0", "Get Reg Value Vsync : 0",
        "Get Reg Value Language : 2",   "Get Reg Value Filter : 1",     "Get Reg Value Setting : 1",
        "Get Reg Value MovieMode : 0",  "Get Reg Value PadDecide : 0",  "Get Reg Value WarningAnnounce : 0",
        "Windows 7 Compatible Mode OFF",
    };
    EXPECT_EQ(LogLines(), second);
}

TEST_F(SettingsTest, AMissingValueUnderAnExistingKeyLogsZeroThenItsDefault) {
    // Storing one value creates the key. The Resolution query can then open it, fails to find its
    // value and logs 0 before the screen fit of 6 is written.
    Store("Filter", 2);
    LoadAllSettings(&GameSettings(), true);
    const Lines lines = LogLines();
    // Stops the test before the two lines are indexed if the log is shorter.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Get Reg Value Resolution : 0");
    EXPECT_EQ(lines[1], "Set Reg Value Resolution : 6");
}

// One load scenario. An empty list checks nothing, so a row names just the values it is about. The
// stored and kept lists reach only the "Graphic Setting" key; PadDecide lives under "Game Setting"
// and is checked through the record instead.
struct LoadCase {
    const char* name;
    std::uint32_t screenWidth, screenHeight;
    std::uint16_t systemLanguage;
    std::vector<std::pair<const char*, std::uint32_t>> stored; // Graphic Setting values
    std::vector<std::pair<SettingId, std::uint32_t>> expected; // record after loading
    std::vector<std::pair<const char*, long>> keptInRegistry;  // stored values after loading
};

TEST_F(SettingsTest, LoadEdgeTable) {
    // The record and the store can disagree after a load. In the custom case Shadow is stored as
    // 9, beyond its maximum of 3, so the record gets 1 while the store keeps 9; Fog is missing, so
    // its default 1 goes to both. Under preset 1 the stored Shadow 0 is passed over, and the
    // record gets the preset's 2.
    const LoadCase cases[] = {
        {"preset 1 ignores stored custom values", 1920, 1080, 0x0409,
         {{"Setting", 1}, {"Texture", 2}, {"Shadow", 0}, {"Filter", 3}},
         {{SettingId::Texture, 0}, {SettingId::Shadow, 2}, {SettingId::Filter, 1}},
         {{"Texture", 2}, {"Shadow", 0}}},
        {"preset 2 replaces the stored filter", 1920, 1080, 0x0409,
         {{"Setting", 2}, {"Filter", 3}},
         {{SettingId::Filter, 2}, {SettingId::RLR, 3}, {SettingId::Setting, 2}}, {}},
        {"custom preset reads each value, out of range gives its default", 1920, 1080, 0x0409,
         {{"Setting", 3}, {"Shadow", 9}, {"HBAO", 3}, {"Texture", 0}},
         {{SettingId::Setting, 3}, {SettingId::Shadow, 1}, {SettingId::HBAO, 3}, {SettingId::Texture, 0},
          {SettingId::Fog, 1}},
         {{"Shadow", 9}, {"Fog", 1}}},
        {"out-of-range resolution uses the screen fit and is kept", 1920, 1080, 0x0409,
         {{"Resolution", 9}}, {{SettingId::Resolution, 6}}, {{"Resolution", 9}}},
        {"1366 x 768 fits 1360 x 765", 1366, 768, 0x0409, {}, {{SettingId::Resolution, 4}}, {{"Resolution", 4}}},
        {"a screen below 640 x 360 gives index 0", 600, 300, 0x0409, {}, {{SettingId::Resolution, 0}}, {}},
        {"Vsync 2 gives 20 frames per second", 1920, 1080, 0x0409, {{"Vsync", 2}}, {{SettingId::Vsync, 2}}, {}},
        {"language 7 on a German system", 1920, 1080, 0x0407, {{"Language", 7}},
         {{SettingId::Language, 2}, {SettingId::PadDecide, 0}}, {{"Language", 7}}},
        {"Simplified Chinese system", 1920, 1080, 0x0804, {},
         {{SettingId::Language, 6}, {SettingId::PadDecide, 1}}, {{"Language", 6}}},
        {"Korean system", 1920, 1080, 0x0412, {}, {{SettingId::Language, 4}, {SettingId::PadDecide, 1}}, {}},
        {"Japanese system falls back to English", 1920, 1080, 0x0411, {}, {{SettingId::Language, 0}}, {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store and a new folder, otherwise values written by the case
        // before would be read back as stored ones.
        TearDown();
        SetUp();
        // Screen and language follow SetUp because SetUp puts its own values there, and precede
        // the load because the load derives its defaults from them.
        SetPrimaryScreenMetrics(c.screenWidth, c.screenHeight);
        plat::SetUserDefaultLanguageOverride(c.systemLanguage);
        for (const auto& [name, value] : c.stored) Store(name, value);
        LoadAllSettings(&GameSettings(), true);
        for (const auto& [id, value] : c.expected) EXPECT_EQ(GameSettings().Get(id), value) << SettingName(id);
        for (const auto& [name, value] : c.keptInRegistry) EXPECT_EQ(Stored(name), value) << name;
    }
    // This sees the last case, which stores no Vsync. The frame step of 3 from the Vsync 2 case
    // was undone when the fixture was set up again.
    EXPECT_EQ(GetFrameStep(), 1u);
}

// The frame step is the Vsync value plus one: 0 gives 1, 1 gives 2 and 2 gives 3, or 60, 30 and 20
// frames per second on a 60 Hz basis.
TEST_F(SettingsTest, VsyncDrivesTheFrameStepAtLoadAndLater) {
    Store("Vsync", 2);
    LoadAllSettings(&GameSettings(), true);
    EXPECT_EQ(GetFrameStep(), 3u);
    SetVsyncSetting(1);
    EXPECT_EQ(GetFrameStep(), 2u);
    // Setting the record directly moves the frame step too, so callers need not go through
    // SetVsyncSetting.
    GameSettings().Set(SettingId::Vsync, 0);
    EXPECT_EQ(GetFrameStep(), 1u);
    SetVsyncSetting(3); // ignored
    EXPECT_EQ(GameSettings().Get(SettingId::Vsync), 0u);
    // Changes the frame step behind the setting's back. ReapplyVsyncSetting then derives it from
    // the record again, and Vsync 0 brings it back to 1.
    SetFrameStep(3);
    ReapplyVsyncSetting();
    EXPECT_EQ(GetFrameStep(), 1u);

    // Without start values the four start-only settings are not even read.
    NewRun();
    // The stored 1 differs from the record's default of 0, so a load that wrongly read it would
    // show in the record as well as in the log.
    Store("Vsync", 1);
    LoadAllSettings(&GameSettings(), false);
    EXPECT_EQ(GameSettings().Get(SettingId::Vsync), 0u);
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Vsync"), std::string::npos) << line;
}

// A save writes the record, not what was stored before. Loading turned Resolution 9 into 6, and
// preset 1 turned Shadow 0 into 2, so saving replaces both stored numbers.
TEST_F(SettingsTest, SaveWritesAllTwentyTwoInOrderAndRepairsStoredValues) {
    Store("Resolution", 9);
    Store("Setting", 1);
    Store("Shadow", 0);
    LoadAllSettings(&GameSettings(), true);
    // Drops the lines of the load, leaving the save's own lines to be counted.
    ResetLogFileForNewRun();
    SaveAllSettings(&GameSettings());
    const Lines lines = LogLines();
    // The save order is not the load order: Filter comes second here, while a load reads
    // WindowMode and Vsync before it.
    const char* order[] = {"Resolution", "Filter",     "Setting",    "Character", "Fog",      "LOD",
                           "Texture",    "Shadow",     "Shader",     "MovieMode", "WindowMode", "Vsync",
                           "Language",   "LightShaft", "MotionBlur", "DOF",       "FXAA",     "RLR",
                           "HBAO",       "PARTICLE",   "PadDecide",  "WarningAnnounce"};
    // Must hold before the loop indexes 22 lines. It also shows that the save logs one line per
    // setting and nothing else.
    ASSERT_EQ(lines.size(), 22u);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that leaves the value open.
    for (std::size_t i = 0; i < 22; ++i) EXPECT_EQ(lines[i].rfind(std::string("Set Reg Value ") + order[i] + " : ", 0), 0u) << lines[i];
    EXPECT_EQ(Stored("Resolution"), 6);
    EXPECT_EQ(Stored("Shadow"), 2);
    EXPECT_EQ(Stored("WarningAnnounce", "Game Setting"), 0);

    SaveResolutionSetting(8); // beyond the table: the screen fit
    SaveLanguageSetting(9);   // beyond the range: the system language
    EXPECT_EQ(Stored("Resolution"), 6);
    EXPECT_EQ(Stored("Language"), 0);
}

// Shadow accepts 0 to 3. Neither 4 nor the wrapped -1, which is 4294967295, may change the 3
// already set.
TEST_F(SettingsTest, SettersKeepTheirRangesAndPresetsApply) {
    CSystemSettings& settings = GameSettings();
    settings.Set(SettingId::Shadow, 3);
    settings.Set(SettingId::Shadow, 4);
    settings.Set(SettingId::Shadow, static_cast<std::uint32_t>(-1));
    EXPECT_EQ(settings.Get(SettingId::Shadow), 3u);
    settings.Set(SettingId::Setting, 0); // stores the number only
    EXPECT_EQ(settings.Get(SettingId::Shadow), 3u);

    // Unlike setting the number alone, applying preset 0 rewrites the values under it, and Shadow
    // drops from 3 to 0.
    ApplyGraphicsPreset(0);
    EXPECT_EQ(settings.Get(SettingId::Shadow), 0u);
    ApplyGraphicsPreset(3); // custom changes nothing but the preset number
    EXPECT_EQ(settings.Get(SettingId::Setting), 3u);
    EXPECT_EQ(settings.Get(SettingId::Shadow), 0u);
    // An unknown preset number falls back to preset 1, whose Shadow 2 and Texture 0 match the load
    // table above.
    ApplyGraphicsPreset(7);
    EXPECT_EQ(settings.Get(SettingId::Setting), 1u);
    EXPECT_EQ(settings.Get(SettingId::Shadow), 2u);
    EXPECT_EQ(settings.Get(SettingId::Texture), 0u);

    EXPECT_EQ(GetResolutionWidth(), 1920u);
    EXPECT_EQ(GetResolutionWidthOf(3), 1280u);
    EXPECT_EQ(GetResolutionHeightOf(4), 765u);
    // Index 7 still gives a usable size, 1280 x 720, instead of zeros.
    EXPECT_EQ(GetResolutionWidthOf(7), 1280u);
    EXPECT_EQ(GetResolutionHeightOf(7), 720u);

    // Pairs a setting with the getter derived from it; values is indexed by the setting's number,
    // so Fog 1 must give 0.8.
    struct Scale {
        SettingId id;
        float (*get)();
        float values[4];
    } scales[] = {
        {SettingId::Fog, GetDrawDistanceScale, {1.0f, 0.8f, 0.5f, 1.0f}},
        {SettingId::LOD, GetLodScale, {2.0f, 1.0f, 0.5f, 1.0f}},
        {SettingId::Shadow, GetShadowScale, {1.0f, 0.5f, 0.5f, 1.0f}},
        {SettingId::Shader, GetShaderScale, {1.0f, 0.5f, 0.0f, 1.0f}},
        {SettingId::PARTICLE, GetParticleScale, {1.0f, 0.5f, 0.25f, 1.0f}},
    };
    for (const Scale& s : scales) {
        // The upper bound comes from the setting's own maximum, so a fourth entry counts only
        // where 3 is allowed, as for Shadow. A maximum above 3 would need a longer values array.
        for (std::uint32_t v = 0; v <= SettingMaximum(s.id); ++v) {
            settings.Set(s.id, v);
            EXPECT_EQ(s.get(), s.values[v]) << SettingName(s.id) << " " << v;
        }
    }
    // The setting runs opposite to its getter: 1 switches movies off.
    settings.Set(SettingId::MovieMode, 1);
    EXPECT_FALSE(AreMoviesEnabled());
}

// Sizes are sorted by shape: 16:9 gives 0, 4:3 gives 1, 5:4 gives 2, 5:3 gives 3 and 16:10 gives
// 4. A square matches none and gives 0, as does 0 x 0, which must not lead to a division by zero.
TEST(SettingsAspect, ClassifyAspectRatio) {
    struct Case {
        std::uint32_t width, height, expected;
    } cases[] = {{1920, 1080, 0}, {1024, 768, 1}, {1280, 1024, 2}, {1280, 768, 3},
                 {1920, 1200, 4}, {1000, 1000, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyAspectRatio(c.width, c.height), c.expected) << c.width;
}

TEST_F(SettingsTest, RegistryValidityFollowsThePreset) {
    EXPECT_FALSE(AreRegistrySettingsValid()); // missing
    Store("Setting", 4);
    EXPECT_FALSE(AreRegistrySettingsValid());
    // Preset 2 is valid by itself; the custom values are required only once Setting is 3.
    Store("Setting", 2);
    EXPECT_TRUE(AreRegistrySettingsValid());
    Store("Setting", 3);
    EXPECT_FALSE(AreRegistrySettingsValid()); // custom values missing
    // The number 1 lies within the range of all thirteen custom values, so the check passes as
    // soon as none is missing.
    for (const char* name : {"Character", "Fog", "LOD", "Texture", "Shadow", "Shader", "LightShaft", "MotionBlur",
                             "DOF", "FXAA", "RLR", "HBAO", "PARTICLE"})
        Store(name, 1);
    EXPECT_TRUE(AreRegistrySettingsValid());
    // LightShaft ends at 1, so this single value makes the whole set invalid.
    Store("LightShaft", 2);
    EXPECT_FALSE(AreRegistrySettingsValid());
    EXPECT_EQ(Stored("Character"), 1); // nothing was written
    EXPECT_EQ(Stored("LightShaft"), 2);
}

// A damaged store gives this run its defaults, says so once, and is left as it is
// for repair. A FIFO under its name is refused without waiting for a writer.
TEST_F(SettingsTest, DamagedStoreIsReadAsDefaultsAndNeverWritten) {
    const std::string store = folder + "/registry.txt";
    const std::string damaged = "OVT-REGISTRY 1\nK :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\nD :Vsync two\n";
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "damaged text");
        // Clears what the previous round left; mkfifo fails if the name already exists.
        std::remove(store.c_str());
        if (fifo) ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
        else std::ofstream(store, std::ios::binary) << damaged;
        NewRun();
        plat::SetUserDefaultLanguageOverride(0x040C); // French
        LoadAllSettings(&GameSettings(), true);
        EXPECT_EQ(GameSettings().Get(SettingId::Resolution), 6u);
        EXPECT_EQ(GetTextLanguage(), 1u);
        EXPECT_EQ(GameSettings().Get(SettingId::Vsync), 0u);
        // The refused write has to be reported to the caller, although it adds no log line.
        EXPECT_FALSE(WriteRegistryValue("Vsync", "Graphic Setting", 1));
        SaveAllSettings(&GameSettings());
        // No write got as far as a line of its own.
        EXPECT_EQ(LogLines(), (Lines{"Settings store ignored (" + store + " damaged or unreadable): defaults in use",
                                     "Windows 7 Compatible Mode OFF"}));
        struct stat info {};
        // lstat looks at the entry without opening it. A save that replaced the FIFO by a regular
        // file would be caught here.
        ASSERT_EQ(lstat(store.c_str(), &info), 0);
        if (fifo) {
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            // Opening the FIFO for reading would block, as nothing writes to it, so the content
            // check is for the text file alone.
            continue;
        }
        std::ifstream in(store, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), damaged);
    }
}

// Every change to a store that cannot be written is lost: the log says so once, not
// once a value, and again after a write went through in between.
TEST_F(SettingsTest, AStoreThatCannotBeWrittenSaysOnceTheSettingsWillNotBeKept) {
    const std::string writable = folder + "/registry.txt";
    // Permissions do not stop root, so the store's folder is one nobody can make.
    const std::string unwritable = "/proc/self/ovt-settings/registry.txt";
    const std::string said = "Settings store " + unwritable + " cannot be written: the settings will not be kept";
    // Counts whole-line matches in the log so far. The log is not reset after NewRun, so the final
    // count of 2 includes the earlier message.
    const auto saidCount = [&] {
        const Lines lines = LogLines();
        return std::count(lines.begin(), lines.end(), said);
    };
    ASSERT_TRUE(WriteRegistryValue("Vsync", "Graphic Setting", 1));
    plat::SetRegistryStorePath(unwritable.c_str());
    NewRun();
    LoadAllSettings(&GameSettings(), true);
    GameSettings().Set(SettingId::Fog, 0);
    SaveAllSettings(&GameSettings());
    // The load tries to write its defaults and the save tries to write the record, yet all those
    // failures share one message.
    EXPECT_EQ(saidCount(), 1);
    EXPECT_EQ(GameSettings().Get(SettingId::Fog), 0u) << "this run keeps the change";
    // A store that does not exist yet is not a damaged one, so the other message must stay away.
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Settings store ignored"), std::string::npos);

    plat::SetRegistryStorePath(writable.c_str());
    // This success is what allows the message again; the next failed write then raises the count
    // from 1 to 2.
    EXPECT_TRUE(WriteRegistryValue("Vsync", "Graphic Setting", 2));
    plat::SetRegistryStorePath(unwritable.c_str());
    EXPECT_FALSE(WriteRegistryValue("Vsync", "Graphic Setting", 0));
    EXPECT_EQ(saidCount(), 2);
}

// The result is inverted: 0 means compatibility is on. Extra words or another letter case give 1,
// and reading must leave the stored text as it is.
TEST_F(SettingsTest, OnlyTheExactLayerTextTurnsCompatibilityOn) {
    const struct {
        const char* stored;
        std::uint32_t expected;
    } cases[] = {{"WIN7RTM", 0}, {"WIN7RTM HIGHDPIAWARE", 1}, {"", 1}, {"win7rtm", 1}};
    for (const auto& c : cases) {
        StoreLayer(c.stored);
        EXPECT_EQ(ReadCompatLayerSetting(), c.expected) << c.stored;
        EXPECT_EQ(StoredLayer(), c.stored);
    }
    // Passing false, the 0 of that same scale, stores the exact text, so the following load
    // reports the mode as ON.
    EXPECT_EQ(WriteCompatLayerValue(false), 0);
    EXPECT_EQ(StoredLayer(), "WIN7RTM");
    ResetLogFileForNewRun();
    LoadAllSettings(&GameSettings(), true);
    EXPECT_EQ(LogLines().back(), "Windows 7 Compatible Mode ON");
}

} // namespace
