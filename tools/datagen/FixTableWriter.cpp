/*
 * Gathers the stored bytes of every listed fix table, packs those with a sub-file index into one
 * compressed container and puts the others into the sink as entries of their own. StoredTable
 * chooses at compile time where a table's bytes come from: a text source, the generated families
 * or an empty container. StoredRecordsFromSource parses and checks the text sources. A failure
 * travels up as false with its reason in a string and ends in the sink, which may by then already
 * hold entries of earlier tables.
 */
#include "tools/datagen/FixTableWriter.h"

#include "game/data/FixTableList.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FamilyGrowthTables.h"
#include "tools/datagen/RecordFields.h"
#include "tools/datagen/SourceFile.h"
#include "tools/datagen/StoryTableWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <set>
#include <type_traits>
#include <vector>

namespace datagen {

namespace {

// Composite tables are stored as nested containers: that many empty sub-files keep
// their loaders answering true with no records.
template <class Table>
std::uint32_t NestedSubFileCount() {
    if constexpr (std::is_same_v<Table, CAllTalkFixDataManager>) return 4;
    else if constexpr (std::is_same_v<Table, CAllTextWordFixDataManager>)
        return CAllTextWordFixDataManager::kTableCount;
    else if constexpr (requires { Table::kReadsNestedContainer; }) return Table::kMaxRecords;
    else return 0;
}

// The records of a table source: a header line of field names, then one record per
// line. Fields not named keep the record's defaults.
template <class Table>
bool StoredRecordsFromSource(const std::string& path, fixtures::Bytes& out, std::uint32_t& count, std::string& error) {
    using Record = typename Table::Record;
    // Records are appended to out, so the caller passes it empty. After a failure it may hold the
    // records before the bad line, and count is left unchanged. A source with only a header line
    // succeeds with a count of 0.
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    if (lines.empty()) {
        error = path + ": no header line";
        return false;
    }
    const std::vector<std::string>& header = lines[0].fields;
    std::set<std::int32_t> ids;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        Record record;
        ResetSourceRecord(record);
        if (!AssignLineFields(line, header, record, [](Record& r, FieldAssigner& f) { AssignFields(r, f); }, error))
            return false;
        // Records without an id use their line index instead, which is unique, so the duplicate
        // check below passes and the size of the set still equals the number of records.
        const std::int32_t id = kIdLessRecord<Record> ? static_cast<std::int32_t>(i) : record.Id();
        if constexpr (kIdLessRecord<Record> && requires { record.IsAccepted(); }) {
            if (!record.IsAccepted()) {
                error = line.where + ": the table would refuse this record";
                return false;
            }
        }
        // The cast to unsigned lets one comparison reject negative ids too: -1 becomes 4294967295,
        // which is above the limit.
        if ((!kIdLessRecord<Record> && static_cast<std::uint32_t>(id) >= Table::kMaxIds) || !ids.insert(id).second) {
            error = line.where + ": id missing, out of range or given twice";
            return false;
        }
        const fixtures::Bytes stored = fixtures::WriteRecord(record);
        // Anything but the fixed stored size counts as a refusal, so the records in out keep an
        // even stride.
        if (stored.size() != Record::kStoredSize) {
            error = line.where + ": the record's serializer refused it";
            return false;
        }
        fixtures::Append(out, stored);
    }
    // A separate limit from the id range above: kMaxIds bounds the value of an id, kMaxRecords the
    // number of records.
    if (ids.size() > Table::kMaxRecords) {
        error = path + ": more records than the table holds";
        return false;
    }
    count = static_cast<std::uint32_t>(ids.size());
    return true;
}

fixtures::Bytes EmptyNestedContainer(std::uint32_t subFiles) {
    fixtures::PackedContainerWriter nested(0);
    for (std::uint32_t i = 0; i < subFiles; ++i) nested.Add(fixtures::Bytes{});
    return nested.Build();
}

// The tables with special handling are matched before the general cases, and the first match
// returns. The count stays 0 for growth tables and empty nested containers, so it tells the number
// of records only for the other kinds.
template <class Table>
bool StoredTable(const std::string& sourceFolder, fixtures::Bytes& out, std::uint32_t& count, std::string& error) {
    out.clear();
    count = 0;
    if constexpr (std::is_same_v<Table, CAllStoryAdvanceData>) {
        count = 1;
        return StoredStoryFromSource(sourceFolder + "/tables/story.txt", out, error);
    }
    if constexpr (std::is_same_v<Table, CAllTalkFixDataManager>) {
        // The battle scenario talks and the camp's own have a source; the other two
        // tables stay empty.
        fixtures::Bytes battle, camp;
        std::uint32_t battleCount = 0;
        if (!StoredRecordsFromSource<CAllTalkFixData<2000>>(sourceFolder + "/tables/" + kBattleTalkSourceFile, battle,
                                                            battleCount, error) ||
            !StoredRecordsFromSource<CAllTalkFixData<1000>>(sourceFolder + "/tables/" + kCampTalkSourceFile, camp,
                                                            count, error))
            return false;
        // No battle talk: the table stays an empty item, as the other two.
        if (battleCount == 0) battle.clear();
        // The order of the Add calls fixes the positions: battle talks at 0, the two empty tables
        // at 1 and 2, camp talks at 3.
        fixtures::PackedContainerWriter nested(0);
        nested.Add(std::move(battle));
        for (std::uint32_t i = 0; i < 2; ++i) nested.Add(fixtures::Bytes{});
        nested.Add(std::move(camp));
        out = nested.Build();
        return true;
    }
    if constexpr (std::is_same_v<Table, CAllGrowFixData>) {
        out = StoredFamilyGrowth();
        return true;
    }
    if constexpr (std::is_same_v<Table, CAllSkillSystemFixData>) {
        out = StoredFamilySkillTrees(&count);
        return true;
    }
    if constexpr (std::is_same_v<Table, CAllSkillFixData>) {
        out = StoredFamilySkills(&count);
        return true;
    }
    if (const std::uint32_t nested = NestedSubFileCount<Table>(); nested != 0) {
        out = EmptyNestedContainer(nested);
        return true;
    }
    if constexpr (kTableSourceFile<Table> != nullptr) {
        return StoredRecordsFromSource<Table>(sourceFolder + "/tables/" + kTableSourceFile<Table>, out, count, error);
    }
    // A table with neither a source nor a nested layout succeeds with zero bytes, and its place
    // still counts as written.
    return true;
}

// An empty table still gives a container with one item of zero length, not an entry without bytes.
fixtures::Bytes SingleTableContainer(fixtures::Bytes table) {
    fixtures::PackedContainerWriter container(0);
    container.Add(std::move(table));
    return container.Build();
}

// Entries 6984..6991 beyond the list's own resources: the text-word entry of every
// Latin-script language (empty) and the two battle talk tables, the scenario talks from
// their source and the generic ones empty.
bool WriteLanguageEntries(const std::string& sourceFolder, EntrySink& sink) {
    for (std::uint32_t language = 0; language < 7; ++language) {
        const std::uint32_t entry = CAllTextWordFixDataManager::ResourceIdOf(language);
        // This value marks a language without an entry of its own, so there is nothing to claim
        // for it.
        if (entry == 0xFFFFFFFFu) continue;
        const fixtures::Bytes words = EmptyNestedContainer(CAllTextWordFixDataManager::kTableCount);
        if (!sink.PutRaw(Writer::FixTables, entry, SingleTableContainer(words))) return false;
    }
    fixtures::Bytes battle;
    std::uint32_t count = 0;
    std::string error;
    // The same source also fills the first item of the nested talk container in StoredTable, so an
    // edit to that file changes both places.
    if (!StoredRecordsFromSource<CAllTalkFixData<2000>>(sourceFolder + "/tables/" + kBattleTalkSourceFile, battle, count,
                                                        error))
        return sink.Fail(error);
    if (count == 0) battle.clear();
    return sink.PutRaw(Writer::FixTables, 6990, SingleTableContainer(std::move(battle))) &&
           sink.PutRaw(Writer::FixTables, 6991, SingleTableContainer({}));
}

} // namespace

bool WriteFixTables(const std::string& sourceFolder, EntrySink& sink, std::uint32_t* allyCount) {
    *allyCount = 0;
    std::vector<fixtures::Bytes> subFiles(kFixDataSubFileCount);
    // Kept apart from the bytes because an empty sub-file is a valid result, so emptiness cannot
    // show that a table is absent.
    std::vector<bool> written(kFixDataSubFileCount, false);
    // The duet voice tables fill sub-files 54 and 55 and have no source.
    written[54] = written[55] = true;
    std::string error;
    bool ok = true;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        // A return ends only this table's turn, so the ok test turns the remaining turns into
        // no-ops and keeps the first error. Tables with neither a sub-file nor a resource have no
        // place in the archive and are skipped.
        if (!ok || (Entry::kSubFile < 0 && Entry::kResource == 0)) return;
        fixtures::Bytes stored;
        std::uint32_t count = 0;
        if (!StoredTable<typename Entry::Table>(sourceFolder, stored, count, error)) {
            ok = false;
            return;
        }
        if constexpr (std::is_same_v<typename Entry::Table, CAllAllyMonsterData>) *allyCount = count;
        if constexpr (Entry::kSubFile >= 0) {
            if (written[Entry::kSubFile]) {
                error = "sub-file " + std::to_string(Entry::kSubFile) + " of container 119 claimed twice";
                ok = false;
                return;
            }
            subFiles[Entry::kSubFile] = std::move(stored);
            written[Entry::kSubFile] = true;
        } else {
            ok = sink.PutRaw(Writer::FixTables, Entry::kResource, SingleTableContainer(std::move(stored)));
        }
    });
    // When the sink itself refused an entry, error is still empty and the reason is in the sink.
    if (!ok) return sink.Fail(error.empty() ? sink.Error() : error);
    // Catches an index that no listed table fills, which would otherwise be packed as an empty
    // sub-file without notice.
    for (std::int32_t i = 0; i < kFixDataSubFileCount; ++i) {
        if (!written[i]) return sink.Fail("sub-file " + std::to_string(i) + " of container 119 has no table");
    }
    fixtures::PackedContainerWriter container(0);
    // Packed in index order, so a table's kSubFile is its position in the container.
    for (fixtures::Bytes& sub : subFiles) container.Add(std::move(sub));
    return sink.PutCompressed(Writer::FixTables, kFixDataContainerId, container.Build()) && WriteLanguageEntries(sourceFolder, sink);
}

} // namespace datagen
