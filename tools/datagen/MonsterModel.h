#pragma once
// The monsters' own body: the horned brute of body-model resource 1 (archive file 807),
// drawn as blocks on the character's joints so that every generated motion set and
// attack record plays on it unchanged (the same reach, the same hit timing), but with
// nothing of the character's look: no hair, no cloth, a hide and horns of its own.
#include "tools/fixtures/G1mWriter.h"

#include <cstdint>

namespace datagen {

class EntrySink;

// Body-model resource 1: its container is archive file 1 + 806 (item 0 the model,
// item 1 its textures: the hide, then the horns).
constexpr std::uint32_t kMonsterBodyModel = 1;
constexpr std::uint32_t kMonsterModelId = 806 + kMonsterBodyModel;
// The texels of the hide and the horns (RGBA).
constexpr std::uint8_t kMonsterHideColour[4] = {78, 92, 52, 255};
constexpr std::uint8_t kMonsterHornColour[4] = {226, 214, 182, 255};

fixtures::G1mModel MonsterModel();
bool WriteMonsterModels(EntrySink& sink);

} // namespace datagen
