#pragma once
// How far a point lies from a view's camera eye, in space and in the ground plane (x and
// z only), plain and squared: the gimmicks' view tests and the object manager measure
// their reach with these. A view the view manager does not hold (or no view manager)
// answers the largest float, so that nothing counts as near an eye that is not there.
#include "engine/math/MathTypes.h"

#include <cstdint>

float DistanceToViewCamera(std::uint32_t view, const Vector4& position);
float DistanceSqToViewCamera(std::uint32_t view, const Vector4& position);
float DistanceToViewCameraXZ(std::uint32_t view, const Vector4& position);
float DistanceSqToViewCameraXZ(std::uint32_t view, const Vector4& position);
