// The program on freshly generated data, headless with OpenGL off-screen at 640 x 360,
// played by the generated play-through script (OVT_INPUT_SCRIPT): the steps it reaches
// in its log in order, exit status 0, no failure in the log, resident memory flat in
// the camp after the won battle and the church's save, and its captures against the golden images here
// (2 a channel, at most 64 pixels beyond; OVT_UPDATE_GOLDEN=1 rewrites them). Then the
// next start on the same folder, played by the second generated script, loads the save
// the first wrote and continues its slot into story mode.
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/ResultPage.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/tools/datagen/UnfoughtBattleScript.h"
#include "tools/datagen/PlayThroughWriter.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kGoldens = std::string(OVT_SOURCE_DIR) + "/tests/program/goldens";

// The captures the script takes, each a golden image: a headless run counts a sixtieth
// of a second a frame, so the title's moving layers stand at the same place at a given
// frame, and the battle's field pictures are taken at the world steps they name (where
// the units stand follows the steps, which the frames since a log line do not fix). The
// special's shot and the finish's frozen moment are taken a count of frames after the
// scene director's lines, and the camp's field at its world step after the church: the
// help pages that hold the fight and the result's pages that the camp steps under read
// their pictures by the step count in a headless run, so those lines come at the same
// steps whatever the machine's load.
const char* const kCaptures[] = {"title",        "diary",        "twins",        "name_entry",
                                 "help_page",    "battle_start", "mid_battle",   "circling_shot",
                                 "finish_frozen", "result",      "camp_field"};
// The gauge level's help page at 640 x 360 over the dimmed fight: its frame, header, title
// and text box (the field about it moves). It opens before the full gauge's, so its text
// has typed as far at the capture in every run.
constexpr gltest::GoldenBox kHelpPageBox{136, 105, 504, 213};
// The slot's message is only checked for its size: its next-page mark blinks on the text
// box's own timer, which starts when the message has been typed out on the loading
// thread's pace.
const char* const kUncompared[] = {"new_slot"};

// The share of the upper three fifths of a frame that is not black.
double FieldShare(const gltest::GoldenImage& frame) {
    const std::uint32_t rows = frame.height * 3 / 5;
    std::uint64_t lit = 0;
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            lit += std::max({p[0], p[1], p[2]}) > 16 ? 1 : 0;
        }
    }
    return rows == 0 ? 0.0 : static_cast<double>(lit) / (static_cast<double>(rows) * frame.width);
}

// The share of a box below the picture's centre, where the field camera shows the
// leader's legs, whose colour stands apart from the ground's (taken low on the left,
// where no unit stands): a body drawn out of sight leaves the box plain ground.
double CentreBodyShare(const gltest::GoldenImage& frame) {
    const auto at = [&frame](std::uint32_t x, std::uint32_t y) { return &frame.rgb[(std::size_t{y} * frame.width + x) * 3]; };
    const std::uint8_t* ground = at(frame.width / 10, frame.height * 9 / 10);
    std::uint64_t apart = 0, all = 0;
    for (std::uint32_t y = frame.height * 52 / 100; y < frame.height * 62 / 100; ++y) {
        for (std::uint32_t x = frame.width * 485 / 1000; x < frame.width * 515 / 1000; ++x, ++all) {
            const std::uint8_t* p = at(x, y);
            int difference = 0;
            for (int c = 0; c < 3; ++c) difference += std::abs(int(p[c]) - int(ground[c]));
            apart += difference > 45 ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(apart) / static_cast<double>(all);
}

using programrun::RunProgram;
using programrun::ReadText;

// The story battle's effects from their load to their draws, as its log names them (the
// battle's lines come first; `played` is its ids played): the ids its scene, stage and
// units need loaded with their textures; the stage's placed objects start their effects,
// each one among the ids played; the four channels' workers each step some; the open
// slots stay within the slot arena; the scene's group and the half-size group draw.
void ExpectTheBattlesEffectsLoadStepAndDraw(const std::string& log, const std::string& played) {
    std::smatch loaded, stage, channels, peak;
    ASSERT_TRUE(std::regex_search(log, loaded, std::regex("Effects : ([0-9]+) effect ids loaded \\([0-9]+ in all\\), ([0-9]+) of "
                                                          "511 textures held")))
        << log;
    EXPECT_GT(std::stoi(loaded[1].str()), 0) << loaded[0].str();
    EXPECT_GT(std::stoi(loaded[2].str()), 0) << loaded[0].str();
    ASSERT_TRUE(std::regex_search(log, stage, std::regex("Stage Effects : scene end: [0-9]+ records requested, ([0-9]+) started")))
        << log;
    EXPECT_GE(std::stoi(stage[1].str()), 1) << "no stage object started its effect: " << stage[0].str();
    const std::regex record("Stage Effects : record [0-9]+ started: number [0-9]+, effect ([0-9]+),");
    const std::size_t battleEnd = log.find(stage[0].str());
    const std::string battle = log.substr(0, battleEnd);
    for (auto it = std::sregex_iterator(battle.begin(), battle.end(), record); it != std::sregex_iterator(); ++it)
        EXPECT_NE((played + " ").find(" " + (*it)[1].str() + " "), std::string::npos)
            << (*it)[0].str() << " is not among the ids played:" << played;
    EXPECT_TRUE(std::regex_search(log, channels, std::regex("Effect Channels : ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+) entries on the "
                                                            "4 workers, none on the battle thread")))
        << "the battle's effects did not step on the four channels\n" << log;
    // An instance runs on the channel of its id mod 4; the swings' ids 1 to 4 alone
    // reach every one.
    for (std::size_t i = 1; i < channels.size(); ++i)
        EXPECT_GT(std::stoll(channels[i].str()), 0) << "channel " << i - 1 << " ran nothing: " << channels[0].str();
    ASSERT_TRUE(std::regex_search(log, peak, std::regex("Effects : peak ([0-9]+) of ([0-9]+) slots open, most ids drawn a frame "
                                                        "[0-9]+/[0-9]+/[0-9]+, frames drawn ([0-9]+)/([0-9]+)/([0-9]+) "
                                                        "\\(groups 0/1/2\\)")))
        << log;
    EXPECT_EQ(peak[2].str(), "191") << peak[0].str();
    EXPECT_GT(std::stoi(peak[1].str()), 0) << peak[0].str();
    EXPECT_LE(std::stoi(peak[1].str()), 191) << peak[0].str();
    EXPECT_GT(std::stoll(peak[3].str()), 0) << "nothing drawn in the scene's group: " << peak[0].str();
    EXPECT_GT(std::stoll(peak[5].str()), 0) << "nothing drawn at half resolution: " << peak[0].str();
}

// The result page shows, as numbers, the gold and experience the battle recorded (a
// picture's allowance is wider than a digit). The felled monster's experience reaches
// player 0 when its defeat runs its course (its fall, its removal and its award); its gold
// drops as coins that fly to the player and are picked up, into the save (the record's gold
// is only what the player keeps apart from it, none in a story battle), so the page shows it
// (unless the battle ends while the coins still fly: `coinsReached` false, the page shows 0).
void ExpectTheResultPageShowsTheWin(const std::string& log, bool coinsReached = true) {
    std::smatch won, shown;
    ASSERT_TRUE(std::regex_search(log, won, std::regex("recorded with result [-0-9]+, saved state [-0-9]+, ([0-9]+) gold and ([0-9]+) experience won")))
        << log;
    ASSERT_TRUE(std::regex_search(log, shown, std::regex("Battle Result : page 0 shown \\(([0-9]+) gold and ([0-9]+) experience\\)")))
        << log;
    EXPECT_EQ(shown[2].str(), won[2].str()) << "the page's experience";
    EXPECT_GT(std::stoi(won[2].str()), 0) << log;
    if (coinsReached)
        EXPECT_GT(std::stoi(shown[1].str()), 0) << "no gold picked up: " << log;
    else
        EXPECT_EQ(std::stoi(shown[1].str()), 0) << "gold picked up after the battle ended: " << log;
}

// The next start after a church's save (by the generated continue script): the save is
// read, not written; the diary continues slot 0 into story mode, which resumes in the
// camp the save was made in, not in a battle or a town event; the camp opens on the
// keeper's lines of a visit the diary asked for, each confirmed, and then its field.
// Answers the main scenario the saved story goes on with (still open), -2 when the story
// did not resume in the camp.
int ExpectTheSaveContinuesInTheCamp(const std::string& next) {
    EXPECT_EQ(FirstStepMissing(next, {"Input Script : ", "Save Data : read", "Title : shown",
                                      "Adventure Diary : slot 0 continued into story mode",
                                      "Story Mode : scenario 0 is the camp, which the story resumes in (main scenario ",
                                      "Stage : stage 52 loaded", "Camp World : begun", "Church : state 79",
                                      "Church : state 80", "Church : state 81", "Camp Main : mode 0",
                                      "Story Mode : the camp after scenario -1 ended"}),
              "")
        << next;
    EXPECT_EQ(next.find("Battle World : scenario"), std::string::npos) << "the continued story fought a battle\n" << next;
    EXPECT_EQ(next.find("Gossip Frame"), std::string::npos) << next;
    EXPECT_EQ(next.find("Battle Result : page"), std::string::npos) << "the result was shown again\n" << next;
    EXPECT_EQ(next.find("Save Data : written"), std::string::npos) << next;
    EXPECT_EQ(next.find("Failed"), std::string::npos) << next;
    std::smatch open;
    if (!std::regex_search(next, open, std::regex("resumes in \\(main scenario (-?[0-9]+) open\\)"))) return -2;
    return std::stoi(open[1].str());
}

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir(OVT_SCRATCH_DIR, 0755);
        char pattern[] = OVT_SCRATCH_DIR "/playthrough-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        data = scratch + "/data";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        ASSERT_NO_FATAL_FAILURE(MakeHome(scratch));
    }
    // A player's folders at `folder` (its runtime folder, its config with the settings'
    // registry, and its documents once the program writes them), each run of the test
    // reading and writing there until the next MakeHome: a second player's start sees no
    // save or setting of the first's.
    void MakeHome(const std::string& folder) {
        home = folder;
        if (folder != scratch) {
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        }
        ASSERT_EQ(mkdir((folder + "/run").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder + "/config").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((folder + "/config/ovt").c_str(), 0755), 0);
        // The smallest resolution of the settings (index 0), so captures are 640 x 360.
        std::ofstream registry(folder + "/config/ovt/registry.txt");
        registry << "OVT-REGISTRY 1\nK :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\nD :Resolution 0\n";
    }
    void TearDown() override {
        // OVT_KEEP_SCRATCH keeps a passing run's folder (its log) for reading afterwards.
        if (!HasFailure() && std::getenv("OVT_KEEP_SCRATCH") == nullptr) std::system(("rm -rf '" + scratch + "'").c_str());
    }

    // The test run's generated data copied in, or generated here when run by itself.
    void Generate() {
        const std::string shared = datagentest::SharedGeneratedData();
        std::string error;
        if (!shared.empty()) ASSERT_TRUE(datagentest::CopyDataFolder(shared, data, error)) << error;
        else ASSERT_EQ(RunProgram({OVT_DATAGEN_PATH, std::string(OVT_SOURCE_DIR) + "/tools/datagen/data", data}, {}, scratch), 0);
    }
    // OVT headless on the data folder with the generated script of that name, drawn by
    // OpenGL, or recorded only (`gpu` "null") for a run whose checks read no picture:
    // the software rasteriser's frames are most of a battle's time.
    // The address sanitizer keeps freed memory aside before it hands it out again, 256 MB
    // by default, and what it keeps shows in the resident memory the run logs until it is
    // full: a program that frees little a frame fills it for many minutes. The runs keep
    // 16 MB aside, so the readings rise only with what the program itself holds.
    int RunScript(const char* script, const char* gpu = "gl", int frames = 20000) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return RunProgram({OVT_PROGRAM_PATH},
                          {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + home + "/run",
                           "OVT_HEADLESS=1", "OVT_HEADLESS_FRAMES=" + std::to_string(frames), std::string("OVT_GPU=") + gpu,
                           "OVT_INPUT_SCRIPT=" + data + "/" + script,
                           // A recorded run draws as sparsely as a drawn one: the scene's build
                           // for each draw was half of a recorded step's time, and the frame caps
                           // and memory readings count steps, not draws.
                           programrun::kDrawInterval,
                           std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=16"},
                          data);
    }

    std::string scratch, data, home;
};

TEST_F(PlayThrough, TheGeneratedScriptPlaysFromTheOpeningThroughANewAdventureAndItsFirstBattleToTheResult) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    const int status = RunScript("playthrough.txt");
    const std::string folder = scratch + "/Documents/Brenmoor/Orvanthe";
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    if (log.find("OpenGL") == std::string::npos || log.find("Create Graphics Device : OpenGL") == std::string::npos) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context: " << log;
        GTEST_SKIP() << "no OpenGL 4.5 context: the captures would be empty";
    }
    // The steps in order: the script read, the opening, the title shown and left, the
    // diary's menu, the new adventure's slot, twins and name entry, the new game saved,
    // story mode's town event, the first scenario's battle scene (its AI worker, its two
    // load jobs on "BackRead", the story's own scenario 2 set up), the battle won by the
    // enemy leader's fall and ended, then the camp opening on the battle's result pages, its
    // field, and the church keeper's save written before the field comes back.
    EXPECT_EQ(FirstStepMissing(log, {"Input Script : ", "Movie 1 played to its end", "Title : shown",
                                     "Input Script : captured title", "Adventure Diary : shown",
                                     "Input Script : captured diary", "Input Script : captured new_slot",
                                     "Input Script : captured twins", "Input Script : captured name_entry",
                                     "Save Data : written", "Gossip Frame : ended",
                                     "Battle Scene : AI worker ThreadUpdateAlgo started", "Battle Scene : load job A done",
                                     "Stage : stage 0 terrain: 1365 patches, heightfield 257 x 257",
                                     "Stage : stage 0 loaded: 128 x 128 cells, ",
                                     "Battle World : scenario 2 loaded", "Battle Scene : load job B done in 16 steps",
                                     "Stage : terrain drawn in view 0",
                                     "Input Script : captured battle_start (640 x 360) at world step 8",
                                     "Battle End : scenario 2 (main) finished",
                                     "Battle Frame : ended in state 13 (end state 1)", "Battle Scene : AI worker ran ",
                                     "Stage : stage 52 terrain: 341 patches, heightfield 129 x 129",
                                     "Stage : stage 52 loaded: 128 x 128 cells, ",
                                     "Camp World : begun", "Battle Result : page 0 shown",
                                     "Input Script : captured result", "Camp Main : mode 0", "Camp Main : mode 1",
                                     "Church : state 13", "Save Data : written", "Church : state 14",
                                     "Camp Main : mode 0"}),
              "")
        << log;
    // The run draws one battle step in four (and the steps its captures name): about a
    // quarter of the buffers the steps recorded are drawn, however fast either thread ran.
    {
        std::smatch drawn;
        ASSERT_TRUE(std::regex_search(log, drawn, std::regex("Battle Frame : ended in state 13 .* ([0-9]+) render buffers "
                                                             "recorded, ([0-9]+) drawn")))
            << log;
        const long recorded = std::stol(drawn[1].str()), taken = std::stol(drawn[2].str());
        EXPECT_GT(taken * 5, recorded) << drawn[0].str();
        EXPECT_LT(taken * 3, recorded) << drawn[0].str();
    }
    // The enemy leader's fall is a notable defeat (the scenario counts it): the scene
    // director plays its finish, dimmed and slowed through its frozen moment and blurred
    // at the screen's centre, before the battle ends. It is the battle's only one.
    // The enemy leader falls to the swings that come again after the special (its wave
    // strikes it and throws it back, but leaves it standing): the picture of the finish is
    // taken in its frozen moment's frames.
    EXPECT_EQ(FirstStepMissing(log, {"Battle Units : 11 felled", "Scene Director : finish begun on view 0",
                                     "Input Script : captured finish_frozen",
                                     "Scene Director : finish on view 0 through its frozen moment",
                                     "Battle Frame : ended in state 13"}),
              "")
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Scene Director : [0-9]+ events posted.* 1 finishes \\(1 through the "
                                                  "frozen moment, [1-9][0-9]* frames blurred\\)")))
        << log;
    // The units' cries are heard: the battle loads its people's voice banks once its
    // scene is built and the voices the director and the hits ask for play from them.
    EXPECT_EQ(FirstStepMissing(log, {"Battle Sound : ", "character voice banks loaded (0 ",
                                     "Battle Frame : ended in state 13"}),
              "")
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Battle Sound : [1-9][0-9]* unit voices played from the character voice banks")))
        << log;
    // The leader's swings fill its tension gauge (unlocked at level 1 by the new game's
    // story) and the gauge button releases it; when its special state has held its time
    // the leader plays its special attack: the view darkens about the leader's actor (0)
    // and the spot light armed at the node's frame 2 shines, while the motion camera plays
    // the special's own shot (camera motion 6); its blow leaves at its frame 15 and its
    // wave strikes the enemy leader, who falls to the swings after it. Its end closes the
    // special state of the leader's unit (army slot 14) alone: no unit of the AI's reaches
    // the node. No blow lands in its wind-up (one would stagger her out of it before its
    // own blow leaves).
    EXPECT_EQ(FirstStepMissing(log, {"Battle Paragraphs : message 1 shown",
                                     "Battle Units : 14 (side 0) enters its special state at gauge level 1",
                                     "Scene Director : scene light begun on view 0 for unit 0, 1 lights in its list",
                                     "Scene Director : scene light armed on view 0 at frame 2 (joint 0, shining)",
                                     "Action : unit 0's special attack sends its blow at frame ",
                                     "Battle Units : 14 (side 0) ends its special attack", "Battle Units : 11 felled"}),
              "")
        << log;
    EXPECT_EQ(log.find("special attack struck out"), std::string::npos) << log;
    EXPECT_EQ(FirstStepMissing(log, {"Battle Paragraphs : message 1 shown",
                                     "Scene Director : camera scene on view 0 for unit 0, camera motion 6 (loaded)",
                                     "Battle Units : 14 (side 0) ends its special attack"}),
              "")
        << log;
    const auto count = [&log](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    // The gauge's two help pages open over the held fight, once each, the level's pictured
    // while its text types; the decide press moves on from each and the fight goes on.
    EXPECT_EQ(FirstStepMissing(log, {"Battle Paragraphs : message 1 shown", "Battle Notice : help 18 page 1 of 1 shown",
                                     "Input Script : captured help_page", "Battle Units : 11 felled"}),
              "")
        << log;
    EXPECT_EQ(count("Battle Notice : help 18 page 1 of 1 shown"), 1u) << log;
    // The full gauge's page is asked for only while no title card stands: the card stands
    // as the battle opens, long gone when the gauge fills.
    EXPECT_EQ(count("Battle Notice : help 19 page 1 of 1 shown"), 1u) << log;
    EXPECT_EQ(count(" ends its special attack"), 1u) << log;
    EXPECT_EQ(count(" enters its special state"), 1u) << log;
    EXPECT_EQ(count("'s special attack sends its blow"), 1u) << log;
    // The leader cries its line in the HUD's talk window as the special's light is armed:
    // it types out (the 13 glyphs of "For Orvanthe!") while the special plays, and the
    // battle's end counts the one text the actors' motion nodes gave the window, none
    // dropped (the swings and staggers that take a line down ask on every swing).
    EXPECT_EQ(FirstStepMissing(log, {"Scene Director : scene light armed on view 0 at frame 2",
                                     "Talk Window : page typed out (13 glyphs)",
                                     "Battle Units : 14 (side 0) ends its special attack",
                                     "Battle HUD : talk window given 1 texts by the actors' motion nodes (0 requests dropped)"}),
              "")
        << log;
    // Its wave strikes the enemy leader ahead as a special's hit: the one hit its own
    // node lets through, dealt as the special damage of the leader's level.
    std::smatch special;
    ASSERT_TRUE(std::regex_search(log, special, std::regex("player 0's special attacks landed ([0-9]+) hits for ([0-9]+) damage")))
        << log;
    EXPECT_GE(std::stoi(special[1].str()), 1) << log;
    EXPECT_GT(std::stoi(special[2].str()), std::stoi(special[1].str())) << "more than the least damage a hit deals\n" << log;
    // One scene covers the whole special: its shot outlasts the node, so the director
    // never asks for it again while the node plays.
    EXPECT_EQ(count("camera scene on view 0 for unit 0, camera motion 6"), 1u) << log;
    std::smatch lit;
    ASSERT_TRUE(std::regex_search(log, lit, std::regex("; ([0-9]+) scene lights \\(([0-9]+) steps lit, ([0-9]+) fully, ([0-9]+) "
                                                       "spot lights armed\\); ([0-9]+) camera scenes")))
        << log;
    EXPECT_EQ(std::stoi(lit[1].str()), 1) << log;
    // It fades in over 20 steps under the shot, which starts with the node, and is then
    // wholly in until the node ends (its 90 frames at the motion camera's held step of
    // 2, less the 20 steps in).
    EXPECT_GE(std::stoi(lit[2].str()), 20) << log;
    EXPECT_GE(std::stoi(lit[3].str()), 20) << log;
    EXPECT_EQ(std::stoi(lit[4].str()), 1) << log;
    EXPECT_GE(std::stoi(lit[5].str()), 1) << log;
    // The message rule fires while the battle's first frames are drawn.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "Battle Paragraphs : message 1 shown"}), "") << log;
    // The battle's opening talk speaks its voice line on the talk channel.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "Voice : talk voice 0 plays on channel 0"}), "")
        << log;
    // Both stages place their objects as they load (the battle's ground pieces, bridge,
    // rocks, grove, yard and fleet; the camp's tents, fences, signpost and cauldron), and
    // each streams collision bodies in near the eye once its field runs.
    EXPECT_EQ(FirstStepMissing(log, {"Stage : stage 0 objects: ", "Stage : objects streamed: ", "Battle Frame : ended in state 13",
                                     "Stage : stage 52 objects: ", "Stage : objects streamed: "}),
              "")
        << log;
    for (const char* stage : {"0", "52"}) {
        std::smatch objects;
        ASSERT_TRUE(std::regex_search(log, objects, std::regex(std::string("Stage : stage ") + stage +
                                                               " objects: ([0-9]+) groups, ([0-9]+) objects, ")))
            << stage;
        EXPECT_GT(std::stoi(objects[1].str()), 0) << objects[0];
        EXPECT_GE(std::stoi(objects[2].str()), std::stoi(objects[1].str())) << objects[0];
    }
    // Both stages draw their sky and grass, the battle's its sea too, with the sea's shader
    // from the common shader set's ocean slot.
    EXPECT_EQ(FirstStepMissing(log, {"Stage Env : stage 0: the sea's shader from common shader slot 35",
                                     "Stage Env : stage 0 draws a sky with clouds and stars, a sea, grass",
                                     "Stage Env : stage 52 draws a sky with clouds and stars, no sea, grass"}),
              "")
        << log;
    // The story field's gimmick yard answers the battle's paragraphs: its appearing pieces
    // vanish, its event wall breaks and the pieces rise again, and its towers climb a level.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 13, id 2) state 0 -> 1",
                                     "(type 45, id 32) state 0 -> 1", "(type 13, id 2) state 1 -> 0"}),
              "")
        << log;
    // The event wall holds the coins of the field's first treasure: once broken it stands
    // two seconds, then throws them on the ground for the leader.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 45, id 32) state 0 -> 1",
                                     "(type 45, id 32) dropped its reward: kind 0, amount 150, thrown on the ground"}),
              "")
        << log;
    // The yard's rolling stone is launched at step 50, rolls down its knoll and runs into
    // the wall at the foot (it breaks once it rests or ten seconds pass, which the battle's
    // end may come before).
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 23, id 93) state 0 -> 1",
                                     "rolling stone (id 93) ran into a wall"}),
              "")
        << log;
    // The yard's acting point is shown at step 55 and publishes its marked spot (value 1:
    // a point on a timer) as the battle's first attack point; hidden at step 60, it frees it.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "Battle : attack point 0 registered (value 1) at (",
                                     "(type 63, id 58) state 1 -> 0", "Battle : attack point 0 released",
                                     "(type 63, id 58) state 0 -> 1"}),
              "")
        << log;
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 58, id 59) level request 2 -> 10",
                                     "(type 58, id 59) level request 10 -> 3"}),
              "")
        << log;
    // The yard gate waits for the yard's lever to stand pulled.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 29, id 41) state 0 -> 2",
                                     "(type 0, id 70) state 2 -> 3"}),
              "")
        << log;
    // So does the yard's drawbridge, which then turns out and lies lowered.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "(type 29, id 41) state 0 -> 2",
                                     "(type 5, id 43) state 0 -> 1", "(type 5, id 43) state 1 -> 2"}),
              "")
        << log;
    // The south edge's gates and devices answer the gimmick packs two steps apart, the
    // first message's strip holding none of them: the yard gate is asked open, the water to
    // rise, the environment map switches to the stage's alternate and the breakable gate
    // breaks; the yard gate stands open, closes again once it stood open, and the water
    // reaches its height.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "gimmick 70 (type 0) asked for 3: taken",
                                     "gimmick 71 (type 28) asked for 3: taken",
                                     "gimmick 72 (type 48) selects environment map 5 in every view, loaded",
                                     "gimmick 72 (type 48) asked for 1: taken",
                                     "gimmick 73 (type 55) broken", "gimmick 70 (type 0) open",
                                     "gimmick 70 (type 0) closed", "gimmick 71 (type 28) raised"}),
              "")
        << log;
    // The harbour's moving ship: the fire on its deck finds the ship below it, the ship
    // stows its gangways and sails its track, and the fire burns as it sails.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "gimmick 90 (type 49) rides the ship below it",
                                     "gimmick 87 (type 26) track stowing its parts", "gimmick 87 (type 26) track sailing",
                                     "(type 49, id 90) state 1 -> 2"}),
              "")
        << log;
    // The story fight's own breakables give way under the units' blows where they fight:
    // the wall across the leader's line breaks at the first blow that meets it; the gate
    // behind it, closed from the start (by the start-up paragraph, as the scenario loads),
    // passes its blows to its guard until the guard falls to the party's (its own swings
    // at the gate deal nothing). Here the guard falls to the leader's swings after her
    // special, before the enemy leader does, and the gate it held breaks then.
    EXPECT_EQ(FirstStepMissing(log, {"gimmick 95 (type 55) asked for 0: taken, state 2", "Battle World : scenario 2 loaded",
                                     "(type 18, id 94) state 0 -> 1", "Battle Units : 14 (side 0) ends its special attack",
                                     "Battle Units : 16 felled by 14", "gimmick 95 (type 55) broken",
                                     "Battle Units : 11 felled by 14", "Battle Frame : scenario 2 recorded with result 0"}),
              "")
        << log;
    EXPECT_EQ(log.find("Battle Units : 16 felled by 16"), std::string::npos) << log;
    std::smatch objectHits;
    ASSERT_TRUE(std::regex_search(log, objectHits, std::regex("Stage : object hits: ([0-9]+) hits and [0-9]+ touches delivered")))
        << log;
    EXPECT_GE(std::stoi(objectHits[1].str()), 3) << "the wall's blow, the guard's and the gate's own" << log;
    // The new adventure's party leader takes the field with an actor of its own, beside
    // the scenario's six units (the gate's guard among them).
    EXPECT_NE(log.find("Battle World : scenario 2 loaded, 7 units placed, 1 in the party"), std::string::npos) << log;
    // The party leader's body carries its cloth set (the sash), stepped on the cloth
    // workers through the battle.
    std::smatch cloth;
    ASSERT_TRUE(std::regex_search(log, cloth, std::regex("Cloth : ([0-9]+) sets, ([0-9]+) steps on the cloth workers"))) << log;
    EXPECT_GE(std::stoi(cloth[1].str()), 1) << log;
    EXPECT_GE(std::stoi(cloth[2].str()), 100) << log;
    // The model workers hand that cloth to the cloth workers; none of it runs on a poster,
    // and no worker that ran anything came within a quarter of the stack it was given.
    const std::regex modelLine("Model channel [0-9] : ([0-9]+) commands run, ([0-9]+) cloth jobs handed to the "
                               "cloth workers, stack high-water ([0-9]+) of ([0-9]+) bytes");
    long long handed = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), modelLine), end; it != end; ++it) {
        handed = std::max(handed, std::stoll((*it)[2].str()));
        if (std::stoll((*it)[1].str()) == 0) continue;
        EXPECT_GT(std::stoll((*it)[3].str()), 0) << (*it)[0].str();
        EXPECT_LT(std::stoll((*it)[3].str()) * 4, std::stoll((*it)[4].str()) * 3) << (*it)[0].str();
    }
    EXPECT_GE(handed, 100) << log;
    const std::regex clothLine("Cloth channel : 4 workers ran ([0-9]+) cloth jobs, ([0-9]+) on a posting thread, "
                               "stack high-water ([0-9]+) of ([0-9]+) bytes");
    long long mostCloth = -1;
    for (std::sregex_iterator it(log.begin(), log.end(), clothLine), end; it != end; ++it) {
        EXPECT_EQ((*it)[2].str(), "0") << (*it)[0].str();
        const long long ran = std::stoll((*it)[1].str());
        mostCloth = std::max(mostCloth, ran);
        if (ran == 0) continue;
        EXPECT_GT(std::stoll((*it)[3].str()), 0) << (*it)[0].str();
        EXPECT_LT(std::stoll((*it)[3].str()) * 4, std::stoll((*it)[4].str()) * 3) << (*it)[0].str();
    }
    EXPECT_GE(mostCloth, 100) << log;
    // The units reach the draw through the scene's render manager: the battle's actor
    // lists publish their entries every recorded step.
    const std::regex publishedLine("Render Manager : [0-9]+ update frames handed over, [0-9]+ drawn, "
                                   "[0-9]+ draws with nothing new, ([0-9]+) actor list entries published");
    long long mostPublished = -1;
    for (std::sregex_iterator it(log.begin(), log.end(), publishedLine), end; it != end; ++it)
        mostPublished = std::max(mostPublished, std::stoll((*it)[1].str()));
    EXPECT_GE(mostPublished, 100) << log;
    // Its sash and cape are drawn from their simulated particles, every field frame.
    std::smatch sheets;
    ASSERT_TRUE(std::regex_search(log, sheets, std::regex("Battle Frame : ([0-9]+) cloth sheets drawn from their particles")))
        << log;
    EXPECT_GE(std::stoi(sheets[1].str()), 100) << log;
    // The leader's ponytail gets its tessellated hair shader beside its hair objects.
    EXPECT_NE(log.find("Hair : tessellated hair shader made from pass shader 32"), std::string::npos) << log;
    // Every body reaches the coordinators with its meshes in a scene slot's layer, from
    // the fly-through before the fight on: a coordinator that drops one says so once.
    EXPECT_EQ(log.find("Scene Coordinator : object dropped"), std::string::npos) << log;
    // and its strands are drawn into the G-buffer with it, every field frame, and cast
    // into the sun's two cascades.
    std::smatch hairDrawn;
    ASSERT_TRUE(std::regex_search(log, hairDrawn,
                                  std::regex("Hair : [0-9]+ steps simulated and tessellated, ([0-9]+) frames drawn with "
                                             "([0-9]+) strands in ([0-9]+) patches, ([0-9]+) shadow patches cast")))
        << log;
    EXPECT_GE(std::stoll(hairDrawn[1].str()), 100) << log;
    EXPECT_GT(std::stoll(hairDrawn[2].str()), 0) << log;
    EXPECT_GE(std::stoll(hairDrawn[3].str()), std::stoll(hairDrawn[1].str())) << log;
    EXPECT_GE(std::stoll(hairDrawn[4].str()), 100) << log;
    // The leader and the side's other unit are of one model: each carries its own hair.
    std::smatch hairBodies;
    ASSERT_TRUE(std::regex_search(log, hairBodies, std::regex("Hair : at most ([0-9]+) bodies drew hair of their own in one step")))
        << log;
    EXPECT_GE(std::stoi(hairBodies[1].str()), 2) << log;
    // The army-unit sorter hands actors to the units near the leader: the three monsters
    // and the side's other unit stand within its reach, so five actors take the field.
    std::smatch actors, given;
    ASSERT_TRUE(std::regex_search(log, actors, std::regex("Frame Time : battle [0-9]+ updates, ([0-9]+) actors at most"))) << log;
    EXPECT_GE(std::stoi(actors[1].str()), 5) << log;
    ASSERT_TRUE(std::regex_search(log, given, std::regex("Unit Sorter : ([0-9]+) actors given to near units"))) << log;
    EXPECT_GE(std::stoi(given[1].str()), 4) << log;
    // The leader's stone lands on the monster two metres ahead: the hits are judged and
    // land on its body (the battle's collision world works in its physics world, and the
    // units carry the bodies their personal records give them), and deal damage (the two
    // sides are enemies by the battle's own side hostility).
    std::smatch hits;
    ASSERT_TRUE(std::regex_search(log, hits,
                                  std::regex("Damage Collision : ([0-9]+) hits judged, ([0-9]+) landed, ([0-9]+) damage dealt")))
        << log;
    EXPECT_GT(std::stoi(hits[1].str()), 0) << log;
    EXPECT_GT(std::stoi(hits[2].str()), 0) << log;
    EXPECT_GT(std::stoi(hits[3].str()), 0) << log;
    // A blow that staggers a unit throws it back: the units struck enter their reaction
    // node at the blow's knock-back speed (the swings' 10 and 12 a frame, the special's
    // 20, times 100 to 120 percent).
    std::smatch thrown;
    ASSERT_TRUE(std::regex_search(log, thrown,
                                  std::regex("Damage Collision : ([0-9]+) units thrown back by a blow, at ([0-9.]+) a frame")))
        << log;
    EXPECT_GT(std::stoi(thrown[1].str()), 0) << "no blow threw its unit back\n" << log;
    EXPECT_GE(std::stof(thrown[2].str()), 10.0f) << log;
    EXPECT_LE(std::stof(thrown[2].str()), 24.0f) << log;
    // Player 0's own swings are among them: the command assist turns a press into a turn
    // only when an attack is on its way to the player, so the script's presses swing.
    std::smatch own;
    ASSERT_TRUE(std::regex_search(log, own, std::regex("Damage Collision : player 0's unit landed ([0-9]+) hits"))) << log;
    EXPECT_GT(std::stoi(own[1].str()), 0) << log;
    // The blows' damage by the attack records' power against the enemy leader's defence
    // fells it within the swings the script throws: player 0 fells at least that one
    // (the ally beside it may fell others), and the HUD's card strip counts the felled,
    // whoever felled them.
    std::smatch felled;
    ASSERT_TRUE(std::regex_search(log, felled, std::regex("Battle Players : player 0 felled ([0-9]+) enemies"))) << log;
    EXPECT_GE(std::stoi(felled[1].str()), 1) << "no enemy felled by player 0's blow\n" << log;
    std::smatch defeated;
    ASSERT_TRUE(std::regex_search(log, defeated, std::regex("Battle HUD : reward log [0-9]+ lines in use, ([0-9]+) defeated units on the card strip")))
        << log;
    EXPECT_GE(std::stoi(defeated[1].str()), 1) << log;
    // The monsters fight back: their thinks take the party as their target, close in and
    // swing. The enemy leader fights on however hard it is hit, so its stones land on
    // player 0 while the script's swings fell it: each takes 6 +- 1 (half its attack of 15
    // less a quarter of player 0's defence of 12, at the stone's 150 %), so player 0
    // ends the battle standing with at least one stone's 5 points less, and every point
    // it lost is one the enemies' blows took.
    std::smatch thinks, vitals, taken, regained;
    ASSERT_TRUE(std::regex_search(log, thinks, std::regex("AI Think : ([0-9]+) tree walks, ([0-9]+) actions begun, ([0-9]+) targets taken")))
        << log;
    EXPECT_GT(std::stoi(thinks[2].str()), 0) << log;
    EXPECT_GT(std::stoi(thinks[3].str()), 0) << log;
    ASSERT_TRUE(std::regex_search(log, vitals, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of ([0-9]+), 0 deaths")))
        << log;
    ASSERT_TRUE(std::regex_search(log, taken, std::regex("Damage Collision : player 0's unit landed [0-9]+ hits and took ([0-9]+) damage")))
        << log;
    // What player 0 regained on the way (a drop picked up in a long fight heals) is given
    // back on top of what the blows took.
    ASSERT_TRUE(std::regex_search(log, regained, std::regex("Battle Players : player 0's unit regained ([0-9]+) hit points")))
        << log;
    const int endHp = std::stoi(vitals[1].str()), maxHp = std::stoi(vitals[2].str()), lost = std::stoi(taken[1].str());
    const int healed = std::stoi(regained[1].str());
    EXPECT_GT(endHp, 0) << log;
    EXPECT_GE(lost, 5) << "no enemy's blow landed on player 0\n" << log;
    EXPECT_EQ(endHp, maxHp - lost + healed) << log;
    EXPECT_NE(log.find("Battle Scene : personal data of "), std::string::npos) << log;
    EXPECT_EQ(log.find("units read, some missing"), std::string::npos) << log;
    // The leader's unit type is loaded for its actor before the battle starts, beside the
    // three monsters' (the enemy leader is a monster of its own).
    EXPECT_NE(log.find("Battle Scene : 4 unit types on the field"), std::string::npos) << log;
    // Each scene (the battle, then the camp) starts one "ThreadUpdateAlgo", the scene's
    // own, which runs once beside each of the scene's full steps.
    std::size_t workers = 0, scenes = 0;
    for (std::size_t at = log.find("AI worker ThreadUpdateAlgo started"); at != std::string::npos;
         at = log.find("AI worker ThreadUpdateAlgo started", at + 1))
        ++workers;
    for (std::size_t at = log.find("Battle Scene : load job A done"); at != std::string::npos;
         at = log.find("Battle Scene : load job A done", at + 1))
        ++scenes;
    EXPECT_EQ(workers, 2u) << log;
    EXPECT_EQ(scenes, 2u) << log;
    // Each scene's log names its first full step's steps as they ran: the scene's worker
    // inside the step, after its kick and before the wait for it, and the step's order
    // from the AI's pre-update (held on the battle's first step by the scene's flags) to
    // the sound.
    const std::regex order("first full step ran [0-9]+ steps: (AiPreUpdate )?BattleUpdate EventScripts ApplySorterResults "
                           "BeginActionFrame LightUpdate ConditionOwnerSet (.* )?AiUpdate (.* )?AreaPathCaches (.* )?"
                           "UnitSimulation (.* )?WaitAiWorker ConditionOwnerClear CollisionWorldUpdate PhysicsStep PostCollisionPhase "
                           "EnvironmentStep ActionFrameEnd SorterKick HudUpdate SoundUpdate");
    std::size_t orders = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), order); it != std::sregex_iterator(); ++it) ++orders;
    EXPECT_EQ(orders, 2u) << log;
    std::smatch runs;
    ASSERT_TRUE(std::regex_search(log, runs, std::regex("AI worker ran ([0-9]+) times beside ([0-9]+) full steps"))) << log;
    EXPECT_GT(std::stoi(runs[1].str()), 0);
    EXPECT_EQ(runs[1].str(), runs[2].str()) << "the worker runs once a full step";
    // The battle is won by its rule on the enemy leader: the leader (slot 11) falls to
    // player 0's unit (slot 14) or its side's, and the frame ends with the win while
    // other enemies still stand.
    EXPECT_EQ(FirstStepMissing(log, {"Battle Paragraphs : message 1 shown", "Battle Units : 11 felled by 1",
                                     "Battle Paragraphs : rule 510 ends play",
                                     "Battle Frame : scenario 2 recorded with result 0"}),
              "")
        << log;
    // The felled leader's rule (510) is the one that ends play, not the field emptied of
    // enemies (500): one rule ends it.
    EXPECT_EQ(count(" ends play"), 1u) << log;
    std::smatch result;
    ASSERT_TRUE(std::regex_search(log, result, std::regex("ended in state 13 \\(end state 1\\) after ([0-9]+) world steps, result ([-0-9]+)"))) << log;
    EXPECT_EQ(result[2].str(), "0") << "the first battle was not won";
    ExpectTheResultPageShowsTheWin(log);
    // The monsters felled throw their gold on the ground as coins.
    std::smatch rewards;
    ASSERT_TRUE(std::regex_search(log, rewards, std::regex("Battle Rewards : ([0-9]+) money drops thrown as ([0-9]+) coins")))
        << log;
    EXPECT_GE(std::stoi(rewards[1].str()), 1) << rewards[0].str();
    EXPECT_GE(std::stoi(rewards[2].str()), std::stoi(rewards[1].str())) << rewards[0].str();
    // The leader's swings throw the stone's sparks, which run on the GPU here (OpenGL has
    // compute, so the GPU machines' effect data is read): their live count, read back two
    // frames late, rises above 0 in the battle, the sparks are stirred by the noise
    // force the GPU programs read the noise tables for, and the chips of light tumbling
    // off the stone are GPU planes their rotation object turns.
    std::smatch gpu;
    ASSERT_TRUE(std::regex_search(log, gpu, std::regex("Effects : GPU particles read back two frames late: [0-9]+ live at "
                                                       "the end, peak ([0-9]+), ([0-9]+) frames with any, peak "
                                                       "([0-9]+) moved by noise, peak ([0-9]+) turned by rotation")))
        << log;
    EXPECT_GT(std::stoi(gpu[1].str()), 0) << log;
    EXPECT_GT(std::stoi(gpu[2].str()), 0) << log;
    EXPECT_GT(std::stoi(gpu[3].str()), 0) << log;
    EXPECT_GT(std::stoi(gpu[4].str()), 0) << log;
    // The leader's first swing plays its motion's effect events: the blade on the weapon's
    // hand (effect 3) and the dust the blow kicks up (effect 4), laid on the ground under
    // the hand; the second swing throws the slash wave, whose main effect (effect 2)
    // sweeps its blades behind it; the battle's end names them among the ids played.
    std::smatch played, grounded;
    ASSERT_TRUE(std::regex_search(log, played, std::regex("Effects : ids played:([ 0-9a-z]+)\n"))) << log;
    for (const char* id : {" 2 ", " 3 ", " 4 "})
        EXPECT_NE((played[1].str() + " ").find(id), std::string::npos) << "effect" << id << "not played\n" << log;
    // Every effect the battle asks for has generated data (the special state's auras and
    // its release among them): none is refused for want of it.
    std::smatch refused;
    ASSERT_TRUE(std::regex_search(log, refused, std::regex("Effects : played [0-9]+ ids, drew [0-9]+ entries, ([0-9]+) refused"))) << log;
    EXPECT_EQ(refused[1].str(), "0") << log.substr(log.find("Effects : played"), 200);
    ASSERT_TRUE(std::regex_search(log, grounded, std::regex("Effects : ([0-9]+) plays laid on the ground"))) << log;
    EXPECT_GE(std::stoi(grounded[1].str()), 1) << "the swing's dust is laid on the ground\n" << log;
    // The swings' blades and dust and the blows' debris are given up once they have played:
    // at the battle's end at most a quarter of the instances made are left (the stage's
    // loops, the full gauges' glows, the last second's swings), not every one played.
    std::smatch made;
    ASSERT_TRUE(std::regex_search(log, made, std::regex("Effects : ([0-9]+) made \\([0-9]+ pooled plays\\), [0-9]+ refused by "
                                                        "rule, ([0-9]+) retired")))
        << log;
    const int madeCount = std::stoi(made[1].str()), retired = std::stoi(made[2].str());
    EXPECT_GT(madeCount, 0) << log;
    EXPECT_LE(4 * (madeCount - retired), madeCount) << "instances kept until the battle's end\n" << log;
    ExpectTheBattlesEffectsLoadStepAndDraw(log, played[1].str());
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

    // Resident memory once a scene is loaded and while it runs: no growth per frame. The
    // readings are the camp's, the scene the run rests in, once the church's visit is over
    // (the loading of a scene is the scene's memory, not a frame's; the save's music and
    // loading display are the visit's), and the last twelve the script waits for, 3,600
    // frame steps: the eight before them let the rise after the camera's turn settle (some
    // 50 to 60 MB of the program's own allocations over two thousand steps, then flat).
    std::vector<long long> resident;
    std::string readings; // the lines, with what the program's allocations held, for a failure
    const std::size_t saved = log.find("Church : state 14", log.find("Input Script : captured result"));
    const std::size_t campFrom = saved != std::string::npos ? log.find("Camp Main : mode 0", saved) : std::string::npos;
    ASSERT_NE(campFrom, std::string::npos) << log;
    std::istringstream lines(log.substr(campFrom));
    for (std::string line; std::getline(lines, line);) {
        long long kb = 0;
        unsigned long long frames = 0;
        if (std::sscanf(line.c_str(), "Memory : resident %lld KB after %llu frames", &kb, &frames) == 2) {
            resident.push_back(kb);
            readings += line + "\n";
        }
    }
    ASSERT_GE(resident.size(), static_cast<std::size_t>(datagen::kCampMemoryReadings)) << log;
    resident.erase(resident.begin(), resident.end() - 12);
    // A leak raises the floor the readings come back to, so the lowest of the last four (the
    // last 1,200 steps) stays within 32 MB of the lowest of the first four. What a frame or a
    // load holds for a while lifts single readings by some tens of MB and is let go again.
    const long long early = *std::min_element(resident.begin(), resident.begin() + 4);
    const long long late = *std::min_element(resident.end() - 4, resident.end());
    EXPECT_LE(late - early, 32 * 1024) << "resident memory's floor rose from " << early << " KB to " << late << " KB\n"
                                       << readings;

    // On the camp's field the script turns the camera with the right stick, then with the
    // key map's L and the mouse: the camp's camera manager counts the steps and degrees
    // each turned it. The keyboard and mouse turn at their own speed, 110 % of the table's
    // turn at the default speed level where the pad turns at 100 %.
    unsigned turns = 0, mouseTurns = 0;
    float padDegrees = 0.0f, mouseDegrees = 0.0f;
    const std::size_t turned = log.find("Camera Manager : view 0 turned by the player on ", campFrom);
    ASSERT_NE(turned, std::string::npos) << log.substr(campFrom);
    ASSERT_EQ(std::sscanf(log.c_str() + turned,
                          "Camera Manager : view 0 turned by the player on %u steps (%u of them by the keyboard and "
                          "mouse), %f degrees by the pad and %f by the keyboard and mouse",
                          &turns, &mouseTurns, &padDegrees, &mouseDegrees),
              4)
        << log.substr(turned, 200);
    EXPECT_GT(mouseTurns, 30u) << "the key and the mouse turned the camera";
    EXPECT_GT(turns, mouseTurns) << "the stick turned the camera";
    const float padStep = padDegrees / static_cast<float>(turns - mouseTurns);
    const float mouseStep = mouseDegrees / static_cast<float>(mouseTurns);
    EXPECT_NEAR(mouseStep / padStep, 1.1f, 0.05f) << "degrees a step: the pad's " << padStep << ", the keyboard and mouse's "
                                                  << mouseStep;

    for (const char* name : kUncompared) {
        gltest::GoldenImage frame;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/" + name + ".rgbz", &frame)) << name;
        EXPECT_EQ(frame.width, 640u) << name;
        EXPECT_EQ(frame.height, 360u) << name;
    }
    // The field pictures show the world steps they were asked at.
    for (const char* shot : {"battle_start (640 x 360) at world step 8", "mid_battle (640 x 360) at world step 530",
                             "camp_field (640 x 360) at world step "})
        EXPECT_NE(log.find(std::string("Input Script : captured ") + shot), std::string::npos) << shot << "\n" << log;
    // The battle's captures show its field: the lit ground fills most of the picture above
    // the bottom panel. One taken while the battle's loading display shows is black there.
    for (const char* name : {"battle_start", "mid_battle"}) {
        gltest::GoldenImage frame;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/" + name + ".rgbz", &frame)) << name;
        EXPECT_GE(FieldShare(frame), 0.5) << name << " shows no field; the frame is in " << folder;
        // The field camera follows the leader: its body stands at the picture's centre.
        EXPECT_GE(CentreBodyShare(frame), 0.15) << name << " shows no body at its centre; the frame is in " << folder;
    }
    for (const char* name : kCaptures) {
        gltest::GoldenImage frame;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/" + name + ".rgbz", &frame)) << name;
        EXPECT_EQ(frame.width, 640u) << name;
        EXPECT_EQ(frame.height, 360u) << name;
        const std::string golden = kGoldens + "/" + name + ".rgbz";
        if (gltest::UpdatingGoldenImages()) {
            EXPECT_TRUE(gltest::WriteGoldenImage(golden, frame)) << golden;
            continue;
        }
        gltest::GoldenImage expected;
        ASSERT_TRUE(gltest::ReadGoldenImage(golden, &expected)) << golden << " is missing: run with OVT_UPDATE_GOLDEN=1";
        if (std::strcmp(name, "help_page") == 0) {
            EXPECT_LE(gltest::CountGoldenDifferencesIn(frame, expected, 2, kHelpPageBox), 64u)
                << "the help page differs from its golden image; the frame is in " << folder;
            continue;
        }
        if (std::strcmp(name, "result") == 0) {
            EXPECT_LE(gltest::CountGoldenDifferencesIn(frame, expected, 2, playthrough::kResultPanel), 64u)
                << "the result panel differs from its golden image; the frame is in " << folder;
            EXPECT_GE(playthrough::ResultFieldShare(frame), 0.95) << "no camp field around the result panel; the frame is in " << folder;
            continue;
        }
        EXPECT_LE(gltest::CountGoldenDifferences(frame, expected, 2), 64u)
            << name << " differs from its golden image; the frame is in " << folder;
    }

    // The next start on the same folder: the save the church wrote is read, not written,
    // and the diary continues the slot into story mode, which resumes in the camp. Its checks read no picture, so it
    // is recorded without drawing: the title, the diary and the town event drawn again
    // were a second start's whole cost.
    const int again = RunScript("playthrough_continue.txt", "null");
    const std::string next = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(again, 0) << next;
    EXPECT_EQ(ExpectTheSaveContinuesInTheCamp(next), 4) << "the first battle's win opens scenario 4\n" << next;
}

// The same play-through with the game reading Korean (4) or Traditional Chinese (6), through
// the story battle's fight to its result pages and the church's save: what the player
// reads is checked in the frames, against golden images of its own language (looked at:
// every text in the language's glyphs and inside its box): the title, the diary, the
// twins, the name keyboard with its mode list and guide bar, and the battle's title card
// over the field, drawn by OpenGL up to the battle's first message; the fight, the result
// page's figures and the save are checked in the log of a second start by a new player,
// recorded without drawing. The fight's keys are the English run's; the speaker box that
// opens the battle stays as long as its line takes in the language, and the first message
// (from which the fight's keys count) waits for it, so each language plays a fight of its
// own, won by its own figures.
class PlayThroughInLanguage : public PlayThrough, public ::testing::WithParamInterface<std::uint32_t> {};

// The battle's title card at 640 x 360: its name band and its line band, opaque over the
// field while the card stands (the field between and about them moves, so the card's
// golden image holds the two bands alone, black elsewhere).
constexpr gltest::GoldenBox kTitleCardBands[] = {{130, 110, 510, 130}, {192, 144, 448, 160}};

TEST_P(PlayThroughInLanguage, TheScreensThroughTheStoryBattleReadInTheLanguage) {
    const std::uint32_t language = GetParam();
    const std::string suffix = language == 4 ? "_korean" : "_chinese";
    const auto inLanguage = [&] {
        std::ofstream registry(home + "/config/ovt/registry.txt", std::ios::app);
        registry << "D :Language " << language << "\n";
    };
    inLanguage();
    ASSERT_NO_FATAL_FAILURE(Generate());
    {
        // The language's script through the fight, the result's pages and the church's
        // save, with a picture of the title card half a second after it stands whole (its
        // band and pictures stand 150 frames), then a quit once the camp's field comes back.
        // The card's timeline waits for the speaker's box and for a help page over the
        // fight, both of which last as long as the language makes them, so the picture is
        // counted from the card's own log line. Its pictures all come before the battle's
        // first message: a second script ends there.
        std::istringstream script(ReadText(data + "/playthrough_nonlatin.txt"));
        std::ostringstream cut, pictures;
        bool inChurch = false, reached = false, pictured = false;
        for (std::string line; !reached && std::getline(script, line);) {
            if (line.rfind("wait Battle World : scenario", 0) == 0) {
                cut << "when Title Card : wholly in\n30 capture title_card\n";
                if (!pictured) pictures << "when Title Card : wholly in\n30 capture title_card\n";
            }
            cut << line << "\n";
            if (!pictured) pictures << line << "\n";
            if (!pictured && line == "until Battle Paragraphs : message 1") {
                // The paragraphs wait for the card to leave, so its picture is taken by then.
                pictures << "1 quit\n";
                pictured = true;
            }
            if (line == "wait Church : state 1") inChurch = true;
            if (inChurch && line == "wait Camp Main : mode 0") {
                cut << "30 quit\n";
                reached = true;
            }
        }
        ASSERT_TRUE(pictured) << "the script never reaches the battle's first message";
        ASSERT_TRUE(reached) << "the script never leaves the church";
        std::ofstream(data + "/playthrough_language.txt") << cut.str();
        std::ofstream(data + "/playthrough_language_pictures.txt") << pictures.str();
    }
    // The pictures, drawn by OpenGL, up to the battle's first message.
    const int shown = RunScript("playthrough_language_pictures.txt");
    const std::string folder = scratch + "/Documents/Brenmoor/Orvanthe";
    const std::string screens = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(shown, 0) << screens;
    if (screens.find("Create Graphics Device : OpenGL") == std::string::npos) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context: " << screens;
        GTEST_SKIP() << "no OpenGL 4.5 context: the captures would be empty";
    }
    EXPECT_NE(screens.find("Get Reg Value Language : " + std::to_string(language)), std::string::npos) << screens;
    EXPECT_EQ(FirstStepMissing(screens, {"Title : shown", "Input Script : captured title", "Input Script : captured diary",
                                         "Input Script : captured twins", "Input Script : captured name_entry",
                                         "Save Data : written", "Gossip Frame : ended", "Battle World : scenario 2 loaded",
                                         "Voice : talk voice 0 plays", "Input Script : captured title_card",
                                         "Battle Paragraphs : message 1 shown"}),
              "")
        << screens;
    // The field's first picture is taken at its world step, whenever the title card stands.
    EXPECT_EQ(FirstStepMissing(screens, {"Battle World : scenario 2 loaded",
                                         "Input Script : captured battle_start (640 x 360) at world step 8",
                                         "Battle Paragraphs : message 1 shown"}),
              "")
        << screens;
    EXPECT_EQ(screens.find("Failed"), std::string::npos) << screens;

    // The whole script again, by a new player in the same language, recorded without drawing
    // (no picture after the title card is compared): the fight, the result and the save.
    ASSERT_NO_FATAL_FAILURE(MakeHome(scratch + "/fight"));
    inLanguage();
    const int status = RunScript("playthrough_language.txt", "null");
    const std::string log = ReadText(home + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("Get Reg Value Language : " + std::to_string(language)), std::string::npos) << log;
    EXPECT_EQ(FirstStepMissing(log, {"Title : shown", "Save Data : written", "Gossip Frame : ended",
                                     "Battle World : scenario 2 loaded", "Voice : talk voice 0 plays",
                                     "Battle Paragraphs : message 1 shown",
                                     "Battle Units : 14 (side 0) enters its special state at gauge level 1",
                                     "Battle Units : 11 felled by 1", "Battle Paragraphs : rule 510 ends play",
                                     "Battle Frame : scenario 2 recorded with result 0", "Battle Result : page 0 shown",
                                     "Input Script : capture result has no picture", "Battle Result : page 3 shown", "Camp Main : mode 0",
                                     "Church : state 12", "Church : state 13", "Save Data : written", "Church : state 14",
                                     "Church : state 1", "Camp Main : mode 0"}),
              "")
        << log;
    // Yes to writing over the adventure's slot, as in English: the keeper's save line
    // without a continue prompt takes no press.
    EXPECT_EQ(log.find("Church : state 15"), std::string::npos) << log;
    // In both languages (each fight begins at its own step, after its own talk) the leader's
    // special sends its blow, which strikes the enemy leader, and the swings after it fell
    // the enemy leader; the battle is recorded. The gate passes its blows to its guard until
    // the guard falls to the party's (its own swings at the gate deal nothing): in Korean the
    // leader's swings fell the guard first and the gate breaks; in Chinese the guard and its
    // gate still stand when the battle ends, and a blow staggers the leader in the special's
    // tail, once its own blow is away.
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded",
                                     "Battle Units : 14 (side 0) enters its special state at gauge level 1",
                                     "Action : unit 0's special attack sends its blow at frame ",
                                     "Battle Units : 14 (side 0) ends its special attack", "Battle Units : 11 felled by 14",
                                     "Battle Frame : scenario 2 recorded with result 0"}),
              "")
        << log;
    std::smatch special;
    ASSERT_TRUE(std::regex_search(log, special, std::regex("player 0's special attacks landed ([0-9]+) hits"))) << log;
    EXPECT_GE(std::stoi(special[1].str()), 1) << log;
    // The special's cry is the one text the HUD's talk window is given, in either language.
    EXPECT_NE(log.find("Battle HUD : talk window given 1 texts by the actors' motion nodes (0 requests dropped)"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Battle Units : 16 felled by 16"), std::string::npos) << log;
    if (language == 4) {
        EXPECT_EQ(log.find("special attack struck out"), std::string::npos) << log;
        EXPECT_EQ(FirstStepMissing(log, {"Battle Units : 14 (side 0) ends its special attack", "Battle Units : 16 felled by 14",
                                         "gimmick 95 (type 55) broken", "Battle Units : 11 felled by 14"}),
                  "")
            << log;
        // The guard's gold bursts from where it fell as one of the three sums' coin effects.
        std::smatch played;
        ASSERT_TRUE(std::regex_search(log, played, std::regex("Effects : ids played:([ 0-9a-z]+)\n"))) << log;
        const std::string ids = played[1].str() + " ";
        EXPECT_TRUE(ids.find(" 742 ") != std::string::npos || ids.find(" 743 ") != std::string::npos ||
                    ids.find(" 744 ") != std::string::npos)
            << "no coin effect played:" << ids;
    } else {
        EXPECT_EQ(log.find("Battle Units : 16 felled"), std::string::npos) << log;
        EXPECT_EQ(log.find("gimmick 95 (type 55) broken"), std::string::npos) << log;
        EXPECT_EQ(FirstStepMissing(log, {"Action : unit 0's special attack sends its blow at frame ",
                                         "Action : unit 0's special attack struck out",
                                         "Battle Units : 14 (side 0) ends its special attack"}),
                  "")
            << log;
    }
    // The field's first treasure (the event wall's 150) is thrown about the special, and
    // its coins reach the leader before the battle ends.
    ExpectTheResultPageShowsTheWin(log);
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

    const auto compare = [&](const char* name, const std::vector<gltest::GoldenBox>& boxes) {
        gltest::GoldenImage frame;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/" + name + ".rgbz", &frame)) << name;
        ASSERT_EQ(frame.width, 640u) << name;
        ASSERT_EQ(frame.height, 360u) << name;
        const std::string golden = kGoldens + "/" + name + suffix + ".rgbz";
        if (gltest::UpdatingGoldenImages()) {
            EXPECT_TRUE(gltest::WriteGoldenImage(golden, frame)) << golden;
            return;
        }
        gltest::GoldenImage expected;
        ASSERT_TRUE(gltest::ReadGoldenImage(golden, &expected)) << golden << " is missing: run with OVT_UPDATE_GOLDEN=1";
        if (boxes.empty()) {
            EXPECT_LE(gltest::CountGoldenDifferences(frame, expected, 2), 64u)
                << name << " differs from its golden image; the frame is in " << folder;
        }
        for (const gltest::GoldenBox& box : boxes)
            EXPECT_LE(gltest::CountGoldenDifferencesIn(frame, expected, 2, box), 64u)
                << name << " differs from its golden image in (" << box.x0 << ", " << box.y0 << ")-(" << box.x1 << ", "
                << box.y1 << "); the frame is in " << folder;
    };
    for (const char* name : {"title", "diary", "twins", "name_entry"}) compare(name, {});
    compare("title_card", {std::begin(kTitleCardBands), std::end(kTitleCardBands)});
}

INSTANTIATE_TEST_SUITE_P(KoreanAndTraditionalChinese, PlayThroughInLanguage, ::testing::Values(4u, 6u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return std::string(info.param == 4 ? "Korean" : "TraditionalChinese");
                         });

// The story battle lost and fought again, by its own generated script: the leader walks
// into the enemies without a swing until it falls; the defeat panel tells why, asks whether
// to retry and is answered yes; the field is set again and the battle opens once more on
// its talk and its first message, with the leader standing. A retry that keeps the rules
// the first start ran has no talk and no message to open on.
TEST_F(PlayThrough, ALostBattleReachesTheDefeatPanelAndItsRetryOpensTheBattleAgain) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    const int status = RunScript("playthrough_lost.txt", "null", 11000);
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(FirstStepMissing(log, {"Battle Paragraphs : message 1 shown",
                                     "Battle Result : lost (result 1), the defeat panel asks whether to retry",
                                     "Defeat Panel : tells why the battle was lost", "Defeat Panel : asks whether to retry",
                                     "Defeat Panel : waits for the answer", "Defeat Panel : is answered (retry)",
                                     "Battle Result : the lost battle is fought again", "Voice : talk voice 0",
                                     "Battle Paragraphs : message 1 shown", "Battle Frame : ended"}),
              "")
        << log;
    // Fought again, the battle is undecided when the run ends, and its leader stands.
    std::smatch ended, vitals;
    ASSERT_TRUE(std::regex_search(log, ended, std::regex("Battle Frame : ended in state [0-9]+ \\(end state [0-9]+\\) after "
                                                         "[0-9]+ world steps, result ([-0-9]+)")))
        << log;
    EXPECT_EQ(ended[1].str(), "-1") << ended[0].str();
    ASSERT_TRUE(std::regex_search(log, vitals, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of "
                                                          "([0-9]+)")))
        << log;
    EXPECT_GT(std::stoi(vitals[1].str()), 0) << vitals[0].str();
    EXPECT_EQ(log.find("Camp World : begun"), std::string::npos) << "the retry left the battle";
}

// From the won battle's camp over the world map into the next battle and through it, by its
// own generated script on the folder the play-through's script saved at the church after
// the story battle (played recorded, without drawing: the play-through's own run draws it),
// the save continued into that camp: the first battle's win clears main scenario 2, and the
// story opens scenario 4 in its place; the signpost opens the map, its nearest place and that place's
// first battle (now scenario 4, not the cleared one) are chosen, and the start question,
// which opens on no, is moved onto yes and answered; the camp ends (one the story resumed
// in from a save follows no scenario) and story mode loads the second battle, which the scripted pad fights until its enemy leader falls and the
// battle is won and recorded cleared. A question whose cursor cannot leave no sends the map
// back to its battle list and the camp is never left; a win that leaves scenario 2 open
// brings its battle round again. The story rests in the camp again, which opens on the
// second battle's result pages (their first compared with its golden image, its figures
// the second battle's own), turned one by one to the field; the adventure is saved at the
// church there, and the next start continues that save in the camp, with scenario 4 no
// longer the open one.
TEST_F(PlayThrough, TheCampsWorldMapLeadsToTheSecondBattleWhichIsWon) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    const std::string folder = scratch + "/Documents/Brenmoor/Orvanthe";
    // The play-through up to its return to the camp's field after the church's save: the
    // field's picture, the camera's turns and the memory readings after it are the
    // play-through's own checks.
    const std::string whole = ReadText(data + "/playthrough.txt");
    const std::size_t field = whole.find("0 capture camp_field");
    ASSERT_NE(field, std::string::npos);
    std::ofstream(data + "/playthrough_saved.txt") << whole.substr(0, field) << "60 quit\n";
    const int first = RunScript("playthrough_saved.txt", "null");
    const std::string saved = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(first, 0) << saved;
    ASSERT_EQ(FirstStepMissing(saved, {"Battle World : scenario 2 loaded", "Battle Result : won (result 0) in scenario 2",
                                       "Battle Frame : scenario 2 recorded with result 0, saved state 3",
                                       "Camp World : begun", "Church : state 13", "Save Data : written", "Church : state 14"}),
              "")
        << saved;
    const int status = RunScript("playthrough_world_map.txt", "gl", 20000);
    const std::string log = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(FirstStepMissing(log, {"Save Data : read", "Adventure Diary : slot 0 continued into story mode",
                                     "Story Mode : scenario 0 is the camp, which the story resumes in (main scenario 4 open)",
                                     "Camp World : begun", "Camp Main : the signpost ahead", "World Map : state 9",
                                     "World Map : state 12", "Input Script : captured world_map_list",
                                     "World Map : the start question opens",
                                     "World Map : the start question answered 0", "World Map : state 23",
                                     "Camp World : ended", "Story Mode : the camp after scenario -1 ended with result 1, next scenario 4",
                                     "Battle World : scenario 4 loaded", "Battle Units : 11 felled",
                                     "Battle Result : won (result 0) in scenario 4",
                                     "Battle Frame : scenario 4 recorded with result 0, saved state 3",
                                     "Stage : stage 52 loaded", "Camp World : begun", "Camp Main : mode 12",
                                     "Battle Result : page 0 shown", "Input Script : captured result_second",
                                     "Battle Result : page 1 shown", "Battle Result : page 2 shown",
                                     "Battle Result : page 3 shown", "Camp Main : mode 0", "Church : state 0",
                                     "Church : state 4", "Church : state 13", "Save Data : written", "Church : state 14",
                                     "Camp Main : mode 0"}),
              "")
        << log;
    EXPECT_EQ(log.find("World Map : the start question answered 1"), std::string::npos) << log;
    // A headless run reads the preview at once: the banner's clock starts at the list's
    // first step, not when the loading thread got to the still.
    EXPECT_NE(log.find(" shown 0 frames into the list\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Battle Result : lost"), std::string::npos) << log;
    // The second battle's pages show its own record, not the first battle's: its one
    // monster's coins reach the leader before the battle ends, so the page shows its gold.
    const std::size_t second = log.find("Battle World : scenario 4 loaded");
    ASSERT_NE(second, std::string::npos) << log;
    ExpectTheResultPageShowsTheWin(log.substr(second));
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

    if (log.find("Create Graphics Device : OpenGL") == std::string::npos) {
        if (std::getenv("OVT_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL context: " << log;
        GTEST_SKIP() << "no OpenGL 4.5 context: the capture would be empty";
    }
    // The place's battle list over the map, its rows inside its frame (the camp's field about
    // it stands still in a headless run: its steps follow the frames).
    {
        gltest::GoldenImage list;
        ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/world_map_list.rgbz", &list));
        const std::string listGolden = kGoldens + "/world_map_list.rgbz";
        if (gltest::UpdatingGoldenImages()) {
            EXPECT_TRUE(gltest::WriteGoldenImage(listGolden, list)) << listGolden;
        } else {
            gltest::GoldenImage expected;
            ASSERT_TRUE(gltest::ReadGoldenImage(listGolden, &expected)) << listGolden << " is missing: run with OVT_UPDATE_GOLDEN=1";
            EXPECT_LE(gltest::CountGoldenDifferences(list, expected, 2), 64u)
                << "the world map's battle list differs from its golden image; the frame is in " << folder;
        }
    }
    gltest::GoldenImage frame;
    ASSERT_TRUE(gltest::ReadGoldenImage(folder + "/result_second.rgbz", &frame));
    ASSERT_EQ(frame.width, 640u);
    ASSERT_EQ(frame.height, 360u);
    const std::string golden = kGoldens + "/result_second.rgbz";
    if (gltest::UpdatingGoldenImages()) {
        EXPECT_TRUE(gltest::WriteGoldenImage(golden, frame)) << golden;
    } else {
        gltest::GoldenImage expected;
        ASSERT_TRUE(gltest::ReadGoldenImage(golden, &expected)) << golden << " is missing: run with OVT_UPDATE_GOLDEN=1";
        EXPECT_LE(gltest::CountGoldenDifferencesIn(frame, expected, 2, playthrough::kResultPanel), 64u)
            << "the second battle's result panel differs from its golden image; the frame is in " << folder;
        EXPECT_GE(playthrough::ResultFieldShare(frame), 0.95) << "no camp field around the result panel; the frame is in " << folder;
    }

    // The next start continues the church's save: the camp after the second battle.
    const int again = RunScript("playthrough_continue.txt", "null");
    const std::string next = ReadText(folder + "/OVT_Log.txt");
    EXPECT_EQ(again, 0) << next;
    // Saved after scenario 4's win, the story no longer waits on 4 (nor on 2).
    const int open = ExpectTheSaveContinuesInTheCamp(next);
    EXPECT_NE(open, -2) << next;
    EXPECT_NE(open, 4) << next;
    EXPECT_NE(open, 2) << next;
}

// The generated script up to its line `last`, followed by `then`, written as `name` in the
// data folder; empty when the script has no such line. `unlocked` leaves out the lock-on
// taps of the battle's keys (without the lock-on the field camera, not the target, sets
// where the stick leads).
std::string CutTheScript(const std::string& data, const char* name, const std::string& last, bool unlocked,
                         const std::string& then) {
    std::istringstream script(ReadText(data + "/playthrough.txt"));
    std::ostringstream cut;
    bool battle = false, reached = false;
    for (std::string line; !reached && std::getline(script, line);) {
        if (unlocked && battle && line.find("pad rs tap") != std::string::npos) continue;
        cut << line << "\n";
        battle = battle || line == "wait Voice : talk voice 0";
        reached = line == last;
    }
    if (!reached) return "";
    cut << then;
    std::ofstream out(data + "/" + name);
    out << cut.str();
    return cut.str();
}

// Up to the story battle's first spoken line, or through its first message without the
// lock-on taps.
std::string CutAtTheBattlesFirstVoice(const std::string& data, const char* name, const std::string& then) {
    return CutTheScript(data, name, "wait Voice : talk voice 0", false, then);
}
std::string CutAtTheBattlesFirstMessageUnlocked(const std::string& data, const char* name, const std::string& then) {
    return CutTheScript(data, name, "until Battle Paragraphs : message 1", true, then);
}

// The story battle with the stick held back from its first message: the leader walks away
// from the fight, west, onto the low crossing behind it and off its far end. The ground
// the units stood on there was the deck's top, a step above the terrain, from the deck's
// east end to its west end (the stage tells what its ground queries answered from each
// object deck as it unloads). Without the deck's ground (its model bits, its mark or the
// ray's model hit) no answer comes from it.
TEST_F(PlayThrough, InTheStoryBattleTheLeaderWalksBackOverTheLowCrossingAtItsDeckHeight) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    ASSERT_NE(CutAtTheBattlesFirstVoice(data, "playthrough_crossing.txt",
                                        "wait Battle Paragraphs : message 1\n10 stick left 0 -32767\n1000 stick left 0 0\n1060 quit\n"),
              "")
        << "the script never reaches the battle";
    const int status = RunScript("playthrough_crossing.txt", "null");
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    const std::size_t battle = log.find("Stage : stage 0 objects: ");
    ASSERT_NE(battle, std::string::npos) << log;
    const std::string after = log.substr(battle);
    const int west = static_cast<int>(datagen::kCrossingX - datagen::kCrossingHalfLength);
    const int east = static_cast<int>(datagen::kCrossingX + datagen::kCrossingHalfLength);
    // Each deck tells its own answers (the sailing ship's deck east of the crossing answers
    // for the party's deckhand): the crossing's is the deck whose box spans the crossing.
    const std::regex deckLine("Stage : ground on object deck [0-9]+ \\(box x ([-0-9]+)\\.\\.([-0-9]+)\\): ([0-9]+) answers "
                              "over x ([-0-9]+)\\.\\.([-0-9]+), up to ([-0-9]+) above the terrain, at most ([-0-9]+) off the "
                              "deck's top");
    std::smatch deck;
    bool found = false;
    for (auto it = std::sregex_iterator(after.begin(), after.end(), deckLine); it != std::sregex_iterator(); ++it)
        if (std::abs(std::stoi((*it)[1].str()) - west) <= 2 && std::abs(std::stoi((*it)[2].str()) - east) <= 2) {
            deck = *it;
            found = true;
            break;
        }
    ASSERT_TRUE(found) << "the crossing's deck gave no answer\n" << log;
    EXPECT_GT(std::stoi(deck[3].str()), 0) << "no unit stood on the deck";
    EXPECT_LE(std::stoi(deck[4].str()), west + 25) << "nobody reached the deck's west end";
    EXPECT_GE(std::stoi(deck[5].str()), east - 25) << "nobody stepped on at the deck's east end";
    EXPECT_GE(std::stoi(deck[4].str()), west - 1) << "a deck answer off the deck";
    EXPECT_LE(std::stoi(deck[5].str()), east + 1) << "a deck answer off the deck";
    EXPECT_GE(std::stoi(deck[6].str()), 20) << "the deck stands a step above the terrain";
    EXPECT_LE(std::stoi(deck[7].str()), 1) << "the ground answered was not the deck's top";
    // Off its far end: the leader stands west of the deck when the run ends.
    std::smatch at;
    ASSERT_TRUE(std::regex_search(after, at, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points [0-9]+ of [0-9]+, "
                                                        "[0-9]+ deaths, at \\(([-0-9]+), ([-0-9]+)\\)")))
        << log;
    EXPECT_LT(std::stoi(at[1].str()), west) << "the leader did not walk off the deck's far end";
}

// The story battle left to itself from its first message, at the character detail that
// gives every unit in view its actor (the default gives none to a unit 100 m from the
// leader): the paragraphs set the harbour's moving ship sailing with the party's deckhand
// on its deck, and the ship tells at each corner of its round where it lies and where the
// units on its deck stand in its own space. The deckhand keeps its spot on the deck all
// round the water: a unit the ship did not carry is left 1.2 km behind at the first corner.
TEST_F(PlayThrough, InTheStoryBattleTheDeckhandSailsRoundTheHarbourOnTheMovingShip) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    {
        std::ofstream registry(scratch + "/config/ovt/registry.txt", std::ios::app);
        registry << "D :Setting 3\nD :Character 0\n";
    }
    ASSERT_NE(CutAtTheBattlesFirstVoice(data, "playthrough_deck.txt",
                                        "wait Battle Paragraphs : message 1\nwait (type 26) track arrived\n60 quit\n"),
              "")
        << "the script never reaches the battle";
    const int status = RunScript("playthrough_deck.txt", "null");
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    ASSERT_NE(log.find("Get Reg Value Character : 0"), std::string::npos) << log;
    // The unit's slot in the story battle's scenario (tools/datagen: battle/scenarios.txt); the
    // moving ship is gimmick 87 (StageObjects.cpp).
    constexpr int kDeckhand = 15;
    struct SLine {
        std::string what;
        float x, z;                  // the ship in the world
        bool aboard;                 // the deckhand named on its deck
        float spotX, spotY, spotZ;   // and where, in the ship's space
    };
    std::vector<SLine> lines;
    const std::regex trackLine("gimmick 87 \\(type 26\\) track (sailing|passed key [0-9]+|arrived) at \\(([-0-9]+), [-0-9]+, "
                               "([-0-9]+)\\) heading [-0-9.]+; ([^\n]*)");
    const std::regex unitOnDeck("unit ([0-9]+) at \\(([-0-9]+), ([-0-9]+), ([-0-9]+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), trackLine); it != std::sregex_iterator(); ++it) {
        SLine line{(*it)[1].str(), std::stof((*it)[2].str()), std::stof((*it)[3].str()), false, 0.0f, 0.0f, 0.0f};
        const std::string deck = (*it)[4].str();
        for (auto u = std::sregex_iterator(deck.begin(), deck.end(), unitOnDeck); u != std::sregex_iterator(); ++u)
            if (std::stoi((*u)[1].str()) == kDeckhand) {
                line.aboard = true;
                line.spotX = std::stof((*u)[2].str());
                line.spotY = std::stof((*u)[3].str());
                line.spotZ = std::stof((*u)[4].str());
            }
        lines.push_back(line);
    }
    // Set sailing, round its eight corners (the first is where it sets out), back to its
    // start: each a line, in order.
    std::vector<std::string> expected{"sailing"};
    for (int k = 1; k <= 7; ++k) expected.push_back("passed key " + std::to_string(k));
    expected.push_back("arrived");
    std::vector<std::string> seen;
    for (const SLine& line : lines) seen.push_back(line.what);
    ASSERT_EQ(seen, expected) << log;
    const SLine& start = lines.front();
    ASSERT_TRUE(start.aboard) << "the deckhand was not on the deck as the ship set sail\n" << log;
    EXPECT_NEAR(start.spotY, 160.0f, 5.0f) << "the deckhand stands on the deck's top, 160 above the keel";
    float farthest = 0.0f;
    for (const SLine& line : lines) {
        SCOPED_TRACE(line.what);
        farthest = std::max(farthest, std::hypot(line.x - start.x, line.z - start.z));
        ASSERT_TRUE(line.aboard) << "the ship left the deckhand behind\n" << log;
        // A step or two of the ship's travel (8 a step) while the deckhand's actor catches
        // up, and its own settling: well inside the hull's 3 m width, not growing.
        EXPECT_LT(std::hypot(line.spotX - start.spotX, line.spotY - start.spotY, line.spotZ - start.spotZ), 30.0f)
            << "the deckhand drifted on the deck";
    }
    EXPECT_GT(farthest, 3000.0f) << "the ship went round the water";
}

// The story battle walked north after the gauge's help page: the leader turns left, the
// camera's reset brings the view behind it, and the stick held forward takes it up the
// valley's northern flank into the rock outcrop there (stage 0's blocked cells 58..59 of row
// 67, x 29,000..30,000, z 33,500..34,000) and on, pressing against it. The stage's walls stop
// it at the outcrop's southern face; without them it walks on to its area's edge at z 34,500.
TEST_F(PlayThrough, InTheStoryBattleTheLeaderWalkedIntoTheOutcropStopsAtItsFace) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    // The swings before the message open the gauge's help page, which holds the fight until
    // the script's rule answers it 300 frames on: the walk starts after it.
    ASSERT_NE(CutAtTheBattlesFirstMessageUnlocked(data, "playthrough_outcrop.txt",
                                                  "wait help 18 page 1\n310 stick left -32767 0\n340 stick left 0 0\n"
                                                  "341 pad lb tap\n370 stick left 0 32767\n720 quit\n"),
              "")
        << "the script never reaches the battle's first message";
    const int status = RunScript("playthrough_outcrop.txt", "null");
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Stage : stage 0 loaded: 128 x 128 cells, [1-9][0-9]* walls, 3 zones"))) << log;
    const std::size_t begun = log.find("Stage : stage 0 objects: ");
    ASSERT_NE(begun, std::string::npos) << log;
    const std::string after = log.substr(begun);
    std::smatch at;
    ASSERT_TRUE(std::regex_search(after, at, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of [0-9]+, "
                                                        "[0-9]+ deaths, at \\(([-0-9]+), ([-0-9]+)\\)")))
        << log;
    EXPECT_GT(std::stoi(at[1].str()), 0) << "the leader fell on the way";
    const int x = std::stoi(at[2].str()), z = std::stoi(at[3].str());
    EXPECT_GT(x, 29000) << "the leader missed the outcrop";
    EXPECT_LT(x, 30000) << "the leader missed the outcrop";
    EXPECT_LE(z, 33500) << "the leader walked into the outcrop";
    EXPECT_GE(z, 33470) << "the leader did not reach the outcrop's face";
    // It climbed the flank: it stands on the generator's terrain there, which lies well
    // above the valley floor it set out from. The bound is the heightfield's quantisation
    // (under a unit) and the whole units of the logged x and z over the flank's slope.
    std::smatch height;
    ASSERT_TRUE(std::regex_search(after, height, std::regex("Battle Players : player 0 felled [^\n]*, height ([0-9.]+)"))) << log;
    datagen::StageTerrainHeights terrain;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageTerrainHeights(std::string(OVT_SOURCE_DIR) + "/tools/datagen/data", 0, &terrain, error)) << error;
    const float ground = datagen::SampleTerrainHeight(terrain, static_cast<float>(x), static_cast<float>(z));
    EXPECT_GT(ground - datagen::SampleTerrainHeight(terrain, static_cast<float>(x), static_cast<float>(z) - 1000.0f), 50.0f)
        << "the face's foot is not on a slope";
    EXPECT_NEAR(std::stof(height[1].str()), ground, 2.0f) << "the leader does not stand on the terrain";
}


// The story battle's leader led east along row 63 after the gauge's help page, through
// area 2 into area 3, then back west to where it began: the monsters on it chase it out of
// area 1 and back, and their routes between the areas take the stage's zones (stage 0's
// zone table, tools/datagen/data/stages/stage_0.txt: a zone's walk starts from the cell at
// the end it leaves). Each zone walked names the first unit on it, the areas it went from
// and to, and where it set out; without the zones as the AI's routes no zone is walked.
TEST_F(PlayThrough, InTheStoryBattleTheMonstersChasingTheLeaderWalkTheStagesZones) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    ASSERT_NE(CutAtTheBattlesFirstMessageUnlocked(data, "playthrough_zones.txt",
                                                  "wait help 18 page 1\n310 pad lb tap\n340 stick left 0 32767\n"
                                                  "800 stick left 0 0\n1000 stick left 0 -32767\n1600 stick left 0 0\n"
                                                  "1900 quit\n"),
              "")
        << "the script never reaches the battle's first message";
    const int status = RunScript("playthrough_zones.txt", "null");
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    // Each zone's areas and its end cells (column, row of 500-unit cells): the A end lies in
    // area A, the B end in area B; zone 2 runs one way, from area 2 to area 3.
    struct SZone {
        int areaA, areaB;
        bool twoWay;
        int cellA[2], cellB[2];
    };
    const SZone kZones[3] = {{1, 3, true, {61, 64}, {67, 64}}, {1, 2, true, {62, 63}, {63, 63}}, {2, 3, false, {65, 63}, {66, 63}}};
    const std::regex walked("AI Routes : zone ([0-9]+) walked ([0-9]+) times, first by unit ([0-9]+) from area ([0-9]+) to area "
                            "([0-9]+) at \\(([-0-9]+), ([-0-9]+)\\)");
    int zones = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), walked); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        SCOPED_TRACE(m[0].str());
        ++zones;
        const int zone = std::stoi(m[1].str()), from = std::stoi(m[4].str()), to = std::stoi(m[5].str());
        ASSERT_LT(zone, 3) << "stage 0 has three zones";
        const SZone& z = kZones[zone];
        EXPECT_GE(std::stoi(m[2].str()), 1);
        // The leader (slot 14) is the player's: only the AI's units walk a zone.
        EXPECT_NE(std::stoi(m[3].str()), 14);
        const bool forward = from == z.areaA && to == z.areaB;
        EXPECT_TRUE(forward || (z.twoWay && from == z.areaB && to == z.areaA)) << "a walk between areas the zone does not join";
        // It set out from the end cell in the area it left.
        const int* cell = forward ? z.cellA : z.cellB;
        const int x = std::stoi(m[6].str()), zz = std::stoi(m[7].str());
        EXPECT_GE(x, cell[0] * 500);
        EXPECT_LE(x, cell[0] * 500 + 500);
        EXPECT_GE(zz, cell[1] * 500);
        EXPECT_LE(zz, cell[1] * 500 + 500);
    }
    EXPECT_GE(zones, 1) << "no AI route crossed a zone\n" << log;
    EXPECT_EQ(log.find("AI Routes : no zone walked"), std::string::npos);
}

// The story battle's leader, once past the gauge's help page, presses on east towards the
// breakable gate (gate 95 of the field, whose leaves stand across its line 1.45 m ahead,
// 20 m north from 8 m south of it) for 90 frames and then stands and swings until the
// leaves break, the fight going on around it: its bound guard (which the gate's blows reach
// while it stands) has fallen to the party by then, so none falls with the gate, and the
// enemy leader still stands. Pressing on any longer, the leader is thrown back off the low
// gate by the enemy leader's blows over it and falls before the leaves give way.
// While whole the gate blocks twelve cells of the AI's grid: its footprint's points 6.25
// and 8.75 m either side of its centre (30270, 31800) along its length (z 30925, 31175,
// 32425, 32675: rows 123, 124, 129, 130 of 250-unit cells) and at x 29895, 30145, 30395
// across it (columns 119, 120, 121), twelve distinct cells either side of the fight's
// ground; its break frees them all. Then the leader runs north (the stick's left under
// the camera behind it) past the gate's north end and keeps running, and the enemy leader
// chasing it is the first unit the AI leads onto a freed cell, while the leader still
// stands. Without the cells blocked while the gate stands none is freed.
TEST_F(PlayThrough, InTheStoryBattleTheBrokenGatesCellsOpenTheMonstersWay) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    std::string swings;
    for (int frame = 340; frame < 3000; frame += 30) {
        if (frame == 400) swings += "400 stick left 0 0\n";
        swings += std::to_string(frame) + " key b down\n" + std::to_string(frame + 6) + " key b up\n";
    }
    ASSERT_NE(CutAtTheBattlesFirstMessageUnlocked(data, "playthrough_gate.txt",
                                                  "wait help 18 page 1\n310 stick left 0 32767\n" + swings +
                                                      "until gimmick 95 (type 55) broken\n20 stick left -32767 0\n"
                                                      "1000 quit\n"),
              "")
        << "the script never reaches the battle's first message";
    const int status = RunScript("playthrough_gate.txt", "null");
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(FirstStepMissing(log, {"Battle World : scenario 2 loaded", "Battle Notice : help 18 page 1",
                                     "Battle Units : 16 felled by ",
                                     "gimmick 95 (type 55) broken, 0 bound units felled, 12 cells freed",
                                     "(type 55, id 95) state 2 -> 6",
                                     "gimmick 95 (type 55) freed cells crossed by unit 11, "}),
              "")
        << log;
    // The fight was still on: its enemy leader stood until the gate fell.
    const std::size_t broken = log.find("gimmick 95 (type 55) broken");
    ASSERT_NE(broken, std::string::npos);
    EXPECT_EQ(log.rfind("Battle Units : 11 felled by ", broken), std::string::npos) << log;
}

// The frame count of the last memory line before `at` (the program writes one every 300
// frames), or -1.
int FramesBefore(const std::string& log, std::size_t at) {
    int frames = -1;
    const std::regex memory("Memory : resident [0-9]+ KB after ([0-9]+) frames");
    for (auto it = std::sregex_iterator(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(at), memory);
         it != std::sregex_iterator(); ++it)
        frames = std::stoi((*it)[1].str());
    return frames;
}

// The camp's rolls a run may wait for, and the frames from one to the next (three minutes).
constexpr int kCampRolls = 10;
constexpr int kRollFrames = 10800;

// The camp's rolls in a run's log, up to the first that brings the rain, and what the
// camp shows before and after it.
void ExpectTheCampsRollsBringTheRain(const std::string& log) {
    const std::size_t loaded = log.find("Stage : stage 52 loaded: ");
    ASSERT_NE(loaded, std::string::npos) << log;
    const std::size_t camp = log.find("Stage Env : stage 52: time cycles, weather rolls", loaded);
    ASSERT_NE(camp, std::string::npos) << log;
    // Every roll in the camp, in order, up to the first that brings the rain.
    const std::regex rollLine("Stage Env : weather (clear -> rain|stays clear \\(drew ([0-9]+) of 100, rain under 30\\))");
    std::vector<std::size_t> rolls;
    std::size_t rain = std::string::npos;
    std::string draws;
    for (auto it = std::sregex_iterator(log.begin() + static_cast<std::ptrdiff_t>(camp), log.end(), rollLine);
         it != std::sregex_iterator(); ++it) {
        const std::size_t at = camp + static_cast<std::size_t>(it->position(0));
        if (rain != std::string::npos) {
            ADD_FAILURE() << "a roll after the rain came: " << it->str(0);
            break;
        }
        rolls.push_back(at);
        if (!(*it)[2].matched) {
            rain = at;
            continue;
        }
        const int drawn = std::stoi((*it)[2].str());
        draws += " " + (*it)[2].str();
        EXPECT_GE(drawn, 30) << "roll " << rolls.size() << " kept the sky: " << it->str(0);
    }
    ASSERT_NE(rain, std::string::npos) << "the camp's weather never turned in " << rolls.size() << " rolls (drew" << draws
                                       << ")\n"
                                       << log.substr(camp);
    EXPECT_LE(rolls.size(), static_cast<std::size_t>(kCampRolls)) << "drew" << draws;
    // Three minutes from the load to the first roll and between the rolls, give or take
    // the 300 frames between memory lines and the load's own frames.
    int from = FramesBefore(log, loaded);
    for (std::size_t i = 0; i < rolls.size(); ++i) {
        const int at = FramesBefore(log, rolls[i]);
        EXPECT_GE(at - from, kRollFrames - 600) << "roll " << i + 1 << " at frame " << at;
        EXPECT_LE(at - from, kRollFrames + 600) << "roll " << i + 1 << " at frame " << at;
        from = at;
    }
    const std::string before = log.substr(camp, rolls.front() - camp), dry = log.substr(camp, rain - camp),
                      after = log.substr(rain);
    // The camp's day turns by itself while the player stays: from the morning its start
    // sets, to the afternoon after two minutes and to the evening a minute later, before
    // its weather's first roll three minutes in.
    const std::size_t afternoon = before.find("Stage Env : time 1 -> 2 over 120 s");
    ASSERT_NE(afternoon, std::string::npos) << "the camp's time of day never turned\n" << before;
    EXPECT_NE(before.find("Stage Env : time 2 -> 3 over 60 s", afternoon), std::string::npos) << before;
    // Dry, the field's ambient loops play; once it rains none of them may.
    EXPECT_NE(dry.find("Battle Sound : area loops now 256 261, in dry weather"), std::string::npos) << dry;
    EXPECT_EQ(dry.find("while it rains"), std::string::npos) << dry;
    EXPECT_NE(after.find("Battle Sound : area loops now none, while it rains"), std::string::npos) << after;
    // The camp's scene ends on the quit: its effects and its weather's counts.
    EXPECT_TRUE(std::regex_search(after, std::regex("Effects : ids played:[0-9 ]* 2472 2473"))) << after;
    EXPECT_NE(after.find("Weather Effects : scene end: 1 kinds switched on, 0 off, 2 instances made around the players"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("Battle Sound : the stage's ambience: "), std::string::npos) << after;
    EXPECT_TRUE(std::regex_search(after, std::regex("Battle Sound : the stage's ambience: [0-9]+ cell answers with a sound, "
                                                    "[0-9]+ player positions, time of day [0-3], rain")))
        << after;
}

// The camp rests as long as the player stays, and its plateau's weather rolls as the
// field's does: after three minutes of clear sky, three in ten for rain, drawn from the
// game's one sequence. That sequence is never reseeded while the game runs, so what the
// camp's rolls draw follows every draw before them, the fight's among them: which roll
// brings the rain is the dice's. The won battle's player stays on the camp's field until
// a roll brings it, for at most kCampRolls rolls: each roll that keeps the sky tells a draw
// of 30 or more (a dry roll is the dice, not a fault), the rolls come three minutes apart
// (the stage's load starts the first three minutes), and the first draw under 30 brings
// the rain: the stage's weather turns, the rain's effect starts around the leader (the
// falling drops and their splashes, made by the weather's effects), and the area's
// ambient loops, which its table lets sound only in dry weather, fall silent. A camp whose
// rolls never rain fails once kCampRolls rolls have stayed dry: a sound camp's ten rolls
// all stay dry on fewer than 3 in 100 of the sequences a changed fight may leave it.
TEST_F(PlayThrough, InTheCampThePlayerWhoStaysOnTheFieldSeesTheRainCome) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    // Only the log is read while the player stays: one step in sixty is drawn there.
    ASSERT_NE(CutTheScript(data, "playthrough_rain.txt", "wait Camp Main : mode 0", false,
                           "0 draw every 60\nwait weather clear -> rain\n300 quit\n"),
              "")
        << "the script never reaches the camp";
    // The camp's stage loads about frame 5,000; its rolls come 10,800 frames apart after
    // it. The frames leave room for a slower load and the last roll's 300 frames after the
    // rain, not for a roll past kCampRolls.
    const int status = RunScript("playthrough_rain.txt", "null", 8000 + kCampRolls * kRollFrames + kRollFrames / 2);
    const std::string log = ReadText(scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
    EXPECT_EQ(status, 0) << log;
    ExpectTheCampsRollsBringTheRain(log);
}

// The story battle nobody plays, left to run from its first message until its field's
// weather rolls: one run of the program read by the cases below, made by the first that
// asks. The script is the play-through's up to the battle's talk as it stands, then a wait
// on the first message, then only a wait on the roll: no key is pressed in the fight.
class UnfoughtBattle : public PlayThrough {
protected:
    struct Run {
        bool ran = false, reached = false;
        int status = -1;
        long long fightFrames = 0; // the longest the fight the full script plays may last
        std::string log;
    };
    static const Run& TheRun(UnfoughtBattle& test) {
        static Run run;
        if (run.ran) return run;
        run.ran = true;
        test.Generate();
        if (test.HasFatalFailure()) return run;
        const std::string script = ReadText(test.data + "/playthrough.txt");
        run.fightFrames = datagentest::CutToTheUnfoughtBattle(script).waitFrames;
        // Only the log is read from the first message on: one step in sixty is drawn.
        run.reached = CutAtTheBattlesFirstVoice(test.data, "playthrough_unfought.txt",
                                                "wait Battle Paragraphs : message 1\n0 draw every 60\n"
                                                "wait Stage Env : weather \n300 quit\n") != "";
        if (!run.reached) return run;
        run.status = test.RunScript("playthrough_unfought.txt", "null", 20000);
        run.log = ReadText(test.scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt");
        return run;
    }
};

// With every battle key taken out, nobody fights, and the battle is not won in the frames
// its fight may last at the most (each stretch of the full script's fight up to its last
// frame, the waits on the falls passed at once): the allies fight, but the enemy
// leader stands out of their reach, and the monsters press the party nobody plays until
// its leader falls: the battle is lost.
TEST_F(UnfoughtBattle, WithoutItsBattleKeysThePlayThroughLosesTheBattle) {
    const Run& run = TheRun(*this);
    ASSERT_TRUE(run.reached) << "the script never reaches the battle";
    ASSERT_GT(run.fightFrames, 600);
    const std::string& log = run.log;
    EXPECT_EQ(run.status, 0) << log;
    ASSERT_NE(log.find("Battle Paragraphs : message 1 shown"), std::string::npos) << log;
    std::smatch ended;
    ASSERT_TRUE(std::regex_search(log, ended, std::regex("Battle Frame : ended in state [0-9]+ \\(end state [0-9]+\\) after ([0-9]+) world steps, result ([-0-9]+)")))
        << log;
    EXPECT_NE(ended[2].str(), "0") << "the battle was won without a key pressed";
    EXPECT_EQ(log.find("Battle Units : 11 felled"), std::string::npos) << log;
    // The monsters fight back: they close in on the party nobody plays and their blows
    // land on player 0.
    std::smatch vitals;
    ASSERT_TRUE(std::regex_search(log, vitals, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of ([0-9]+)")))
        << log;
    EXPECT_LT(std::stoi(vitals[1].str()), std::stoi(vitals[2].str())) << "no enemy's blow landed on player 0";
    EXPECT_EQ(std::stoi(vitals[1].str()), 0) << "the monsters never felled player 0";
    // A fallen party (player 0 is its only member) loses: the defeat panel waits for
    // the player's answer, which nobody gives, so the script's quit ends the frame.
    const std::size_t lost = log.find("Battle Result : lost (result 1), the defeat panel asks whether to retry");
    ASSERT_NE(lost, std::string::npos) << log;
    // Lost within the frames the fight may last, give or take the 300 between memory lines.
    EXPECT_LE(FramesBefore(log, lost) - FramesBefore(log, log.find("Battle Paragraphs : message 1 shown")),
              run.fightFrames + 300)
        << log;
    EXPECT_EQ(ended[2].str(), "1") << "the battle nobody fought ended without its lost result";
}

// The story battle's field rolls its weather as the camp's plateau does: after three
// minutes of clear sky, three in ten for rain, drawn from the game's one seeded sequence.
// Left to run from its first message with nothing pressed, the battle is lost long before
// (its leader falls about a minute in) and its defeat panel waits over the field, whose
// stage runs on: three minutes after the stage loads its weather rolls once, always under
// the panel. Whatever the sequence draws, the roll is told and its outcome follows it:
// under 30 the rain comes (the weather turns, the rain's effects start around the leader;
// under the panel the battle's sound update leaves its ambient steps out, so the ambience
// hearing the rain is the camp's case), else the sky stays clear. The frame cap leaves
// room for a slower load, not for a second roll, so a field whose weather never rolls
// fails within it.
TEST_F(UnfoughtBattle, InTheStoryBattleLeftToRunTheFieldsWeatherRollsAfterThreeMinutes) {
    const Run& run = TheRun(*this);
    ASSERT_TRUE(run.reached) << "the script never reaches the battle";
    const std::string& log = run.log;
    EXPECT_EQ(run.status, 0) << log;
    const std::size_t loaded = log.find("Stage : stage 0 loaded: ");
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(log.find("Stage Env : stage 0: time cycles, weather rolls", loaded), std::string::npos) << log;
    const std::regex rollLine("Stage Env : weather (clear -> rain|stays clear \\(drew ([0-9]+) of 100, rain under 30\\))");
    std::smatch roll;
    const std::string after = log.substr(loaded);
    ASSERT_TRUE(std::regex_search(after, roll, rollLine)) << "the field's weather never rolled\n" << after;
    const std::size_t rolled = loaded + static_cast<std::size_t>(roll.position(0));
    EXPECT_EQ(log.find("Camp World : begun"), std::string::npos) << "the roll is the battle's";
    // Three minutes (10,800 frames) after the load, give or take the 300 frames between
    // memory lines and the load's own frames.
    const int from = FramesBefore(log, loaded), at = FramesBefore(log, rolled);
    EXPECT_GE(at - from, 10800 - 600) << log.substr(loaded, rolled - loaded);
    EXPECT_LE(at - from, 10800 + 600) << log.substr(loaded, rolled - loaded);
    // One roll in the run, and its outcome as drawn.
    const std::string past = log.substr(rolled + static_cast<std::size_t>(roll.length(0)));
    EXPECT_FALSE(std::regex_search(past, rollLine)) << past;
    EXPECT_NE(log.substr(loaded, rolled - loaded).find("the defeat panel asks whether to retry"), std::string::npos)
        << "the roll came before the defeat";
    if (roll[2].matched) {
        EXPECT_GE(std::stoi(roll[2].str()), 30) << roll[0];
    } else {
        EXPECT_TRUE(std::regex_search(past, std::regex("Effects : ids played:[0-9 ]* 2472 2473"))) << past;
    }
}

// Where an entry of the generated index lies in the body.
std::uint64_t EntryOffset(const std::string& data, int fileId) {
    std::ifstream index(data + "/LINKDATA.IDX", std::ios::binary);
    index.seekg(fileId * 32);
    unsigned char record[8] = {};
    index.read(reinterpret_cast<char*>(record), sizeof record);
    std::uint64_t offset = 0;
    for (int i = 7; i >= 0; --i) offset = offset << 8 | record[i];
    return offset;
}

// A damaged archive ends the start as a missing one does: one line on stderr, the log,
// exit status 1. A body cut to half its size (the index whole) is caught before the
// first frame; a title picture whose bytes are damaged when the title loads it.
TEST_F(PlayThrough, ADamagedArchiveEndsTheStartWithOneLineOnStderrAndStatus1) {
    ASSERT_EQ(RunProgram({OVT_DATAGEN_PATH, std::string(OVT_SOURCE_DIR) + "/tools/datagen/data", data}, {}, scratch), 0);
    const std::string body = data + "/LINKDATA.BIN";
    std::string whole = ReadText(body);
    ASSERT_FALSE(whole.empty());
    const std::vector<std::string> env = {"HOME=" + scratch, "XDG_CONFIG_HOME=" + scratch + "/config",
                                          "XDG_RUNTIME_DIR=" + scratch + "/run", "OVT_HEADLESS=1",
                                          "OVT_HEADLESS_FRAMES=6000", "OVT_GPU=null"};
    const std::string errors = scratch + "/stderr.txt";
    const std::string logPath = scratch + "/Documents/Brenmoor/Orvanthe/OVT_Log.txt";
    const struct {
        const char* name;
        std::string damaged;
        const char* said;
    } cases[] = {
        {"body cut to half", whole.substr(0, whole.size() / 2),
         "OVT: the archive body ./LINKDATA.BIN is shorter than its index says"},
        {"title picture 163 damaged",
         [&] {
             std::string b = whole;
             b.replace(EntryOffset(data, 163), 16, 16, '\xA5');
             return b;
         }(),
         "OVT: the title's pictures cannot be read (texture file 163)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(body, std::ios::binary | std::ios::trunc);
            out << c.damaged;
        }
        const int status = RunProgram({OVT_PROGRAM_PATH}, env, data, errors);
        const std::string said = ReadText(errors), log = ReadText(logPath);
        EXPECT_EQ(status, 1) << said << log;
        // The program's own lines; a sound library's complaints are not its to count.
        const std::size_t at = said.find("OVT: ");
        EXPECT_EQ(said.compare(at == std::string::npos ? said.size() : at, std::strlen(c.said), c.said), 0) << said;
        EXPECT_EQ(said.find("OVT: ", at + 1), std::string::npos) << said;
        EXPECT_NE(log.find(std::string(c.said).substr(5)), std::string::npos) << log;
    }
}

} // namespace
