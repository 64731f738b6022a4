#pragma once
// The process entry of the game: single instance, platform service, settings, text,
// window, the application's start-up, run and shutdown, and the orderly end. The
// game's own parts come in through the installed hooks (GameHooks.h).

// Process-visible name of the single-instance lock.
inline constexpr const char* kGameInstanceLock = "VESK_MUTEX";
// The same guard's file in the game's documents folder, beside the log and the saves.
inline constexpr const char* kGameDocumentsLock = "OVT.lock";

// Answers the process exit code: 0 after a run, and when another instance runs
// ("already running" on stderr); 1 when the game could
// not go on (FailureExit.h: the reason is on stderr and in the log).
int RunGameProcess();

// True when no game window exists in any process. Otherwise asks its process to
// restore the window and bring it to the front, and answers false.
bool ActivateExistingWindow();
