#pragma once
// What the camp main screen asks of the town manager: the talk kind and talk events of
// a unit spoken to, the post and quest snapshots before those counters, the keepers'
// home yaws and the town's own turning unit; while the camp stands, the town's story
// markers on the camp's marker layer.
void InstallTownCampHooks();
void RemoveTownCampHooks();
