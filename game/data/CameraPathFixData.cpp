/*
 * Turns stored camera records into points in space. Each of the four getters picks one distance
 * and angle pair, and PointAround scales the angles for PointFromSpherical, which places the point
 * relative to an anchor.
 */
#include "game/data/CameraPathFixData.h"

#include "engine/math/Math.h"

void CCameraCtlFixData::Reset() {
    *this = CCameraCtlFixData{};
    // Must follow the assignment, which would overwrite these ids.
    id = nextId = -1;
}

void CCameraCtlFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, time, nextId, distances, byte14, angles[0], angles[1], angles[2], angles[3], byte23);
}

Vector4 CCameraCtlFixData::PointAround(std::uint32_t point, const Vector4& anchor, const Vector4* axis1,
                                       const Vector4* axis2) const {
    // Angles are stored in steps of 5 degrees, so 18 means 90. The point must be 0 to 3, as the
    // getters pass it.
    return PointFromSpherical(anchor, distances[point], angles[point][0] * 5.0f, angles[point][1] * 5.0f, axis1, axis2);
}

Vector4 CCameraCtlFixData::GetPointA(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const {
    return PointAround(0, anchor, axis1, axis2);
}
Vector4 CCameraCtlFixData::GetPointB(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const {
    return PointAround(1, anchor, axis1, axis2);
}
Vector4 CCameraCtlFixData::GetPointC(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const {
    return PointAround(2, anchor, axis1, axis2);
}
Vector4 CCameraCtlFixData::GetPointD(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const {
    return PointAround(3, anchor, axis1, axis2);
}

Vector4 PointFromSpherical(const Vector4& anchor, float distance, float alpha, float beta, const Vector4* axis1,
                           const Vector4* axis2) {
    constexpr float kDegreesToRadians = mathconst::kPi / 180.0f;
    const Vector4 xAxis{1.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 yAxis{0.0f, 1.0f, 0.0f, 0.0f};
    // Starts on the z axis; with both angles 0 and distance 10 the result is the anchor moved by
    // 10 in z.
    Vector4 v{0.0f, 0.0f, distance, 1.0f};
    Vector4RotateAxis(&v, &v, axis1 != nullptr ? axis1 : &xAxis, alpha * kDegreesToRadians);
    // Turns the already rotated vector, so swapping the two rotations would generally give another
    // point.
    Vector4RotateAxis(&v, &v, axis2 != nullptr ? axis2 : &yAxis, beta * kDegreesToRadians);
    // Only x, y and z are offset; w is the anchor's own.
    return Vector4{v.x + anchor.x, v.y + anchor.y, v.z + anchor.z, anchor.w};
}

// The instances of the tables declared in the header.
template class IAllDataBase<CCameraCtlFixData, std::int32_t, 100, 100>;
