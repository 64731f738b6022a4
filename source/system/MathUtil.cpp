/*
 * Places points for effects and stages: on circles, along lines and curves, turned about a pivot,
 * at random in a ring, or at fixed spots of two stages. The rotation helpers all end in
 * RotatePointAbout, which the random ones use as their last step. Results go to out only after the
 * inputs are read, so out may be one of the input vectors. Angles are in radians, except the
 * random spread, which is in degrees.
 */
#include "source/system/MathUtil.h"

#include "engine/math/Math.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kInverse65536 = 1.5258789e-5f;
constexpr float kDegreesToRadians = 0.017453292f;

float Length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Stage 52's placement: tilted 10 degrees about X, then moved to its world position.
void WorldMapPlacement(Matrix44* out) {
    Matrix44 identity;
    Matrix44Identity(&identity);
    Matrix44PostRotateX(out, &identity, 0.17453292f);
    // Row 3 holds the translation. The same three numbers stand in GetStageWorldOrigin for stage
    // 52, so the two must change together.
    out->m[3][0] = 14000.0f;
    out->m[3][1] = 3050.0f;
    out->m[3][2] = 10900.0f;
    out->m[3][3] = 1.0f;
}

Vector4* PlaceOnWorldMap(Vector4* out, float y, float z) {
    Matrix44 placement;
    WorldMapPlacement(&placement);
    // With w 1 the translation applies as well as the tilt. A tilt about X leaves x alone, so the
    // result's x is 14000.
    const Vector4 point{0.0f, y, z, 1.0f};
    return Vector4Transform(out, &placement, &point);
}

void RandomPointAround(Vector4* out, const Vector4* centre, const Vector4* angles, float minimumRadius,
                       float maximumRadius, float spread, bool inXY) {
    // Two draws are made on every call, radius first, whatever the arguments are.
    const float value1 = static_cast<float>(GameRandom());
    const float value2 = static_cast<float>(GameRandom());
    // A draw of 32768 lands half way: radii 10 and 20 give 15.
    const float radius = value1 * (maximumRadius - minimumRadius) * kInverse65536 + minimumRadius;
    // A spread is centred on 90 degrees: with 60, a draw of 0 gives 60 degrees and 32768 gives 90.
    // The value -1 asks for the whole turn, starting at 0.
    const float degrees = spread != -1.0f ? value2 * spread * kInverse65536 + 90.0f - spread / 2.0f
                                          : value2 * 360.0f * kInverse65536;
    float s, c;
    SinCos(degrees * kDegreesToRadians, &s, &c);
    Vector4 point = *centre;
    // Cosine goes to x here, so 90 degrees points along +Y or +Z before the angles turn it.
    point.x += c * radius;
    if (inXY) point.y += s * radius;
    else point.z += s * radius;
    RotatePointAbout(out, &point, centre, angles);
}

} // namespace

void PointOnCircleXZ(Vector4* out, const Vector4* centre, float angle, float radius) {
    PointOnCircleXZ3(out, centre, angle, radius);
    out->w = 1.0f;
}

// Sine goes to x, so angle 0 points along +Z and a quarter turn along +X. The w of out is left as
// it was; PointOnCircleXZ sets it to 1.
void PointOnCircleXZ3(Vector4* out, const Vector4* centre, float angle, float radius) {
    float s, c;
    SinCos(angle, &s, &c);
    const Vector4 in = *centre;
    out->x = in.x + s * radius;
    out->y = in.y;
    out->z = in.z + c * radius;
}

void PointOnCircle2D(float* outX, float* outZ, float centreX, float centreZ, float angle, float radius) {
    float s, c;
    SinCos(angle, &s, &c);
    *outX = centreX + s * radius;
    *outZ = centreZ + c * radius;
}

void MoveTowards(Vector4* out, const Vector4* from, const Vector4* to, float distance) {
    const Vector4 a = *from;
    const float dx = to->x - a.x, dy = to->y - a.y, dz = to->z - a.z;
    const float length = Length3(dx, dy, dz);
    // Coinciding points give no direction, and dividing by the length would fail, so the start is
    // the answer.
    if (length == 0.0f) {
        *out = a;
        return;
    }
    // The step is not clamped: going from x 0 towards x 10 by 15 ends at x 15, and a negative
    // distance moves away.
    const float scale = distance / length;
    *out = {a.x + dx * scale, a.y + dy * scale, a.z + dz * scale, a.w};
}

// t is not clamped, so values outside 0 to 1 extrapolate; w comes from a.
void LerpVec3(Vector4* out, const Vector4* a, const Vector4* b, float t) {
    const Vector4 p = *a, q = *b;
    *out = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w};
}

// Pitch is positive when a is the higher point, while yaw looks from a to b. With a 3 above b and
// 4 away on the level, the ratio is 3 / 5 and the pitch about 0.64.
void PitchYawBetween(float* pitch, float* yaw, const Vector4* a, const Vector4* b) {
    const float length = Length3(a->x - b->x, a->y - b->y, a->z - b->z);
    if (length == 0.0f) {
        *pitch = 0.0f;
    } else {
        float ratio = (a->y - b->y) / length;
        ratio = ratio > 1.0f ? 1.0f : ratio < -1.0f ? -1.0f : ratio; // rounding must not give NaN
        *pitch = std::asin(ratio);
    }
    *yaw = Atan2Wrapped(b->x - a->x, b->z - a->z);
}

void RotatePointAbout(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles) {
    Matrix44 rotation;
    Matrix44Identity(&rotation);
    const float euler[3] = {angles->x, angles->y, angles->z};
    Matrix44MultiplyEuler(&rotation, &rotation, euler);
    const Vector4 centre = *pivot;
    // The matrix turns about the origin, so the pivot is taken off first and added back after. The
    // result's w is the pivot's, not the point's.
    const Vector4 offset{point->x - centre.x, point->y - centre.y, point->z - centre.z, point->w};
    Vector4 turned;
    Vector4Transform(&turned, &rotation, &offset);
    *out = {centre.x + turned.x, centre.y + turned.y, centre.z + turned.z, centre.w};
}

void RotatePointAboutY(Vector4* out, const Vector4* point, const Vector4* pivot, float yaw) {
    const Vector4 angles{0.0f, yaw, 0.0f, 0.0f};
    RotatePointAbout(out, point, pivot, &angles);
}

void RotatePointInYawFrame(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles,
                           float yaw) {
    const Vector4 centre = *pivot;
    Vector4 p;
    // Undo the yaw, apply the angles in that frame, then turn back; zero angles return the point
    // to its place but for rounding.
    RotatePointAboutY(&p, point, &centre, -yaw);
    RotatePointAbout(&p, &p, &centre, angles);
    RotatePointAboutY(out, &p, &centre, yaw);
}

void RotatePointInFacing(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles) {
    // The frame faces from the pivot to the point, so the angles act relative to that direction
    // and not to the world axes.
    const float yaw = Atan2Wrapped(point->x - pivot->x, point->z - pivot->z);
    RotatePointInYawFrame(out, point, pivot, angles, yaw);
}

void RandomPointAroundXY(Vector4* out, const Vector4* centre, float yaw, float minimumRadius, float maximumRadius,
                         float spread) {
    // The ring is laid out upright in the XY plane and only then turned by the yaw.
    const Vector4 angles{0.0f, yaw, 0.0f, 0.0f};
    RandomPointAround(out, centre, &angles, minimumRadius, maximumRadius, spread, true);
}

void RandomPointAroundXZ(Vector4* out, const Vector4* centre, const Vector4* angles, float minimumRadius,
                         float maximumRadius, float spread) {
    RandomPointAround(out, centre, angles, minimumRadius, maximumRadius, spread, false);
}

void CatmullRomPoint(Vector4* out, const Vector4* p0, const Vector4* p1, const Vector4* p2, const Vector4* p3,
                     float t) {
    // Indexing from x needs x, y and z to lie next to each other in Vector4.
    const float* a = &p0->x;
    const float* b = &p1->x;
    const float* c = &p2->x;
    const float* d = &p3->x;
    const float t2 = t * t, t3 = t2 * t;
    float r[3];
    for (int i = 0; i < 3; ++i) {
        // Each slope is half the span between the neighbours on both sides. The curve runs from p1
        // at t 0 to p2 at t 1; p0 and p3 only shape it. Values 0, 1, 2, 3 at t 0.5 give 1.5.
        const float m1 = (c[i] - a[i]) * 0.5f;
        const float m2 = (d[i] - b[i]) * 0.5f;
        r[i] = (2.0f * b[i] - 2.0f * c[i] + m1 + m2) * t3 + (-3.0f * b[i] + 3.0f * c[i] - 2.0f * m1 - m2) * t2 +
               m1 * t + b[i];
    }
    *out = {r[0], r[1], r[2], 1.0f};
}

void QuadraticBezierPoint(Vector4* out, const Vector4* p0, const Vector4* p1, const Vector4* p2, float t) {
    const float u = 1.0f - t;
    // The weights sum to 1: t 0.5 gives 0.25, 0.5 and 0.25, so p1 pulls the curve without lying on
    // it in general.
    const float k0 = u * u, k1 = 2.0f * t * u, k2 = t * t;
    *out = {k0 * p0->x + k1 * p1->x + k2 * p2->x, k0 * p0->y + k1 * p1->y + k2 * p2->y,
            k0 * p0->z + k1 * p1->z + k2 * p2->z, 1.0f};
}

// count is the number of segments, so points must hold count + 1 entries.
void SegmentLengthWeights(float* weights, const Vector4* points, std::int32_t count) {
    if (!weights || !points || count < 1) return;
    float total = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const Vector4& a = points[i];
        const Vector4& b = points[i + 1];
        weights[i] = Length3(b.x - a.x, b.y - a.y, b.z - a.z);
        total += weights[i];
    }
    float sum = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        // Lengths 1 and 3 become 0.25 and 0.75. When all points coincide the total is 0, and equal
        // shares avoid the division.
        weights[i] = total > 0.0f ? weights[i] / total : 1.0f / static_cast<float>(count);
        sum += weights[i];
    }
    // The last weight takes up the rounding error, to keep the sum at 1.
    weights[count - 1] += 1.0f - sum;
}

bool HasStageWorldOrigin(std::int32_t stageId) { return stageId == 51 || stageId == 52; }

// Stages without an origin of their own get zero with w 1, which is still a valid point.
Vector4* GetStageWorldOrigin(Vector4* out, std::int32_t stageId) {
    if (stageId == 51) *out = {14300.0f, -1200.0f, 14000.0f, 1.0f};
    else if (stageId == 52) *out = {14000.0f, 3050.0f, 10900.0f, 1.0f};
    else *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}

Vector4* GetWorldMapEyeBase(Vector4* out) { return PlaceOnWorldMap(out, 320.0f, 390.0f); }
Vector4* GetWorldMapTargetBase(Vector4* out) { return PlaceOnWorldMap(out, 0.0f, 48.0f); }
float GetWorldMapFieldOfView() { return 27.0f; }
