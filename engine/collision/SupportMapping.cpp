/*
 * Connects four shape records to the support mapping interface by forwarding each query to the
 * free functions for that record. The adapters add no state, so a change to the record shows in
 * the next call.
 */
#include "engine/collision/SupportMapping.h"

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/Support.h"

namespace fzgl {

void CCapsuleSupport::Center(Vector4* out) const { *out = shape_.centre; }
// The feature id is ignored and left unwritten, here and in the other adapters of this group.
void CCapsuleSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetCapsuleSupport(shape_, out, d); }
void CCapsuleSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnCapsule(shape_, out, p); }

void CCylinderSupport::Center(Vector4* out) const { *out = shape_.centre; }
// The direction must be unit: GetCylinderSupport recognises the axis direction by a dot product
// near 1.
void CCylinderSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetCylinderSupport(shape_, out, d); }
void CCylinderSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnCylinder(shape_, out, p); }

void CSegmentSupport::Center(Vector4* out) const { *out = (shape_.p0 + shape_.p1) * 0.5f; }
void CSegmentSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetSegmentSupport(shape_, out, d); }
void CSegmentSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnSegment(shape_, out, p); }

// The centroid lies in the triangle's plane, so this mapping has no depth.
void CTriangleSupport::Center(Vector4* out) const {
    *out = (shape_.vertex[0] + shape_.vertex[1] + shape_.vertex[2]) * 0.33333334f;
}
void CTriangleSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetTriangleSupport(shape_, out, d); }
void CTriangleSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnTriangle(shape_, out, p); }

}  // namespace fzgl
