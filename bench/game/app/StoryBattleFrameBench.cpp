// What the lit story battle costs to draw: the whole in-process run on the generated
// data, a new game's party, the GL backend on a headless 640 x 360 window, world steps
// 31 to 120 of the story battle (the loads are in by then). Timed per frame:
//   - the main thread's frame, from the scene's begin to its end (the draw records the
//     pass commands and replays the render buffer's lists);
//   - the update side's render work, on the battle's stepping thread: the step's record
//     of the views, shadows and lists into the render manager's write buffer.
// The peer is the same battle with the settings the game itself reads turned down:
// "Shadow" 3 (no shadows) and the post-effect packages' options off (depth of field,
// edge smoothing, light shafts, motion blur). Its ratio (peer / ours, below 1: the full
// pipeline is dearer) says what the full pipeline costs. Run it pinned to two cores
// (`taskset -c 2,3`) to read it beside the continuous-integration machine.
#include "bench/SideBySide.h"
#include "game/app/BattleMainFrame.h"
#include "game/battle/scene/BattleMain.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "platform/UserFolders.h"
#include "sound/SoundDevice.h"
#include "source/system/LogFile.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/SystemTick.h"
#include "tests/engine/core/ScratchDrives.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/StoryThenQuit.h"
#include "tests/game/app/gl/StoryBattleRun.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The first world step timed: every resource the loader reads in the background is in.
constexpr std::uint64_t kFirstTimedStep = 30;
constexpr std::uint32_t kBattleSteps = 120;
// Room for every frame of a run (the main thread draws each step once or twice).
constexpr std::size_t kSampleCapacity = 4 * kBattleSteps;

double MillisecondsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// One run's samples, in milliseconds, and what shows the battle was drawn.
struct SRunTimes {
    std::vector<double> frames;
    std::vector<double> records;
    std::uint64_t framesDrawn = 0;
    std::uint64_t lastStep = 0;
};

// The run being timed: written by the main thread's hooks; the records by the stepping
// thread into their own fixed array, read once the run has ended.
SRunTimes* g_run = nullptr;
Clock::time_point g_sceneBegun;
double g_records[kSampleCapacity];
std::atomic<std::size_t> g_recordCount{0};
std::atomic<std::uint64_t> g_recordsSeen{0};
Clock::time_point g_recordBegun;

const CBattleMainFrame* CurrentBattleFrame() {
    return dynamic_cast<const CBattleMainFrame*>(CMain::Instance()->GetCurrentFrame());
}

void TimedTick() { SystemTick(fzgl::CSoundDevice::Get(0), nullptr); }

bool TimedBegin(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil) {
    g_sceneBegun = Clock::now();
    return BeginSceneRender(clearFlags, color, depth, stencil);
}

// A frame counts when the battle's draw drew one since the last: its step is the one the
// drawn render buffer carried.
void TimedEnd() {
    EndSceneRender();
    const double took = MillisecondsSince(g_sceneBegun);
    const CBattleMainFrame* battle = CurrentBattleFrame();
    if (battle == nullptr || g_run == nullptr) return;
    const CBattleActorDraw& draw = battle->GetBattleDraw();
    const std::uint64_t frames = draw.GetDrawnFrames();
    if (frames == g_run->framesDrawn) return;
    g_run->framesDrawn = frames;
    const std::uint64_t step = draw.GetDrawnSerial();
    if (step > g_run->lastStep) g_run->lastStep = step;
    if (step > kFirstTimedStep && g_run->frames.size() < kSampleCapacity) g_run->frames.push_back(took);
}

const FrameRenderHooks kTimedHooks{TimedTick, TimedBegin, TimedEnd};

// On the stepping thread: the step's record begins with the action render slot's reset
// and ends where the action background's update follows it.
void TimeTheRecord(EBattleStep step) {
    if (step == EBattleStep::kResetActionRenderSlot) {
        g_recordBegun = Clock::now();
        return;
    }
    if (step != EBattleStep::kActionBackground) return;
    if (g_recordsSeen.fetch_add(1, std::memory_order_relaxed) < kFirstTimedStep) return;
    const std::size_t at = g_recordCount.load(std::memory_order_relaxed);
    if (at >= kSampleCapacity) return;
    g_records[at] = MillisecondsSince(g_recordBegun);
    g_recordCount.store(at + 1, std::memory_order_relaxed);
}

// The settings one side runs under, written into the store the game reads.
struct SSideSettings {
    bool reduced;
};
constexpr SettingId kTurnedDown[] = {SettingId::Shadow, SettingId::DOF, SettingId::FXAA, SettingId::LightShaft,
                                     SettingId::MotionBlur};
// Each setting's value when off: "Shadow" 3; depth of field 2; edge smoothing, light
// shafts and motion blur 1.
constexpr std::uint32_t kOffValues[] = {3, 2, 1, 1, 1};

// One story battle drawn under the side's settings, the settings given back after.
// False (with `why`) when the world could not be set up or the battle was not drawn.
bool RunTheBattle(const SSideSettings& side, SRunTimes* times, std::string* why) {
    ScratchDrives drives;
    if (!drives.Open()) return *why = "the scratch drives could not be made", false;
    std::FILE* log = std::tmpfile();
    if (log != nullptr) AttachLogStream(log);
    CMain::Instance()->SetQuitFlag(0);
    plat::SetDocumentsFolderOverride((drives.Root() + "/save").c_str());
    std::uint32_t kept[std::size(kTurnedDown)];
    for (std::size_t i = 0; i < std::size(kTurnedDown); ++i) kept[i] = GameSettings().Get(kTurnedDown[i]);
    bool ok = datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, drives.Root() + "/play/x", *why);
    if (ok && side.reduced) {
        for (std::size_t i = 0; i < std::size(kTurnedDown); ++i) {
            GameSettings().Set(kTurnedDown[i], kOffValues[i]);
            if (GameSettings().Get(kTurnedDown[i]) != kOffValues[i]) ok = false, *why = "a setting refused its off value";
        }
    }
    if (ok && !storybattle::OpenHeadlessGameWindow("STORY_BATTLE_BENCH")) ok = false, *why = "no game window";
    if (ok) {
        HeadlessStepping stepping;
        storybattle::StartSequencesAfresh();
        const storybattle::EGlStart started = storybattle::StartWithOpenGl();
        if (started != storybattle::EGlStart::kStarted) {
            ok = false;
            *why = started == storybattle::EGlStart::kNoContext ? "no OpenGL context" : "the program did not start";
        } else if (!storybattle::StartANewGame()) {
            ok = false;
            *why = "no new game";
            CMain::Instance()->Term();
        } else {
            g_run = times;
            g_recordCount.store(0);
            g_recordsSeen.store(0);
            SetBattleStepTrace(TimeTheRecord);
            storybattle::RunFlowsAndEnd(&kTimedHooks, StoryThenQuitWithin<kBattleSteps>);
            SetBattleStepTrace(nullptr);
            g_run = nullptr;
            times->records.assign(g_records, g_records + g_recordCount.load());
        }
    }
    storybattle::CloseHeadlessGameWindow();
    for (std::size_t i = 0; i < std::size(kTurnedDown); ++i) GameSettings().Set(kTurnedDown[i], kept[i]);
    CMain::Instance()->SetQuitFlag(0);
    plat::SetDocumentsFolderOverride(nullptr);
    ResetLogFileForNewRun();
    if (log != nullptr) std::fclose(log);
    (void)drives.Close();
    if (!ok) return false;
    // The work was done: battle frames drawn and the world stepped past the timed start.
    if (times->framesDrawn == 0 || times->lastStep <= kFirstTimedStep || times->frames.empty() ||
        times->records.empty()) {
        *why = "the battle drew " + std::to_string(times->framesDrawn) + " frames up to world step " +
               std::to_string(times->lastStep);
        return false;
    }
    return true;
}

void BM_StoryBattleFrame(benchmark::State& state) {
    SRunTimes full, reduced;
    for (auto _ : state) {
        full = {};
        reduced = {};
        std::string why;
        if (!RunTheBattle({false}, &full, &why)) {
            state.SkipWithError(("our side failed: " + why).c_str());
            return;
        }
        if (!RunTheBattle({true}, &reduced, &why)) {
            state.SkipWithError(("the peer failed: " + why).c_str());
            return;
        }
    }
    const double frameP50 = benchside::P50(full.frames), frameP99 = benchside::P99(full.frames);
    const double peerP50 = benchside::P50(reduced.frames), peerP99 = benchside::P99(reduced.frames);
    const double recordP50 = benchside::P50(full.records), recordP99 = benchside::P99(full.records);
    const double peerRecordP50 = benchside::P50(reduced.records), peerRecordP99 = benchside::P99(reduced.records);
    state.counters["frame_p50_ms"] = frameP50;
    state.counters["frame_p99_ms"] = frameP99;
    state.counters["reduced_frame_p50_ms"] = peerP50;
    state.counters["reduced_frame_p99_ms"] = peerP99;
    state.counters["record_p50_ms"] = recordP50;
    state.counters["record_p99_ms"] = recordP99;
    state.counters["reduced_record_p50_ms"] = peerRecordP50;
    state.counters["reduced_record_p99_ms"] = peerRecordP99;
    state.counters["frames"] = static_cast<double>(full.frames.size());
    state.counters["reduced_frames"] = static_cast<double>(reduced.frames.size());
    state.counters["ratio"] = frameP50 > 0 ? peerP50 / frameP50 : 0.0;
    benchside::AddMachineCounters(state);
    std::printf("story battle, %d cores, load %.2f: main-thread frame p50 %.1f ms p99 %.1f ms (reduced %.1f / %.1f), "
                "record p50 %.2f ms p99 %.2f ms (reduced %.2f / %.2f), ratio %.2f over %zu and %zu frames\n",
                benchside::CoreCount(), benchside::LoadAverage(), frameP50, frameP99, peerP50, peerP99, recordP50,
                recordP99, peerRecordP50, peerRecordP99, frameP50 > 0 ? peerP50 / frameP50 : 0.0, full.frames.size(),
                reduced.frames.size());
}
BENCHMARK(BM_StoryBattleFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
