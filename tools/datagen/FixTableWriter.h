#pragma once
// The fixed tables: container 119 (the 67 sub-files of the start-up load, stored as a
// chunked-zlib blob), the tables' own resources 120..123 and the language entries
// 6984..6991. Tables with a source under tables/ get its records through their own
// serializer; every other table is written empty in the form its loader accepts.
#include <cstdint>
#include <string>

namespace datagen {

class EntrySink;

// *allyCount receives the records of the ally-monster table (its text needs as many
// tables).
bool WriteFixTables(const std::string& sourceFolder, EntrySink& sink, std::uint32_t* allyCount);

} // namespace datagen
