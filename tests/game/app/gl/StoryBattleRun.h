#pragma once
// The story battle of a whole in-process run drawn through OpenGL on a headless window,
// as its GL tests and its benchmark run it: the screen's size, the random sequences
// started afresh, the program started with the clock stepping a sixtieth a frame, a new
// game's party and the story flow to the battle capped at a number of world steps. Free
// of any test framework; the caller maps the drives and copies the generated data first.
#include "engine/effect/emit/EffectRandom.h"
#include "engine/environment/Gust.h"
#include "game/app/Flows.h"
#include "game/data/SaveDataManager.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/Random.h"
#include "tests/game/app/StoryThenQuit.h"

#include <cstdint>
#include <cstdlib>

namespace storybattle {

inline constexpr std::uint32_t kWidth = 640;
inline constexpr std::uint32_t kHeight = 360;

// The GL backend chosen and the game's window made on a headless screen of the frame's
// size; false when the window could not be made.
inline bool OpenHeadlessGameWindow(const char* windowClass) {
    setenv("OVT_GPU", "gl", 1);
    plat::UseHeadlessWindows();
    plat::HeadlessReset();
    plat::ResetInputForTest();
    plat::HeadlessSetScreenSize(static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight));
    if (!plat::RegisterWindowClass(windowClass, plat::DefaultWindowProc)) return false;
    GameWindow() = GameWindowState{};
    GameWindow().window = plat::CreateWindow(windowClass, u"Run", plat::kStyleVisible, 0);
    GameWindow().active = true;
    return GameWindow().window != nullptr;
}

inline void CloseHeadlessGameWindow() {
    SetFrameRenderHooks(nullptr);
    GameWindow() = GameWindowState{};
    plat::HeadlessReset();
    plat::ResetInputForTest();
    unsetenv("OVT_GPU");
    CMain::Instance()->SetFixedFrameStep(false);
}

// Every random sequence starts where a fresh program's does, whatever the runs before
// drew: the shared one (the battle's throws) and the wind's, which only the first gust
// of a process seeds (the grass sways by it), and the effect engine's own, which the
// camp's sparkles and the stone's sparks and ribbon draw from. The effect engine's noise
// tables are built once a process, from their own seeds, which restarts the effect
// generator at the first effect a process plays: built here first, so that each run's
// effects draw the same numbers whichever run came before it.
inline void StartSequencesAfresh() {
    SetRandomState(0);
    fzgl::WindRandom() = fzgl::S_WIND_RANDOM{};
    fzgl::SeedNoiseValueTable(0);
    fzgl::SeedNoiseVectorTable(0);
    fzgl::SeedEffectRandom(1);
}

enum class EGlStart : std::uint8_t { kStarted, kNoContext, kNotStarted };

// The program started with the clock stepping a sixtieth a frame; ended again without an
// OpenGL context.
inline EGlStart StartWithOpenGl() {
    CMain::Instance()->SetFixedFrameStep(true);
    if (!CMain::Instance()->Init()) return EGlStart::kNotStarted;
    if (GameGlBackend() != nullptr) return EGlStart::kStarted;
    CMain::Instance()->Term();
    return EGlStart::kNoContext;
}

// A new game's save data, whose party the story's battle places: its leader is player 0.
inline bool StartANewGame() {
    CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
    return GetCurrentGameData() != nullptr;
}

// On a started program: the flows of `factory` run with the frame hooks, then the
// program ends.
inline void RunFlowsAndEnd(const FrameRenderHooks* hooks, CGameflow* (*factory)(std::int32_t)) {
    SetFrameRenderHooks(hooks);
    SetGameflowFactory(factory);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    SetFrameRenderHooks(nullptr);
    CMain::Instance()->Term();
}

} // namespace storybattle
