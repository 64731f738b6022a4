#pragma once
// The personal data containers of the default archive: for every record of
// personals.txt its personal container (five sub-files) and the container of its
// personal family (four sub-files), so that a unit's personal data loads and its
// resources can be asked for: the family's joint table holds the body the unit is hit
// on; the other sub-files are empty (no attachments or switches).
#include <string>

namespace datagen {

class EntrySink;

bool WritePersonalData(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
