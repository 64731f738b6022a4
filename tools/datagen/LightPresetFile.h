#pragma once
// File 167 of the default archive: the light presets. Dim, mild defaults everywhere;
// the actors' short lights (colour 10, range 0, intensity 11) are a warm glow that
// rises and falls once in half a second.
namespace datagen {

class EntrySink;

bool WriteLightPresetFile(EntrySink& sink);

} // namespace datagen
