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
// pipeline is dearer) says what the full pipeline costs. A second benchmark turns the
// settings off one at a time to show which pass costs most. Run them pinned to two cores
// (`taskset -c 2,3`) to read them beside the continuous-integration machine.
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
#include "source/system/SettingsTable.h"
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

// One setting's value in the store the game reads.
struct SSettingValue {
    SettingId id;
    std::uint32_t value;
};

// Each settings choice the drawing reads, at the value that turns its work off (or, for
// a scale, at its lowest): "Shadow" 3; depth of field 2; edge smoothing, light shafts
// and motion blur 1; screen-space reflections and ambient occlusion 3; particles 2; the
// shader quality 2 (no indirect light volume); the draw distance, the level of detail
// and the characters drawn in full at their lowest, 2.
constexpr SSettingValue kShadowOff{SettingId::Shadow, 3};
constexpr SSettingValue kDofOff{SettingId::DOF, 2};
constexpr SSettingValue kFxaaOff{SettingId::FXAA, 1};
constexpr SSettingValue kLightShaftOff{SettingId::LightShaft, 1};
constexpr SSettingValue kMotionBlurOff{SettingId::MotionBlur, 1};
constexpr SSettingValue kPostPackagesOff[] = {kDofOff, kFxaaOff, kLightShaftOff, kMotionBlurOff};
constexpr SSettingValue kReduced[] = {kShadowOff, kDofOff, kFxaaOff, kLightShaftOff, kMotionBlurOff};

// The settings one side runs under, written into the store the game reads; none for the
// full pipeline as a new player's settings have it.
struct SSideSettings {
    const SSettingValue* values = nullptr;
    std::size_t count = 0;
};

// One story battle drawn under the side's settings, the settings given back after.
// False (with `why`) when the world could not be set up or the battle was not drawn.
bool RunTheBattle(const SSideSettings& side, SRunTimes* times, std::string* why) {
    ScratchDrives drives;
    if (!drives.Open()) return *why = "the scratch drives could not be made", false;
    std::FILE* log = std::tmpfile();
    if (log != nullptr) AttachLogStream(log);
    CMain::Instance()->SetQuitFlag(0);
    plat::SetDocumentsFolderOverride((drives.Root() + "/save").c_str());
    // Every setting a side may change is kept, so each run starts from the same store.
    std::uint32_t kept[kSettingCount];
    for (std::uint32_t i = 0; i < kSettingCount; ++i) kept[i] = GameSettings().Get(static_cast<SettingId>(i));
    bool ok = datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, drives.Root() + "/play/x", *why);
    // The program starts on the quality preset an empty store names, whose values are not
    // the record's own (its "Shadow" is 2, not 1): the full side draws what a new player's
    // game draws, the play-through's included.
    ApplyGraphicsPreset(FallbackOf(SettingId::Setting));
    for (std::size_t i = 0; ok && i < side.count; ++i) {
        GameSettings().Set(side.values[i].id, side.values[i].value);
        if (GameSettings().Get(side.values[i].id) != side.values[i].value) ok = false, *why = "a setting refused its value";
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
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        if (static_cast<SettingId>(i) != SettingId::Vsync) GameSettings().Set(static_cast<SettingId>(i), kept[i]);
    }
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
        if (!RunTheBattle({}, &full, &why)) {
            state.SkipWithError(("our side failed: " + why).c_str());
            return;
        }
        if (!RunTheBattle({kReduced, std::size(kReduced)}, &reduced, &why)) {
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

// One settings choice turned off at a time, each through the settings store alone, beside
// the full pipeline: what is left of the full frame without it says what its passes cost.
// The full run is timed first and last, so the spread of the two shows how far a share
// can be read (the machine's load moves between runs); motion blur is read by no pass
// yet, so its row is one more measure of that spread.
constexpr SSettingValue kReflectionsOff[] = {{SettingId::RLR, 3}};
constexpr SSettingValue kOcclusionOff[] = {{SettingId::HBAO, 3}};
constexpr SSettingValue kParticlesOff[] = {{SettingId::PARTICLE, 2}};
constexpr SSettingValue kShaderLowest[] = {{SettingId::Shader, 2}};
constexpr SSettingValue kDrawDistanceLowest[] = {{SettingId::Fog, 2}};
constexpr SSettingValue kDetailLowest[] = {{SettingId::LOD, 2}};
constexpr SSettingValue kCharactersLowest[] = {{SettingId::Character, 2}};

struct SVariant {
    const char* name;
    SSideSettings side;
};
const SVariant kVariants[] = {
    {"shadow off", {&kShadowOff, 1}},
    {"depth of field off", {&kDofOff, 1}},
    {"edge smoothing off", {&kFxaaOff, 1}},
    {"light shafts off", {&kLightShaftOff, 1}},
    {"motion blur off", {&kMotionBlurOff, 1}},
    {"post packages off", {kPostPackagesOff, std::size(kPostPackagesOff)}},
    {"reflections off", {kReflectionsOff, 1}},
    {"occlusion off", {kOcclusionOff, 1}},
    {"particles off", {kParticlesOff, 1}},
    {"shader quality lowest", {kShaderLowest, 1}},
    {"draw distance lowest", {kDrawDistanceLowest, 1}},
    {"level of detail lowest", {kDetailLowest, 1}},
    {"characters lowest", {kCharactersLowest, 1}},
    {"shadow 3 and post packages off", {kReduced, std::size(kReduced)}},
};

void PrintVariant(const char* name, const SRunTimes& run, double fullP50) {
    const double p50 = benchside::P50(run.frames);
    std::printf("  %-32s frame p50 %6.1f ms p99 %6.1f ms, record p50 %5.2f ms, %5.1f %% of the full frame "
                "(%+.1f %%), %zu frames\n",
                name, p50, benchside::P99(run.frames), benchside::P50(run.records),
                fullP50 > 0 ? 100.0 * p50 / fullP50 : 0.0, fullP50 > 0 ? 100.0 * (p50 - fullP50) / fullP50 : 0.0,
                run.frames.size());
}

void BM_StoryBattlePassShares(benchmark::State& state) {
    SRunTimes first, last;
    std::vector<SRunTimes> variants(std::size(kVariants));
    for (auto _ : state) {
        std::string why;
        first = {};
        if (!RunTheBattle({}, &first, &why)) {
            state.SkipWithError(("the full pipeline failed: " + why).c_str());
            return;
        }
        for (std::size_t v = 0; v < std::size(kVariants); ++v) {
            variants[v] = {};
            if (!RunTheBattle(kVariants[v].side, &variants[v], &why)) {
                state.SkipWithError((std::string(kVariants[v].name) + " failed: " + why).c_str());
                return;
            }
        }
        last = {};
        if (!RunTheBattle({}, &last, &why)) {
            state.SkipWithError(("the full pipeline's second run failed: " + why).c_str());
            return;
        }
    }
    // The shares are read against the two full runs' mean.
    const double fullP50 = (benchside::P50(first.frames) + benchside::P50(last.frames)) * 0.5;
    std::printf("story battle passes, %d cores, load %.2f: full frame p50 %.1f ms (first %.1f, last %.1f)\n",
                benchside::CoreCount(), benchside::LoadAverage(), fullP50, benchside::P50(first.frames),
                benchside::P50(last.frames));
    PrintVariant("full (first)", first, fullP50);
    for (std::size_t v = 0; v < std::size(kVariants); ++v) {
        PrintVariant(kVariants[v].name, variants[v], fullP50);
        state.counters[std::string(kVariants[v].name) + "_share"] =
            fullP50 > 0 ? benchside::P50(variants[v].frames) / fullP50 : 0.0;
    }
    PrintVariant("full (last)", last, fullP50);
    state.counters["full_p50_ms"] = fullP50;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_StoryBattlePassShares)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
