#pragma once
// The AI's behaviour files, built from the text form of data/behaviour/<index>.txt: the
// fixed ones every battle holds and one for each program the AI types name.
#include <string>

namespace datagen {

class EntrySink;

bool WriteBehaviourFiles(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
