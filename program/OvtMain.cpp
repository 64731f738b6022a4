// The game program. The layers below the game may not reach up into it, so this is
// where they meet: the game's application object, save job and built-in text are
// handed to the system layer's process entry as hooks.
#include "game/data/SystemText.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "platform/InputScript.h"
#include "platform/WindowHeadless.h"
#include "source/system/FrameLimiter.h"
#include "source/system/GameHooks.h"
#include "source/system/InputScriptRun.h"
#include "source/system/ProcessEntry.h"
#include "source/system/Settings.h"

#include <cstdint>
#include <cstdlib>

namespace {

// OVT_DRAW_EVERY: the steps of a threaded scene that go to each drawn one in a run by
// fixed steps, 1 to 60; anything else draws every step.
std::uint32_t FixedStepDrawIntervalFromEnvironment() {
    const char* text = std::getenv("OVT_DRAW_EVERY");
    if (text == nullptr) return 1;
    std::uint32_t steps = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || steps > 60) return 1;
        steps = steps * 10 + static_cast<std::uint32_t>(*c - '0');
    }
    return steps >= 1 && steps <= 60 ? steps : 1;
}

bool InitApplication() {
    // The window is made by now: a headless run counts its frames, not the clock (its
    // movies too), so it waits for no clock between them and reads back only the frames
    // its captures take. A scripted window run steps by frames too: its script places
    // every press by frame, so a machine slowed by other work must not stretch each
    // frame's step and turn a fight the script wins into one it loses.
    const bool headless = plat::IsHeadlessWindows();
    CMain::Instance()->SetFixedFrameStep(headless || plat::IsInputScriptPlaying());
    CMain::Instance()->SetFixedStepDrawInterval(FixedStepDrawIntervalFromEnvironment());
    SetFramePacingOff(headless);
    ReadBackOnlyCapturedPresents(headless);
    return CMain::Instance()->Init();
}
void RunFlows() { CMain::Instance()->RunFlows(); }
void TermApplication() { CMain::Instance()->Term(); }
bool IsQuitRequested() { return CMain::Instance()->GetQuitFlag() != 0; }
void RequestQuit() { CMain::Instance()->SetQuitFlag(1); }
// The settings are loaded by then: the text of the chosen language.
bool LoadTextTables() { return LoadBuiltinTextTables(GetTextLanguage()); }
const char* SystemText(int row) { return row < 0 ? "" : GetSystemText(static_cast<std::uint32_t>(row)); }

} // namespace

int main() {
    // The application object exists before anything else can touch it.
    CMain::Instance();
    InstallGameHooks(GameHooks{InitApplication, RunFlows, TermApplication, IsQuitRequested, RequestQuit,
                               CSaveDataJob::IsBusy, LoadTextTables, SystemText});
    return RunGameProcess();
}
