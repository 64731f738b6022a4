#pragma once
// The peer of the box benchmarks: Bullet's discrete dynamics world of boxes (metres,
// gravity -9.8, friction 0.5, no sleeping), over a solver type of the benchmark's
// choosing, with the checks that its boxes really rest on one another.
#ifdef OVT_HAVE_BULLET
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/SideBySide.h"

namespace physicsbench {

// Bullet's solver with solveGroup timed from inside the step and its rows (contact,
// friction and joint) counted between the set-up and the finish, which empties the pools.
class TimedBulletSolver final : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* draw, btDispatcher* dispatcher) override {
        const auto t0 = benchside::Clock::now();
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw, dispatcher);
        seconds += benchside::Seconds(t0, benchside::Clock::now());
        return r;
    }
    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** constraints, int numConstraints,
                                               const btContactSolverInfo& info, btIDebugDraw* draw) override {
        rows += std::uint64_t(m_tmpSolverContactConstraintPool.size() +
                              m_tmpSolverContactFrictionConstraintPool.size() +
                              m_tmpSolverNonContactConstraintPool.size());
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
    }
    double seconds = 0.0;
    std::uint64_t rows = 0;
};

template <typename Solver = btSequentialImpulseConstraintSolver>
struct BulletBoxWorld {
    explicit BulletBoxWorld(int iterations)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = iterations;
    }
    ~BulletBoxWorld() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* o = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(o);
            delete btRigidBody::upcast(o)->getMotionState();
            delete o;
        }
    }
    BulletBoxWorld(const BulletBoxWorld&) = delete;
    BulletBoxWorld& operator=(const BulletBoxWorld&) = delete;

    // Mass 0: a static box.
    void Add(float mass, const btVector3& at, const btVector3& half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shapes.back()->calculateLocalInertia(mass, inertia);
        btTransform t;
        t.setIdentity();
        t.setOrigin(at);
        auto* state = new btDefaultMotionState(t);
        btRigidBody::btRigidBodyConstructionInfo info(mass, state, shapes.back().get(), inertia);
        info.m_friction = 0.5f;
        auto* body = new btRigidBody(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        if (mass > 0.0f) bodies.push_back(body);
    }
    void Step() { world.stepSimulation(1.0f / 60.0f, 0); }
    // Pairs of the last step that touch at one point or more.
    int TouchingPairs() {
        int touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) ++touching;
        return touching;
    }
    // The boxes touch (touching pairs for nine in ten moving boxes at least, as on our
    // side) and none sank below half its height into a floor whose top is floorTop.
    bool Rests(float floorTop, float halfHeight) {
        for (btRigidBody* body : bodies)
            if (!(body->getCenterOfMassPosition().y() > floorTop + 0.5f * halfHeight)) return false;
        return 10 * TouchingPairs() >= 9 * int(bodies.size());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<btRigidBody*> bodies;
};

}  // namespace physicsbench
#endif
