#pragma once
// The readable sources of the default data: UTF-8 text, one record per line, fields
// separated by tabs. Blank lines and lines starting with '#' are skipped; "\n" in a
// field stands for a line break.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct SourceLine {
    std::string where; // "path:line", for messages
    std::vector<std::string> fields;
};

// False, with the reason in error, when the file cannot be read.
bool ReadSourceLines(const std::string& path, std::vector<SourceLine>& lines, std::string& error);

// A whole decimal number (optionally negative) within [min, max].
bool ParseSourceNumber(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t* value);

} // namespace datagen
