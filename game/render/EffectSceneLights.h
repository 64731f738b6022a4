#pragma once
// The scene's lights as the effect shaders' light record. The lit effect passes have a
// few fixed light slots per kind, so the record holds what lights a particle where the
// player looks: the view's sun (list A), the two visible point lights nearest the
// camera's focus (B), the nearest spot light (C) and the ambient as a light from above
// (D), the sections laid one after another as the effect shader reads them. The falloff
// words are the deferred shading's, so an effect by a lantern is lit as the grass there.
#include "engine/math/Math.h"

#include <cstdint>

class CPointLightPool;
class CSpotLightPool;

struct SEffectSceneLights {
    static constexpr std::uint32_t kPoints = 2, kSpots = 1;
    // Vectors of one record of lists A-D.
    static constexpr std::uint32_t kSunVectors = 2, kPointVectors = 4, kSpotVectors = 6, kAmbientVectors = 3;
    static constexpr std::uint32_t kVectors = kSunVectors + kPointVectors * kPoints + kSpotVectors * kSpots + kAmbientVectors;
    Vector4 entries[kVectors] = {};
    // The record's section counts: A bits 0-3, B 4-7, C 8-11, D 12-14.
    std::uint32_t counts = 0;
};

// The view's sun (null: none) with its direction and colour, the ambient colour.
struct SEffectSceneSun {
    Vector4 direction, colour;
};
void CollectEffectSceneLights(const CPointLightPool& points, const CSpotLightPool& spots, std::uint32_t view,
                              const Vector4& focus, const SEffectSceneSun* sun, const Vector4& ambient,
                              SEffectSceneLights* out);
// The draw frame's lights of a view from the frames the deferred passes read, focused on
// the point the view's camera looks at; false (nothing written) outside a draw frame.
bool BuildEffectSceneLights(std::uint32_t view, SEffectSceneLights* out);
// The records the effect draw took since the start, and the section counts of the last.
struct SEffectSceneLightFigures {
    std::uint64_t records;
    std::uint32_t lastCounts;
};
SEffectSceneLightFigures GetEffectSceneLightFigures();
