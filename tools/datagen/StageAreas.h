#pragma once
// The stages' area packages of the default data, from their readable sources
// (stages/stage_N.txt): stage 0 (entry 206), the field of the story battles, and stage
// 52 (entry 258), the camp's plateau. Each source gives the area grid's cells, edges,
// regions, ambient sounds and zones, the fine grids' heights, walls and bits, and the
// occluder set of item 1.
#include "tools/fixtures/CofWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kStageAreaEntryBase = 206;
inline constexpr std::int32_t kDefaultStages[] = {0, 52};
// The other-environment package: an area file whose first set is the other set.
inline constexpr std::uint32_t kOtherEnvironmentEntry = 172;

// The field's occluders: a wall inside the great hill east of the story field, across
// the line from the field to the crest, with a smaller quad behind it, which the occluder
// build finds hidden from the field.
fixtures::CofFile FieldOccluders();
// False, with the reason in error, for a source it cannot read or a record it does
// not know.
bool BuildStageArea(const std::string& sourceFolder, std::int32_t stage, std::vector<std::uint8_t>* out,
                    std::string& error);
bool BuildOtherEnvironment(const std::string& sourceFolder, std::vector<std::uint8_t>* out, std::string& error);
bool WriteStageAreas(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
