#include "tools/datagen/PersonalDataWriter.h"

#include "game/data/PersonalData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <set>
#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kPersonalSubFiles = 5;
constexpr std::uint32_t kFamilySubFiles = 4;

std::vector<std::uint8_t> EmptyContainer(std::uint32_t subFiles) {
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < subFiles; ++i) container.Add(fixtures::Bytes{});
    return container.Build();
}

// The body a unit is hit on: one upright capsule about the hip joint (joint 2, a metre
// above the feet), its radius and height a person's, taking hits only (flag bit 2).
// Every unit of the default data (the twins, the families taking their parts and the monsters, which
// share personal record 0) stands on this shape.
constexpr std::int16_t kHurtRadius = 35;
constexpr std::int16_t kHurtHeight = 170;
constexpr std::uint8_t kHipJoint = 2;
constexpr std::uint8_t kHurtBodyBit = 1u << 2;
constexpr std::uint8_t kCapsuleAtJoint = 1;

fixtures::Bytes HurtBodyJointTable() {
    std::int16_t fields[15] = {};
    fields[3] = kHurtRadius;
    fields[4] = kHurtHeight;
    fixtures::Bytes bytes;
    for (const std::int16_t f : fields) {
        const std::uint16_t u = static_cast<std::uint16_t>(f);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    // Flag bits; byte 31 (no size from joints, no state gate); byte 32 the id; byte 33
    // the part (255 would leave the slot empty); byte 34 the shape; byte 35 the other
    // part; bytes 36 and 37 the joints it follows.
    const std::uint8_t tail[8] = {kHurtBodyBit, 0, 0, 0, kCapsuleAtJoint, 0, kHipJoint, kHipJoint};
    bytes.insert(bytes.end(), tail, tail + 8);
    return bytes;
}

std::vector<std::uint8_t> FamilyContainer() {
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kFamilySubFiles; ++i) container.Add(i == 3 ? HurtBodyJointTable() : fixtures::Bytes{});
    return container.Build();
}

std::int32_t ColumnOf(const std::vector<std::string>& header, const char* name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace

bool WritePersonalData(const std::string& sourceFolder, EntrySink& sink) {
    const std::string path = sourceFolder + "/tables/personals.txt";
    std::vector<SourceLine> lines;
    std::string error;
    if (!ReadSourceLines(path, lines, error)) return sink.Fail(error);
    const std::int32_t idColumn = lines.empty() ? -1 : ColumnOf(lines[0].fields, "id");
    const std::int32_t familyColumn = lines.empty() ? -1 : ColumnOf(lines[0].fields, "family");
    if (idColumn < 0 || familyColumn < 0) return sink.Fail(path + ": no id or family column");
    std::set<std::uint32_t> families;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        std::int64_t personal = 0, family = 0;
        const bool read = static_cast<std::size_t>(idColumn) < line.fields.size() &&
                          static_cast<std::size_t>(familyColumn) < line.fields.size() &&
                          ParseSourceNumber(line.fields[idColumn], 0, 149, &personal) &&
                          ParseSourceNumber(line.fields[familyColumn], 0, 99, &family);
        if (!read) return sink.Fail(line.where + ": a personal id 0..149 and a family 0..99 are needed");
        if (!sink.PutRaw(Writer::PersonalData, PersonalContainerId(static_cast<std::uint32_t>(personal)),
                         EmptyContainer(kPersonalSubFiles)))
            return false;
        // Personal records may share one family.
        if (!families.insert(static_cast<std::uint32_t>(family)).second) continue;
        if (!sink.PutRaw(Writer::PersonalData, FamilyContainerId(static_cast<std::uint32_t>(family)), FamilyContainer()))
            return false;
    }
    return true;
}

} // namespace datagen
