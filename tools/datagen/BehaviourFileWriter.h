#pragma once
// The AI's fixed behaviour files, built from the text form of data/behaviour/<index>.txt.
#include <string>

namespace datagen {

class EntrySink;

bool WriteBehaviourFiles(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
