#pragma once
// The personal data containers of the default archive: for every record of
// personals.txt its personal container (five sub-files) and the container of its
// personal family (four sub-files), all sub-files empty, so that a family member's
// personal data loads (with no joints, attachments or switches) and its resources can
// be asked for.
#include <string>

namespace datagen {

class EntrySink;

bool WritePersonalData(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
