#pragma once
// Seeded generators of collision shape records for property tests and benchmarks:
// random frames, extents spread over 1e-2..1e2 and occasional near-degenerate values.

#include <cstdint>
#include <random>

#include "engine/collision/ShapeRecords.h"

namespace collisiontest {

using namespace fzgl;

// The primitive kinds the single-shape queries cover; Aabb is the operand record.
// Segment is a pair-query operand only: the single-shape tables leave it out.
enum class Prim : uint8_t { Box, Sphere, Cylinder, Capsule, Triangle, Aabb, Segment };
inline constexpr Prim kAllPrims[] = {Prim::Box,      Prim::Sphere, Prim::Cylinder, Prim::Capsule,
                                     Prim::Triangle, Prim::Aabb,   Prim::Segment};
const char* PrimName(Prim p);

struct AnyShape {
    Prim kind;
    S_ORIENTED_BOX box;
    S_SPHERE sphere;
    S_CYLINDER cylinder;
    S_CAPSULE capsule;
    S_TRIANGLE triangle;
    S_AABB aabb;
    S_SEGMENT segment;
};

class ShapeRng {
public:
    explicit ShapeRng(uint32_t seed) : engine_(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }
    // Log-uniform in [1e-2, 1e2], sometimes pushed to a tiny value.
    float Extent(bool allowDegenerate);
    Vector4 UnitVector();
    Vector4 Point(float spread);
    // Three orthonormal rows, right-handed.
    void Frame(Vector4 axes[3]);

private:
    std::mt19937 engine_;
};

// Scale of a shape: the size used for tolerances and sampling ranges.
float ShapeScale(const AnyShape& s);
AnyShape MakeShape(ShapeRng& rng, Prim kind, bool allowDegenerate);
S_RAY MakeRayToward(ShapeRng& rng, const AnyShape& target, float hitBias);

}  // namespace collisiontest

#include <string>

namespace collisiontest {
// Readable dump of a case for failure messages.
std::string Describe(const AnyShape& s);
std::string Describe(const fzgl::S_RAY& r);
std::string Describe(const Vector4& v);
}  // namespace collisiontest

struct Matrix44;

namespace collisiontest {
Vector4 ShapeCentre(const AnyShape& s);
void TranslateShape(AnyShape* s, const Vector4& offset);
// Rigid motion (rotation rows 0-2, translation row 3). The Aabb only translates.
void MoveShapeRigidly(AnyShape* s, const Matrix44& m);
}  // namespace collisiontest
