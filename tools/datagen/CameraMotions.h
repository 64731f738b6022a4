#pragma once
// The scene director's camera motions: the shots common to both views (file 4367, a
// packed container whose items the director loads whole) and the shots the units'
// motion sets ask for by number (file 4368, item n = camera motion n). Each is a motion
// file whose first entry keeps the camera: track kind 0 the eye, kind 1 the look-at
// point, kind 2 the roll and the field of view (radians), in the scene actor's space
// (the actor faces +z).
#include "tools/fixtures/G2aWriter.h"

#include <cstdint>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kSharedCameraMotionFile = 4367;
constexpr std::uint32_t kCameraMotionFile = 4368;
constexpr std::uint32_t kSharedCameraMotions = 2;
constexpr std::uint32_t kCameraMotions = 8;
// The camera motion of the second swing, the attack string's finishing blow, seen from
// the front as the eye swings round the actor.
constexpr std::uint32_t kSwingCameraMotion = 5;
// The frame of the swing at which its shot starts.
constexpr std::uint16_t kSwingCameraFrame = 2;
// The special attack's own shot, from the node's first frame: the eye rises from low
// behind the actor's shoulder round to its front as the blow leaves, a little longer
// than the node, so the scene lasts the whole special and is asked for once. It starts
// with the node because the view lets a scene light's spot go in any step it does not
// show the motion camera.
constexpr std::uint32_t kSpecialCameraMotion = 6;
constexpr std::uint16_t kSpecialCameraFrame = 0;

// Camera motion n of file 4368 (n below kCameraMotions).
fixtures::G2aMotion CameraMotion(std::uint32_t n);
bool WriteCameraMotions(EntrySink& sink);

} // namespace datagen
