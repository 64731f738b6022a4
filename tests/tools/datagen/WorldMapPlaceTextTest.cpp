// The places the world map letters a name plate for: each has a name and a
// description (the guide box's text) in English, Korean and Traditional Chinese, the
// plate letters that name, and the description fits the guide box right of the guide's
// face (482 px of 32 px glyphs, at most two lines; only the Latin scripts are squeezed
// to fit).
#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct PlaceText {
    std::string name, description;
};

// Rows 2230.. of the main table: "main<TAB>row<TAB>text<TAB>column 1<TAB>column 2".
std::map<std::uint32_t, PlaceText> ReadPlaceTexts(const std::string& file) {
    std::map<std::uint32_t, PlaceText> rows;
    std::ifstream in(std::string(OVT_DATAGEN_SOURCES) + "/text/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            cols.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (cols.size() < 3 || cols[0] != "main") continue;
        const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(cols[1]));
        if (row < 2230 || row >= 2280) continue;
        rows[row] = {cols[2], cols.size() > 4 ? cols[4] : ""};
    }
    return rows;
}

// The width of a line at 32 px glyphs: full-width characters 32, the others half.
float CjkLineWidth(const std::string& line) {
    float w = 0.0f;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += n >= 3 ? 32.0f : 16.0f;
        i += n;
    }
    return w;
}

TEST(WorldMapPlaceText, EveryLetteredPlateHasANameAndAGuideTextInEachScript) {
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap.txt", false, &layout, error)) << error;
    const auto words = [&](std::int32_t plate, std::uint32_t language) {
        for (const datagen::SheetCell& c : layout.cells)
            if (static_cast<std::int32_t>(c.number) == plate) return datagen::MenuCellWords(c.words, language);
        return std::string("no cell");
    };
    const struct {
        const char* file;
        std::uint32_t language;
        bool latin;
    } kScripts[] = {{"english.txt", 0, true}, {"korean.txt", 4, false}, {"chinese_traditional.txt", 6, false}};
    std::uint32_t places = 0;
    for (const auto& script : kScripts) {
        const std::map<std::uint32_t, PlaceText> rows = ReadPlaceTexts(script.file);
        for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
            const std::int32_t plate = worldmap::GetLocationPoint(l).plate;
            // Plate 33 serves every place from 13 on, so it can letter none of them.
            if (plate < 0 || plate == 33) continue;
            SCOPED_TRACE(std::string(script.file) + " location " + std::to_string(l));
            places += script.language == 0 ? 1u : 0u;
            const auto it = rows.find(2230u + static_cast<std::uint32_t>(l));
            ASSERT_NE(it, rows.end());
            const PlaceText& t = it->second;
            EXPECT_FALSE(t.name.empty());
            EXPECT_EQ(words(plate, script.language), t.name) << "the plate letters another name";
            if (l == 2) {
                EXPECT_EQ(words(39, script.language), t.name) << "the quarry's second plate";
            }
            ASSERT_FALSE(t.description.empty()) << "the guide box would stand empty";
            std::vector<std::string> lines;
            for (std::size_t at = 0;;) {
                const std::size_t br = t.description.find("\\n", at);
                lines.push_back(t.description.substr(at, br == std::string::npos ? std::string::npos : br - at));
                if (br == std::string::npos) break;
                at = br + 2;
            }
            EXPECT_LE(lines.size(), 2u);
            for (const std::string& line : lines) {
                EXPECT_FALSE(line.empty());
                // Latin lines are squeezed to the width; past about 36 letters (some
                // 15 px each) they would read cramped.
                if (script.latin) {
                    EXPECT_LE(line.size(), 36u) << line;
                } else {
                    EXPECT_LE(CjkLineWidth(line), 482.0f) << line;
                }
            }
        }
    }
    EXPECT_EQ(places, 10u);
}

} // namespace
