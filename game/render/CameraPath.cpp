#include "game/render/CameraPath.h"

namespace {

void Append(SCameraPathPoint (&points)[CameraPath::kPoints], const Vector4& p, std::uint16_t hold, std::uint16_t travel) {
    for (SCameraPathPoint& slot : points) {
        if (slot.IsValid()) continue;
        slot = SCameraPathPoint{p.x, p.y, p.z, hold, travel};
        return;
    }
}

float LeadingFrames(const SCameraPathPoint (&points)[CameraPath::kPoints]) {
    float total = 0.0f;
    for (const SCameraPathPoint& p : points) {
        if (!p.IsValid()) break;
        total += static_cast<float>(p.hold) + static_cast<float>(p.travel);
    }
    return total;
}

} // namespace

void CameraPath::Reset() { *this = CameraPath{}; }

void CameraPath::AppendEyePoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel) {
    Append(eyePoints, position, hold, travel);
}

void CameraPath::AppendLookAtPoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel) {
    Append(lookAtPoints, position, hold, travel);
}

float CameraPath::GetTotalFrames() const {
    const float eye = LeadingFrames(eyePoints);
    const float lookAt = LeadingFrames(lookAtPoints);
    return eye > lookAt ? eye : lookAt;
}
