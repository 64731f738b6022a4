#pragma once
// The play-through script beside the archive ("playthrough.txt"): the headless input
// script (platform/InputScript.h) that takes the program from the opening through the
// title and the adventure diary's new adventure into story mode, its town event and the
// first scenario's battle, and back to the title, with captures of what it shows.
#include <string>

namespace datagen {

std::string PlayThroughScript();
// Writes it under outFolder (which must exist); false with the reason.
bool WritePlayThroughScript(const std::string& outFolder, std::string& error);

} // namespace datagen
