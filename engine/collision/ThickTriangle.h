#pragma once
// A triangle extruded behind its face into a prism of depth 2 * thickness, so that a
// penetration along the face normal has depth behind the face; seen by the portal
// solver through its support adapter.

#include "engine/collision/ShapeRecords.h"
#include "engine/collision/SupportMapping.h"

namespace fzgl {

struct alignas(16) S_THICK_TRIANGLE {
    Vector4 vertex[3];  // w 0
    S_PLANE plane;
    float thickness;
};

void MakeThickTriangle(S_THICK_TRIANGLE* out, const Vector4& a, const Vector4& b, const Vector4& c, float thickness);

class CThickTriangleSupport final : public ISupportMapping {
public:
    explicit CThickTriangleSupport(const S_THICK_TRIANGLE& shape) : shape_(shape) {}
    // Halfway through the prism, behind the centroid.
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    // Of the front face only.
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_THICK_TRIANGLE& shape_;
};

}  // namespace fzgl
