#pragma once
// Bullet's triangle ray callback keeping the nearest hit, shared by the peer benches.

#ifdef OVT_HAVE_BULLET

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace collisionbench {

struct ClosestRayCallback : btTriangleRaycastCallback {
    ClosestRayCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
        hit = true;
        if (fraction < best) best = fraction;
        return best;
    }
    bool hit = false;
    btScalar best = 1.0f;
};

}  // namespace collisionbench

#endif  // OVT_HAVE_BULLET
