// The story battle of a whole in-process run on the generated data, drawn through
// OpenGL at 640 x 360 against a golden image: the battle scene's own battle under its HUD
// (the runs start from a new game's party, as the story's first battle does: its leader
// stands on the field and the field camera stands behind it; the unit sorter measures from
// the leader at the default "Character" detail, so the units near the fight get their
// bodies and the deckhand on the far ship does not). The frame is taken after the draw showed a fixed
// world step, so the pose and the HUD are the same run after run; the effects step on the
// four effect channels as in the game, each drawing its own numbers and filing its own
// lane, so their sparks are the same run after run too. The ground is lit by
// stage 0's morning set through the light manager: a warm sun and ambient, and the field's
// coloured lanterns as pools on the grass from the nearest row to the farthest, and the
// spot's white disc over the field's centre; an evening forced as the paragraph command
// forces it relights it from the west; the stick lifts the camera to the sky over the
// field by day and by night; the leader, run along the fence by the left stick, throws
// the stone whose ribbon crosses the view, and her cape, skirt and braid swing with her
// run (the same run with the actors' cloth suspended differs only there); her blows,
// swung as a player swings them, show their effects over the units; and the camp's own
// field is drawn as the story rests there.
// Named probe regions check what the stage's sets put in the frame (the meadow's grass
// swaying with the wind, the sky's blues), so a flat or black frame fails beside its
// golden. The rasteriser's edges may move a pixel here and there: at most 64 pixels may
// differ by more than 2 per channel.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionServices.h"
#include "game/app/BattleMainFrame.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/effect/EffectSystem.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "game/app/Flows.h"
#include "game/app/FrameLoop.h"
#include "game/action/core/ActorCommands.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapShow.h"
#include "tools/datagen/WorldMapPicture.h"
#include "source/system/PadKeyMap.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageEnvSystem.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/environment/Gust.h"
#include "engine/model/ClothStepThreads.h"
#include "engine/model/ClothChannel.h"
#include "engine/cloth/ClothObjectSet.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/gl/GlBackend.h"
#include "sound/SoundDevice.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "game/render/PostEffectManager.h"
#include "game/render/SceneRenderSystems.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/SystemTick.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/game/app/StoryThenQuit.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/gl/StoryBattleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using storybattle::kHeight;
using storybattle::kWidth;
constexpr int kTolerance = 2;
constexpr std::uint32_t kAllowedDiffering = 64;
// The world step whose drawn frame is kept: far enough in that every resource the loader
// reads in the background is in.
constexpr std::uint64_t kShownStep = 30;
// A drawn world step goes through the whole lit pipeline (about a quarter of a second on
// two cores): the battle ends a little after the last step a case keeps, not at the
// stories' cap (each drawn step is drawn before the next one runs, so the frame that
// showed a step is presented within the two steps after it). By default that is the
// shown step and 60 more; a case that keeps an earlier step ends its battle sooner.
constexpr std::uint32_t kStepsPastTheLastKept = 2;
constexpr std::uint32_t kDrawnSteps = kShownStep + 60 + kStepsPastTheLastKept;

// A case that reads few of its steps draws only one world step in kDrawEvery (its drawEvery),
// beside the steps it reads (those whose frames it keeps, those its play and its forced time
// start at, and the ones it finds while it runs), which the step thread asks
// WantsTheStepDrawn about: the steps between cost only their world step. Each drawn step
// is then drawn before the next one runs, where every step drawn lets the next one run
// beside the draw: a case that draws most of its steps draws them all. What builds up
// frame by frame (the exposure's adaptation, the GPU particles) builds up at the drawn
// frames only, and the goldens of such a case show it so.
constexpr std::uint32_t kDrawEvery = 8;
// A timeSteps found while the case runs.
constexpr std::uint32_t kNotYet = 1u << 30;

// What the main thread's frames drew: the battle draw's last frame, read as each scene
// ends, and the presented image of the first frame that showed kShownStep.
struct SCapture {
    std::uint64_t endedFrames = 0;
    // The battle's frames drawn that showed a world step (1 or later).
    std::uint64_t worldFramesDrawn = 0;
    std::uint64_t serialAtEnd = 0;
    std::uint32_t modelsAtEnd = 0;
    std::uint64_t lastCounted = 0;
    bool taken = false;
    std::uint32_t models = 0;
    std::uint64_t maxSerial = 0;
    plat::GlBackend::Presented shown;
    // With turnSteps: the right stick is held (stickX across, stickY up and down) and the
    // left one (leftX, leftY: the leader's walk) from the shown step on, and the frame that
    // showed kShownStep + turnSteps is kept as well.
    std::uint64_t turnSteps = 0;
    std::int16_t stickX = 32767;
    std::int16_t stickY = 0;
    std::int16_t leftX = 0;
    std::int16_t leftY = 0;
    bool turnedTaken = false;
    plat::GlBackend::Presented turned;
    // With thenStickX: once the turned frame is kept, the right stick is pushed across by
    // it and the left one let go.
    std::int16_t thenStickX = 0;
    // With forcedTime 0..3: that time of day is asked of the step forceSteps after the shown
    // step (as the paragraph command sets it). With timeSteps the frame of kShownStep +
    // timeSteps is kept.
    std::int32_t forcedTime = -1;
    std::uint64_t forceSteps = 0;
    bool forced = false;
    std::uint64_t timeSteps = 0;
    bool changedTaken = false;
    plat::GlBackend::Presented changed;
    // A case's own play from the shown step on: at each world step of `plays` the pad (its
    // left stick and buttons) and the attack key (B on the keyboard) take the state given,
    // and the frames that showed the steps of `keep` are kept in that order.
    struct SPlay {
        std::uint64_t step;
        std::int16_t leftX, leftY;
        bool attack;
        std::uint16_t buttons = 0;
    };
    std::vector<SPlay> plays;
    std::size_t played = 0;
    std::vector<std::uint64_t> keep;
    std::vector<plat::GlBackend::Presented> kept;
    // With drawEvery above 1, only one step in that many is drawn, beside the steps read
    // and the spans of world steps (first, last) of everyStep: where a golden's frame shows
    // what builds up frame by frame, the steps before it are drawn as a player's are.
    std::uint32_t drawEvery = 1;
    struct SSpan {
        std::uint64_t first, last;
    };
    std::vector<SSpan> everyStep;
    // No cloth worker steps a set: the actors' cloth stays as their models made it.
    bool clothSuspended = false;
    // Drawn so that what changes at the picture's middle stays there (KeepThePictureLocal).
    bool localPicture = false;
    // With hitsToStrike: the frame of the world step kStepsAfterTheHit after the one whose
    // end first saw that many of the leader's blows landed (g_leaderHits) is kept as `struck`.
    std::uint32_t hitsToStrike = 0;
    std::uint64_t hitSerial = 0;
    bool struckTaken = false;
    plat::GlBackend::Presented struck;
    // With openMap: the camp's leader stands before the signpost and Return opens the
    // world map; the frame drawn kMapSteps frames after the first whose lists held all
    // the map's own effects (g_mapEffectsListed) is kept as `map`.
    bool openMap = false;
    // With visitCounter: Return is pressed once the church keeper is the unit ahead of the
    // leader, as a player visits the counter.
    bool visitCounter = false;
    // With leaveCounter as well: the keeper's menu is cancelled until the camp is back on
    // its field, and the frame kStepsOnTheField steps after that is kept as `changed`.
    bool leaveCounter = false;
    bool backOnField = false;
    std::uint64_t lastCancel = 0;
    bool counterPressed = false;
    bool mapPressed = false;
    std::uint64_t mapStep = 0;
    bool mapTaken = false;
    plat::GlBackend::Presented map;
};
// The blows the leader has landed, as a case that traces them counts them on the battle
// thread (CountTheLeadersHits).
std::atomic<std::uint32_t> g_leaderHits{0};
constexpr std::uint64_t kStepsAfterTheHit = 2;
constexpr std::int64_t kTestPadId = 41;
// The keyboard's B: the attack.
constexpr std::uint8_t kAttackKey = 48;
SCapture g_capture;
// The world map's own effects, all drawn in the secondary group: the beacon, the storm
// over the unwon fortress, the glints and the marker's glow; and which of them the
// effect system's last recorded lists held, as the battle thread saw them.
constexpr std::int32_t kMapEffectIds[] = {2580, 2585, 2586, 2589};
constexpr std::uint32_t kAllMapEffects = (1u << std::size(kMapEffectIds)) - 1;
std::atomic<std::uint32_t> g_mapEffectsListed{0};
constexpr std::uint64_t kMapSteps = 30;
// The camp's world steps at most, for the walk and the map's fade and opening (the open
// map holds the world, and the camp is left once the map's frame is kept).
constexpr std::uint32_t kMapCampSteps = 600;
// The camp's field is left once its frames are taken, as its signpost leaves it, or once
// it has run its steps (the camp's frame has no cap of its own): a frame never taken fails
// its case instead of holding it.
bool g_leaveCampWhenTaken = false;
std::uint32_t g_campSteps = 0;
constexpr std::uint64_t kCampLeaveFlag = 1ull << 10;
constexpr std::int32_t kCampLeavingResult = 5;

const CBattleMainFrame* CurrentBattleFrame() {
    return dynamic_cast<const CBattleMainFrame*>(CMain::Instance()->GetCurrentFrame());
}

// The world steps whose frames a case reads, named before its run (NameTheReadSteps), and
// the one the main thread finds while it runs (the camp's field back after the counter).
std::vector<std::uint64_t> g_readSteps;
std::atomic<std::uint64_t> g_laterReadStep{0};
// The world step whose end first saw hitsToStrike of the leader's blows landed.
std::atomic<std::uint64_t> g_hitStep{0};

void NameTheReadSteps() {
    g_readSteps = {kShownStep};
    if (g_capture.turnSteps != 0) g_readSteps.push_back(kShownStep + g_capture.turnSteps);
    if (g_capture.timeSteps != 0 && g_capture.timeSteps != kNotYet) g_readSteps.push_back(kShownStep + g_capture.timeSteps);
    if (g_capture.forcedTime >= 0) g_readSteps.push_back(kShownStep + g_capture.forceSteps);
    for (const SCapture::SPlay& play : g_capture.plays) g_readSteps.push_back(play.step);
    g_readSteps.insert(g_readSteps.end(), g_capture.keep.begin(), g_capture.keep.end());
    CMain::Instance()->SetFixedStepDrawInterval(g_capture.drawEvery);
    g_laterReadStep.store(0);
    g_hitStep.store(0);
}

// Whether the frame recorded at the world step count `world` is of `step`: a battle's frame
// is recorded in the step its count reaches, the camp's in the step before (the camp counts
// its step as its showcase's actors are asked for, after the record), and an extra frame
// drawn costs less than a step missed.
bool IsOf(std::uint64_t world, std::uint64_t step) { return world == step || world == step + 1; }

// On the step thread, after each of its steps: whether the frame of the step just run is
// one the case reads.
bool WantsTheStepDrawn() {
    const CBattleMainFrame* battle = CurrentBattleFrame();
    if (battle == nullptr) return false;
    const std::uint64_t step = battle->GetWorldSteps();
    for (const SCapture::SSpan& span : g_capture.everyStep)
        if (step >= span.first && step <= span.last + 1) return true;
    if (g_capture.hitsToStrike != 0 && g_hitStep.load() == 0 &&
        g_leaderHits.load(std::memory_order_relaxed) >= g_capture.hitsToStrike)
        g_hitStep.store(step);
    if (g_hitStep.load() != 0 && (IsOf(step, g_hitStep.load()) || IsOf(step, g_hitStep.load() + kStepsAfterTheHit)))
        return true;
    if (IsOf(step, g_laterReadStep.load())) return true;
    return std::any_of(g_readSteps.begin(), g_readSteps.end(), [step](std::uint64_t read) { return IsOf(step, read); });
}

void CaptureEndScene() {
    EndSceneRender();
    if (const CBattleMainFrame* battle = CurrentBattleFrame()) {
        const CBattleActorDraw& draw = battle->GetBattleDraw();
        g_capture.endedFrames = draw.GetDrawnFrames();
        g_capture.serialAtEnd = draw.GetDrawnSerial();
        g_capture.modelsAtEnd = draw.GetDrawnModels();
    }
}

// The player in the camp's field: the leader stands before the signpost facing it, and
// Return (pressed once, as a player presses it) opens the world map.
void OpenTheCampsMap() {
    CUICampMain* camp = GetCampMainScreen();
    if (camp == nullptr || g_capture.mapPressed || camp->GetMode() != CUICampMain::kField) return;
    if (camp->IsSignpostAhead()) {
        const int at = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputKey(at, kKeyReturn, true);
        plat::HeadlessInputKey(at + 2, kKeyReturn, false);
        g_capture.mapPressed = true;
    } else if (CArmy* leader = GetPlayer0Army()) {
        const Vector4 spot{14000.0f, 3050.0f, 10600.0f, 1.0f};
        if (leader->GetActorId() >= 0) PlaceActor(leader->GetActorId(), spot, 0.0f);
        leader->SetPosition(spot);
        leader->SetDirection(0.0f);
    }
}

// The player in the camp's field: the church keeper stands ahead of the leader's start,
// and Return (pressed once) visits its counter.
void VisitTheChurchCounter() {
    CUICampMain* camp = GetCampMainScreen();
    if (camp == nullptr || g_capture.counterPressed || camp->GetMode() != CUICampMain::kField) return;
    if (camp->FindKeeper(camp->GetTalkUnit()) != CUICampShop::kChurch) return;
    const int at = plat::HeadlessInputFrame() + 1;
    plat::HeadlessInputKey(at, kKeyReturn, true);
    plat::HeadlessInputKey(at + 2, kKeyReturn, false);
    g_capture.counterPressed = true;
}

// Cancel, as a player leaves the keeper's menu and its goodbye, until the field is back.
constexpr std::uint32_t kStepsOnTheField = 150;
void LeaveTheChurchCounter() {
    CUICampMain* camp = GetCampMainScreen();
    if (camp == nullptr || !g_capture.counterPressed || g_capture.backOnField) return;
    if (camp->GetMode() == CUICampMain::kField) {
        if (g_capture.lastCancel == 0) return;
        g_capture.backOnField = true;
        g_capture.timeSteps = static_cast<std::uint32_t>(g_capture.serialAtEnd - kShownStep) + kStepsOnTheField;
        g_laterReadStep.store(kShownStep + g_capture.timeSteps);
        return;
    }
    const int now = plat::HeadlessInputFrame();
    if (static_cast<std::uint64_t>(now) < g_capture.lastCancel + 40) return;
    plat::HeadlessInputKey(now + 1, kKeyBackspace, true);
    plat::HeadlessInputKey(now + 3, kKeyBackspace, false);
    g_capture.lastCancel = static_cast<std::uint64_t>(now);
}

// Two parts of the final picture follow what stands at its middle, where the field
// camera keeps the leader, across the whole frame: the star's lines, the lens ghosts (the
// last of them the middle six times over, turned about it) and the light shafts carry its
// light far across it, and the exposure follows the luminance measured over the frame, on
// which every fold of her cloth tells. Asking what her cloth changes, a case draws without
// the first and under one exposure: the star's and the ghosts' weights at 0, the shafts'
// option off, and no adaptation, so the exposure stays at the one the package starts from.
// Bound here, on the thread that runs the packages, between its frames; nothing binds
// these again until a device reset.
void KeepThePictureLocal() {
    CPostEffectManager* manager = GetPostEffectManager();
    if (manager == nullptr) return;
    const float none = 0.0f;
    const std::int32_t off = 0;
    for (std::uint32_t view = 0; view < CFZGLPfxManager::kViews; ++view) {
        if (fzgl::CPostEffectParamContainer* final = manager->Pfx().Instance(0, view)) {
            (void)final->SetValue("fStarWeight", &none, 4);
            (void)final->SetValue("fFlareWeight", &none, 4);
            (void)final->SetValue("fAdaptedRate", &none, 4);
        }
        if (fzgl::CPostEffectParamContainer* mid = manager->Pfx().Instance(1, view))
            (void)mid->SetValue("isLightShaftEnable", &off, 4);
    }
}

void CaptureSystemTick() {
    SystemTick(fzgl::CSoundDevice::Get(0), nullptr);
    // The program's start installs the cloth workers' step: a case that suspends the
    // actors' cloth takes it out again before the battle's first step.
    if (g_capture.clothSuspended) fzgl::InstallClothStep(nullptr);
    if (g_capture.localPicture) KeepThePictureLocal();
    if (g_capture.openMap) OpenTheCampsMap();
    if (g_capture.visitCounter) VisitTheChurchCounter();
    if (g_capture.leaveCounter) LeaveTheChurchCounter();
    const CBattleMainFrame* battle = CurrentBattleFrame();
    const bool campRunOut = battle != nullptr && battle->GetWorldSteps() > g_campSteps;
    if (g_leaveCampWhenTaken && (campRunOut || (g_capture.taken && (g_capture.timeSteps == 0 || g_capture.changedTaken) &&
                                                (!g_capture.openMap || g_capture.mapTaken)))) {
        if (CBattleEnv* env = CBattleEnv::GetInstance()) {
            env->RequestSetFlags(kCampLeaveFlag);
            env->SetBattleResult(kCampLeavingResult);
        }
        g_leaveCampWhenTaken = false;
    }
    // A frame the battle drew since the last tick, now presented.
    if (g_capture.endedFrames == g_capture.lastCounted) return;
    g_capture.lastCounted = g_capture.endedFrames;
    if (g_capture.serialAtEnd != 0) ++g_capture.worldFramesDrawn;
    if (g_capture.serialAtEnd > g_capture.maxSerial) g_capture.maxSerial = g_capture.serialAtEnd;
    plat::GlBackend* backend = GameGlBackend();
    if (backend == nullptr) return;
    if (g_capture.turnSteps != 0 && g_capture.taken && !g_capture.turnedTaken &&
        g_capture.serialAtEnd == kShownStep + g_capture.turnSteps) {
        backend->Drain();
        g_capture.turned = backend->LastPresent();
        g_capture.turnedTaken = true;
        if (g_capture.thenStickX != 0) {
            const int at = plat::HeadlessInputFrame() + 1;
            plat::PadState pad{};
            pad.rx = g_capture.thenStickX;
            plat::HeadlessInputPad(at, kTestPadId, pad);
        }
    }
    if (g_capture.timeSteps != 0 && g_capture.taken && !g_capture.changedTaken &&
        g_capture.serialAtEnd == kShownStep + g_capture.timeSteps) {
        backend->Drain();
        g_capture.changed = backend->LastPresent();
        g_capture.changedTaken = true;
    }
    if (g_capture.forcedTime >= 0 && g_capture.taken && !g_capture.forced &&
        g_capture.serialAtEnd == kShownStep + g_capture.forceSteps) {
        RequestStageTimeOfDay(g_capture.forcedTime);
        g_capture.forced = true;
    }
    while (g_capture.taken && g_capture.played < g_capture.plays.size() &&
           g_capture.plays[g_capture.played].step <= g_capture.serialAtEnd) {
        const SCapture::SPlay& play = g_capture.plays[g_capture.played++];
        const int at = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputPadConnect(at, kTestPadId, true);
        plat::PadState pad{};
        pad.lx = play.leftX;
        pad.ly = play.leftY;
        pad.buttons = play.buttons;
        plat::HeadlessInputPad(at, kTestPadId, pad);
        plat::HeadlessInputKey(at, kAttackKey, play.attack);
    }
    if (g_capture.taken && g_capture.kept.size() < g_capture.keep.size() &&
        g_capture.keep[g_capture.kept.size()] == g_capture.serialAtEnd) {
        backend->Drain();
        g_capture.kept.push_back(backend->LastPresent());
    }
    if (g_capture.hitSerial == 0) g_capture.hitSerial = g_hitStep.load();
    if (g_capture.openMap && g_capture.mapStep == 0 &&
        g_mapEffectsListed.load(std::memory_order_relaxed) == kAllMapEffects) {
        g_capture.mapStep = g_capture.endedFrames + kMapSteps;
    }
    if (g_capture.mapStep != 0 && !g_capture.mapTaken && g_capture.endedFrames == g_capture.mapStep) {
        backend->Drain();
        g_capture.map = backend->LastPresent();
        g_capture.mapTaken = true;
    }
    if (g_capture.hitSerial != 0 && !g_capture.struckTaken &&
        g_capture.serialAtEnd == g_capture.hitSerial + kStepsAfterTheHit) {
        backend->Drain();
        g_capture.struck = backend->LastPresent();
        g_capture.struckTaken = true;
    }
    if (g_capture.taken || g_capture.serialAtEnd != kShownStep) return;
    backend->Drain();
    g_capture.shown = backend->LastPresent();
    g_capture.models = g_capture.modelsAtEnd;
    g_capture.taken = true;
    if (g_capture.forcedTime >= 0 && g_capture.forceSteps == 0) {
        RequestStageTimeOfDay(g_capture.forcedTime);
        g_capture.forced = true;
    }
    if (g_capture.turnSteps != 0) {
        const int at = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputPadConnect(at, kTestPadId, true);
        plat::PadState full{};
        full.rx = g_capture.stickX;
        full.ry = g_capture.stickY;
        full.lx = g_capture.leftX;
        full.ly = g_capture.leftY;
        plat::HeadlessInputPad(at, kTestPadId, full);
    }
}

gltest::GoldenImage FrameOf(const plat::GlBackend::Presented& shown) {
    gltest::GoldenImage frame{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 3)};
    for (std::uint32_t y = 0; y < kHeight && shown.width == kWidth && shown.height == kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = shown.image.data() + std::size_t{y} * shown.rowPitch + std::size_t{x} * 4;
            std::uint8_t* o = &frame.rgb[(std::size_t{y} * kWidth + x) * 3];
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
        }
    }
    return frame;
}

// A named rectangle of a frame whose colours a case checks against what the stage's sets
// put there, so that a uniform, black or wrongly lit frame fails beside the golden one.
struct SProbe {
    const char* name;
    std::uint32_t x, y, width, height;
};
struct SProbeColour {
    float r = 0, g = 0, b = 0;
    // The spread of the region's brightness (brightest less darkest): a flat fill has none.
    int spread = 0;
};
SProbeColour ProbeColour(const gltest::GoldenImage& frame, const SProbe& probe) {
    SProbeColour c;
    double r = 0, g = 0, b = 0;
    int low = 255 * 3, high = 0;
    const std::uint32_t count = probe.width * probe.height;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            r += p[0], g += p[1], b += p[2];
            const int sum = p[0] + p[1] + p[2];
            low = sum < low ? sum : low;
            high = sum > high ? sum : high;
        }
    }
    c.r = static_cast<float>(r / count), c.g = static_cast<float>(g / count), c.b = static_cast<float>(b / count);
    c.spread = (high - low) / 3;
    return c;
}
// How many of the region's pixels `keep` (given the pixel's three channels) holds for.
template <class Keep>
std::uint32_t CountPixelsWhere(const gltest::GoldenImage& frame, const SProbe& probe, Keep keep) {
    std::uint32_t n = 0;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x)
            n += keep(&frame.rgb[(std::size_t{y} * frame.width + x) * 3]) ? 1u : 0u;
    }
    return n;
}
// How many of the region's pixels are stone grey: channels within 20 of each other, of a
// middle brightness (the grass is green, the sky blue, the people pink and pale).
std::uint32_t CountGreyPixels(const gltest::GoldenImage& frame, const SProbe& probe) {
    std::uint32_t grey = 0;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            const int mean = (p[0] + p[1] + p[2]) / 3;
            if (high - low < 20 && mean >= 60 && mean <= 215) ++grey;
        }
    }
    return grey;
}
// How many of the region's pixels are a pale warm glow: bright red over a fair blue,
// well above it (the grass's yellow tips have little blue, the sky and people none of
// the red's lead).
std::uint32_t CountWarmGlowPixels(const gltest::GoldenImage& frame, const SProbe& probe) {
    std::uint32_t warm = 0;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            if (p[0] > 200 && p[2] > 120 && p[0] - p[2] > 30) ++warm;
        }
    }
    return warm;
}
// The largest count of GPU particles the effect system read back in the battle.
long long GpuParticlePeak(const std::string& text) {
    const std::string lead = "GPU particles read back two frames late: ";
    const std::size_t at = text.find(lead);
    if (at == std::string::npos) return -1;
    const std::size_t peak = text.find("peak ", at);
    return peak == std::string::npos ? -1 : std::atoll(text.c_str() + peak + 5);
}
// How many of the region's pixels differ by more than `tolerance` in a channel.
std::uint32_t ProbeDifferences(const gltest::GoldenImage& a, const gltest::GoldenImage& b, const SProbe& probe,
                               int tolerance) {
    std::uint32_t differing = 0;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::size_t at = (std::size_t{y} * a.width + x) * 3;
            for (int k = 0; k < 3; ++k) {
                const int d = static_cast<int>(a.rgb[at + k]) - static_cast<int>(b.rgb[at + k]);
                if (d > tolerance || d < -tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}
// A star is a point: the pixels of the probe brighter (channels summed) than each of their
// four neighbours by 12 or more.
std::uint32_t StarPoints(const gltest::GoldenImage& frame, const SProbe& probe) {
    const auto level = [&frame](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
        return int{p[0]} + int{p[1]} + int{p[2]};
    };
    std::uint32_t points = 0;
    for (std::uint32_t y = std::max(probe.y, 1u); y < probe.y + probe.height && y + 1 < frame.height; ++y) {
        for (std::uint32_t x = std::max(probe.x, 1u); x < probe.x + probe.width && x + 1 < frame.width; ++x) {
            const int l = level(x, y) - 12;
            if (l >= level(x - 1, y) && l >= level(x + 1, y) && l >= level(x, y - 1) && l >= level(x, y + 1)) ++points;
        }
    }
    return points;
}

std::string Describe(const SProbe& probe, const SProbeColour& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: mean (%.1f, %.1f, %.1f), spread %d", probe.name, c.r, c.g, c.b, c.spread);
    return text;
}

// Where the story battle's first frame, seen from behind the leader, shows the meadow
// (left of the fight's wall, beyond the side's unit and above the field's low breakable
// gate, whose boards cross the whole frame from row 180 down) and the grove (the trees at
// the top left).
constexpr SProbe kMeadowProbe{"meadow", 0, 110, 120, 66};
constexpr SProbe kGroveProbe{"grove", 0, 0, 170, 38};
// The pool of the orange lantern beyond the rocks, left of the fight's wall.
constexpr SProbe kOrangePoolProbe{"orange lantern's pool", 176, 96, 32, 16};
// The ring of rocks a few metres ahead and to the left, beside the ally.
constexpr SProbe kRocksProbe{"rocks", 0, 130, 200, 80};
// The sky's rows once the stick lifted the camera, and the right stick's push that lifts it.
constexpr SProbe kSkyProbe{"sky rows", 320, 0, 320, 40};
// The night sky beside the speaker's box, above the grove.
constexpr SProbe kStarProbe{"night sky", 320, 0, 320, 150};
constexpr std::int16_t kSkyStickY = 32767;
// The camp's plateau before the camera and the sky above it.
constexpr SProbe kCampGrassProbe{"camp grass", 20, 290, 280, 60};
constexpr SProbe kCampSkyProbe{"camp sky", 0, 0, 640, 60};
constexpr SProbe kCampFarProbe{"camp far edge", 0, 0, 640, 100};
constexpr SProbe kCampTentsProbe{"camp tents", 290, 85, 100, 70};
// The alchemist's cauldron, beyond the keepers, beside the alchemist.
constexpr SProbe kCampCauldronProbe{"camp cauldron", 180, 150, 45, 35};
// Where the walked leader's view finds the spawn point's looping glow, left of the lamp.
constexpr SProbe kSpawnLoopProbe{"spawn point's loop", 0, 100, 160, 70};

const FrameRenderHooks kCaptureHooks{CaptureSystemTick, BeginSceneRender, CaptureEndScene};

// Notes which of the map's own effects the last recorded secondary group listed.
void NoteTheMapsEffects(EBattleStep step) {
    if (step != EBattleStep::kEventScripts) return;
    const Effect::CEffectSystem* effects = Effect::GetEffectSystem();
    if (effects == nullptr) return;
    std::uint32_t listed = 0;
    for (std::uint32_t i = 0; i < effects->GetDrawListCount(1); ++i) {
        for (std::size_t k = 0; k < std::size(kMapEffectIds); ++k) {
            if (effects->GetDrawListId(1, i) == kMapEffectIds[k]) listed |= 1u << k;
        }
    }
    g_mapEffectsListed.store(listed, std::memory_order_relaxed);
}

class StoryBattleGl : public GeneratedDataFixture {
protected:
    void SetUp() override {
        GeneratedDataFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(storybattle::OpenHeadlessGameWindow("STORY_BATTLE_GL"));
        g_capture = SCapture{};
        StartSequencesAfresh();
        m_character = GameSettings().Get(SettingId::Character);
        SetStepDrawWanted(WantsTheStepDrawn);
    }
    void TearDown() override {
        SetStepDrawWanted(nullptr);
        CMain::Instance()->SetFixedStepDrawInterval(1);
        SetBattleStepTrace(nullptr);
        GameSettings().Set(SettingId::Character, m_character);
        storybattle::CloseHeadlessGameWindow();
        g_capture = SCapture{};
        GeneratedDataFixture::TearDown();
    }
    static void StartSequencesAfresh() { storybattle::StartSequencesAfresh(); }
    // The program started; false (and ended again) without an OpenGL context or a start.
    static bool StartWithOpenGl() {
        const storybattle::EGlStart started = storybattle::StartWithOpenGl();
        if (started == storybattle::EGlStart::kNotStarted) ADD_FAILURE() << "the program did not start";
        return started == storybattle::EGlStart::kStarted;
    }
    // The story battle run to its end with the capture hooks, the clock stepping a
    // sixtieth a frame, from a new game's party; false (nothing run) without an OpenGL
    // context or a start.
    template <std::uint32_t Steps = kDrawnSteps>
    bool RunStory() {
        if (!StartWithOpenGl()) return false;
        StartANewGame();
        NameTheReadSteps();
        storybattle::RunFlowsAndEnd(&kCaptureHooks, StoryThenQuitWithin<Steps>);
        return true;
    }
    // The same with a flow factory of the case's own.
    bool RunStoryWithFactory(CGameflow* (*factory)(std::int32_t)) {
        if (!StartWithOpenGl()) return false;
        StartANewGame();
        NameTheReadSteps();
        storybattle::RunFlowsAndEnd(&kCaptureHooks, factory);
        return true;
    }
    // A new game's save data, whose party the story's battle places: its leader is player 0.
    static void StartANewGame() { ASSERT_TRUE(storybattle::StartANewGame()); }
    // The left stick held forward and to the left with the right one: the leader walks
    // out from behind the fight's wall, which stands beside her at the start, towards the
    // monsters, and the field camera follows her into the open.
    static void WalkOutFromTheWall() {
        g_capture.leftX = -23170;
        g_capture.leftY = 23170;
    }
    // The camp's own field, stage 52, from a new game's party, with the capture hooks for
    // at most `steps` world steps, left as its signpost leaves it once the case's frames
    // are taken; false (nothing run) without an OpenGL context or a start.
    bool RunTheCamp(std::uint32_t steps) {
        if (!StartWithOpenGl()) return false;
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        EXPECT_TRUE(saves != nullptr && saves->LoadSlot(0, true));
        StartANewGame();
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        (void)setup.SetupSingleMember(0, 0);
        setup.stageId = 52;
        NameTheReadSteps();
        SetFrameRenderHooks(&kCaptureHooks);
        g_campSteps = steps;
        g_leaveCampWhenTaken = true;
        auto* frame = new CBattleMainFrame(setup, steps);
        (void)CMain::Instance()->RunFrame(frame);
        delete frame;
        SetFrameRenderHooks(nullptr);
        g_leaveCampWhenTaken = false;
        CMain::Instance()->Term();
        return true;
    }
    std::uint32_t m_character = 1;
    // The cheap frames before the battle (the story's talk, the loads) run unpaced as
    // the headless program runs them: a case costs the work of its steps.
    HeadlessStepping m_stepping;
};

// The frame against its golden image (written instead while goldens are updated).
void ExpectMatchesGolden(const gltest::GoldenImage& frame, const std::string& name) {
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name;
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, frame));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(frame, golden, kTolerance);
    if (differing > kAllowedDiffering) {
        (void)gltest::WriteGoldenImage(::testing::TempDir() + name, frame);
        (void)gltest::WriteGoldenImage(::testing::TempDir() + "difference_" + name, gltest::GoldenDifference(frame, golden));
    }
    EXPECT_LE(differing, kAllowedDiffering) << "pixels off " << name << " by more than " << kTolerance
                                            << " (the frame and its difference were written to the temporary folder)";
}

} // namespace

namespace {

// The bodies' passes after the translucent ones and at the view's overlay, counted as the
// draw reaches them.
std::atomic<std::uint64_t> g_latePassA{0}, g_latePassB{0}, g_overlayPass{0};
void CountBodyPasses(const char* call) {
    if (std::strcmp(call, "CVeskActorDrawCoordinator::DrawPass2") == 0) g_latePassA.fetch_add(1);
    else if (std::strcmp(call, "CVeskActorDrawCoordinator::DrawPass2Stencil") == 0) g_latePassB.fetch_add(1);
    else if (std::strcmp(call, "CVeskActorDrawCoordinator::DrawScreenOverlays") == 0) g_overlayPass.fetch_add(1);
}

// With "Shadow" 3 no light casts a shadow, so the field's lanterns are never drawn as
// volumes: every one is assigned to the screen clusters it touches and the deferred
// shading lights the grass from those lists. The frame of step 30 then shows the same
// coloured pools as the volumes draw them, and matches its own golden. The effects'
// draw takes the same frame's lights for the lit effect passes. Nobody plays: forty
// steps later the wind has moved the meadow's grass and the grove. Over the sixteen steps
// after the shown one, the pool the orange lantern beyond the rocks throws on the grass
// flickers as a fire does: its cycle is ten steps (up in four, down in six, never under
// 55 % of its colour).
TEST_F(StoryBattleGl, TheLanternsLightTheFieldThroughTheClusterLists) {
    constexpr std::uint64_t kSwaySteps = 40;
    constexpr std::size_t kFlickerCycle = 10, kFlickerKept = 16;
    g_capture.timeSteps = kSwaySteps;
    for (std::uint64_t step = kShownStep + 1; step <= kShownStep + kFlickerKept; ++step) g_capture.keep.push_back(step);
    const std::uint32_t shadow = GameSettings().Get(SettingId::Shadow);
    // The cascade maps' size is chosen once a program run, at their first creation: taken
    // here by the default setting, as by a player who turns the shadows off later, so that
    // the battles drawn after this one in the same process keep the default's maps.
    (void)CShadowRenderSystem::CascadeMapSize(shadow);
    GameSettings().Set(SettingId::Shadow, 3);
    g_latePassA = g_latePassB = g_overlayPass = 0;
    SetActionServiceTrace(&CountBodyPasses);
    const bool ran = RunStory<kShownStep + kSwaySteps + kStepsPastTheLastKept>();
    SetActionServiceTrace(nullptr);
    GameSettings().Set(SettingId::Shadow, shadow);
    if (!ran) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken) << "the last drawn step was " << g_capture.maxSerial;
    // Every drawn frame of the battle's world draws the bodies' two late passes and their overlay.
    const std::uint64_t drawn = g_capture.worldFramesDrawn;
    EXPECT_GE(g_latePassA.load(), drawn);
    EXPECT_GE(g_latePassB.load(), drawn);
    EXPECT_GE(g_overlayPass.load(), drawn);
    EXPECT_NE(text.find("Deferred Renderer : 0 point-light volumes drawn"), std::string::npos) << text;
    const std::size_t listed = text.find(" light list assignments, ");
    ASSERT_NE(listed, std::string::npos) << text;
    const std::size_t lists = text.rfind("Deferred Renderer : ", listed);
    ASSERT_NE(lists, std::string::npos) << text;
    unsigned long long assignments = 0, records = 0;
    unsigned points = 0, spots = 0, sun = 0, near = 0, spot = 0, ambient = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + lists,
                          "Deferred Renderer : %llu light list assignments, the last of %u point and %u spot lights; "
                          "%llu effect light records, the last of %u sun, %u point, %u spot and %u ambient lights",
                          &assignments, &points, &spots, &records, &sun, &near, &spot, &ambient),
              8)
        << text.substr(lists, 200);
    EXPECT_GE(assignments, drawn);
    EXPECT_GE(points, 32u);
    // The field's two decals lie within the decal reach of the eye: each frame lays them
    // into the G-buffer before it is lit.
    const std::size_t decals = text.find(" decal passes drawn");
    ASSERT_NE(decals, std::string::npos) << text;
    EXPECT_GE(std::atoll(text.c_str() + text.rfind(", ", decals) + 2), static_cast<long long>(drawn))
        << text.substr(text.rfind(", ", decals), 40);
    // The field's three spot lights, and the one the lantern by the fight throws down from
    // its flame, a GPU light particle of its effect appended after them.
    EXPECT_NE(text.find(" started: number 44, effect 2443, "), std::string::npos) << "the lantern was not lit\n" << text;
    EXPECT_EQ(spots, 4u);
    // The effects are drawn lit by the same frame's lights: the sun, the two lanterns and
    // the spot nearest the field's centre, and the ambient.
    EXPECT_GE(records, drawn);
    EXPECT_EQ(sun + near + spot + ambient, 5u) << sun << " " << near << " " << spot << " " << ambient;
    const gltest::GoldenImage frame = FrameOf(g_capture.shown);
    ExpectMatchesGolden(frame, "story_battle_clustered.rgbz");
    ASSERT_TRUE(g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    const gltest::GoldenImage later = FrameOf(g_capture.changed);
    EXPECT_GT(ProbeDifferences(frame, later, kMeadowProbe, 8), 150u) << "the meadow's grass did not sway";
    EXPECT_GT(ProbeDifferences(frame, later, kGroveProbe, 8), 60u) << "the grove did not sway";
    // The pool's red, its mean over the probe, frame by frame. At the lantern's full light
    // the pool is some 20 levels redder in its middle than at its floor, a mean of about 2
    // over the probe; the exposure drifts every frame's light slowly, by some 0.1 a step,
    // and one way. Any ten steps in a row hold one peak of the cycle: the pool brightens
    // by more than 1 over the three steps before it and dims as much over the three after,
    // which the drift cannot do, and the same peak comes back ten steps later.
    ASSERT_EQ(g_capture.kept.size(), kFlickerKept) << "the last drawn step was " << g_capture.maxSerial;
    std::vector<float> red;
    std::string reds;
    for (const plat::GlBackend::Presented& shown : g_capture.kept) {
        red.push_back(ProbeColour(FrameOf(shown), kOrangePoolProbe).r);
        reds += " " + std::to_string(red.back());
    }
    const std::size_t peak = static_cast<std::size_t>(
        std::max_element(red.begin() + 3, red.begin() + 3 + kFlickerCycle) - red.begin());
    EXPECT_GT(red[peak] - red[peak - 3], 1.0f) << "the orange lantern's pool did not brighten:" << reds;
    EXPECT_GT(red[peak] - red[peak + 3], 1.0f) << "the orange lantern's pool did not dim again:" << reds;
    const std::size_t next = peak + kFlickerCycle < kFlickerKept ? peak + kFlickerCycle : peak - kFlickerCycle;
    for (std::size_t i = next - std::min<std::size_t>(next, 2); i <= std::min(next + 2, kFlickerKept - 1); ++i)
        EXPECT_LE(red[i], red[next]) << "the peak does not come back ten steps later:" << reds;
    EXPECT_LT(std::fabs(red[next] - red[peak]), 1.5f) << "the peak does not come back ten steps later:" << reds;
}

} // namespace

namespace {

// The figures a battle's end logs for the lamps' shadows: the volumes the deferred
// renderer lit through their light's shadow cube, the casters the shadow render system
// listed on cube faces and the cube faces it drew; -1 when a line is missing.
struct SLampShadowFigures {
    long long cubeLitVolumes = -1;
    long long casterFaces = -1;
    long long facesDrawn = -1;
};
SLampShadowFigures ReadLampShadowFigures(const std::string& text) {
    SLampShadowFigures f;
    const std::size_t lit = text.find(" volumes lit through their light's shadow cube");
    if (lit != std::string::npos) {
        const std::size_t start = text.rfind(", ", lit);
        if (start != std::string::npos) f.cubeLitVolumes = std::atoll(text.c_str() + start + 2);
    }
    const std::size_t faces = text.find(" on cube faces, ");
    if (faces != std::string::npos) {
        const std::size_t start = text.rfind(", ", faces);
        if (start != std::string::npos) f.casterFaces = std::atoll(text.c_str() + start + 2);
    }
    const std::size_t drawn = text.find(" cube faces drawn, ");
    if (drawn != std::string::npos) {
        const std::size_t start = text.rfind(" and ", drawn);
        if (start != std::string::npos) f.facesDrawn = std::atoll(text.c_str() + start + 5);
    }
    return f;
}

// One battle, three scenes. Nobody plays until step 30: its frame shows the field under
// the HUD. Then the left stick held forward and to the left for 60 steps walks the leader
// out from behind the fight's wall towards the monsters, into the pool of the white lamp
// that hangs over where the units meet; the field camera follows behind her. The frame of
// step 90 shows the leader and the units about her lit by the lamp, their shadows thrown
// from it across the grass by its shadow cube as well as the sun's; on the left the spawn
// point's loop glows, its sprites simulated by the GPU programs on this machine (their
// count read back, drawn additively), a quarter of them carrying point lights that warm
// the grass under and about the loop. Then, the left stick let go, the right one held full
// across for 60 more steps turns the field camera about her to the fence with the
// monsters at it: the frame of step 150 differs from the one of step 90 in most of its
// pixels. Each frame matches its golden.
TEST_F(StoryBattleGl, TheStoryBattleDrawsItsFieldThenTheLampsPoolThenTheTurnedCamera) {
    constexpr std::uint64_t kWalkSteps = 60, kTurnSteps = 60;
    constexpr std::uint64_t kTurnedStep = kShownStep + kWalkSteps + kTurnSteps;
    constexpr std::uint32_t kBattleSteps = kTurnedStep + kStepsPastTheLastKept;
    g_capture.turnSteps = kWalkSteps;
    g_capture.stickX = 0;
    WalkOutFromTheWall();
    g_capture.thenStickX = 32767;
    g_capture.keep = {kTurnedStep};
    // The first frame's golden, which the rain's case reads too, shows every step's
    // exposure, and the walked frame the spawn point's glow, whose GPU particles move at
    // each drawn frame: the steps up to it are drawn, the turn's after it are not.
    g_capture.drawEvery = kDrawEvery;
    g_capture.everyStep = {{0, kShownStep + kWalkSteps}};
    const fzgl::S_CLOTH_STEP_THREADS before = fzgl::ReadClothStepThreads();
    // As a headless program does, the clock steps a sixtieth a frame and each drawn step
    // is drawn before the next one runs: the HUD's slides and the speaker box then sit where
    // the step count puts them beside the world step, whatever the machine's load.
    if (!RunStory<kBattleSteps>()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const fzgl::S_CLOTH_STEP_THREADS after = fzgl::ReadClothStepThreads();

    const std::string text = ReadCapturedLog(log_);
    // Nobody fights: the battle runs, undecided, to the runner's cap.
    ASSERT_NE(text.find("(end state 1) after "), std::string::npos) << text;
    // Every cloth step ran where its set belongs: the stage's banner and flag on the
    // battle's step thread, every step of them; the actors' sets only on the cloth
    // workers.
    EXPECT_GT(after.stageOnBattleStep - before.stageOnBattleStep, kBattleSteps);
    EXPECT_EQ(after.stageElsewhere - before.stageElsewhere, 0u);
    EXPECT_GT(after.actorOnWorkers - before.actorOnWorkers, 0u);
    EXPECT_EQ(after.actorElsewhere - before.actorElsewhere, 0u);
    EXPECT_NE(text.find("Cloth : actor sets stepped "), std::string::npos) << text;
    ASSERT_TRUE(g_capture.taken) << "no drawn frame showed world step " << kShownStep << " (the last drawn was "
                                 << g_capture.maxSerial << ")";
    // Stage 0 draws its sky, its sea and its grass behind and around the field.
    EXPECT_NE(text.find("Stage Env : stage 0 draws a sky with clouds and stars, a sea, grass"), std::string::npos);
    EXPECT_NE(text.find("Stage Env : stage 0: sky drawn"), std::string::npos);
    EXPECT_EQ(text.find(", sea 0,"), std::string::npos) << "the sea was drawn";
    EXPECT_EQ(text.find(", grass 0 ("), std::string::npos) << "the grass was drawn";
    // The height fog of the common shader set lies over the field and the sea.
    const std::size_t env = text.find("Stage Env : stage 0: sky drawn");
    const std::string envLine = env != std::string::npos ? text.substr(env, text.find('\n', env) - env) : std::string();
    EXPECT_NE(text.find("grass cells), height fog from common shader slot 36"), std::string::npos);
    EXPECT_EQ(envLine.find(", fog 0"), std::string::npos) << envLine;
    // The ground is stage 0's terrain, drawn by the stage's hooks; the posed models are
    // the leader's, the monsters' (the gate's guard among them) and the side's unit's bodies
    // (the deckhand on the far ship keeps no actor at the default detail).
    EXPECT_NE(text.find("Stage : stage 0 terrain: 1365 patches, heightfield 257 x 257"), std::string::npos) << text;
    EXPECT_NE(text.find("Stage : terrain drawn in view 0"), std::string::npos) << text;
    // The placed objects stand in the deferred renderer's G-buffer with the ground.
    EXPECT_NE(text.find("Stage : objects drawn in view 0 into the G-buffer: "), std::string::npos) << text;
    // The landmark beyond the valley is the view's far object, drawn over the shaded frame;
    // the harbour's water and the objects' blended parts after it.
    EXPECT_NE(text.find("Stage : far objects drawn in view 0: "), std::string::npos) << text;
    EXPECT_NE(text.find("Stage : water and blended objects drawn in view 0: "), std::string::npos) << text;
    // The field of rocks, one instanced model, draws its rocks as copies of its instance set.
    EXPECT_NE(text.find("Stage : instanced objects: 1 instance sets, "), std::string::npos) << text;
    // The stage's placed objects loaded, and their bodies streamed in near the eye.
    EXPECT_NE(text.find("Stage : stage 0 objects: "), std::string::npos) << text;
    EXPECT_NE(text.find("Stage : objects streamed: "), std::string::npos) << text;
    EXPECT_EQ(text.find(" 0 copies drawn through them"), std::string::npos) << text;
    // The stage's models and collision records, and the placed models' own pool images.
    EXPECT_TRUE(std::regex_search(text, std::regex("Stage : stage 0 models: [1-9][0-9]* in group 0, [0-9]+ in all "
                                                   "groups, [1-9][0-9]* collision records")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Stage : stage 0 texture pool: read, 4800 of 4800 slots made, "
                                                   "[1-9][0-9]* used by [1-9][0-9]* objects")))
        << text;
    EXPECT_EQ(g_capture.models, 6u);
    // The battle's effects draw through the effect shader of file 4371, which the battle's
    // start put in the scene's shader table.
    EXPECT_NE(text.find("Effect Shaders : 2 effect shaders of 98 passes and the offscreen program loaded, in shader "
                        "slots 135 and 136"),
              std::string::npos) << text;
    // The field reaches the screen through the final picture's passes: both packages ran
    // in every drawn view, the luminance the final one measured came back and the exposure
    // took it (above the floor of 0.01 it starts from), and the ambient occlusion was
    // drawn and laid into the G-buffer where the units stand on the ground.
    std::smatch pfx, screenSpace;
    ASSERT_TRUE(std::regex_search(text, pfx, std::regex("Post Effect Manager : ([0-9]+) package runs, ([0-9]+) luminance "
                                                        "read-backs, view 0 luminance ([0-9.]+)")))
        << text;
    EXPECT_GE(std::stoull(pfx[1].str()), 2 * g_capture.worldFramesDrawn) << pfx[0];
    EXPECT_GT(std::stoull(pfx[2].str()), 0u) << pfx[0];
    EXPECT_GT(std::stod(pfx[3].str()), 0.011) << pfx[0];
    ASSERT_TRUE(std::regex_search(text, screenSpace, std::regex("screen space: [0-9]+ reflection traces, [0-9]+ merges, "
                                                                "([0-9]+) occlusion passes, ([0-9]+) occlusion composites")))
        << text;
    EXPECT_GE(std::stoull(screenSpace[1].str()), g_capture.worldFramesDrawn) << screenSpace[0];
    EXPECT_GE(std::stoull(screenSpace[2].str()), g_capture.worldFramesDrawn) << screenSpace[0];
    std::printf("story battle: %s; %s\n", pfx[0].str().c_str(), screenSpace[0].str().c_str());
    const plat::GlBackend::Presented& shown = g_capture.shown;
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    const gltest::GoldenImage frame = FrameOf(shown);
    ExpectMatchesGolden(frame, "story_battle.rgbz");
    // The meadow before the camera is lit grass, blades over ground, and the grove at the
    // top of the frame stands beyond it.
    const SProbeColour grass = ProbeColour(frame, kMeadowProbe);
    EXPECT_TRUE(grass.g > grass.r && grass.g > grass.b && grass.spread > 40) << Describe(kMeadowProbe, grass);
    const SProbeColour grove = ProbeColour(frame, kGroveProbe);
    EXPECT_TRUE(grove.spread > 40) << Describe(kGroveProbe, grove);
    // The ring of rocks stands out of the grass over the low fence (4,344 grey pixels; 167
    // without the rocks, measured before the fence stood).
    EXPECT_GT(CountGreyPixels(frame, kRocksProbe), 2000u) << "the ring of rocks is not in view";

    ASSERT_TRUE(g_capture.turnedTaken) << "the last drawn step was " << g_capture.maxSerial;
    const SLampShadowFigures figures = ReadLampShadowFigures(text);
    EXPECT_GT(figures.cubeLitVolumes, 0) << text;
    EXPECT_GT(figures.casterFaces, 0) << text;
    EXPECT_GT(figures.facesDrawn, 0) << text;
    const gltest::GoldenImage walked = FrameOf(g_capture.turned);
    EXPECT_GT(gltest::CountGoldenDifferences(frame, walked, 8), kWidth * kHeight / 4) << "the camera followed her";
    EXPECT_GT(CountWarmGlowPixels(walked, kSpawnLoopProbe), 500u) << kSpawnLoopProbe.name;
    EXPECT_GT(GpuParticlePeak(text), 0) << text;
    ExpectMatchesGolden(walked, "story_battle_walked.rgbz");
    ASSERT_EQ(g_capture.kept.size(), 1u) << "the last drawn step was " << g_capture.maxSerial;
    const gltest::GoldenImage turned = FrameOf(g_capture.kept[0]);
    EXPECT_GT(gltest::CountGoldenDifferences(walked, turned, 8), kWidth * kHeight / 4) << "the camera turned";
    ExpectMatchesGolden(turned, "story_battle_turned.rgbz");
}

} // namespace

namespace {

// "Shadow" 0, the best shadows: the cascade maps are made at 2048 (the default's are
// 1024), and the near lamp over the fight, which casts a shadow, sends the field's point
// lights down the volume path, each shadowed one lit through its shadow cube. The frame of
// step 30 shows the wall's shadow from the lamp thrown back over the grass where the
// leader stands (without the cubes that grass is as bright as under "Shadow" 3), and
// matches its own golden.
// The maps' size is chosen once a process, at their first making: the case has a process
// of its own (its own ctest entry), and says so if another case made them first.
class StoryBattleGlBestShadows : public StoryBattleGl {};
TEST_F(StoryBattleGlBestShadows, TheLampsShadowCubesAndTheFinerCascadesDrawTheField) {
    ASSERT_EQ(CShadowRenderSystem::CascadeMapSize(0), 2048u)
        << "an earlier case of this process made the cascade maps at another size: run this case alone";
    const std::uint32_t shadow = GameSettings().Get(SettingId::Shadow);
    GameSettings().Set(SettingId::Shadow, 0);
    const bool ran = RunStory<kShownStep + kStepsPastTheLastKept>();
    GameSettings().Set(SettingId::Shadow, shadow);
    if (!ran) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Shadow Render System : cascade maps of 2048 x 2048 made"), std::string::npos) << text;
    const std::size_t volumes = text.find(" point-light volumes drawn, ");
    ASSERT_NE(volumes, std::string::npos) << text;
    // Each drawn frame of the world draws its volumes, lit through the cubes it draws.
    const long long drawn = static_cast<long long>(g_capture.worldFramesDrawn);
    EXPECT_GE(std::atoll(text.c_str() + text.rfind(" : ", volumes) + 3), drawn) << text;
    const SLampShadowFigures figures = ReadLampShadowFigures(text);
    EXPECT_GE(figures.cubeLitVolumes, drawn) << text;
    EXPECT_GT(figures.casterFaces, 0) << text;
    EXPECT_GE(figures.facesDrawn, drawn) << text;
    ExpectMatchesGolden(FrameOf(g_capture.shown), "story_battle_best_shadows.rgbz");
}

} // namespace

namespace {

// The evening forced at step 30, as the paragraph command forces a time of day: ten steps
// later the field is lit by the evening's low, red sun from the west instead of the
// morning's from the east, and the frame matches its own golden.
TEST_F(StoryBattleGl, AForcedTimeOfDayRelightsTheField) {
    g_capture.forcedTime = 2;
    g_capture.timeSteps = 10;
    constexpr std::uint32_t kEveningSteps = kShownStep + 10 + kStepsPastTheLastKept;
    if (!RunStory<kEveningSteps>()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken && g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Stage Env : time 0 -> 2 over 0 s"), std::string::npos) << text;
    // The light volume propagates with the deferred-renderer values of the stage's sets.
    const std::size_t volume = text.find("Light Propagation Volumes : ");
    ASSERT_NE(volume, std::string::npos) << text;
    EXPECT_NE(text.compare(volume, 30, "Light Propagation Volumes : 0 "), 0) << text.substr(volume, 80);
    const gltest::GoldenImage morning = FrameOf(g_capture.shown);
    const gltest::GoldenImage evening = FrameOf(g_capture.changed);
    EXPECT_GT(gltest::CountGoldenDifferences(morning, evening, 8), kWidth * kHeight / 4) << "the light changed";
    ExpectMatchesGolden(evening, "story_battle_evening.rgbz");
}

} // namespace

namespace {

// The stick held up from step 30 lifts the field camera's eye to the sky over the field:
// ten steps later the sky's blue rows and their clouds fill the top of the frame; night
// is then forced (time 3, as the paragraph command forces it), and twenty steps later
// the same rows are the night's clear, dark blue sky with its stars.
TEST_F(StoryBattleGl, TheSkyOverTheFieldDarkensAtNight) {
    g_capture.turnSteps = 40;
    g_capture.stickX = 0;
    g_capture.stickY = kSkyStickY;
    WalkOutFromTheWall();
    g_capture.forcedTime = 3;
    g_capture.forceSteps = 40;
    g_capture.timeSteps = 60;
    g_capture.drawEvery = kDrawEvery;
    if (!RunStory()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken && g_capture.turnedTaken && g_capture.changedTaken)
        << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Stage Env : time 0 -> 3 over 0 s"), std::string::npos) << text;
    const gltest::GoldenImage day = FrameOf(g_capture.turned);
    const gltest::GoldenImage night = FrameOf(g_capture.changed);
    const SProbeColour sky = ProbeColour(day, kSkyProbe);
    EXPECT_TRUE(sky.b > sky.r && sky.b > 120.0f && sky.spread > 10) << Describe(kSkyProbe, sky);
    // Night darkens the same rows to a deep blue, far below half the day's brightness: no
    // sunlit dome or cloud deck raised by the night's exposure.
    const SProbeColour dark = ProbeColour(night, kSkyProbe);
    EXPECT_TRUE(dark.r + dark.g + dark.b < (sky.r + sky.g + sky.b) / 2.0f && dark.b > dark.r && dark.r < 40.0f &&
                dark.g < 40.0f && dark.b < 60.0f)
        << Describe(kSkyProbe, dark);
    // And the stars shine through it: points brighter than the sky around them.
    EXPECT_GE(StarPoints(night, kStarProbe), 10u) << "stars in the night sky";
    ExpectMatchesGolden(day, "story_battle_sky.rgbz");
    ExpectMatchesGolden(night, "story_battle_night.rgbz");
}

// The story's battle whose set-up names the field's second environment preset: stage 0's
// area header gives it the morning in rain, so the battle starts wet by its own data (the
// story's own set-up names preset 0, the clear morning). The frame of step 30 is the dry
// story battle's step (the same units, poses and camera; its golden is the first case's)
// under the rain set's light, with the rain's pass and the falling drops over it.
constexpr std::int32_t kRainPreset = 1;
std::int32_t RunTheStoryBattleInTheRain(std::int32_t scenario, bool& won) {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    won = false;
    if (!setup.SetupFromScenario(scenario, 0)) return CFrame::kFinished;
    setup.environmentPreset = kRainPreset;
    auto* frame = new CBattleMainFrame(setup, kShownStep + kStepsPastTheLastKept);
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    won = frame->GetBattleResult() == 0;
    delete frame;
    return state;
}
CGameflow* StoryInTheRainThenQuit(std::int32_t number) {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunTheStoryBattleInTheRain;
        r.runCampScene = nullptr;
        return r;
    }();
    if (number != kFlowStartup) {
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    SetFlowFrameRunners(&runners);
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}
// Behind the leader at the start: the wooden fence across the right of the view, and the
// meadow's grass on the left.
constexpr SProbe kFenceProbe{"fence", 430, 90, 200, 120};

TEST_F(StoryBattleGl, ABattleWhoseSetUpNamesTheWetPresetStartsInTheRain) {
    if (!RunStoryWithFactory(StoryInTheRainThenQuit)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken) << "the last drawn step was " << g_capture.maxSerial;
    // The stage starts on the preset's row: rain at once, no roll drawn for it, and the
    // rain's effect (the stage's rain effect 2: the falling drops and their splashes)
    // plays around the leader.
    EXPECT_EQ(FirstStepMissing(text, {"Stage : stage 0 loaded: ", "Stage Env : weather clear -> rain"}), "") << text;
    EXPECT_EQ(text.find("Stage Env : weather stays clear"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Effects : ids played:[0-9 ]* 2472 2473"))) << text;
    const gltest::GoldenImage rain = FrameOf(g_capture.shown);
    // The same step of the dry battle, from its golden image.
    gltest::GoldenImage dry;
    ASSERT_TRUE(gltest::ReadGoldenImage(std::string(OVT_GOLDEN_DIR) + "/story_battle.rgbz", &dry));
    const SProbeColour dryFence = ProbeColour(dry, kFenceProbe), fence = ProbeColour(rain, kFenceProbe);
    const SProbeColour dryMeadow = ProbeColour(dry, kMeadowProbe), meadow = ProbeColour(rain, kMeadowProbe);
    // Under the rain set's dimmer light the fence's dark boards keep their grain and the
    // meadow its blades, both darker than in the dry frame (the fence 76, 62, 47 on
    // average against 84, 66, 50; the meadow 113, 117, 98 against 131, 132, 103). The
    // rain's pass adds light only where its pattern's streaks fall: lighting the whole
    // view, it washed the field to a flat pale grey (210 or more in every channel).
    EXPECT_TRUE(fence.r + fence.g + fence.b < dryFence.r + dryFence.g + dryFence.b && fence.spread > 100)
        << Describe(kFenceProbe, fence) << "; dry " << Describe(kFenceProbe, dryFence);
    EXPECT_TRUE(meadow.r + meadow.g + meadow.b < dryMeadow.r + dryMeadow.g + dryMeadow.b && meadow.spread > 60 &&
                meadow.g > meadow.b)
        << Describe(kMeadowProbe, meadow) << "; dry " << Describe(kMeadowProbe, dryMeadow);
    // The rain changes much of the frame: the set's light over all the field, the
    // streaks and drops falling across it.
    EXPECT_GT(gltest::CountGoldenDifferences(dry, rain, 8), kWidth * kHeight / 4);
    ExpectMatchesGolden(rain, "story_battle_rain.rgbz");
}

// The camp's own field, stage 52, as the story rests there: drawn through the same
// pipeline at world step 30, its plateau's grass under its sky, its tents and its people,
// and matched against its golden.
TEST_F(StoryBattleGl, TheCampDrawsItsOwnField) {
    g_capture.timeSteps = 30;
    g_capture.drawEvery = kDrawEvery;
    g_capture.everyStep = {{0, kShownStep}};
    if (!RunTheCamp(kDrawnSteps)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.taken && g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Stage : terrain drawn in view 0"), std::string::npos) << text;
    // The camp's placed objects loaded, and their bodies streamed in near the eye.
    EXPECT_NE(text.find("Stage : stage 52 objects: "), std::string::npos) << text;
    EXPECT_NE(text.find("Stage : objects streamed: "), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Stage : stage 52 texture pool: read, 4800 of 4800 slots made, "
                                                   "[1-9][0-9]* used by [1-9][0-9]* objects")))
        << text;
    const gltest::GoldenImage field = FrameOf(g_capture.shown);
    const SProbeColour grass = ProbeColour(field, kCampGrassProbe);
    EXPECT_TRUE(grass.g > grass.r && grass.g > grass.b && grass.spread > 30) << Describe(kCampGrassProbe, grass);
    // Above the plateau's far edge, the camp's day sky (its zenith and horizon blues).
    const SProbeColour sky = ProbeColour(field, kCampSkyProbe);
    EXPECT_TRUE(sky.b > sky.r && sky.b > 150.0f) << Describe(kCampSkyProbe, sky);
    // The cauldron shows over the grass (1,051 of its 1,575 pixels grey; 9 without it).
    EXPECT_GT(CountGreyPixels(field, kCampCauldronProbe), 500u) << "the alchemist's cauldron cannot be made out";
    // The camp's sparkles drift differently from run to run (the effect engine's one
    // generator is drawn from by several threads), so the golden is held over what they
    // never cross: the sky with the plateau's far edge and fence, and the tents.
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/camp_field.rgbz";
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, field));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    ASSERT_EQ(golden.rgb.size(), field.rgb.size());
    std::uint32_t differing = 0;
    for (const SProbe& region : {kCampFarProbe, kCampTentsProbe}) differing += ProbeDifferences(field, golden, region, kTolerance);
    if (differing > kAllowedDiffering) (void)gltest::WriteGoldenImage(::testing::TempDir() + "camp_field.rgbz", field);
    EXPECT_LE(differing, kAllowedDiffering) << "pixels of the camp's sky, far edge and tents off camp_field.rgbz";
}

// The leader visits the church keeper's counter (the keeper stands ahead of the leader's
// start): the talk camera frames the keeper from where the leader stood, at a head's
// height, the camp's tents and sky behind it, the leader hidden; not the grass at the
// leader's feet. The keeper's robe is the one strongly pink figure at the view's centre.
constexpr SProbe kCounterKeeperProbe{"the church keeper", 290, 130, 60, 120};

TEST_F(StoryBattleGl, TheCampCounterFramesItsKeeper) {
    g_capture.visitCounter = true;
    g_capture.timeSteps = 150;
    g_capture.drawEvery = kDrawEvery;
    if (!RunTheCamp(kShownStep + 150 + kStepsPastTheLastKept)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.counterPressed) << "the church keeper never stood ahead of the leader\n" << text;
    ASSERT_TRUE(g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_TRUE(std::regex_search(text, std::regex("Camera Talk : view 0 frames army [0-9]+ \\(mode 2\\)"))) << text;
    const gltest::GoldenImage frame = FrameOf(g_capture.changed);
    const SProbeColour sky = ProbeColour(frame, kCampSkyProbe);
    EXPECT_TRUE(sky.b > sky.r && sky.b > 150.0f) << Describe(kCampSkyProbe, sky);
    const std::uint32_t robe = CountPixelsWhere(frame, kCounterKeeperProbe, [](const std::uint8_t* p) {
        return p[0] > p[1] + 20 && p[2] > p[1];
    });
    if (robe <= 1500u) (void)gltest::WriteGoldenImage(::testing::TempDir() + "camp_counter.rgbz", frame);
    EXPECT_GT(robe, 1500u) << "the church keeper is not framed (the frame was written to the temporary folder)";
}

// The camp's rain. The weather's own roll brings it after three minutes on the plateau
// (the whole program's camp run waits for that); here the scripts' weather command sets
// it at once, from the battle thread before its first event scripts, and the frame of the
// shown step + 60 is kept (written to the temporary folder to be looked at): the drops'
// streaks fall pale over the field and its people under the rain set's dimmer light.
std::atomic<bool> g_rainSet{false};
void RainOnTheCamp(EBattleStep step) {
    if (step != EBattleStep::kEventScripts || g_rainSet.load(std::memory_order_relaxed) || GetStageEnvSystem() == nullptr)
        return;
    SetStageWeather(1);
    g_rainSet.store(true, std::memory_order_relaxed);
}

TEST_F(StoryBattleGl, TheCampsRainFallsOverItsField) {
    g_capture.timeSteps = 60;
    g_capture.drawEvery = kDrawEvery;
    g_rainSet.store(false);
    SetBattleStepTrace(RainOnTheCamp);
    if (!RunTheCamp(kDrawnSteps)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_rainSet.load()) << text;
    ASSERT_TRUE(g_capture.taken && g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    EXPECT_NE(text.find("Stage Env : weather clear -> rain"), std::string::npos) << text;
    // The rain's effect (the stage's rain effect 2: the falling drops and their splashes)
    // plays around the leader.
    EXPECT_TRUE(std::regex_search(text, std::regex("Effects : ids played:[0-9 ]* 2472 2473"))) << text;
    const gltest::GoldenImage rain = FrameOf(g_capture.changed);
    (void)gltest::WriteGoldenImage(::testing::TempDir() + "camp_rain.rgbz", rain);
    // The field is still there under the rain, green and textured, not a flat grey fill,
    // and darker than the dry camp's under the rain set's dimmer light (the dry camp's
    // grass is 131, 167, 101 on average, 399 in all; this frame's 99, 131, 87). The rain's
    // pass adds light only where its pattern's streaks fall: a pass that lit the whole
    // view laid a pale veil over the field (its blue 171) and greyed the sky.
    const SProbeColour grass = ProbeColour(rain, kCampGrassProbe);
    EXPECT_TRUE(grass.g > grass.r && grass.g > grass.b && grass.spread > 30) << Describe(kCampGrassProbe, grass);
    EXPECT_LT(grass.r + grass.g + grass.b, 0.9f * 399.0f) << Describe(kCampGrassProbe, grass);
    EXPECT_LT(grass.b, 120.0f) << Describe(kCampGrassProbe, grass);
}

// Back on the camp's field after the church keeper's counter, the normal field camera
// takes the view back from the talk camera: it stands behind the leader at a person's
// height, the leader's body at the view's centre and the camp's sky above, not down in
// the grass.
constexpr SProbe kLeadersBackProbe{"the leader's back", 280, 140, 80, 160};

TEST_F(StoryBattleGl, AfterTheCounterTheFieldCameraTakesTheViewBack) {
    g_capture.visitCounter = true;
    g_capture.leaveCounter = true;
    g_capture.timeSteps = kNotYet;
    g_capture.drawEvery = kDrawEvery;
    if (!RunTheCamp(1500)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.backOnField) << "the camp never came back to its field\n" << text;
    ASSERT_TRUE(g_capture.changedTaken) << "the last drawn step was " << g_capture.maxSerial;
    const gltest::GoldenImage frame = FrameOf(g_capture.changed);
    EXPECT_NE(text.find("ending on type 0 "), std::string::npos) << text;
    const SProbeColour sky = ProbeColour(frame, kCampSkyProbe);
    EXPECT_TRUE(sky.b > sky.r && sky.b > 150.0f) << Describe(kCampSkyProbe, sky);
    const std::uint32_t body = CountPixelsWhere(frame, kLeadersBackProbe, [](const std::uint8_t* p) {
        return p[0] > p[1] + 20 && p[2] > p[1];
    });
    if (body <= 1500u) (void)gltest::WriteGoldenImage(::testing::TempDir() + "camp_after_counter.rgbz", frame);
    EXPECT_GT(body, 1500u) << body << " pixels of the leader at the view's centre (the frame was written to the temporary folder)";
}

// The camp's world map, opened as a player opens it: the leader before the signpost,
// Return. The kept frame is counted in frames drawn, which count the open map's steps:
// the map pauses the field, whose paused steps run on the main thread, each one drawn.
// It is kMapSteps after the first whose lists held all the map's own effects (the
// beacon, the storm over the unwon fortress, the glints and the glow of the marker's
// crystal). The map's picture lies in the view
// under those effects, and its frame, the current location's icon under the cursor and
// the name plates lie over both.
constexpr SProbe kMapSeaProbe{"the map's western sea", 8, 150, 30, 100};
constexpr SProbe kMapLandProbe{"the plain by that sea", 100, 190, 30, 40};
constexpr SProbe kMapFrameProbe{"the map's left frame", 0, 40, 4, 280};
constexpr SProbe kMapInsideProbe{"the map inside its frame", 8, 8, 624, 344};

// The map picture is drawn at zoom 1 with no scroll: an output pixel spans four virtual
// pixels of 3840 x 2160, three quarters of a texel of the 960 x 540 picture.
const std::uint8_t* MapPictureTexel(std::uint32_t u, std::uint32_t v) {
    const datagen::WorldMapPicture& picture = datagen::SheetWorldMapPicture();
    return &picture.rgba[(std::size_t{std::min(v, picture.height - 1)} * picture.width + std::min(u, picture.width - 1)) * 4];
}
SProbeColour MapPictureUnder(const SProbe& probe) {
    SProbeColour c;
    double sum[3] = {};
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::uint8_t* t = MapPictureTexel(x * 3 / 4, y * 3 / 4);
            for (int k = 0; k < 3; ++k) sum[k] += t[k];
        }
    }
    const double count = probe.width * probe.height;
    c.r = static_cast<float>(sum[0] / count), c.g = static_cast<float>(sum[1] / count), c.b = static_cast<float>(sum[2] / count);
    return c;
}

// Pixels brighter in every channel, by more than 30, than each of the picture's texels
// under them: nothing the picture holds (its plates and icons lie only over small parts)
// but the glints' white and the beacon's cream laid over it.
std::uint32_t CountLitOverPicture(const gltest::GoldenImage& frame, const SProbe& probe) {
    std::uint32_t lit = 0;
    for (std::uint32_t y = probe.y; y < probe.y + probe.height; ++y) {
        for (std::uint32_t x = probe.x; x < probe.x + probe.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            // The two texels each way that the filter blends for the pixel's middle.
            const auto below = [](std::uint32_t at) {
                return static_cast<std::uint32_t>(std::max(0.0f, std::floor((static_cast<float>(at) + 0.5f) * 0.75f - 0.5f)));
            };
            const std::uint32_t u = below(x), v = below(y);
            bool brighter = true;
            for (int k = 0; k < 3 && brighter; ++k) {
                const int under = std::max({MapPictureTexel(u, v)[k], MapPictureTexel(u + 1, v)[k], MapPictureTexel(u, v + 1)[k],
                                            MapPictureTexel(u + 1, v + 1)[k]});
                brighter = p[k] > under + 30;
            }
            lit += brighter ? 1u : 0u;
        }
    }
    return lit;
}

TEST_F(StoryBattleGl, TheCampsWorldMapOpensOverTheFieldWithItsEffectsPlaying) {
    g_capture.openMap = true;
    g_capture.drawEvery = kDrawEvery;
    g_mapEffectsListed.store(0);
    SetBattleStepTrace(NoteTheMapsEffects);
    if (!RunTheCamp(kMapCampSteps)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    ASSERT_TRUE(g_capture.mapPressed) << "the leader never stood before the signpost";
    ASSERT_TRUE(g_capture.mapTaken) << "the map's effects last listed " << g_mapEffectsListed.load() << " of "
                                    << kAllMapEffects << "; frames drawn " << g_capture.endedFrames << "\n" << text;
    EXPECT_NE(text.find("Camp Main : mode 4"), std::string::npos) << text;
    const gltest::GoldenImage map = FrameOf(g_capture.map);
    // The generated picture's western sea and the plain beside it, where the field would
    // show sky or grass across both. The frame's passes leave the picture a little darker
    // (by 5 to 10 a channel).
    for (const SProbe& probe : {kMapSeaProbe, kMapLandProbe}) {
        const SProbeColour seen = ProbeColour(map, probe), painted = MapPictureUnder(probe);
        EXPECT_TRUE(std::fabs(seen.r - painted.r) < 14.0f && std::fabs(seen.g - painted.g) < 14.0f &&
                    std::fabs(seen.b - painted.b) < 14.0f)
            << Describe(probe, seen) << "; the picture there (" << painted.r << ", " << painted.g << ", " << painted.b << ")";
    }
    const SProbeColour frame = ProbeColour(map, kMapFrameProbe);
    // The frame's slate blue: red and green alike (the sea beside it is far greener),
    // blue above them; shaded as a rounded bar, so not one flat colour either.
    EXPECT_TRUE(std::fabs(frame.g - frame.r) < 8.0f && frame.b > frame.r + 15.0f && frame.r < 110.0f && frame.spread < 48)
        << Describe(kMapFrameProbe, frame);
    // The effects play over the picture (737 pixels lit above it; none with the picture
    // over them).
    EXPECT_GT(CountLitOverPicture(map, kMapInsideProbe), 400u) << "the map's glints and beacon are hidden";
    ExpectMatchesGolden(map, "camp_world_map.rgbz");
}

} // namespace


namespace {

// The leader's run from the shown step on: the left stick held full across carries her
// along the fence and out into the open meadow (the field camera follows behind her).
constexpr std::int16_t kRunStickX = -32767;
constexpr std::uint64_t kRunFrom = kShownStep + 1;

// The thrown stone's ribbon: the leader runs along the fence, stops and swings; her first
// swing throws the stone to her side across the view, and 22 steps after the press its
// ribbon and glow lie low over the grass beside her. The frame matches its golden (a
// ribbon cut from the stone's effect leaves about a thousand of its pixels off it).
TEST_F(StoryBattleGl, TheLeadersThrownStoneDrawsItsRibbonAcrossTheView) {
    constexpr std::uint64_t kSwing = 50, kThrown = kSwing + 22;
    g_capture.plays = {{kRunFrom, kRunStickX, 0, false}, {kSwing, 0, 0, true}, {kSwing + 8, 0, 0, false}};
    g_capture.keep = {kThrown};
    if (!RunStory<kThrown + kStepsPastTheLastKept>()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    ASSERT_EQ(g_capture.kept.size(), 1u) << "the last drawn step was " << g_capture.maxSerial;
    ExpectMatchesGolden(FrameOf(g_capture.kept[0]), "story_battle_thrown.rgbz");
}

// A region of each kept frame: where the running leader's cape, skirt and braid, and their
// shadows, lie in it.
struct SKeptRegion {
    std::uint64_t step;
    SProbe region;
};
// The leader running in the open meadow: two consecutive steps and one 60 steps later.
constexpr SKeptRegion kRunningFrames[] = {
    {100, {"the leader at step 100", 300, 140, 280, 205}},
    {101, {"the leader at step 101", 300, 140, 280, 205}},
    {160, {"the leader at step 160", 290, 140, 250, 150}},
};

// The leader's run, keeping the frames of kRunningFrames; with `suspended` no cloth worker
// steps a set, so the actors' cape, skirt and braid stay as their models made them. Both
// runs are drawn with the picture kept local (KeepThePictureLocal), so what her cloth
// changes stays where it is. False without an OpenGL context.
class StoryBattleGlRun : public StoryBattleGl {
protected:
    bool Run(bool suspended, std::vector<gltest::GoldenImage>* frames) {
        g_capture.plays = {{kRunFrom, kRunStickX, 0, false}};
        for (const SKeptRegion& kept : kRunningFrames) g_capture.keep.push_back(kept.step);
        g_capture.clothSuspended = suspended;
        g_capture.localPicture = true;
        // The hair is stepped at each drawn frame: the sixteen steps before each kept one
        // are drawn, which leave it as every step drawn leaves it.
        g_capture.drawEvery = kDrawEvery;
        g_capture.everyStep = {{85, 101}, {145, 160}};
        const bool ran = RunStory<kRunningFrames[std::size(kRunningFrames) - 1].step + kStepsPastTheLastKept>();
        fzgl::InstallClothWorkerStep();
        for (const plat::GlBackend::Presented& shown : g_capture.kept) frames->push_back(FrameOf(shown));
        return ran;
    }
};

constexpr std::size_t kRunningKept = std::size(kRunningFrames);
constexpr const char* kRunningGoldens[kRunningKept] = {"story_battle_running.rgbz", "story_battle_running_next.rgbz",
                                                       "story_battle_running_later.rgbz"};

// The running leader's cloth moves with her: the frames of two consecutive steps and one
// 60 steps later match their goldens, and from one step to the next her cloth's region
// changes beyond the tolerance.
TEST_F(StoryBattleGlRun, TheRunningLeadersCapeSkirtAndBraidMoveWithHer) {
    std::vector<gltest::GoldenImage> frames;
    if (!Run(false, &frames)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    ASSERT_EQ(frames.size(), kRunningKept) << "the last drawn step was " << g_capture.maxSerial;
    for (std::size_t i = 0; i < kRunningKept; ++i) ExpectMatchesGolden(frames[i], kRunningGoldens[i]);
    EXPECT_GT(ProbeDifferences(frames[0], frames[1], kRunningFrames[0].region, kTolerance), kAllowedDiffering);
}

// The same run with the actors' cloth suspended differs from each of those goldens in the
// leader's cloth (and its shadow) and nowhere else.
TEST_F(StoryBattleGlRun, WithItsClothSuspendedTheRunDiffersOnlyInTheLeadersCloth) {
    std::vector<gltest::GoldenImage> still;
    if (!Run(true, &still)) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    ASSERT_EQ(still.size(), kRunningKept) << "the last drawn step was " << g_capture.maxSerial;
    for (std::size_t i = 0; i < kRunningKept; ++i) {
        gltest::GoldenImage golden;
        ASSERT_TRUE(gltest::ReadGoldenImage(std::string(OVT_GOLDEN_DIR) + "/" + kRunningGoldens[i], &golden));
        const SProbe& region = kRunningFrames[i].region;
        const std::uint32_t inside = ProbeDifferences(golden, still[i], region, kTolerance);
        const std::uint32_t all = gltest::CountGoldenDifferences(golden, still[i], kTolerance);
        // The cape, skirt and braid cover some hundreds of pixels (about 1,100-1,300 here).
        EXPECT_GT(inside, 500u) << region.name << ": the cloth did not move";
        EXPECT_LE(all - inside, kAllowedDiffering) << region.name << ": the cloth changed pixels outside the leader";
    }
}

// The leader's fight as a player starts it, with the buttons of the play-through: from
// the shown step the camera is locked on to the enemy ahead (the pad's right-stick click)
// and the attack string is swung (the B key, and B again inside the first swing's window)
// once a second, at the fight's wall where the monsters come to her. The blows she lands
// are counted on the battle thread; the frame drawn two steps after her second is kept:
// the swing's blue trail sweeps across her and the units about her, over them, and the
// hit's flash lies at her feet.
constexpr std::uint64_t kSwingRounds = 3;
constexpr std::uint64_t kLockOn = kShownStep + 2, kFirstSwing = kShownStep + 10, kSwingEvery = 60;
constexpr std::uint32_t kHitsBeforeThePicture = 2;
constexpr std::uint32_t kFightSteps = 150;

// On the battle thread, at the event scripts' step: the hits the leader has landed so far.
void CountTheLeadersHits(EBattleStep step) {
    if (step != EBattleStep::kEventScripts) return;
    if (const CVeskActionSystem* actions = GetActionSystem()) {
        g_leaderHits.store(actions->m_damage.GetDamageContacts().GetPlayerLandedHitCount(),
                           std::memory_order_relaxed);
    }
}

// Where the leader stands in the struck frame, with the units about her at the wall.
constexpr SProbe kStruckProbe{"the leader and the units about her", 240, 150, 180, 120};
// Pixels of the probe whose blue stands out over red and green: the swing's trail.
std::uint32_t BluePixels(const gltest::GoldenImage& frame, const SProbe& probe) {
    return CountPixelsWhere(frame, probe, [](const std::uint8_t* p) { return p[2] > 140 && p[2] > p[0] + 60 && p[2] > p[1] + 30; });
}

TEST_F(StoryBattleGl, TheLeadersBlowsLandAndTheirEffectsShowOverTheUnits) {
    g_capture.plays = {{kLockOn, 0, 0, false, plat::kPadRightThumb}, {kLockOn + 6, 0, 0, false}};
    for (std::uint64_t round = 0; round < kSwingRounds; ++round) {
        const std::uint64_t swing = kFirstSwing + round * kSwingEvery;
        for (const std::uint64_t press : {swing, swing + 14}) {
            g_capture.plays.push_back({press, 0, 0, true});
            g_capture.plays.push_back({press + 6, 0, 0, false});
        }
    }
    g_capture.hitsToStrike = kHitsBeforeThePicture;
    g_capture.drawEvery = kDrawEvery;
    g_leaderHits.store(0);
    SetBattleStepTrace(CountTheLeadersHits);
    if (!RunStory<kFightSteps>()) GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    const std::string text = ReadCapturedLog(log_);
    unsigned landed = 0;
    const std::size_t hits = text.find("Damage Collision : player 0's unit landed ");
    ASSERT_NE(hits, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + hits, "Damage Collision : player 0's unit landed %u hits", &landed), 1);
    EXPECT_GE(landed, kHitsBeforeThePicture) << text.substr(hits, 120);
    ASSERT_TRUE(g_capture.struckTaken) << "the leader's second hit was counted at drawn step " << g_capture.hitSerial
                                       << "; the last drawn was " << g_capture.maxSerial;
    const gltest::GoldenImage struck = FrameOf(g_capture.struck);
    // The trail's blades spread at random: over the units they cover a couple of hundred
    // of the probe's pixels (some 230 here, where the blow's flash glows past white over
    // part of them), the same box drawn without a swing none.
    EXPECT_GT(BluePixels(struck, kStruckProbe), 150u) << "the swing's trail over the units";
    ExpectMatchesGolden(struck, "story_battle_struck.rgbz");
}

} // namespace
