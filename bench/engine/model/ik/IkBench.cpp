// The full-body IK beside its natural peers: one update of the 18-link dynamic tree
// (43 DOFs; four position targets on hands and feet plus two dynamic targets, a
// horizontal centre of mass and zero angular momentum) beside orocos-kdl's weighted
// damped least-squares tree step on the same skeleton (ball joints as three revolute
// joints, the free root as three prismatic and three revolute) with the same four
// effectors; the LU solve of a normal matrix of the tree's size beside Eigen's
// PartialPivLU over MatrixXf; and SolveLeg and FootIkSolve per character. Rows carry
// the ratio (peer time / ours: above 1, ours is faster), the core count and the load.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/SideBySide.h"
#include "engine/core/MemoryHeap.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/FbIkMatrix.h"
#include "engine/model/ik/FbIkModule.h"
#include "engine/model/ik/FootIk.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ik/IkSkeleton.h"

#ifdef OVT_HAVE_EIGEN
#include <Eigen/Dense>
#endif
#ifdef OVT_HAVE_KDL
#include <kdl/tree.hpp>
#include <kdl/treeiksolvervel_wdls.hpp>
#endif

namespace ikbench {
namespace {

using namespace fzgl;

// Link indices of the four effectors. Their order must match the rows of the shifts tables in
// IkBenchTree and IkBenchKdl, which are indexed by the same e.
constexpr int32_t kIkBenchEffectors[4] = {7, 11, 14, 17};

// Owns the memory of a benchmark and installs it as the work allocator of the IK code. It must be
// declared before whatever allocates from it, so that it is destroyed last.
struct IkBenchHeap {
    IkBenchHeap() {
        memory.resize(16u << 20);
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        FbIkSetWorkAllocator(&heap);
    }
    ~IkBenchHeap() {
        // The allocator is withdrawn before the heap ends, so that the IK code is not left with a
        // pointer to a terminated heap.
        FbIkSetWorkAllocator(nullptr);
        heap.Terminate();
    }
    std::vector<unsigned char> memory;
    CMemoryAllocator heap;
};

// The dynamic tree over the humanoid with its six targets.
struct IkBenchTree {
    // Builds the pose, the tree and the six targets. If a step fails, built stays false and the
    // targets are not set, so a caller must test built before using the tree.
    explicit IkBenchTree(IMemoryAllocator* heap) {
        pose = iktest::MakeSkeletonPose(heap);
        iktest::SkeletonTreeSetup setup;
        iktest::MakeSkeletonTree(&setup);
        iktest::MakeSkeletonMasses(masses);
        tree = CFbIkDynamicLinkTree::Create(heap);
        // The short-circuit order matters: Build is reached only when both the pose and the tree
        // exist.
        built = pose != nullptr && tree != nullptr &&
                tree->Build(pose, setup.bones, iktest::kSkeletonLinks, setup.params, setup.descs, masses);
        if (!built) return;
        tree->ResetJointsFromOwnPose();
        const Vector4 shifts[4] = {{-5, 8, 20, 0}, {5, 8, 20, 0}, {0, 4, 6, 0}, {0, 0, -4, 0}};
        for (int e = 0; e < 4; ++e) {
            FbIkTarget& t = targets[e];
            t = FbIkTarget{};
            t.localRotation = Quaternion{0, 0, 0, 1};
            t.linkIndex = kIkBenchEffectors[e];
            // The goals are offsets from where the links stand now. The first effector, for
            // example, is asked to go 5 units down x, 8 up and 20 forward in z from its starting
            // position.
            const Vector4 p = pose->GetWorldTransform(uint32_t(t.linkIndex))->position;
            t.value = Vector4{p.x + shifts[e].x, p.y + shifts[e].y, p.z + shifts[e].z, 0};
            // Three mask bits, one per axis, so a position target adds three rows to the system
            // and the four together add twelve.
            t.frame.axisMask = 7;
            t.kind = kFbIkTargetPosition;
            t.weight = 1.0f;
            t.gain = 0.5f;
        }
        Vector4 com;
        float mass;
        tree->GetCenterOfMass(&com, &mass);
        dynamic[0] = FbIkDynamicTarget{};
        dynamic[0].value = Vector4{com.x + 2.0f, 0, com.z + 1.0f, 0};
        // Bits 0 and 2 select x and z. The height of the centre of mass stays free, which is why
        // the y of the goal is left at 0. This target adds two rows.
        dynamic[0].axisMask = 5;
        dynamic[0].kind = kFbIkDynamicComPosition;
        dynamic[0].weight = 2.0f;
        dynamic[0].gain = 1.0f;
        // The goal value keeps its default here, and all three axes are constrained. With the two
        // rows above this makes five, and seventeen with the effectors.
        dynamic[1] = FbIkDynamicTarget{};
        dynamic[1].axisMask = 7;
        dynamic[1].kind = kFbIkDynamicAngularMomentum;
        dynamic[1].weight = 0.25f;
        // The arrays are members of this struct, so they stay alive for as long as the tree is
        // updated.
        tree->SetSolveTargets(targets, 4, dynamic, 2);
    }
    ~IkBenchTree() {
        // The tree was built over the pose, so it is released first.
        if (tree != nullptr) ReleaseRefLocked(tree);
        if (pose != nullptr) ReleaseRefLocked(pose);
    }
    CPose* pose = nullptr;
    CFbIkDynamicLinkTree* tree = nullptr;
    FbIkLinkMass masses[iktest::kSkeletonLinks];
    FbIkTarget targets[4];
    FbIkDynamicTarget dynamic[2];
    bool built = false;
};

#ifdef OVT_HAVE_KDL
// The humanoid as a KDL tree: per bone a fixed segment carrying its offset, then one
// segment per rotational DOF; the root adds three prismatic ones first.
struct IkBenchKdl {
    IkBenchKdl() : tree("world") {
        std::string hook = "world";
        const KDL::Joint::JointType rootTypes[6] = {KDL::Joint::TransX, KDL::Joint::TransY, KDL::Joint::TransZ,
                                                    KDL::Joint::RotX,   KDL::Joint::RotY,   KDL::Joint::RotZ};
        // Holds, per bone, the name of its final segment, to which its children are attached. A
        // parent must therefore come before its children in the bone table.
        std::vector<std::string> last(iktest::kSkeletonLinks);
        for (int32_t j = 0; j < iktest::kSkeletonLinks; ++j) {
            const iktest::SkeletonBone& b = iktest::kSkeletonBones[j];
            const std::string base = "b" + std::to_string(j);
            std::string at = j == 0 ? hook : last[size_t(b.parent)];
            // The fixed segment places the bone relative to its parent and adds no degree of
            // freedom.
            tree.addSegment(KDL::Segment(base + "o", KDL::Joint(KDL::Joint::Fixed), KDL::Frame(KDL::Vector(b.x, b.y, b.z))), at);
            at = base + "o";
            std::vector<KDL::Joint::JointType> types;
            // A KDL joint has a single degree of freedom, so a bone's joint becomes a list of
            // them: six for a free joint, three for a ball, two for a universal joint and one for
            // the rest. The total must equal the other tree's m_dofCount, which
            // BM_DynamicTreeUpdate tests.
            switch (b.jointType) {
                case kFbIkFreeJoint: types.assign(rootTypes, rootTypes + 6); break;
                case kFbIkBallJoint: types = {KDL::Joint::RotX, KDL::Joint::RotY, KDL::Joint::RotZ}; break;
                case kFbIkUniversalJoint: types = {KDL::Joint::RotX, KDL::Joint::RotZ}; break;
                default: types = {j == 13 || j == 16 ? KDL::Joint::RotX : KDL::Joint::RotZ}; break;
            }
            for (size_t k = 0; k < types.size(); ++k) {
                const std::string name = base + "d" + std::to_string(k);
                tree.addSegment(KDL::Segment(name, KDL::Joint(name + "j", types[k])), at);
                // The next segment hooks onto this one, so the rotations of one bone form a chain
                // without any offset between them.
                at = name;
            }
            last[size_t(j)] = at;
        }
        for (int32_t e : kIkBenchEffectors) endpoints.push_back(last[size_t(e)]);
        solver = std::make_unique<KDL::TreeIkSolverVel_wdls>(tree, endpoints);
        // Task-space weights, six rows per effector: three linear, then three angular. Only the
        // linear ones are set, for instance row 13 for effector 2 and axis y, so orientation does
        // not count, as with position targets.
        Eigen::MatrixXd weights = Eigen::MatrixXd::Zero(6 * 4, 6 * 4);
        for (int e = 0; e < 4; ++e)
            for (int k = 0; k < 3; ++k) weights(6 * e + k, 6 * e + k) = 1.0;
        solver->setWeightTS(weights);
        solver->setLambda(0.01);
        q = KDL::JntArray(tree.getNrOfJoints());
        qdot = KDL::JntArray(tree.getNrOfJoints());
        const double shifts[4][3] = {{-5, 8, 20}, {5, 8, 20}, {0, 4, 6}, {0, 0, -4}};
        // Twists are velocities. Step integrates over 1/60 s, so the factor 30 asks for half the
        // shift in a step: 20 units become 600 a second and 10 a step. That is the same half as
        // the gain of 0.5 in IkBenchTree. The map is keyed by the endpoint names the solver was
        // given.
        for (int e = 0; e < 4; ++e)
            twists[endpoints[size_t(e)]] = KDL::Twist(KDL::Vector(shifts[e][0] * 30, shifts[e][1] * 30, shifts[e][2] * 30),
                                                      KDL::Vector::Zero());
    }
    bool Step() {
        solver->CartToJnt(q, twists, qdot);
        for (unsigned i = 0; i < q.rows(); ++i) {
            // A non-finite velocity ends the step as a failure before it can enter q, which is
            // carried over to the next step.
            if (!std::isfinite(qdot(i))) return false;
            q(i) += qdot(i) / 60.0;
        }
        return true;
    }
    KDL::Tree tree;
    std::vector<std::string> endpoints;
    std::unique_ptr<KDL::TreeIkSolverVel_wdls> solver;
    KDL::JntArray q, qdot;
    KDL::Twists twists;
};
#endif

void BM_DynamicTreeUpdate(benchmark::State& state) {
    // Declared before the tree, so the tree is released while its heap still exists.
    IkBenchHeap heap;
    IkBenchTree ours(&heap.heap);
    if (!ours.built) {
        state.SkipWithError("the tree did not build");
        return;
    }
    // One update through the solver thread first: the hand-over works and the hand moves.
    const float before = ours.pose->GetWorldTransform(7)->position.z;
    // WaitSolver must come before the pose is read again, since the solver thread may still be
    // writing it.
    ours.tree->SolveAsync(ours.targets, 4, ours.dynamic, 2);
    ours.tree->WaitSolver();
    // Link 7 is the first effector, whose goal lies 20 units further along z, so its z must grow.
    // The negated comparison also rejects a NaN.
    if (!(ours.pose->GetWorldTransform(7)->position.z > before)) {
        state.SkipWithError("the threaded update did not move the hand");
        return;
    }
    auto update = [&] { return ours.tree->Update(); };
#ifdef OVT_HAVE_KDL
    IkBenchKdl peer;
    // A ratio means little if one side solves a smaller problem, so the degrees of freedom must
    // match first.
    if (peer.tree.getNrOfJoints() != uint32_t(ours.tree->m_dofCount)) {
        state.SkipWithError("the trees differ in their DOFs");
        return;
    }
    benchside::RunPair(state, "kdl", 1.0, update, [&] { return peer.Step(); });
#else
    for (auto _ : state)
        if (!update()) state.SkipWithError("our side failed");
    benchside::AddMachineCounters(state);
#endif
}
BENCHMARK(BM_DynamicTreeUpdate)->Unit(benchmark::kMicrosecond);

void BM_NormalMatrixLu(benchmark::State& state) {
    IkBenchHeap heap;
    const int n = int(state.range(0));
    // A fixed seed gives the same system on each run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    CFbIkMatrix g, gt, a, b, x;
    if (!g.Allocate(n, 43, 4) || !b.Allocate(n, 1, 4) || !x.Allocate(n, 1, 4)) {
        state.SkipWithError("no storage");
        return;
    }
    for (int i = 0; i < n * 43; ++i) *g.ElementPointer(i) = value(rng);
    for (int i = 0; i < n; ++i) b.Set(i, 0, value(rng));
    gt.TransposeFrom(g);
    // The product g * gT is symmetric and has no negative eigenvalues. Adding 0.01 to the diagonal
    // lifts them all above zero, so the matrix can be inverted.
    a.Multiply(g, gt);
    for (int i = 0; i < n; ++i) a.Set(i, i, a.Get(i, i) + 0.01f);
    CFbIkLuDecomposition lu;
    // Factorisation and solve are both part of the timed work. A refused factorisation skips the
    // solve and reports failure.
    auto ours = [&] { return lu.Decompose(a) && lu.Solve(b, x); };
#ifdef OVT_HAVE_EIGEN
    Eigen::MatrixXf ea(n, n);
    Eigen::VectorXf eb(n), ex(n);
    // Copied element by element through the accessors, because Eigen stores a matrix by columns by
    // default and the layout of the other side need not match.
    for (int r = 0; r < n; ++r) {
        eb(r) = b.Get(r, 0);
        for (int c = 0; c < n; ++c) ea(r, c) = a.Get(r, c);
    }
    // Constructed for size n in advance, which keeps the allocation of its storage out of the
    // timing.
    Eigen::PartialPivLU<Eigen::MatrixXf> peerLu(n);
    auto peer = [&] {
        peerLu.compute(ea);
        ex = peerLu.solve(eb);
        return ex.allFinite();
    };
    benchside::RunPair(state, "eigen", 1.0, ours, peer);
    // Both sides solved the same system.
    for (int i = 0; i < n; ++i)
        if (std::fabs(ex(i) - x.Get(i, 0)) > 1e-2f * (1.0f + std::fabs(ex(i)))) {
            // The allowed difference is relative: 0.04 for a solution component of 3. The first
            // mismatch ends the comparison.
            state.SkipWithError("the solutions differ");
            break;
        }
#else
    for (auto _ : state)
        if (!ours()) state.SkipWithError("our side failed");
    benchside::AddMachineCounters(state);
#endif
}
// 17 rows: the four effectors' twelve and the dynamic targets' five.
BENCHMARK(BM_NormalMatrixLu)->Arg(17)->Arg(32);

// Ground callback for the foot IK: a plane at height 0 that reports a hit for each ray. The
// direction must have a vertical part, since it is divided by.
bool IkBenchFlatGround(void*, const Vector4& start, const Vector4& direction, float, float* distance, Vector4* point,
                       Vector4* normal) {
    // From a height of 50 with a direction of -1 in y, t is 50 and the hit lies at y = 0. The
    // distance is in multiples of the direction's length.
    const float t = -start.y / direction.y;
    *distance = t;
    *point = Vector4{start.x + t * direction.x, 0, start.z + t * direction.z, 0};
    *normal = Vector4{0, 1, 0, 0};
    return true;
}

// A skeleton with its foot IK set up over flat ground. ready stays false if the pose or the set-up
// fails, and the benchmarks test it before their loops.
struct IkBenchFeet {
    explicit IkBenchFeet(IMemoryAllocator* heap) {
        pose = iktest::MakeSkeletonPose(heap);
        if (pose == nullptr) return;
        FbIkFootIkDesc desc;
        iktest::MakeSkeletonFeet(&desc);
        // Initialised before the set-up, which then fills the same record from the pose and the
        // description.
        FootIkInit(&foot);
        ready = FootIkSetup(&foot, pose, desc);
        // Positional initialisation: the values must stay in the order of the struct's fields.
        settings = FbIkFootIkSettings{0, 0, -100.0f, 1.0f, 0.8f, 13.0f, 26.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                      &IkBenchFlatGround, 1e20f, nullptr};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) placement.m[r][c] = r == c ? 1.0f : 0.0f;
    }
    ~IkBenchFeet() {
        if (pose != nullptr) ReleaseRefLocked(pose);
    }
    CPose* pose = nullptr;
    FbIkFootIk foot;
    FbIkFootIkSettings settings;
    Matrix44 placement;
    bool ready = false;
};

void BM_SolveLeg(benchmark::State& state) {
    IkBenchHeap heap;
    IkBenchFeet feet(&heap.heap);
    if (!feet.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Read once before the loop, so the two target heights stay fixed and do not drift with the
    // leg.
    const Vector4 toe = feet.pose->GetWorldTransform(18)->position;
    int flip = 0;
    for (auto _ : state) {
        // Alternate between two heights so that every solve moves the leg.
        const Vector4 target{toe.x, toe.y + ((++flip & 1) != 0 ? 6.0f : 3.0f), toe.z, 0};
        if (!SolveLeg(&feet.foot.legs[0], target, Vector4{0, 1, 0, 0}, 1.0f, feet.pose)) {
            state.SkipWithError("the leg was refused");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_SolveLeg);

void BM_FootIkSolvePerCharacter(benchmark::State& state) {
    IkBenchHeap heap;
    IkBenchFeet feet(&heap.heap);
    if (!feet.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    float o0 = 0.0f, o1 = 0.0f;
    for (auto _ : state) {
        FootIkSolve(&feet.foot, feet.placement, feet.settings, &o0, &o1, feet.pose);
        // Keeps the compiler from dropping results that nothing else reads.
        benchmark::DoNotOptimize(o0 + o1);
    }
    // The height still holds its unset mark if no ray hit the ground, and then the loop would have
    // timed a shorter path than intended.
    if (feet.foot.smoothedHeight[0] == kFootIkUnsetHeight) state.SkipWithError("no ground was found");
    // Two legs a character: items per second are legs per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_FootIkSolvePerCharacter);

}  // namespace
}  // namespace ikbench
