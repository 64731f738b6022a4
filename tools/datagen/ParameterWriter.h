#pragma once
// The tuning blocks from parameters.txt: "block<TAB>word<TAB>value" lines; words not
// given are 0. Every block is written whole, as little-endian signed 32-bit words.
#include <string>

namespace datagen {

class EntrySink;

bool WriteParameterBlocks(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
