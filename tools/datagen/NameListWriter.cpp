/*
 * Converts the word lists in the names source folder into archive entries, one per language
 * source. Each line's word is encoded for its script and added to the table its number picks, and
 * the tables are then packed in order. A bad line stops the whole run with its position in the
 * message.
 */
#include "tools/datagen/NameListWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/TextEncoding.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kNameListTables = 5;

struct NameListSource {
    std::uint32_t entry;
    const char* file;
    const char* encoding; // null: UTF-8
};

constexpr NameListSource kNameListSources[] = {
    {185, "latin.txt", nullptr},
    {186, "korean.txt", "CP949"},
    {187, "chinese_traditional.txt", "CP950"},
};

bool BuildNameList(const std::string& path, const char* encoding, fixtures::Bytes& out, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    // The five tables exist before any line is read, so a number that no line uses still yields an
    // empty table and the later ones keep their places in the container.
    std::vector<fixtures::XlTableBuilder> tables(kNameListTables, fixtures::XlTableBuilder({fixtures::kXlString}));
    for (const SourceLine& line : lines) {
        std::int64_t table = 0;
        // The field count is tested first because the number is read from fields[0]. Its bounds, 0
        // to 4 inclusive, make it a valid index: a line starting with 3 adds its word to the
        // fourth table.
        if (line.fields.size() != 2 || !ParseSourceNumber(line.fields[0], 0, kNameListTables - 1, &table)) {
            error = line.where + ": expected table (0..4)<TAB>word";
            return false;
        }
        std::string stored;
        if (!fixtures::EncodeText(encoding, line.fields[1], stored)) {
            error = line.where + ": a word the list's encoding cannot hold";
            return false;
        }
        tables[static_cast<std::size_t>(table)].AddRow({fixtures::XlCell(stored)});
    }
    fixtures::PackedContainerWriter container(0);
    for (const fixtures::XlTableBuilder& table : tables) container.Add(table.Build());
    out = container.Build();
    return true;
}

} // namespace

bool WriteNameLists(const std::string& sourceFolder, EntrySink& sink) {
    for (const NameListSource& source : kNameListSources) {
        fixtures::Bytes bytes;
        std::string error;
        if (!BuildNameList(sourceFolder + "/names/" + source.file, source.encoding, bytes, error)) return sink.Fail(error);
        // Sources go out one at a time, so entries before a failing one have already been passed
        // to the sink.
        if (!sink.PutRaw(Writer::NameLists, source.entry, std::move(bytes))) return false;
    }
    return true;
}

} // namespace datagen
