#pragma once
// The play-through script beside the archive ("playthrough.txt"): the headless input
// script (platform/InputScript.h) that takes the program from the opening through the
// title and the adventure diary's new adventure into story mode, its town event and the
// first scenario's battle, where the player swings at the enemies, with captures of what
// it shows; and the next start's script beside it ("playthrough_continue.txt"), which
// continues the slot that adventure saved from the diary into story mode; and the same
// play-through for the languages of no Latin letters ("playthrough_nonlatin.txt"), whose
// talk lines without a continue prompt take no decide.
#include <string>

namespace datagen {

// The camp's memory readings the play-through waits for after the camera's turn.
constexpr int kCampMemoryReadings = 20;

std::string PlayThroughScript(bool promptedLanguage = true);
// The play-through's fight alone (no captures), from the battle's first message to the
// enemy leader's fall: what a test that needs the story battle won plays on its keys.
std::string PlayThroughBattleFightScript();
std::string PlayThroughContinueScript();
// The play-through into the story battle, where the leader stands in the enemies' way
// until it falls, then the defeat panel's retry answered yes and the battle opening
// again ("playthrough_lost.txt").
std::string PlayThroughLostBattleScript();
// The next start after the play-through's church save, continued into the camp, then the
// camp's signpost, the world map's nearest battle chosen, fought and won, its result and a
// church save in the camp after it ("playthrough_world_map.txt").
std::string PlayThroughWorldMapScript();
// Writes the five under outFolder (which must exist); false with the reason.
bool WritePlayThroughScript(const std::string& outFolder, std::string& error);

} // namespace datagen
