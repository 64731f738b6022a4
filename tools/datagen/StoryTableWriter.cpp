#include "tools/datagen/StoryTableWriter.h"

#include "game/data/StoryAdvanceData.h"
#include "tools/datagen/RecordFields.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <vector>

namespace datagen {

namespace {

// Source columns in the story's own terms: the line a row belongs to, its label, the
// condition kind (-1 a command row) and parameter, the command and its parameters, the
// story flag it writes and the group link (-1 ends a group; 1 on a group's first row:
// any condition holds).
void AssignStoryFields(CStoryStep& s, FieldAssigner& f) {
    std::uint8_t flagValue = static_cast<std::uint8_t>(s.followUpArgument);
    std::int8_t link = static_cast<std::int8_t>(s.chainEnd);
    f("line", s.group)("label", s.step)("kind", s.triggerKind)("parameter", s.triggerArgument)("command", s.commandKind)(
        "p1", s.commandArguments[0])("p2", s.commandArguments[1])("flag", s.followUp)("flagValue", flagValue)("link", link);
    s.followUpArgument = flagValue;
    s.chainEnd = static_cast<std::uint8_t>(link);
}

} // namespace

bool StoredStoryFromSource(const std::string& path, fixtures::Bytes& out, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    if (lines.empty()) {
        error = path + ": no header line";
        return false;
    }
    if (lines.size() - 1 > CStoryAdvanceData::kSteps) {
        error = path + ": more rows than the story holds";
        return false;
    }
    CStoryAdvanceData story;
    story.Reset();
    const std::vector<std::string>& header = lines[0].fields;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        CStoryStep& row = story.steps[i - 1];
        if (!AssignLineFields(line, header, row, [](CStoryStep& r, FieldAssigner& f) { AssignStoryFields(r, f); }, error))
            return false;
    }
    fixtures::PackedContainerWriter nested(0);
    nested.Add(fixtures::WriteRecord(story));
    out = nested.Build();
    return true;
}

} // namespace datagen
