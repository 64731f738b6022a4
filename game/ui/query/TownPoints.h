#pragma once
// Fixed points of the town scenes: where the camera looks, how far the town draws,
// where the player starts and the two gates' entry points. They answer only in a scene
// without combat; the town is the stage the scene stands on.
#include <cstdint>

struct Vector4;

// The set-up's stage id while the scene has no combat; -1 otherwise or without an
// environment.
std::int32_t GetCurrentTownId();
// Scenario 0 in town 51 or 52; else (0, 0, 0, 1) and false.
bool GetTownFocusPoint(Vector4* out);
// Towns 51 and 53; else four zeros and false.
bool GetTownDrawRange(float* a, float* b, float* c, float* d);
// Towns 51 and 52, on the stage's ground; else (0, 0, 0, 1), angle 0 and false.
bool GetTownStartPoint(Vector4* out, float* angle);
// Town 52 only (true); the flag puts the point on the ground inside the gate.
bool GetTownEntryPointA(Vector4* out, float* angle, bool flag);
bool GetTownEntryPointB(Vector4* out, float* angle, bool flag);
