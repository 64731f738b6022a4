// The configuration tool's choices reach the game: the tool, driven through its own
// dialog on the headless view, changes one choice over a settings store that holds the
// smallest resolution and the defaults, and saves with OK; the program then starts
// headless on that store and runs into the new adventure's twins, where its log shows
// the choice applied: the back buffer the display took and its window mode, the shadow
// setting the shadow render system was set up at, the option flags the post-effect
// packages were bound with, the screen-space reflections traced (drawn by OpenGL; the
// other rows record only, on the null device), and the language whose texts were loaded.
#include "config/ConfigDialog.h"
#include "config/ConfigSettings.h"
#include "config/HeadlessDialogView.h"
#include "config/UiText.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/WindowHeadless.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/program/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The tool's controls the rows use.
constexpr std::uint16_t kWindowedRadio = 1066;
constexpr std::uint16_t kShadowOffRadio = 1057;
constexpr std::uint16_t kLightShaftOffRadio = 1074;
constexpr std::uint16_t kReflectionOffRadio = 1065;
constexpr std::uint32_t kHighPreset = 2;
constexpr std::uint32_t kGerman = 2;

using programrun::RunProgram;
using programrun::ReadText;

class SettingsToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(OVT_SCRATCH_DIR, 0755);
        char pattern[] = OVT_SCRATCH_DIR "/settings-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        data = scratch + "/data";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((scratch + "/run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((scratch + "/config").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((scratch + "/config/ovt").c_str(), 0755), 0);
        store = scratch + "/config/ovt/registry.txt";
        // The tool on the store the game reads, on a 1920 x 1080 screen, the user's
        // language English (the defaults the rows change from).
        plat::SetRegistryStorePath(store.c_str());
        plat::SetRuntimeDirectory((scratch + "/run").c_str());
        plat::UseHeadlessWindows();
        plat::HeadlessSetScreenSize(1920, 1080);
        plat::SetUserDefaultLanguageOverride(plat::kLanguageEnglishUs);
        PrepareToolSettings();
        ASSERT_TRUE(LoadUiTextTables());
    }
    void TearDown() override {
        UnloadUiTextTables();
        plat::SetUserDefaultLanguageOverride(0);
        plat::SetRuntimeDirectory(nullptr);
        plat::SetRegistryStorePath(nullptr);
        if (!HasFailure()) std::system(("rm -rf '" + scratch + "'").c_str());
    }
    void Generate() {
        const std::string shared = datagentest::SharedGeneratedData();
        std::string error;
        if (!shared.empty()) ASSERT_TRUE(datagentest::CopyDataFolder(shared, data, error)) << error;
        else ASSERT_EQ(RunProgram({OVT_DATAGEN_PATH, std::string(OVT_SOURCE_DIR) + "/tools/datagen/data", data}, {}, scratch), 0);
    }
    // The game's log of a run into the new adventure's twins on the store as it stands,
    // drawn by OpenGL or recorded only (`gpu` "null").
    std::string RunToTheTwins(const std::string& gpu, int& status) {
        std::system(("rm -rf '" + scratch + "/Documents'").c_str());
        const std::string script = scratch + "/twins.txt";
        std::ofstream(script) << "wait Title : shown\n150 key return tap\nwait Adventure Diary : shown\n180 key return tap\n"
                                 "270 key return tap\nwait the twins are spawned\n60 quit\n";
        status = RunProgram({OVT_PROGRAM_PATH},
                            {"HOME=" + scratch, "XDG_CONFIG_HOME=" + scratch + "/config", "XDG_RUNTIME_DIR=" + scratch + "/run",
                             "OVT_HEADLESS=1", "OVT_HEADLESS_FRAMES=6000", "OVT_GPU=" + gpu, "OVT_INPUT_SCRIPT=" + script},
                            data);
        return ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    }
    // The store holding the smallest resolution alone, then the tool opened on it, changed
    // by `change` and closed with OK, which saves both pages.
    void SaveThroughTheTool(const std::function<void(HeadlessDialogView&)>& change) {
        std::ofstream(store) << "OVT-REGISTRY 1\nK :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\nD :Resolution 0\n";
        HeadlessDialogView view;
        CConfig_Dlg dialog(view);
        dialog.OnInitDialog();
        change(view);
        view.ClickButton(ConfigIds::kOk);
        ASSERT_TRUE(view.IsClosed());
        ASSERT_TRUE(view.Messages().empty()) << "the tool did not save";
    }

    std::string scratch, data, store;
};

} // namespace

TEST_F(SettingsToolRun, EachChoiceTheToolSavesIsAppliedByTheGameAtItsStart) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    // Each row is one change made in the tool; `shown` is the game's line of it, and
    // `before` the same line in the run of the defaults, which must not show it. The
    // reflections are only seen drawn: their row runs on OpenGL.
    const struct {
        const char* choice;
        const char* gpu;
        std::function<void(HeadlessDialogView&)> change;
        const char* shown;
        const char* before;
    } rows[] = {
        {"resolution", "null",
         [](HeadlessDialogView& view) { view.ChooseListItem(kGamePage, ConfigIds::kResolutionList, 2); },
         "Display : back buffer 1024 x 576, full screen\n", "Display : back buffer 640 x 360, full screen\n"},
        {"window mode", "null", [](HeadlessDialogView& view) { view.ClickRadio(kGamePage, kWindowedRadio); },
         "Display : back buffer 640 x 360, windowed\n", "Display : back buffer 640 x 360, full screen\n"},
        // The medium preset's shadows are its low ones (setting 2, maps of 1024).
        {"shadows", "null",
         [](HeadlessDialogView& view) {
             view.ClickTab(1);
             view.ClickRadio(kGraphicsPage, kShadowOffRadio);
         },
         "Shadow Render System : set up at shadow setting 3 \\(cascade maps of 2048 x 2048, cleared, no casters drawn\\)\n",
         "Shadow Render System : set up at shadow setting 2 \\(cascade maps of 1024 x 1024, casters drawn\\)\n"},
        // The tool's light-shaft choice, and the high preset, which also turns off depth
        // of field and FXAA (they have no control of their own).
        {"light shafts", "null",
         [](HeadlessDialogView& view) {
             view.ClickTab(1);
             view.ClickRadio(kGraphicsPage, kLightShaftOffRadio);
         },
         "blur-weight textures \\(depth of field on, FXAA on, light shafts off\\)\n",
         "blur-weight textures \\(depth of field on, FXAA on, light shafts on\\)\n"},
        {"high preset", "null",
         [](HeadlessDialogView& view) {
             view.ClickTab(1);
             view.ChooseListItem(kGraphicsPage, ConfigIds::kPresetList, kHighPreset);
         },
         "blur-weight textures \\(depth of field off, FXAA off, light shafts off\\)\n",
         "blur-weight textures \\(depth of field on, FXAA on, light shafts on\\)\n"},
        {"reflections", "gl",
         [](HeadlessDialogView& view) {
             view.ClickTab(1);
             view.ClickRadio(kGraphicsPage, kReflectionOffRadio);
         },
         "screen space: 0 reflection traces, 0 merges, ", "screen space: [1-9][0-9]* reflection traces, [1-9][0-9]* merges, "},
        {"language", "null",
         [](HeadlessDialogView& view) { view.ChooseListItem(kGamePage, ConfigIds::kLanguageList, kGerman); },
         "Game Text : language 2 texts loaded ", "Game Text : language 0 texts loaded "},
    };

    // The defaults, saved by the tool unchanged, show every row's `before` on its device.
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheTool([](HeadlessDialogView&) {}));
    bool drawn = true;
    for (const char* gpu : {"null", "gl"}) {
        int status = 0;
        const std::string log = RunToTheTwins(gpu, status);
        ASSERT_EQ(status, 0) << log;
        ASSERT_NE(log.find("the twins are spawned"), std::string::npos) << log;
        if (std::string(gpu) == "gl" && log.find("Create Graphics Device : OpenGL") == std::string::npos) {
            if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context: " << log;
            drawn = false;
            continue;
        }
        for (const auto& row : rows) {
            if (std::string(row.gpu) != gpu) continue;
            EXPECT_TRUE(std::regex_search(log, std::regex(row.before))) << row.choice << "\n" << log;
        }
    }

    for (const auto& row : rows) {
        SCOPED_TRACE(row.choice);
        if (std::string(row.gpu) == "gl" && !drawn) continue; // no OpenGL 4.5 context here
        ASSERT_NO_FATAL_FAILURE(SaveThroughTheTool(row.change));
        int status = 0;
        const std::string log = RunToTheTwins(row.gpu, status);
        EXPECT_EQ(status, 0) << log;
        ASSERT_NE(log.find("the twins are spawned"), std::string::npos) << log;
        EXPECT_TRUE(std::regex_search(log, std::regex(row.shown))) << log;
        EXPECT_FALSE(std::regex_search(log, std::regex(row.before))) << log;
    }
}
