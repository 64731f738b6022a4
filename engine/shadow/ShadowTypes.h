#pragma once
// The records every shadow fit works on: bodies, point clouds, boxes, extents and spheres,
// and the frame's camera and light description. All are plain caller-owned records (on
// the stack or inside a mapper or worker); nothing in this library allocates or locks,
// so a shadow worker can run the fits thousands of times a frame.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

// 3.3e33 stands for infinity in every shadow record: far enough beyond any scene, small
// enough that a sum or difference of two such values stays finite.
inline constexpr float kShadowInfinity = 3.3e33f;
inline constexpr float kShadowEpsilon = mathconst::kEpsilon;
inline constexpr float kShadowFloatMax = 3.4028235e38f;
inline constexpr float kShadowFloatMin = 1.1754944e-38f;
inline constexpr uint32_t kAllPlanes = 63;
inline constexpr uint32_t kAllEdges = 4095;
inline constexpr uint32_t kAllCorners = 255;
inline constexpr uint32_t kClipPointCapacity = 48;

// Three half-axis rows (centre to face, w 0) and the centre row (w 1): the layout of a
// 4x4 matrix, so a box is carried through a transform by one matrix product.
struct alignas(16) OrientedBox {
    Vector4 halfAxis0, halfAxis1, halfAxis2, centre;
};
static_assert(sizeof(OrientedBox) == sizeof(Matrix44));

// Eight homogeneous corners and six inward planes; a corner index has bit 4 set on plane 1
// (maximum of axis 0), bit 2 on plane 3, bit 1 on plane 5. Masks switch faces, edges and
// corners off for a body open on a side (corners at infinity).
struct alignas(16) ConvexHexahedron {
    Vector4 corner[8];
    Vector4 plane[6];
    uint32_t planeMask;
    uint32_t edgeMask;
    uint32_t cornerMask;
};

struct alignas(16) ClipPointSet {
    Vector4 point[kClipPointCapacity];
    uint32_t count;
};

// Work record of the masked intersection: corner i of this body against plane j of the
// other body.
struct HexahedronClipRecord {
    struct Corner {
        uint32_t outcode;
        float distance[6];
    } corner[8];
    const ConvexHexahedron* body;
};

struct alignas(16) BoundingBox {
    Vector4 min, max;
};

// Half-angle tangents and depth range of a symmetric frustum looking along +z.
struct PerspectiveExtent {
    float tanX, tanY, near, far;
};

struct alignas(16) BoundingSphere {
    float x, y, z, radius;
};

// For a stored depth z in [0, 1] the view depth is -(a z + b) / (c z + d), with
// row0 = (0, 0, a, b) and row1 = (0, 0, c, d).
struct alignas(16) ShadowDepthParams {
    Vector4 row0, row1;
};

inline constexpr BoundingBox kEmptyBoundingBox = {{kShadowInfinity, kShadowInfinity, kShadowInfinity, 1.0f},
                                                  {-kShadowInfinity, -kShadowInfinity, -kShadowInfinity, 1.0f}};
inline constexpr PerspectiveExtent kEmptyExtent = {0.0f, 0.0f, kShadowInfinity, -kShadowInfinity};

enum : uint32_t { kShadowLightDirectional = 1, kShadowLightPoint = 2, kShadowLightSpot = 3 };

// One shadow map's camera and light for one frame, owned by a mapper; a worker fits on
// its own copy (the cascade loops borrow cameraNear and cameraFar while they run). The
// camera part is every field before lightKind. The light record holds the fields of the
// light kinds by name: lightDirection (kinds 1 and 3), lightPosition (2 and 3, w 1),
// lightRangeSq (2), spotRangeSq and spotAngle (3).
struct alignas(16) ShadowSetup {
    Vector4 cameraPosition, cameraTarget, cameraUp;
    Matrix44 cameraMatrix0;
    Matrix44 cameraView;
    Matrix44 cameraMatrix1;
    Matrix44 cameraViewProjection;
    float cameraNear, cameraFar, cameraFovY, cameraAspect;
    uint32_t lightKind;
    uint32_t receiverCount;
    uint32_t casterCount;
    uint8_t sortCasters;
    Vector4 lightPosition;
    Vector4 lightDirection;
    float lightRangeSq;
    float spotRangeSq;
    float spotAngle;
};

}  // namespace fzgl
