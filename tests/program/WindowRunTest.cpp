// The program on freshly generated data, played by a script in a real window and
// headless: the generated play-through in an SDL2 window on a virtual X server
// (xvfb-run), drawn by OpenGL through the window, to the battle's result, its captures
// from the diary on against the same golden images as the headless run's (2 a channel,
// at most 64 pixels beyond), ended by the window's close; window runs closed once the
// battle loaded; a pad's start press, alone, leaving the title of a headless run; the
// graphics settings' resolution changed from the diary; and the signals that end a
// headless run.
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/ResultPage.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kGoldens = std::string(OVT_SOURCE_DIR) + "/tests/program/goldens";

using programrun::RunProgram;
using programrun::SpawnProgram;
using programrun::WaitProgram;

// A run whose script waits for a line that never comes (a fight lost, a screen that
// never opens) would hold the suite until its own time limit: after `seconds` the
// program's process group is ended and -2 answered, so the test fails with the log.
int RunProgramWithin(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
                     int seconds) {
    const pid_t pid = SpawnProgram(args, env, folder, true);
    if (pid < 0) return -1;
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        usleep(100000);
    }
    kill(-pid, SIGTERM);
    for (int tenth = 0; tenth < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++tenth) usleep(100000);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

using programrun::ReadText;

// Waits (at most `seconds`) until the file holds the text.
bool WaitForText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ReadText(path).find(text) != std::string::npos) return true;
        usleep(100000);
    }
    return false;
}

// The generated play-through up to and including the line that awaits `last`, then `tail`.
std::string ScriptUpTo(const std::string& script, const std::string& last, const std::string& tail) {
    const std::size_t at = script.find("wait " + last);
    if (at == std::string::npos) return std::string();
    return script.substr(0, script.find('\n', at) + 1) + tail;
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Checks each text is in the log, each after the one before.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& steps) {
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "not reached in order: " << step << "\n" << log;
        at = found + 1;
    }
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(OVT_SCRATCH_DIR, 0755);
        char pattern[] = OVT_SCRATCH_DIR "/window-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        data = scratch + "/data";
        folder = scratch + "/Documents/Brenmoor/Orvanthe";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((scratch + "/run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((scratch + "/config").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((scratch + "/config/ovt").c_str(), 0755), 0);
    }
    void TearDown() override {
        if (!HasFailure()) std::system(("rm -rf '" + scratch + "'").c_str());
    }
    // The smallest resolution (index 0, 640 x 360) and the window mode given.
    void WriteSettings(int windowMode) {
        std::ofstream registry(scratch + "/config/ovt/registry.txt");
        registry << "OVT-REGISTRY 1\nK :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\nD :Resolution 0\nD :WindowMode "
                 << windowMode << "\n";
    }
    // The test run's generated data copied in, or generated here when run by itself.
    void Generate() {
        const std::string shared = datagentest::SharedGeneratedData();
        std::string error;
        if (!shared.empty()) ASSERT_TRUE(datagentest::CopyDataFolder(shared, data, error)) << error;
        else ASSERT_EQ(RunProgram({OVT_DATAGEN_PATH, std::string(OVT_SOURCE_DIR) + "/tools/datagen/data", data}, {}, scratch), 0);
    }
    std::vector<std::string> Environment(const std::string& script) const {
        return {"HOME=" + scratch, "XDG_CONFIG_HOME=" + scratch + "/config", "XDG_RUNTIME_DIR=" + scratch + "/run",
                "OVT_INPUT_SCRIPT=" + script, programrun::kDrawInterval};
    }
    // A run in the window. A headless request in the caller's environment would keep the
    // window away. The GL driver frees its one-time allocations only while loaded, and a
    // window's display unloads it when it closes; the desktop bus SDL opens keeps its own.
    // What the program leaks is checked by the headless play-through, which runs the same
    // code apart from the window.
    std::vector<std::string> WindowEnvironment(const std::string& script) const {
        std::vector<std::string> env = Environment(script);
        env.push_back("OVT_HEADLESS=0");
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
        return env;
    }

    std::string scratch, data, folder;
};

TEST_F(ProgramRun, ThePlayThroughPlaysInAWindowUnderAVirtualXServerToTheResult) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "xvfb-run is not installed (scripts/deps installs it)";
        GTEST_SKIP() << "xvfb-run is not installed: the window run needs a virtual X server (scripts/deps installs it)";
    }
    Generate();
    WriteSettings(1);
    // The run ends as a player ends it: the window's close, yes to the quit question,
    // with the battle and the camp loaded, a second after the result's picture. What the
    // window checks ends there; the result's later pages, the church's visit and save, the
    // camp field's camera turns and its memory readings run the same code apart from the
    // window and are checked by the headless play-through, and playing them here took
    // two thirds of the run.
    // The fight's pictures are the headless play-through's to compare: here it is drawn one
    // step in sixteen from its first picture on (a capture's step is drawn all the same),
    // and the result's page as the run draws it.
    std::string script = ReadText(data + "/playthrough.txt");
    const std::string capture = "90 capture result\n", start = "capture battle_start at world step 8\n",
                      page = "wait Battle Result : page\n";
    const std::size_t result = script.find(capture), fight = script.find(start), shown = script.find(page);
    ASSERT_NE(result, std::string::npos);
    ASSERT_NE(fight, std::string::npos);
    ASSERT_TRUE(shown != std::string::npos && fight < shown && shown < result);
    script = script.substr(0, result + capture.size());
    script.insert(shown + page.size(), "0 draw every 0\n");
    script.insert(fight + start.size(), "30 draw every 16\n");
    std::ofstream(scratch + "/close.txt") << script << "150 close\n";
    const std::vector<std::string> env = WindowEnvironment(scratch + "/close.txt");
    // Alone it takes about four minutes; a loaded two-core machine takes several times that.
    const int status =
        RunProgramWithin({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", OVT_PROGRAM_PATH}, env, data, 1500);
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    ASSERT_NE(status, -2) << "the window run did not end within 25 minutes; its log:\n" << log;
    EXPECT_EQ(status, 0) << log;
    if (log.find("Create Graphics Device : OpenGL") == std::string::npos) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context in the window: " << log;
        GTEST_SKIP() << "no OpenGL 4.5 context in the window: the captures would be empty";
    }
    ExpectInOrder(log, {"Input Script : ", "Movie 1 played to its end", "Title : shown at ", "Input Script : captured title (640 x 360)",
                        "Music : title plays", "Input Script : captured diary (640 x 360)",
                        "Input Script : captured new_slot (640 x 360)", "Input Script : captured twins (640 x 360)",
                        "Input Script : captured name_entry (640 x 360)", "Save Data : written", "Gossip Frame : ended",
                        "Battle World : scenario 2 loaded", "Input Script : captured battle_start (640 x 360)",
                        "Battle Frame : ended in state 13 (end state 1)", "Battle Result : page 0 shown",
                        "Input Script : captured result (640 x 360)", "Frame Time : ", "Memory : peak "});
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    // The character's hair was simulated while the battle ran.
    const std::size_t hair = log.find(" steps simulated and tessellated");
    ASSERT_NE(hair, std::string::npos) << log;
    EXPECT_GT(std::atoi(log.c_str() + log.rfind("Hair : ", hair) + 7), 0) << log;
    EXPECT_NE(log.find("Hair : tessellated hair shader made from pass shader 32"), std::string::npos) << log;
    // Every model's operation list reached a worker's stream.
    EXPECT_EQ(log.find("Model System : a model's operation list"), std::string::npos) << log;

    // The title's layers move by the clock, which a window's run does not drive by its
    // frames as a headless one does: its picture is the window's, but not the golden's.
    gltest::GoldenImage title;
    ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/title.rgbz", &title));
    EXPECT_EQ(title.width, 640u);
    EXPECT_EQ(title.height, 360u);
    for (const char* name : {"diary", "twins", "name_entry", "result"}) {
        gltest::GoldenImage frame, expected;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/" + name + ".rgbz", &frame)) << name;
        ASSERT_TRUE(gltest::ReadGoldenImage(kGoldens + "/" + name + ".rgbz", &expected)) << name;
        EXPECT_EQ(frame.width, 640u) << name;
        EXPECT_EQ(frame.height, 360u) << name;
        if (std::string(name) == "result") {
            // The figures are the window's own fight's; everything else of the panel is compared.
            const std::uint32_t panel = gltest::CountGoldenDifferencesIn(frame, expected, 2, playthrough::kResultPanel);
            const std::uint32_t figures = gltest::CountGoldenDifferencesIn(frame, expected, 2, playthrough::kResultFigures);
            EXPECT_LE(panel - figures, 64u)
                << "the result panel in the window differs from the headless run's golden image; the frame is in " << folder;
            EXPECT_GE(playthrough::ResultFieldShare(frame), 0.95) << "no camp field around the result panel; the frame is in " << folder;
            continue;
        }
        EXPECT_LE(gltest::CountGoldenDifferences(frame, expected, 2), 64u)
            << name << " in the window differs from the headless run's golden image; the frame is in " << folder;
    }
}

// Closing the window, yes to the quit question, once the battle has loaded: every run
// ends with status 0 and the end-of-run lines. The window used to be destroyed under
// the GL thread still presenting into it, which ended about every other run with a
// crash. OVT_QUIT_RUNS sets the number of runs (one in the suite, where each takes
// about a minute; 50 to measure).
TEST_F(ProgramRun, ClosingAWindowRunWithTheBattleLoadedEndsCleanlyEveryTime) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "xvfb-run is not installed (scripts/deps installs it)";
        GTEST_SKIP() << "xvfb-run is not installed: the window run needs a virtual X server (scripts/deps installs it)";
    }
    Generate();
    WriteSettings(1);
    const std::string script = ScriptUpTo(ReadText(data + "/playthrough.txt"), "Battle World : scenario", "30 close\n");
    ASSERT_FALSE(script.empty());
    std::ofstream(scratch + "/close.txt") << script;
    const std::vector<std::string> env = WindowEnvironment(scratch + "/close.txt");
    const char* runsText = std::getenv("OVT_QUIT_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 1;
    int clean = 0;
    for (int run = 0; run < runs; ++run) {
        std::system(("rm -rf '" + scratch + "/Documents'").c_str());
        const int status = RunProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", OVT_PROGRAM_PATH}, env, data);
        const std::string log = ReadText(folder + "/OVT_Log.txt");
        if (run == 0 && log.find("Create Graphics Device : OpenGL") == std::string::npos) {
            if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context in the window: " << log;
            GTEST_SKIP() << "no OpenGL 4.5 context in the window";
        }
        const bool ended = status == 0 && log.find("Battle World : scenario") != std::string::npos &&
                           log.find("Memory : peak ") != std::string::npos &&
                           log.find(" frames presented") != std::string::npos;
        EXPECT_TRUE(ended) << "run " << run << " ended with status " << status << "\n" << log;
        clean += ended ? 1 : 0;
    }
    EXPECT_EQ(clean, runs);
    std::printf("%d of %d window runs closed cleanly\n", clean, runs);
}

// The pid of the process named `name` in process group `group`, or -1.
pid_t FindInGroup(pid_t group, const std::string& name) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    pid_t found = -1;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        if (!stat) continue;
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
        if (pgrp == group && text.compare(open + 1, close - open - 1, name) == 0) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// A display server that goes away (a session ended, a time limit's kill of the whole
// group) under a window run whose battle steps on its own thread: the window system
// ends the process from the main thread while the step thread still records the scene.
// Whatever status that exit gives, the exit handlers must not free what the step
// thread reads: the run used to end in a use-after-free of the scene's lights.
TEST_F(ProgramRun, TheDisplayServerEndingUnderARunningBattleFreesNothingItsStepReads) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "xvfb-run is not installed (scripts/deps installs it)";
        GTEST_SKIP() << "xvfb-run is not installed: the window run needs a virtual X server (scripts/deps installs it)";
    }
    Generate();
    WriteSettings(1);
    const std::string script = ScriptUpTo(ReadText(data + "/playthrough.txt"), "Battle World : scenario", "");
    ASSERT_FALSE(script.empty());
    std::ofstream(scratch + "/battle.txt") << script;
    const std::vector<std::string> env = WindowEnvironment(scratch + "/battle.txt");
    const std::string errors = scratch + "/errors.txt";
    const pid_t pid =
        SpawnProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", OVT_PROGRAM_PATH}, env, data, true, errors);
    ASSERT_GT(pid, 0);
    const bool loaded = WaitForText(folder + "/OVT_Log.txt", "Battle World : scenario", 900);
    // The fight's steps run on the step thread by now. Only the server is ended: the
    // program's own signal would start its shutdown and race the lost display.
    if (loaded) sleep(5);
    const pid_t server = FindInGroup(pid, "Xvfb");
    EXPECT_GT(server, 0);
    if (server > 0) kill(server, SIGTERM);
    for (int tenth = 0; tenth < 600 && waitpid(pid, nullptr, WNOHANG) == 0; ++tenth) usleep(100000);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    ASSERT_TRUE(loaded) << log;
    if (log.find("Create Graphics Device : OpenGL") == std::string::npos) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context in the window: " << log;
        GTEST_SKIP() << "no OpenGL 4.5 context in the window";
    }
    const std::string stderrText = ReadText(errors);
    EXPECT_EQ(stderrText.find("AddressSanitizer"), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("ThreadSanitizer"), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("runtime error"), std::string::npos) << stderrText;
}

// SIGTERM (a logout, `kill`) and SIGINT (Ctrl+C) end a run through its shutdown: exit
// status 0 and the end-of-run figures, as the game's own quit.
TEST_F(ProgramRun, ASignalEndsAHeadlessRunThroughItsShutdown) {
    Generate();
    WriteSettings(0);
    const std::string battle = ScriptUpTo(ReadText(data + "/playthrough.txt"), "Battle World : scenario", "");
    ASSERT_FALSE(battle.empty());
    // The title steps inline; the battle on the step thread, which the quit must stop
    // before anything it reads is released.
    const struct {
        const char* name;
        std::string script;
        std::string reached;
        int signalNumber;
    } cases[] = {
        {"title", "wait Title : shown\n", "Title : shown", SIGTERM},
        {"title", "wait Title : shown\n", "Title : shown", SIGINT},
        {"battle", battle, "Battle World : scenario", SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.signalNumber));
        std::system(("rm -rf '" + scratch + "/Documents'").c_str());
        std::ofstream(scratch + "/signal.txt") << c.script;
        std::vector<std::string> env = Environment(scratch + "/signal.txt");
        env.insert(env.end(), {"OVT_HEADLESS=1", "OVT_HEADLESS_FRAMES=1000000", "OVT_GPU=null"});
        const std::string errors = scratch + "/errors.txt";
        const pid_t pid = SpawnProgram({OVT_PROGRAM_PATH}, env, data, false, errors);
        ASSERT_GT(pid, 0);
        const bool started = WaitForText(folder + "/OVT_Log.txt", c.reached, 600);
        kill(pid, c.signalNumber);
        const int status = WaitProgram(pid);
        const std::string log = ReadText(folder + "/OVT_Log.txt");
        const std::string stderrText = ReadText(errors);
        ASSERT_TRUE(started) << log;
        EXPECT_EQ(status, 0) << log << stderrText;
        EXPECT_EQ(stderrText.find("Sanitizer"), std::string::npos) << stderrText;
        ExpectInOrder(log, {c.reached, "Signal " + std::to_string(c.signalNumber) + " : the run ends", "Frame Time : ",
                            "Memory : peak ", " frames presented"});
    }
}

TEST_F(ProgramRun, APadStartPressAloneLeavesTheTitleOfAHeadlessRun) {
    Generate();
    WriteSettings(0);
    const std::string script = scratch + "/pad.txt";
    std::ofstream(script) << "wait Title : shown\n150 pad start tap\nwait Music : title plays\n60 quit\n";
    std::vector<std::string> env = Environment(script);
    env.insert(env.end(), {"OVT_HEADLESS=1", "OVT_HEADLESS_FRAMES=6000", "OVT_GPU=null"});
    const int status = RunProgram({OVT_PROGRAM_PATH}, env, data);
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    // The diary's music starts only once the title has ended; the quit then ends the
    // run long before the headless window's own close.
    ExpectInOrder(log, {"Title : shown at ", "Music : title plays", "Music : diary plays", " frames presented"});
    unsigned long long presented = 0;
    const std::size_t line = log.rfind("Graphics Device : ");
    ASSERT_EQ(std::sscanf(log.c_str() + line, "Graphics Device : %llu frames presented", &presented), 1) << log;
    EXPECT_LT(presented, 6000u) << "the script's quit did not end the run";
}

// The graphics settings screen's resolution lowered from the diary (1920 x 1080 to 1600 x
// 900, decided on its row and then on the confirm row): the display is reset at the new
// size and the deferred renderer rebuilt at it in its full form (the diary made it
// reduced), every read of the rebuild succeeding; the twins' pictures of the new adventure
// are then drawn through the rebuilt G-buffer.
TEST_F(ProgramRun, AResolutionChangeOnTheGraphicsSettingsRebuildsTheRendererAtTheNewSize) {
    Generate();
    std::ofstream(scratch + "/config/ovt/registry.txt")
        << "OVT-REGISTRY 1\nK :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\nD :Resolution 6\nD :WindowMode 0\n";
    const std::string script = scratch + "/resolution.txt";
    // The diary's cursor starts on the new adventure: the graphics settings are two rows down,
    // the resolution the screen's second row; once it closes the cursor is back on them.
    std::ofstream(script) << "wait Title : shown\n150 key return tap\nwait Adventure Diary : shown\n"
                             "180 key down tap\n210 key down tap\n270 key return tap\n"
                             "430 key down tap\n460 key left tap\n550 key return tap\n610 key return tap\n"
                             "700 key up tap\n730 key up tap\n790 key return tap\n880 key return tap\n"
                             "wait the twins are spawned\n120 quit\n";
    std::vector<std::string> env = Environment(script);
    env.insert(env.end(), {"OVT_HEADLESS=1", "OVT_HEADLESS_FRAMES=6000", "OVT_GPU=null"});
    const int status = RunProgramWithin({OVT_PROGRAM_PATH}, env, data, 600);
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    const std::string rebuilt = "pass shaders built, resources complete, G-buffer 1600 x 900, ";
    ExpectInOrder(log, {"Adventure Diary : shown", "Set Reg Value Resolution : 5", "the twins are spawned", rebuilt});
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    const std::size_t line = log.find(rebuilt);
    ASSERT_NE(line, std::string::npos) << log;
    unsigned long long begun = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + line + rebuilt.size(), "%llu G-buffer passes begun", &begun), 1) << log;
    EXPECT_GT(begun, 0u) << "the rebuilt renderer drew nothing";
}

} // namespace
