/*
 * Collects behaviour file indices from a fixed list and the AI type table, then parses each
 * index's text file and puts the built bytes into the sink. The table is read in full before the
 * first file is written, so a bad row stops the run with no entry put.
 */
#include "tools/datagen/BehaviourFileWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/AlgbWriter.h"

#include <fstream>
#include <set>
#include <sstream>

namespace datagen {

namespace {

constexpr std::uint32_t kFirstBehaviourFileId = 4388;
// The indices the AI loads for every battle beside those its unit types name.
constexpr std::uint32_t kFixedIndices[] = {240, 241, 242, 243, 245};

// The entry id is the base plus the index: index 240 goes to 4388 + 240 = 4628.
bool WriteBehaviourFile(const std::string& sourceFolder, std::uint32_t index, EntrySink& sink) {
    const std::string path = sourceFolder + "/behaviour/" + std::to_string(index) + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) return sink.Fail(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    fixtures::AlgbWriter file;
    std::string error;
    if (!fixtures::ParseAlgbText(text.str(), file, error)) return sink.Fail(path + ": " + error);
    return sink.PutRaw(Writer::BehaviourFiles, kFirstBehaviourFileId + index, file.Build());
}

// The behaviour file indices the AI types name (their "program" column).
bool ProgramIndices(const std::string& sourceFolder, std::set<std::uint32_t>& indices, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(sourceFolder + "/tables/algo_types.txt", lines, error)) return false;
    if (lines.empty()) return true;
    // One past the last header field means not found; the row loop then never runs and the
    // function succeeds with no indices added.
    std::size_t column = lines[0].fields.size();
    for (std::size_t i = 0; i < lines[0].fields.size(); ++i)
        if (lines[0].fields[i] == "program") column = i;
    for (std::size_t i = 1; i < lines.size() && column < lines[0].fields.size(); ++i) {
        std::int64_t value = 0;
        // The length test comes first so that a short row is reported rather than read out of
        // bounds.
        if (column >= lines[i].fields.size() || !ParseSourceNumber(lines[i].fields[column], 0, 239, &value)) {
            error = lines[i].where + ": a program is a behaviour file index 0..239";
            return false;
        }
        indices.insert(static_cast<std::uint32_t>(value));
    }
    return true;
}

} // namespace

bool WriteBehaviourFiles(const std::string& sourceFolder, EntrySink& sink) {
    // The set merges programs shared by several types and gives ascending order.
    std::set<std::uint32_t> indices(std::begin(kFixedIndices), std::end(kFixedIndices));
    std::string error;
    if (!ProgramIndices(sourceFolder, indices, error)) return sink.Fail(error);
    // Stops at the first failure; entries already put stay with the sink.
    for (const std::uint32_t index : indices)
        if (!WriteBehaviourFile(sourceFolder, index, sink)) return false;
    return true;
}

} // namespace datagen
