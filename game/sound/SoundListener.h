#pragma once
// The 3D listener follows a player's actor, a camera view or the event camera.
// Nothing changes without the sound manager or without the world's answer.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SoundViewAngles;

// a and b rotated about y by the negated yaw, then about z by the roll, then about x
// by the pitch.
void RotateByViewAngles(const SoundViewAngles& view, Vector4* a, Vector4* b);
bool UpdateListenerFromPlayer(std::uint32_t player);
bool UpdateListenerFromCamera(std::uint32_t view);
bool UpdateListenerFromEventCamera();
// Once per frame: the event camera while one is active, else camera view 0 when it is
// not following its player, else player 0.
void UpdateSoundListener();
// True for -1 and for actors that are no player's own.
bool IsNonPlayerActor(std::int32_t actor);
