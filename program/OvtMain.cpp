// The game program. The layers below the game may not reach up into it, so this is
// where they meet: the game's application object, save job and built-in text are
// handed to the system layer's process entry as hooks.
#include "game/data/SystemTextSlice.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "source/system/GameHooks.h"
#include "source/system/ProcessEntry.h"

namespace {

bool InitApplication() { return CMain::Instance()->Init(); }
void RunFlows() { CMain::Instance()->RunFlows(); }
void TermApplication() { CMain::Instance()->Term(); }
bool IsQuitRequested() { return CMain::Instance()->GetQuitFlag() != 0; }
void RequestQuit() { CMain::Instance()->SetQuitFlag(1); }

} // namespace

int main() {
    // The application object exists before anything else can touch it.
    CMain::Instance();
    InstallGameHooks(GameHooks{InitApplication, RunFlows, TermApplication, IsQuitRequested, RequestQuit,
                               CSaveDataJob::IsBusy, LoadBuiltinTextTables, GetSystemText});
    return RunGameProcess();
}
