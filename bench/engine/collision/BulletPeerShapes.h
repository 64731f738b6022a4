#pragma once
// Pieces of the Bullet peers shared by the benches: a capsule's frame and the general
// pair detector run on every triangle a mesh or height field hands back.

#ifdef OVT_HAVE_BULLET

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/collision/Geometry.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/math/VectorOperators.h"

namespace collisionbench {

// Bullet's capsule is upright in its frame: the capsule's axis becomes the frame's Y.
inline btTransform BulletCapsuleFrame(const fzgl::S_CAPSULE& c) {
    const Vector4 y = c.axis;
    Vector4 x;
    fzgl::GetPerpendicular(&x, y);
    const Vector4 z = Cross3V(x, y);
    btTransform t;
    t.setBasis(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z));
    t.setOrigin(btVector3(c.centre.x, c.centre.y, c.centre.z));
    return t;
}

// The deepest signed distance (negative: penetration; 0 when nothing penetrates) of a
// convex shape against each triangle handed to it.
struct DeepestConvexCallback : btTriangleCallback {
    DeepestConvexCallback(const btConvexShape* s, const btTransform& at) : shape(s), where(at) {}
    void processTriangle(btVector3* v, int, int) override {
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(0.0f);
        btGjkPairDetector detector(shape, &triangle, &simplex, &epa);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = where;
        input.m_transformB.setIdentity();
        btPointCollector out;
        detector.getClosestPoints(input, out, nullptr);
        if (out.m_hasResult && out.m_distance < deepest) deepest = out.m_distance;
    }
    const btConvexShape* shape;
    btTransform where;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btScalar deepest = 0.0f;
};

}  // namespace collisionbench

#endif  // OVT_HAVE_BULLET
