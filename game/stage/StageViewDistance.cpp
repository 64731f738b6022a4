/*
 * Measures a point against a view's eye; the four public functions differ only in the height flag
 * and in whether RootOf takes the root.
 */
#include "game/stage/StageViewDistance.h"

#include "game/render/ViewManager.h"

#include <cfloat>
#include <cmath>

namespace {

// The eye of the view, false without one.
bool ViewEye(std::uint32_t view, Vector4* eye) {
    const CViewManager* views = CViewManager::Get();
    const CView* record = views != nullptr ? views->GetView(view) : nullptr;
    if (record == nullptr) return false;
    *eye = record->eye;
    return true;
}

float SquaredTo(std::uint32_t view, const Vector4& position, bool withHeight) {
    Vector4 eye{};
    if (!ViewEye(view, &eye)) return FLT_MAX;
    // Without the height, a point offset from the eye by (3, 100, 4) gives 25, not 10025.
    const float dx = position.x - eye.x, dy = withHeight ? position.y - eye.y : 0.0f, dz = position.z - eye.z;
    return dx * dx + dy * dy + dz * dz;
}

// The missing-eye value passes unrooted, since the root of FLT_MAX is about 1.8e19 and would no
// longer compare equal to it.
float RootOf(float squared) { return squared >= FLT_MAX ? FLT_MAX : std::sqrt(squared); }

} // namespace

float DistanceSqToViewCamera(std::uint32_t view, const Vector4& position) { return SquaredTo(view, position, true); }
float DistanceToViewCamera(std::uint32_t view, const Vector4& position) { return RootOf(SquaredTo(view, position, true)); }
float DistanceSqToViewCameraXZ(std::uint32_t view, const Vector4& position) { return SquaredTo(view, position, false); }
float DistanceToViewCameraXZ(std::uint32_t view, const Vector4& position) { return RootOf(SquaredTo(view, position, false)); }
