#pragma once
// Effects put on the ground: their height from the stage (terrain, stage models, the
// water surface above them) and, when asked, their orientation tilted to the slope.
// While the battle collision world updates, no query is made (the height stays).
#include "engine/math/MathTypes.h"

namespace Effect {

// An angle brought into (-pi, pi] by one turn.
float WrapAngle(float angle);

// The ground under a position: false when no query could be made.
struct SGroundAnswer {
    float height = 0.0f;
    Vector4 normal{0, 1, 0, 0};
};
bool QueryGround(const Vector4& position, SGroundAnswer* out);
// The rule the query answers by, over what the stage answered: the terrain's height and
// normal unless the ray through the stage models stands above it; water above that lifts
// the height and keeps the ground's normal.
struct SGroundSources {
    float terrain;
    Vector4 terrainNormal;
    float ray;
    Vector4 rayNormal;
    bool water; // the water query found a surface
    float waterHeight;
};
SGroundAnswer ChooseGround(const SGroundSources& sources);

// W's translation row takes P at the ground's height; with `align`, W becomes S turned
// by the slope's pitch (at most 30 degrees) and yaw, translated to that point.
Matrix44* SnapToGround(Matrix44* w, Vector4 position, const Matrix44& scale, bool align);
// Any matrix laid on the ground: its forward axis projected onto the ground plane, its
// up the ground's normal, its height the ground's.
Matrix44* GroundAlignMatrix(Matrix44* out, const Matrix44& in);
// The same rules over a given answer (null: no query was made).
Matrix44* SnapToGroundWith(const SGroundAnswer* ground, Matrix44* w, Vector4 position, const Matrix44& scale, bool align);
Matrix44* GroundAlignMatrixWith(const SGroundAnswer* ground, Matrix44* out, const Matrix44& in);

} // namespace Effect
