/*
 * Places the 3D listener from what the sound world reports and hands it to the sound manager.
 * UpdateSoundListener chooses a source, and the matching function gathers position and angles,
 * builds the front and top directions from one shared rotation and calls SetListener. When an
 * answer is missing, the function returns false before SetListener, so the listener stays as it
 * was.
 */
#include "game/sound/SoundListener.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundWorld.h"

namespace {

// Used while no world is set, so GetSoundWorld can return a reference and callers need no null
// test.
ISoundWorld g_noSoundWorld;
ISoundWorld* g_soundWorld = nullptr;

void ListenerViewRotation(const SoundViewAngles& view, Matrix44* out) {
    Matrix44 m;
    Matrix44Identity(&m);
    Matrix44PreRotateY(&m, &m, -view.yaw);
    Matrix44PreRotateZ(&m, &m, view.roll);
    Matrix44PreRotateX(&m, &m, view.pitch);
    *out = m;
}

} // namespace

void SetSoundWorld(ISoundWorld* world) { g_soundWorld = world; }
ISoundWorld& GetSoundWorld() { return g_soundWorld ? *g_soundWorld : g_noSoundWorld; }

void RotateByViewAngles(const SoundViewAngles& view, Vector4* a, Vector4* b) {
    Matrix44 m;
    ListenerViewRotation(view, &m);
    Vector4Transform(a, &m, a);
    Vector4Transform(b, &m, b);
}

bool UpdateListenerFromPlayer(std::uint32_t player) {
    CSoundManager* sound = GetSoundManager();
    ISoundWorld& world = GetSoundWorld();
    Vector4 position, reference;
    SoundViewAngles view;
    if (!sound || player > 1 || !world.GetPlayerPosition(player, &position, &reference) ||
        !world.GetViewAngles(player, &view))
        return false;
    Vector4 front{0, 0, 1, 0}, top{0, 1, 0, 0};
    RotateByViewAngles(view, &front, &top);
    // The plain difference of the two points, not divided by a time: from 9 to 10 on x gives 1.
    const Vector4 velocity{position.x - reference.x, position.y - reference.y, position.z - reference.z, 0.0f};
    sound->SetListener(position, velocity, front, top);
    return true;
}

bool UpdateListenerFromCamera(std::uint32_t view) {
    CSoundManager* sound = GetSoundManager();
    ISoundWorld& world = GetSoundWorld();
    Vector4 position, target;
    SoundViewAngles angles;
    if (!sound || view > 1 || !world.GetViewAngles(view, &angles) || !world.GetCameraView(view, &position, &target))
        return false;
    Matrix44 m;
    ListenerViewRotation(angles, &m);
    const Vector4 velocity{position.x - target.x, position.y - target.y, position.z - target.z, 0.0f};
    // Rows 2 and 1 of the rotation serve directly as front and top; the other two sources rotate
    // the unit z and y vectors instead.
    const Vector4 front{m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]};
    const Vector4 top{m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]};
    sound->SetListener(position, velocity, front, top);
    return true;
}

bool UpdateListenerFromEventCamera() {
    CSoundManager* sound = GetSoundManager();
    ISoundWorld& world = GetSoundWorld();
    Vector4 position;
    SoundViewAngles view;
    if (!sound || !world.GetEventCamera(&position) || !world.GetViewAngles(0, &view)) return false;
    Vector4 front{0, 0, 1, 0}, top{0, 1, 0, 0};
    RotateByViewAngles(view, &front, &top);
    // The event camera supplies a position only, so the listener is sent with zero velocity.
    sound->SetListener(position, Vector4{0, 0, 0, 0}, front, top);
    return true;
}

void UpdateSoundListener() {
    ISoundWorld& world = GetSoundWorld();
    Vector4 eventCamera;
    // The results are ignored: if the chosen source fails, no other one is tried in this call.
    if (world.GetEventCamera(&eventCamera))
        UpdateListenerFromEventCamera();
    else if (!world.IsCameraViewNormal(0))
        UpdateListenerFromCamera(0);
    else
        UpdateListenerFromPlayer(0);
}

bool IsNonPlayerActor(std::int32_t actor) {
    // Decided before the players are asked, so -1 counts as no player whatever their actors are.
    if (actor == -1) return true;
    ISoundWorld& world = GetSoundWorld();
    if (actor == world.GetPlayerActor(0)) return false;
    if (world.IsTwoPlayer() && actor == world.GetPlayerActor(1)) return false;
    return true;
}
