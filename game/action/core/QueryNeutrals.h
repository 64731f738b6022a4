#pragma once
// The neutral answers of the actor queries: callers may keep a reference to them.
#include "engine/math/MathTypes.h"

inline constexpr Vector4 kQueryOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vector4 kQueryForward = {0.0f, 0.0f, 1.0f, 0.0f};
inline constexpr Matrix44 kQueryIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                             {0.0f, 1.0f, 0.0f, 0.0f},
                                             {0.0f, 0.0f, 1.0f, 0.0f},
                                             {0.0f, 0.0f, 0.0f, 1.0f}}};
