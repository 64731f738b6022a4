#pragma once
// The engine's fog record as scenes and effect drawing read it: a colour, the fog kind
// (0 none, 1 linear, 2 exponential, 3 squared, 4 scattering), its start, end and density,
// and for scattering fog two colours whose fourth floats hold their values.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct EngineFogRecord {
    Vector4 colour = {};
    std::uint32_t kind = 0;
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
    Vector4 firstColour = {};
    Vector4 secondColour = {};
};

// Scattering fog: the colours are copied and then carry their values in w.
inline void SetEngineFogKind4(EngineFogRecord* record, float start, float end, const Vector4& secondColour,
                              const Vector4& firstColour, float secondValue, float firstValue, float density) {
    record->kind = 4;
    record->start = start;
    record->end = end;
    record->density = density;
    record->firstColour = firstColour;
    record->secondColour = secondColour;
    record->firstColour.w = firstValue;
    record->secondColour.w = secondValue;
}

inline void SetEngineFog(EngineFogRecord* record, std::uint32_t kind, float start, float end, const Vector4& colour) {
    record->kind = kind;
    record->start = start;
    record->end = end;
    record->colour = colour;
}
