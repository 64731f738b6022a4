// The two inner calls of a shadow worker's frame, each beside a double-precision peer doing
// the same job: the masked clip of a receiver box against the camera frustum (the focus),
// and the light-view caster test (bounds in the light's view, nearer than the receivers'
// far side, strictly overlapping them in x and y). The peers are the test oracles: the
// intersection's vertices by three-plane solves, and the caster's eight corners carried
// through the light view in double.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/SideBySide.h"
#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowFit.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowOracle.h"

namespace {

using namespace fzgl;

constexpr int kShadowBenchCases = 256;

ConvexHexahedron BenchCameraBody(float far) {
    ShadowSetup s{};
    s.cameraPosition = Vector4{0, 0, 0, 1};
    s.cameraTarget = Vector4{0.2f, -0.3f, -1, 1};
    s.cameraUp = Vector4{0, 1, 0, 0};
    s.cameraNear = 0.3f;
    s.cameraFar = far;
    s.cameraFovY = 1.0f;
    s.cameraAspect = 1.5f;
    ConvexHexahedron body;
    BuildCameraFrustumBody(&body, s);
    return body;
}

void ShadowBenchClip(benchmark::State& state, const ConvexHexahedron& camera, const std::vector<OrientedBox>& boxes) {
    // The work was done: both sides agree on which boxes the camera sees.
    for (const OrientedBox& b : boxes) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, b);
        ClipPointSet set;
        IntersectMaskedHexahedra(&set, body, camera);
        if ((set.count != 0) != !shadowtest::OracleIntersectionBounds(body, camera).empty) {
            state.SkipWithError("the clip and the oracle disagree");
            return;
        }
    }
    benchside::TimeSideBySide(
        state, static_cast<int>(boxes.size()), "oracle",
        [&](int i) {
            ConvexHexahedron body;
            BuildReceiverBody(&body, boxes[static_cast<size_t>(i)]);
            ClipPointSet set;
            IntersectMaskedHexahedra(&set, body, camera);
            return set.count != 0;
        },
        [&](int i) {
            ConvexHexahedron body;
            BuildReceiverBody(&body, boxes[static_cast<size_t>(i)]);
            return !shadowtest::OracleIntersectionBounds(body, camera).empty;
        },
        [](int) {});
}

// The hard case: every box as large as the short frustum, nearly all crossing its faces
// (8 to 20 points each).
void BM_MaskedClipOfReceiverAgainstCamera(benchmark::State& state) {
    std::mt19937 rng(145);
    std::vector<OrientedBox> boxes;
    for (int i = 0; i < kShadowBenchCases; ++i) {
        OrientedBox b = shadowtest::RandomOrientedBox(rng);
        b.centre.z -= 2.0f;  // in front of the camera
        boxes.push_back(b);
    }
    ShadowBenchClip(state, BenchCameraBody(4.0f), boxes);
}
BENCHMARK(BM_MaskedClipOfReceiverAgainstCamera);

// A scene's receivers: boxes of a few units over a 60 x 60 area ahead of a camera that
// sees 60 deep, so most are wholly inside or outside and a few cross its faces.
void BM_MaskedClipOfSceneReceivers(benchmark::State& state) {
    std::mt19937 rng(153);
    std::uniform_real_distribution<float> across(-30.0f, 30.0f), ahead(-62.0f, 2.0f);
    std::vector<OrientedBox> boxes;
    for (int i = 0; i < kShadowBenchCases; ++i) {
        OrientedBox b = shadowtest::RandomOrientedBox(rng);
        b.centre = Vector4{across(rng), across(rng) * 0.3f - 5.0f, ahead(rng), 1};
        boxes.push_back(b);
    }
    ShadowBenchClip(state, BenchCameraBody(60.0f), boxes);
}
BENCHMARK(BM_MaskedClipOfSceneReceivers);

// The peer: eight corners through the light view in double, then the same comparisons.
bool PeerCasterTest(const OrientedBox& box, const Matrix44& view, const BoundingBox& r) {
    Vector4 corners[8];
    MakeOrientedBoxCorners(corners, box);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Vector4& c : corners) {
        for (int k = 0; k < 3; ++k) {
            const double v = static_cast<double>(c.x) * view.m[0][k] + static_cast<double>(c.y) * view.m[1][k] +
                             static_cast<double>(c.z) * view.m[2][k] + static_cast<double>(view.m[3][k]);
            lo[k] = std::fmin(lo[k], v);
            hi[k] = std::fmax(hi[k], v);
        }
    }
    if (lo[2] >= r.max.z) return false;
    return std::fmax(lo[0], r.min.x) < std::fmin(hi[0], r.max.x) && std::fmax(lo[1], r.min.y) < std::fmin(hi[1], r.max.y);
}

void BM_DirectionalCasterTest(benchmark::State& state) {
    ShadowSetup setup{};
    LspShadowParams params{};
    LspShadowFit fit{};
    fit.setup = &setup;
    fit.params = &params;
    MakeLookToViewMatrix(&fit.lightView, shadowmath::Normalise3({0.3f, -1, 0.2f, 0}), {0, 1, 0, 0}, {0, 0, 0, 1});
    fit.lightWorld = shadowmath::RigidInverse(fit.lightView);
    fit.receiverBox = BoundingBox{{-1.5f, -1.5f, -1.0f, 1}, {1.5f, 1.5f, 1.0f, 1}};
    std::mt19937 rng(166);
    std::vector<OrientedBox> boxes;
    for (int i = 0; i < kShadowBenchCases; ++i) boxes.push_back(shadowtest::RandomOrientedBox(rng));
    int accepted = 0;
    for (const OrientedBox& b : boxes) {
        BoundingBox bounds;
        const bool ours = TestUniformCaster(fit, &bounds, b);
        if (ours != PeerCasterTest(b, fit.lightView, fit.receiverBox)) {
            state.SkipWithError("the caster test and its peer disagree");
            return;
        }
        accepted += ours ? 1 : 0;
    }
    if (accepted == 0 || accepted == kShadowBenchCases) {
        state.SkipWithError("the cases do not exercise both answers");
        return;
    }
    benchside::TimeSideBySide(
        state, kShadowBenchCases, "double_corners",
        [&](int i) {
            BoundingBox bounds;
            return TestUniformCaster(fit, &bounds, boxes[static_cast<size_t>(i)]);
        },
        [&](int i) { return PeerCasterTest(boxes[static_cast<size_t>(i)], fit.lightView, fit.receiverBox); },
        [](int) {});
}
BENCHMARK(BM_DirectionalCasterTest);

}  // namespace
