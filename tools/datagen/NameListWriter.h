#pragma once
// Files 185..187: the name checker's word lists of the Latin-script languages, Korean
// and Traditional Chinese, each a packed container of five one-column XL tables from
// data/names/<script>.txt, stored in the script's encoding.
#include <string>

namespace datagen {

class EntrySink;

bool WriteNameLists(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
