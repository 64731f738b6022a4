#pragma once
// Support mappings of boxes, spheres and placed convex hulls for the portal solver, and
// the queries of a primitive against a convex hull built on them: the primitive is
// moved into the hull's space once, both are seen through their mappings there, and
// the answer is carried back.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/SupportMapping.h"

namespace fzgl {

class CBoxSupport final : public ISupportMapping {
public:
    explicit CBoxSupport(const S_ORIENTED_BOX& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_ORIENTED_BOX& shape_;
};

class CSphereSupport final : public ISupportMapping {
public:
    explicit CSphereSupport(const S_SPHERE& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_SPHERE& shape_;
};

// A placed hull; the feature id is the chosen hull vertex.
class CConvexSupport final : public ISupportMapping {
public:
    explicit CConvexSupport(const S_SHAPE_INSTANCE& hull) : hull_(hull) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_SHAPE_INSTANCE& hull_;
};

// A hull in its own space (identity placement, scale 1).
class CLocalConvexSupport final : public ISupportMapping {
public:
    explicit CLocalConvexSupport(const void* hullView);
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    S_SHAPE_INSTANCE record_{};
};

// Primitive first: true when apart with the closest points (world, w 1); false when they
// overlap (outputs untouched).
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_ORIENTED_BOX& shape,
                              const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_AABB& shape, const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_CAPSULE& shape,
                              const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_CYLINDER& shape,
                              const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_SEGMENT& shape,
                              const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_TRIANGLE& shape,
                              const S_SHAPE_INSTANCE& hull);
bool ClosestPointsShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_SHAPE_INSTANCE& shape,
                              const S_SHAPE_INSTANCE& hull);
// True when they overlap, with the points (world, w 1) and the unit normal from the
// shape toward the hull when asked.
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_ORIENTED_BOX& shape,
                        const S_SHAPE_INSTANCE& hull, Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_AABB& shape, const S_SHAPE_INSTANCE& hull,
                        Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_CAPSULE& shape, const S_SHAPE_INSTANCE& hull,
                        Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_CYLINDER& shape, const S_SHAPE_INSTANCE& hull,
                        Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_SEGMENT& shape, const S_SHAPE_INSTANCE& hull,
                        Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_TRIANGLE& shape, const S_SHAPE_INSTANCE& hull,
                        Vector4* normal);
bool ContactShapeConvex(Vector4* pointShape, Vector4* pointHull, const S_SHAPE_INSTANCE& shape,
                        const S_SHAPE_INSTANCE& hull, Vector4* normal);
bool OverlapShapeConvex(const S_ORIENTED_BOX& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_AABB& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_CAPSULE& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_CYLINDER& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_SEGMENT& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_TRIANGLE& shape, const S_SHAPE_INSTANCE& hull);
bool OverlapShapeConvex(const S_SHAPE_INSTANCE& shape, const S_SHAPE_INSTANCE& hull);

// Hull first: outputs exchanged, the normal negated (from the hull toward the shape).
bool ClosestPointsConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull,
                              const S_AABB& shape);
bool ClosestPointsConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull,
                              const S_TRIANGLE& shape);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull,
                        const S_ORIENTED_BOX& shape, Vector4* normal);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull, const S_AABB& shape,
                        Vector4* normal);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull, const S_CAPSULE& shape,
                        Vector4* normal);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull,
                        const S_CYLINDER& shape, Vector4* normal);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull, const S_SEGMENT& shape,
                        Vector4* normal);
bool ContactConvexShape(Vector4* pointHull, Vector4* pointShape, const S_SHAPE_INSTANCE& hull,
                        const S_TRIANGLE& shape, Vector4* normal);
bool OverlapConvexShape(const S_SHAPE_INSTANCE& hull, const S_AABB& shape);
bool OverlapConvexShape(const S_SHAPE_INSTANCE& hull, const S_TRIANGLE& shape);

}  // namespace fzgl
