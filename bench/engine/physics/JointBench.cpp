// Jointed scenes beside Bullet's discrete dynamics world, 600 steps of 1/60 s from a
// fresh build each: a 100-link capsule chain on ball joints hanging from a post, and 20
// eleven-part capsule figures (hinged elbows and knees, ball joints elsewhere) dropped
// on a ground box, leaning back and far enough apart that none falls on another. Same
// shapes, masses and inertias on both sides; our solver at 10 iterations (10 position
// sweeps and 5 velocity sweeps), Bullet's at 15. Rows carry steps per second of each
// side, solver row updates per second (ours timed around the solve phase, Bullet's
// around solveGroup) and their ratio (Bullet time per row update / ours: above 1, ours
// is faster). A run whose chain came apart or whose figures do not lie still on the
// ground stops with an error. The scaling rows solve 8 chains and 40 figures with n
// workers beside one worker, for both partitions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/SideBySide.h"
#include "bench/engine/physics/JointScenes.h"
#include "bench/engine/physics/PhysicsBenchContext.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/Solver.h"
#include "engine/physics/WorkerPool.h"

#ifdef OVT_HAVE_BULLET
#include <btBulletDynamicsCommon.h>

#include "bench/engine/physics/BulletBoxWorld.h"
#endif

namespace physicsbench {
namespace {

using namespace fzgl;

constexpr int kJointBenchSteps = 600;
constexpr int kJointBenchSweeps = 15;  // ours: 10 position + 5 velocity; Bullet: 15 iterations
constexpr int kJointBenchFigures = 20;

struct JointSceneLayout {
    int chains;
    int figureGroups;  // of 20 figures
};

Vector4 JointBenchPost(int chain) { return Vector4{-20.0f, jointscenes::kChainTop, float(chain) * 2.0f, 1}; }
// A second group of figures goes on in the grid's next rows, as far apart as the rest.
Vector4 JointBenchFigureOrigin(int group) {
    return Vector4{0, 0, float(group * jointscenes::kFigureRows) * jointscenes::kFigureGrid.spacing, 0};
}

// Our side: its own heap, world and scene; the step is the scene's own step with the
// solve phase timed on its own (the same calls in the same order).
struct OurJointScene {
    OurJointScene(const JointSceneLayout& layout, int32_t workers, uint8_t partition)
        : memory(size_t(256) << 20), workerCount(workers), grownBlocks(partition) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        CCollisionContext* context = PhysicsBenchContext();
        world = context->CreateWorld(4096);
        const uint32_t parts = uint32_t(layout.chains * jointscenes::kChainLinks +
                                        layout.figureGroups * kJointBenchFigures * jointscenes::kFigureParts);
        const uint32_t statics = uint32_t(layout.chains + layout.figureGroups * (kJointBenchFigures + 1) + 4);
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = world != nullptr ? CPhysScene::Create(&heap, &heap, &heap, world, parts + 4, statics, parts + 4, &threads)
                                 : nullptr;
        if (scene == nullptr) return;
        scene->m_parallelPartition = partition;
        ok = true;
        for (int c = 0; c < layout.chains && ok; ++c) {
            chains.emplace_back();
            ok = jointscenes::BuildChain(scene, context, JointBenchPost(c), &chains.back());
        }
        for (int g = 0; g < layout.figureGroups && ok; ++g) {
            const Vector4 origin = JointBenchFigureOrigin(g);
            ok = jointscenes::AddGround(scene, context, origin) != nullptr &&
                 jointscenes::BuildFigures(scene, &heap, kJointBenchFigures, origin, &figures);
        }
    }
    ~OurJointScene() {
        if (scene != nullptr) ReleaseRefLocked(scene);
        if (world != nullptr) ReleaseRefLocked(world);
        heap.Terminate();
    }
    bool Step() {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        scene->DispatchPreStepEvents();
        scene->ResetAllocatorPeaks();
        CPhysWorkerPool* pool = scene->GetWorkerPool();
        scene->m_parallelSolve = pool != nullptr && pool->GetThreadCount() > 0 ? 1 : 0;
        if (!scene->RunPhase1()) return false;
        for (PhysCell* c = scene->GetConstraintList().First(); c != scene->GetConstraintList().End(); c = c->next)
            rows += uint64_t(CountConstraintRows(static_cast<CPhysConstraint*>(c->payload)->m_kind));
        const auto t0 = benchside::Clock::now();
        const bool solved = scene->SolveIslands();
        solveSeconds += benchside::Seconds(t0, benchside::Clock::now());
        if (!solved) return false;
        scene->BreakJoints();
        scene->DispatchPostStepEvents();
        ++scene->m_stepCount;
        scene->m_topologyChanged = 0;
        return true;
    }
    // The work was done: every chain hangs together, every figure lies still.
    const char* Check() const {
        for (size_t c = 0; c < chains.size(); ++c)
            if (!(jointscenes::ChainWorstGap(chains[c], JointBenchPost(int(c))) < jointscenes::kChainGapTolerance))
                return "our chain came apart";
        jointscenes::RestlessPart restless{};
        if (!figures.empty() && !jointscenes::FiguresAtRest(figures, jointscenes::kGroundTop, &restless)) {
            // Which part, where and how fast tells a figure still settling from one that fell through or flew off;
            // the run's workers and partition tell which of a row's two scenes it was (grown blocks depend
            // on the workers' timing, so that scene takes another course on every run).
            std::fprintf(stderr, "figure %zu part %d: %.3f m over the ground at %.3f m/s (%d workers, %s)\n",
                         restless.figure, int(restless.part), double(restless.height), double(restless.speed),
                         int(workerCount), grownBlocks != 0 ? "grown blocks" : "coloured links");
            return "our figures do not lie still on the ground";
        }
        return nullptr;
    }

    std::vector<uint8_t> memory;
    CSafeMemoryAllocator heap;
    CCollisionWorld* world = nullptr;
    CPhysScene* scene = nullptr;
    std::vector<jointscenes::Chain> chains;
    std::vector<CPhysRagdoll*> figures;
    double solveSeconds = 0.0;
    uint64_t rows = 0;
    int32_t workerCount;
    uint8_t grownBlocks;
    bool ok = false;
};

#ifdef OVT_HAVE_BULLET
struct BulletJointScene {
    explicit BulletJointScene(const JointSceneLayout& layout)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.8f, 0));
        world.getSolverInfo().m_numIterations = kJointBenchSweeps;
        for (int c = 0; c < layout.chains; ++c) AddChain(JointBenchPost(c));
        for (int g = 0; g < layout.figureGroups; ++g) {
            const Vector4 o = JointBenchFigureOrigin(g);
            Add(std::make_unique<btBoxShape>(btVector3(30, 0.5f, 30)), 0.0f, Vector4{},
                btVector3(o.x + 3, jointscenes::kGroundTop - 0.5f, o.z + 2));
            for (int f = 0; f < kJointBenchFigures; ++f) {
                const Vector4 at = jointscenes::FigureSpot(f);
                AddFigure(btVector3(o.x + at.x, o.y + at.y, o.z + at.z));
            }
        }
    }
    ~BulletJointScene() {
        for (auto& c : joints) world.removeConstraint(c.get());
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
            btCollisionObject* o = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(o);
            delete btRigidBody::upcast(o)->getMotionState();
            delete o;
        }
    }
    btRigidBody* Add(std::unique_ptr<btCollisionShape> shape, float mass, const Vector4& inertia, const btVector3& at,
                     const btQuaternion& turn = btQuaternion::getIdentity()) {
        shapes.push_back(std::move(shape));
        btTransform t;
        t.setIdentity();
        t.setOrigin(at);
        t.setRotation(turn);
        auto* state = new btDefaultMotionState(t);
        btRigidBody::btRigidBodyConstructionInfo info(mass, state, shapes.back().get(),
                                                      btVector3(inertia.x, inertia.y, inertia.z));
        info.m_friction = 0.5f;
        auto* body = new btRigidBody(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        return body;
    }
    btRigidBody* AddCapsule(float radius, float halfCore, float mass, const btVector3& at,
                            const btQuaternion& turn = btQuaternion::getIdentity()) {
        return Add(std::make_unique<btCapsuleShape>(radius, 2.0f * halfCore), mass,
                   jointscenes::CapsuleInertia(mass, radius, halfCore), at, turn);
    }
    void Join(std::unique_ptr<btTypedConstraint> joint) {
        world.addConstraint(joint.get(), true);  // joined bodies do not collide, as on our side
        joints.push_back(std::move(joint));
    }
    void AddChain(const Vector4& post) {
        btRigidBody* before = Add(std::make_unique<btBoxShape>(btVector3(0.02f, 0.02f, 0.02f)), 0.0f, Vector4{},
                                  btVector3(post.x, post.y, post.z));
        const float reach = jointscenes::kLinkReach;
        btVector3 pivotBefore(0, 0, 0);
        std::vector<btRigidBody*> links;
        for (int i = 0; i < jointscenes::kChainLinks; ++i) {
            const Vector4 at = jointscenes::ChainLinkCentre(post, i);
            btRigidBody* link = AddCapsule(jointscenes::kLinkRadius, jointscenes::kLinkHalfCore, jointscenes::kLinkMass,
                                           btVector3(at.x, at.y, at.z));
            Join(std::make_unique<btPoint2PointConstraint>(*before, *link, pivotBefore, btVector3(0, reach, 0)));
            links.push_back(link);
            before = link;
            pivotBefore = btVector3(0, -reach, 0);
        }
        chains.push_back(links);
        posts.push_back(post);
    }
    // Bones and parts are placed in the figure's own frame (the pelvis bone at its origin),
    // which stands at `spot` turned as our figures are; joint frames are in that frame too,
    // since every part starts turned alike.
    void AddFigure(const btVector3& spot) {
        const jointscenes::FigureBone* bones = jointscenes::FigureBones();
        const Quaternion q = jointscenes::FigureTurn();
        const btQuaternion turn(q.x, q.y, q.z, q.w);
        btVector3 boneAt[jointscenes::kFigureParts], partAt[jointscenes::kFigureParts];
        btRigidBody* parts[jointscenes::kFigureParts];
        for (int i = 0; i < jointscenes::kFigureParts; ++i) {
            const jointscenes::FigureBone& b = bones[i];
            boneAt[i] = (b.parent < 0 ? btVector3(0, 0, 0) : boneAt[b.parent]) + btVector3(b.x, b.y, b.z);
            partAt[i] = boneAt[i] + btVector3(0, b.drop, 0);
            parts[i] = AddCapsule(b.radius, b.halfCore, b.mass, spot + quatRotate(turn, partAt[i]), turn);
            figureParts.push_back(parts[i]);
            if (b.parent < 0) continue;
            btRigidBody* parent = parts[b.parent];
            const btVector3 inParent = boneAt[i] - partAt[b.parent];
            const btVector3 inChild = boneAt[i] - partAt[i];
            if (b.joint == fzgl::kRagdollJointHinge) {
                auto hinge = std::make_unique<btHingeConstraint>(*parent, *parts[i], inParent, inChild, btVector3(1, 0, 0),
                                                                 btVector3(1, 0, 0));
                hinge->setLimit(-2.0f, 0.0f);
                Join(std::move(hinge));
            } else {
                // The cone's axis is the frame's X: turned onto the bone's Y.
                btTransform a, c;
                a.setIdentity();
                c.setIdentity();
                a.getBasis().setEulerZYX(0, 0, SIMD_HALF_PI);
                c.getBasis().setEulerZYX(0, 0, SIMD_HALF_PI);
                a.setOrigin(inParent);
                c.setOrigin(inChild);
                auto cone = std::make_unique<btConeTwistConstraint>(*parent, *parts[i], a, c);
                cone->setLimit(0.8f, 0.8f, 0.5f);
                Join(std::move(cone));
            }
        }
    }
    bool Step() {
        world.stepSimulation(1.0f / 60.0f, 0);
        return true;
    }
    const char* Check() {
        for (size_t c = 0; c < chains.size(); ++c) {
            btVector3 end(posts[c].x, posts[c].y, posts[c].z);
            for (btRigidBody* link : chains[c]) {
                const btTransform& t = link->getCenterOfMassTransform();
                const btVector3 near = t * btVector3(0, jointscenes::kLinkReach, 0);
                if (!((near - end).length() < jointscenes::kChainGapTolerance)) return "Bullet's chain came apart";
                end = t * btVector3(0, -jointscenes::kLinkReach, 0);
            }
        }
        for (size_t i = 0; i < figureParts.size(); ++i) {
            const btRigidBody* part = figureParts[i];
            const float height = part->getCenterOfMassPosition().y() - jointscenes::kGroundTop;
            if (!jointscenes::PartAtRest(int32_t(i % jointscenes::kFigureParts), height,
                                         part->getLinearVelocity().length()))
                return "Bullet's figures do not lie still on the ground";
        }
        return nullptr;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    TimedBulletSolver solver;
    btDiscreteDynamicsWorld world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<std::vector<btRigidBody*>> chains;
    std::vector<Vector4> posts;
    std::vector<btRigidBody*> figureParts;
};

// Both sides built fresh and stepped 600 times, one step of each in turn; the checks
// after the last step.
void BM_JointScenesBesideBullet(benchmark::State& state) {
    const JointSceneLayout layout = state.range(0) == 0 ? JointSceneLayout{1, 0} : JointSceneLayout{0, 1};
    const int32_t workers = int32_t(state.range(1));
    double ourStep = 0.0, peerStep = 0.0, ourSolve = 0.0, peerSolve = 0.0, ourRows = 0.0, peerRows = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<OurJointScene>(layout, workers, 0);
        auto peer = std::make_unique<BulletJointScene>(layout);
        state.ResumeTiming();
        if (!ours->ok) {
            state.SkipWithError("our scene could not be built");
            return;
        }
        for (int s = 0; s < kJointBenchSteps; ++s) {
            const auto t0 = benchside::Clock::now();
            if (!ours->Step()) {
                state.SkipWithError("our step failed");
                return;
            }
            const auto t1 = benchside::Clock::now();
            peer->Step();
            const auto t2 = benchside::Clock::now();
            ourStep += benchside::Seconds(t0, t1);
            peerStep += benchside::Seconds(t1, t2);
        }
        const char* wrong = ours->Check();
        if (wrong == nullptr) wrong = peer->Check();
        if (wrong != nullptr) {
            state.SkipWithError(wrong);
            return;
        }
        ourSolve += ours->solveSeconds;
        peerSolve += peer->solver.seconds;
        ourRows += double(ours->rows);
        peerRows += double(peer->solver.rows);
        state.PauseTiming();
        ours.reset();
        peer.reset();
        state.ResumeTiming();
    }
    const double steps = double(state.iterations()) * kJointBenchSteps;
    const double ourPerUpdate = ourSolve / (ourRows * kJointBenchSweeps);
    const double peerPerUpdate = peerSolve / (peerRows * kJointBenchSweeps);
    state.counters["ours_steps_per_s"] = steps / ourStep;
    state.counters["bullet_steps_per_s"] = steps / peerStep;
    state.counters["step_ratio"] = peerStep / ourStep;
    state.counters["our_rows"] = ourRows / steps;
    state.counters["bullet_rows"] = peerRows / steps;
    state.counters["ours_row_updates_per_s"] = 1.0 / ourPerUpdate;
    state.counters["bullet_row_updates_per_s"] = 1.0 / peerPerUpdate;
    state.counters["row_update_ratio"] = peerPerUpdate / ourPerUpdate;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_JointScenesBesideBullet)
    ->ArgNames({"figures", "workers"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// 8 chains and 40 figures, 600 steps with n workers beside the same with one worker:
// the ratio is the solve phase's speed-up. serial_ratio sets the same scenes solved
// without a pool (the serial islands path) over the workers' time: below 1 the pool
// costs more than it gives.
void BM_JointScenesSolveOnWorkers(benchmark::State& state) {
    const JointSceneLayout layout{8, 2};
    const int32_t workers = int32_t(state.range(0));
    const uint8_t partition = uint8_t(state.range(1));
    double many = 0.0, one = 0.0, none = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto wide = std::make_unique<OurJointScene>(layout, workers, partition);
        auto single = std::make_unique<OurJointScene>(layout, 1, partition);
        auto serial = std::make_unique<OurJointScene>(layout, 0, partition);
        state.ResumeTiming();
        if (!wide->ok || !single->ok || !serial->ok) {
            state.SkipWithError("our scene could not be built");
            return;
        }
        for (int s = 0; s < kJointBenchSteps; ++s)
            if (!wide->Step() || !single->Step() || !serial->Step()) {
                state.SkipWithError("our step failed");
                return;
            }
        const char* wrong = wide->Check();
        if (wrong == nullptr) wrong = single->Check();
        if (wrong == nullptr) wrong = serial->Check();
        if (wrong != nullptr) {
            state.SkipWithError(wrong);
            return;
        }
        many += wide->solveSeconds;
        one += single->solveSeconds;
        none += serial->solveSeconds;
        state.PauseTiming();
        wide.reset();
        single.reset();
        serial.reset();
        state.ResumeTiming();
    }
    const double steps = double(state.iterations()) * kJointBenchSteps;
    state.counters["solve_ms_per_step"] = many / steps * 1e3;
    state.counters["one_worker_solve_ms_per_step"] = one / steps * 1e3;
    state.counters["serial_solve_ms_per_step"] = none / steps * 1e3;
    state.counters["speed_up"] = one / many;
    state.counters["serial_ratio"] = none / many;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_JointScenesSolveOnWorkers)
    ->ArgNames({"workers", "partition"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace physicsbench
