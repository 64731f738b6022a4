/*
 * Turns a tab-separated text file into records that remember their place for messages, and parses
 * their number fields under strict limits; callers read the lines first, then parse the fields
 * they need.
 */
#include "tools/datagen/SourceFile.h"

#include <fstream>

namespace datagen {

namespace {

// Other backslash pairs and a backslash at the end stay as written.
std::string UnescapeSourceField(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == 'e') {
            text += '\x1B'; // the escape that starts a text tag
            ++i;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

bool ReadSourceLines(const std::string& path, std::vector<SourceLine>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    lines.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines still count in `number`, so messages match an editor's numbering. The '#'
        // must be the very first character.
        if (line.empty() || line[0] == '#') continue;
        SourceLine parsed{path + ":" + std::to_string(number), {}};
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            // Without a further tab the length is npos, which takes the rest of the line; a
            // trailing tab gives one last empty field.
            const std::size_t length = tab == std::string::npos ? tab : tab - start;
            parsed.fields.push_back(UnescapeSourceField(line.substr(start, length)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        lines.push_back(std::move(parsed));
    }
    return true;
}

bool ParseSourceNumber(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t* value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    // Refuses an empty text and a lone '-'. Twelve digits at most keep v below 10^12, so the sum
    // cannot overflow.
    if (i == text.size() || text.size() - i > 12) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < min || v > max) return false;
    *value = v;
    return true;
}

} // namespace datagen
