#pragma once
// The scene director's data tables: the hit sets (files 4358: ground variants, hit sounds
// by sound id, the sound groups and the two kinds of hit sets), the effect variants
// (4359), the camera records and the shake presets of types 0..9 (4360, 4361), the four
// unit tables (4362..4365), the voice alternatives (6033) and the camera motions (4367,
// 4368).
namespace datagen {

class EntrySink;

bool WriteDirectorTables(EntrySink& sink);

} // namespace datagen
