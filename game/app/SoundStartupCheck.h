#pragma once
// Until the game's sound managers load the common banks, start-up plays the first
// sound of the first common bank once through device 0, so a run (headless too)
// drives archive, bank objects, effect manager, library and mixer end to end.

// Always true: without a device or a readable bank the check is skipped and logged.
bool StartSoundCheck();
// Drops the check's manager and bank pair.
void StopSoundCheck();
