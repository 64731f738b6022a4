/*
 * Turns one text source per language into packed containers of XL string tables and hands them to
 * the sink. Source lines are first checked and gathered into a map of table, row and cells; each
 * table is then built from the language's own map with the English map filling the gaps. The
 * English source is therefore read before the language loop starts. A second public function skips
 * the tables and applies the same fallback to one column of the main table. Both stop at the first
 * error.
 */
#include "tools/datagen/TextSetWriter.h"

#include "game/data/GameTextSet.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/TextEncoding.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <map>
#include <vector>

namespace datagen {

namespace {

// Every table a language has: its name in the sources, string columns and row limit.
struct TextTableShape {
    std::string name;
    std::uint32_t columns;
    // An exclusive limit: a table of 150 rows takes row numbers 0 to 149.
    std::uint32_t rows;
};

// Row limit shared by all the "ally.N" tables, which have one column each.
constexpr std::uint32_t kAllyLines = 30;
constexpr std::uint32_t kCaptionTextEntry = 188;

// In entry order: group 1, the four tables of group 2, then groups 3..9.
std::vector<TextTableShape> TextTableShapes() {
    // The order is relied on by WriteTextSet, which picks tables by index: group 3 takes index 5
    // ("text.3") and group 9 index 11 ("text.9"). The caption table has to stay last, because it
    // is fetched with back().
    return {
        {"main", 3, CGameTextSet::kMainRows},
        {"extra.0", 1, 1000}, {"extra.1", 1, 1000}, {"extra.2", 1, 1000}, {"extra.3", 1, 1000},
        {"text.3", 2, 150}, {"text.4", 5, 100}, {"text.5", 4, 128}, {"text.6", 3, 250},
        {"text.7", 1, 100}, {"text.8", 3, 200}, {"text.9", 1, 256},
        // Not a group: the movie caption text file, row r the text of caption record r.
        {"caption", 1, 2000},
    };
}

// table name -> row -> cells, as written (UTF-8).
using TextCells = std::map<std::string, std::map<std::uint32_t, std::vector<std::string>>>;

// Looks for a fixed table first, then for "ally.N". The two outputs are set only when it returns
// true.
bool RowLimitOf(const std::string& table, std::uint32_t allyCount, std::uint32_t* limit, std::uint32_t* columns) {
    for (const TextTableShape& shape : TextTableShapes()) {
        if (shape.name != table) continue;
        *limit = shape.rows;
        *columns = shape.columns;
        return true;
    }
    std::int64_t ally = 0;
    // With allyCount 5, "ally.4" is accepted and "ally.5" refused. The test for zero comes first
    // because the upper bound would otherwise be -1.
    if (allyCount > 0 && table.rfind("ally.", 0) == 0 &&
        ParseSourceNumber(table.substr(5), 0, static_cast<std::int64_t>(allyCount) - 1, &ally)) {
        *limit = kAllyLines;
        *columns = 1;
        return true;
    }
    return false;
}

// Adds the file's rows to cells. On failure the rows before the bad line remain there, so the
// caller should drop the map.
bool ReadTextCells(const std::string& path, std::uint32_t allyCount, TextCells& cells, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    for (const SourceLine& line : lines) {
        std::uint32_t limit = 0;
        std::uint32_t columns = 0;
        std::int64_t row = 0;
        // The field count is tested first, so that the table name and the row number can be
        // indexed without a further check.
        if (line.fields.size() < 3 || !RowLimitOf(line.fields[0], allyCount, &limit, &columns)) {
            error = line.where + ": expected table<TAB>row<TAB>text (a known table)";
            return false;
        }
        // Two fields are the table and the row, the rest are cells: a "text.5" line, with 4
        // columns, may have 6 fields at most.
        if (!ParseSourceNumber(line.fields[1], 0, limit - 1, &row) || line.fields.size() - 2 > columns) {
            error = line.where + ": row out of range or too many columns";
            return false;
        }
        auto& rows = cells[line.fields[0]];
        // Checked before the row is indexed below, since indexing a map creates the missing key.
        if (rows.count(static_cast<std::uint32_t>(row)) != 0) {
            error = line.where + ": row given twice";
            return false;
        }
        // A row may have fewer cells than the table has columns. The short length is kept, as it
        // marks the missing cells for the English fallback.
        rows[static_cast<std::uint32_t>(row)].assign(line.fields.begin() + 2, line.fields.end());
    }
    return true;
}

// One XL table of string columns: rows up to the last one either language gives.
bool BuildTextTable(const std::string& table, std::uint32_t columns, const TextCells& own, const TextCells& english,
                    const char* encoding, fixtures::Bytes& out, std::string& error) {
    // Stands in for a table that a language lacks, so the references below bind to a lasting empty
    // map.
    static const std::map<std::uint32_t, std::vector<std::string>> kNone;
    const auto ownIt = own.find(table);
    const auto englishIt = english.find(table);
    const auto& ownRows = ownIt != own.end() ? ownIt->second : kNone;
    const auto& englishRows = englishIt != english.end() ? englishIt->second : kNone;
    std::uint32_t rows = 0;
    // The map is sorted, so its last key is the highest row. If the language ends at row 4 and
    // English at row 9, the table gets 10 rows.
    if (!ownRows.empty()) rows = ownRows.rbegin()->first + 1;
    if (!englishRows.empty() && englishRows.rbegin()->first + 1 > rows) rows = englishRows.rbegin()->first + 1;

    fixtures::XlTableBuilder builder(std::vector<std::uint8_t>(columns, fixtures::kXlString));
    // Rows that neither language gives are still added, with empty cells, so a row's position
    // stays equal to its number.
    for (std::uint32_t r = 0; r < rows; ++r) {
        const auto o = ownRows.find(r);
        const auto e = englishRows.find(r);
        std::vector<fixtures::XlCell> cells;
        for (std::uint32_t c = 0; c < columns; ++c) {
            std::string text;
            // The fallback works per cell: a row with one cell in a three-column table takes
            // columns 1 and 2 from English. A cell that is present but empty counts as given and
            // stays empty.
            if (o != ownRows.end() && c < o->second.size()) text = o->second[c];
            else if (e != englishRows.end() && c < e->second.size()) text = e->second[c];
            std::string stored;
            // English fallback text is also stored in this language's encoding, so the failing
            // text may come from the English source.
            if (!fixtures::EncodeText(encoding, text, stored)) {
                error = table + " row " + std::to_string(r) + ": text the language's encoding cannot hold";
                return false;
            }
            cells.emplace_back(stored);
        }
        builder.AddRow(std::move(cells));
    }
    // The header keeps only the low 16 bits of the table's size and no reader goes by
    // them: the rows are checked against the archive item's own size.
    out = builder.Build();
    return true;
}

} // namespace

bool WriteTextSet(const std::string& sourceFolder, std::uint32_t allyCount, EntrySink& sink) {
    if (allyCount > CGameTextSet::kAllyTables) return sink.Fail("more ally monsters than ally text tables");
    std::string error;
    TextCells english;
    const std::string textFolder = sourceFolder + "/text/";
    if (!ReadTextCells(textFolder + fixtures::kTextLanguageFiles[0].file, allyCount, english, error))
        return sink.Fail(error);
    const std::vector<TextTableShape> shapes = TextTableShapes();
    for (std::uint32_t language = 0; language < fixtures::kTextLanguageCount; ++language) {
        const fixtures::TextLanguageFile& source = fixtures::kTextLanguageFiles[language];
        TextCells own;
        if (!ReadTextCells(textFolder + source.file, allyCount, own, error)) return sink.Fail(error);

        // Runs parallel to shapes: tables[t] is built from shapes[t].
        std::vector<fixtures::Bytes> tables(shapes.size());
        for (std::size_t t = 0; t < shapes.size(); ++t) {
            if (!BuildTextTable(shapes[t].name, shapes[t].columns, own, english, source.encoding, tables[t], error))
                return sink.Fail(std::string(source.file) + ": " + error);
        }
        // Group 1 holds table 0, group 2 tables 1..4, group g >= 3 table g + 2.
        for (std::uint32_t group = 1; group <= CGameTextSet::kGroups; ++group) {
            fixtures::PackedContainerWriter container(0);
            if (group == 1) container.Add(tables[0]);
            else if (group == 2) for (std::size_t t = 1; t <= 4; ++t) container.Add(tables[t]);
            else container.Add(tables[group + 2]);
            const std::uint32_t entry = CGameTextSet::GroupEntry(language, group);
            if (!sink.PutRaw(Writer::TextSet, entry, container.Build())) return false;
        }

        fixtures::PackedContainerWriter allies(0);
        // An ally without text still gets a table, with no rows, so later allies keep their
        // position in the container.
        for (std::uint32_t ally = 0; ally < allyCount; ++ally) {
            fixtures::Bytes table;
            if (!BuildTextTable("ally." + std::to_string(ally), 1, own, english, source.encoding, table, error))
                return sink.Fail(std::string(source.file) + ": " + error);
            allies.Add(std::move(table));
        }
        if (!sink.PutRaw(Writer::AllyText, CGameTextSet::AllyEntry(language), allies.Build())) return false;

        fixtures::PackedContainerWriter captions(0);
        captions.Add(tables.back());
        if (!sink.PutRaw(Writer::CaptionText, kCaptionTextEntry + language, captions.Build())) return false;
    }
    return true;
}

// Touches out only after both sources have been read without error.
bool ReadMainTextColumn(const std::string& sourceFolder, std::uint32_t language, std::uint32_t first,
                        std::uint32_t count, std::uint32_t column, std::vector<std::string>* out, std::string& error) {
    if (language >= fixtures::kTextLanguageCount) {
        error = "no such text language";
        return false;
    }
    const std::string textFolder = sourceFolder + "/text/";
    TextCells english, own;
    // The number of allies in use is not known here, so ally tables are accepted up to the
    // maximum.
    if (!ReadTextCells(textFolder + fixtures::kTextLanguageFiles[0].file, CGameTextSet::kAllyTables, english, error) ||
        !ReadTextCells(textFolder + fixtures::kTextLanguageFiles[language].file, CGameTextSet::kAllyTables, own, error))
        return false;
    // Leaves text alone when the table, row or column is missing, which is how a cell found in
    // neither language stays empty.
    const auto cellOf = [&](const TextCells& cells, std::uint32_t row, std::string* text) {
        const auto table = cells.find("main");
        if (table == cells.end()) return false;
        const auto it = table->second.find(row);
        if (it == table->second.end() || column >= it->second.size()) return false;
        *text = it->second[column];
        return true;
    };
    out->assign(count, std::string());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!cellOf(own, first + i, &(*out)[i])) cellOf(english, first + i, &(*out)[i]);
    }
    return true;
}

} // namespace datagen
