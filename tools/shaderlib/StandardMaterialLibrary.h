#pragma once
// The standard forward material as a shader library: one technique (two directional,
// two point, one spot and one hemisphere light; linear fog of kind 1), one tolerant
// record in each variant table so that every generated mesh finds one, and the
// programs the engine library carries.
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <string>

namespace shaderlib {

// The technique's light limits, as the pixel program's loops read them.
inline constexpr std::uint32_t kStandardLightLimits[4] = {2, 2, 1, 1};

std::string StandardMaterialDescription(const std::string& name);
// A description of the standard material's records with a second skinning record, the
// instanced form: every pass again after its block, drawn by the instanced vertex
// program. Unchanged when it does not have the one skinning record or has lines after
// its passes.
std::string WithInstancedForm(const std::string& description);
// The engine's embedded programs by the names the description uses.
ProgramSource StandardMaterialPrograms();
// Built with the programs above; empty when the build carries no programs.
fixtures::Bytes BuildStandardMaterialLibrary(const std::string& name);

} // namespace shaderlib
