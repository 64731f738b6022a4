#include "engine/collision/SupportMapping.h"

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/Support.h"

namespace fzgl {

void CCapsuleSupport::GetCenter(Vector4* out) const { *out = shape_.centre; }
void CCapsuleSupport::GetSupport(Vector4* out, const Vector4& d, uint32_t*) const { GetCapsuleSupport(shape_, out, d); }
void CCapsuleSupport::GetClosestPoint(Vector4* out, const Vector4& p) const {
    GetClosestPointOnCapsule(shape_, out, p);
}

void CCylinderSupport::GetCenter(Vector4* out) const { *out = shape_.centre; }
void CCylinderSupport::GetSupport(Vector4* out, const Vector4& d, uint32_t*) const {
    GetCylinderSupport(shape_, out, d);
}
void CCylinderSupport::GetClosestPoint(Vector4* out, const Vector4& p) const {
    GetClosestPointOnCylinder(shape_, out, p);
}

void CSegmentSupport::GetCenter(Vector4* out) const { *out = (shape_.p0 + shape_.p1) * 0.5f; }
void CSegmentSupport::GetSupport(Vector4* out, const Vector4& d, uint32_t*) const { GetSegmentSupport(shape_, out, d); }
void CSegmentSupport::GetClosestPoint(Vector4* out, const Vector4& p) const {
    GetClosestPointOnSegment(shape_, out, p);
}

void CTriangleSupport::GetCenter(Vector4* out) const {
    *out = (shape_.vertex[0] + shape_.vertex[1] + shape_.vertex[2]) * 0.33333334f;
}
void CTriangleSupport::GetSupport(Vector4* out, const Vector4& d, uint32_t*) const {
    GetTriangleSupport(shape_, out, d);
}
void CTriangleSupport::GetClosestPoint(Vector4* out, const Vector4& p) const {
    GetClosestPointOnTriangle(shape_, out, p);
}

}  // namespace fzgl
