#pragma once
// The game text of every language from text/<language>.txt: nine groups of XL tables
// per language and one small table per ally monster.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

// Entries language + 1 + 7 (group - 1): group 1 the main table, group 2 the four
// extra tables, groups 3..9 one table each. Entries 141 + language: allyCount tables.
// Entry 188 + language: the movie caption text (table "caption"). Cells a language
// does not give are taken from English.
bool WriteTextSet(const std::string& sourceFolder, std::uint32_t allyCount, EntrySink& sink);
// Column `column` of the main table's rows first .. first + count - 1 in a language
// (0..6), as the game reads them: English where the language gives none, empty where
// neither does.
bool ReadMainTextColumn(const std::string& sourceFolder, std::uint32_t language, std::uint32_t first,
                        std::uint32_t count, std::uint32_t column, std::vector<std::string>* out, std::string& error);

} // namespace datagen
