#pragma once
// SIGTERM (a logout, `kill`) and SIGINT (Ctrl+C) end the program through its own
// shutdown instead of killing it: the handler only notes the signal, and the frame
// step that reads the note asks the game to quit, so a save being written is finished
// and the end of the run is logged. A second signal of either kind, once the first
// was noted, ends the process at once as the default would.
namespace plat {

// Installs the handlers (again after a signal set them back). False when the system
// refused them: the signals then keep their default.
bool InstallEndSignalHandlers();
// The signal that asked for the end since the last call, 0 when none did.
int TakeEndSignal();

} // namespace plat
