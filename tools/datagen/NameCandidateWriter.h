#pragma once
// File 6998 of the default archive: the candidate lists of the Traditional Chinese name
// keyboard. The Big5 ideographs in code order, each filed under the Bopomofo symbol
// that starts its first Mandarin reading in the Han database (Unihan_Readings.txt.bz2
// of the unicode-data package, read at generation time), each group capped at the
// keyboard's size for it.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

// The Bopomofo group (0..33 in the keyboard's order) of a pinyin reading with tone
// marks, or -1 for a reading that opens none of the 34 groups (ㄝ, ㄟ, ㄥ, ng).
std::int32_t PinyinGroup(const char* reading);
// File 6998's bytes from the text of Unihan_Readings.txt; empty when the text holds no
// readings.
std::vector<std::uint8_t> BuildNameCandidateFile(const std::string& readings);
// The readings file's text, decompressed; false with the reason in error.
bool ReadUnihanReadings(const std::string& path, std::string& text, std::string& error);
// The default readings file, or OVT_UNIHAN_READINGS when set.
std::string UnihanReadingsPath();

bool WriteNameCandidates(EntrySink& sink);

} // namespace datagen
