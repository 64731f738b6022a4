#include "tools/datagen/CameraMotions.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cmath>

namespace datagen {

namespace {

constexpr float kCameraPi = 3.14159265f;
constexpr float kCameraDegree = kCameraPi / 180.0f;

struct SCameraShot {
    float fromDegrees, toDegrees; // the eye's bearing round the actor (0: in front)
    float distance, fromHeight, toHeight;
    float lookHeight;
    float fromFov, toFov; // degrees
    std::uint16_t frames;  // at 30 a second
};

fixtures::G2aVector ShotAround(float degrees, float distance, float height) {
    return {distance * std::sin(degrees * kCameraDegree), height, distance * std::cos(degrees * kCameraDegree)};
}

// The eye swings from one bearing to the other on the circle round the actor (two
// halves, each a cubic along the arc), the look-at point stays on the actor, and the
// lens narrows.
fixtures::G2aMotion CameraShot(const SCameraShot& s) {
    fixtures::G2aMotion motion;
    motion.frameRate = 30.0f;
    motion.frameCount = s.frames;
    const std::uint16_t half = static_cast<std::uint16_t>(s.frames / 2);
    const float mid = 0.5f * (s.fromDegrees + s.toDegrees);
    const float midHeight = 0.5f * (s.fromHeight + s.toHeight);
    // The arc's tangent per half: the bearing's change in radians times the radius.
    const float sweep = 0.5f * (s.toDegrees - s.fromDegrees) * kCameraDegree * s.distance;
    const auto tangent = [&](float degrees, float rise) {
        return fixtures::G2aVector{sweep * std::cos(degrees * kCameraDegree), rise, -sweep * std::sin(degrees * kCameraDegree)};
    };
    const float rise = 0.5f * (s.toHeight - s.fromHeight);
    fixtures::G2aTrack eye{0, {0, half}, {}};
    eye.segments.push_back(fixtures::G2aHermite(ShotAround(s.fromDegrees, s.distance, s.fromHeight),
                                                ShotAround(mid, s.distance, midHeight), tangent(s.fromDegrees, rise),
                                                tangent(mid, rise)));
    eye.segments.push_back(fixtures::G2aHermite(ShotAround(mid, s.distance, midHeight),
                                                ShotAround(s.toDegrees, s.distance, s.toHeight), tangent(mid, rise),
                                                tangent(s.toDegrees, rise)));
    fixtures::G2aTrack look{1, {0}, {fixtures::G2aConstant({0.0f, s.lookHeight, 0.0f})}};
    const fixtures::G2aVector fromLens{0.0f, s.fromFov * kCameraDegree, 0.0f};
    const fixtures::G2aVector toLens{0.0f, s.toFov * kCameraDegree, 0.0f};
    const fixtures::G2aVector slope{0.0f, (s.toFov - s.fromFov) * kCameraDegree, 0.0f};
    fixtures::G2aTrack lens{2, {0}, {fixtures::G2aHermite(fromLens, toLens, slope, slope)}};
    motion.joints.push_back(fixtures::G2aJoint{0, {eye, look, lens}});
    return motion;
}

std::vector<std::uint8_t> CameraMotionBytes(const fixtures::G2aMotion& motion) { return fixtures::WriteG2a(motion); }

} // namespace

fixtures::G2aMotion CameraMotion(std::uint32_t n) {
    if (n == kSwingCameraMotion) return CameraShot({40.0f, -20.0f, 420.0f, 170.0f, 130.0f, 100.0f, 50.0f, 42.0f, 30});
    // The special's shot swings from the actor's side round to its front: from behind it,
    // where the fight's wall stands beside the leader, the eye would sit low against the wall.
    if (n == kSpecialCameraMotion) return CameraShot({90.0f, 30.0f, 380.0f, 140.0f, 210.0f, 110.0f, 52.0f, 38.0f, 48});
    // The others: a quarter turn each from another side, higher or lower by the number.
    const float from = 90.0f * static_cast<float>(n % 4);
    const float height = 120.0f + 30.0f * static_cast<float>(n % 3);
    return CameraShot({from, from + 60.0f, 480.0f, height, height - 20.0f, 100.0f, 45.0f, 40.0f,
                 static_cast<std::uint16_t>(40 + 5 * (n % 3))});
}

bool WriteCameraMotions(EntrySink& sink) {
    fixtures::PackedContainerWriter shared(0);
    // The common shots: a slow rise behind the actor and a low one from its side.
    shared.Add(CameraMotionBytes(CameraShot({180.0f, 160.0f, 600.0f, 150.0f, 320.0f, 110.0f, 45.0f, 45.0f, 60})));
    shared.Add(CameraMotionBytes(CameraShot({90.0f, 60.0f, 360.0f, 60.0f, 80.0f, 120.0f, 40.0f, 34.0f, 45})));
    fixtures::PackedContainerWriter perView(0);
    for (std::uint32_t n = 0; n < kCameraMotions; ++n) perView.Add(CameraMotionBytes(CameraMotion(n)));
    return sink.PutRaw(Writer::DirectorTables, kSharedCameraMotionFile, shared.Build()) &&
           sink.PutRaw(Writer::DirectorTables, kCameraMotionFile, perView.Build());
}

} // namespace datagen
