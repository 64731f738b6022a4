/*
 * Works out which part of the water plane a camera can see, and hands out the height-mask entry
 * the shaders bind. The view frustum is rebuilt as eight world-space corners, its twelve edges are
 * cut with the horizontal plane at the water level, and the cut points are boxed in x and z. The
 * destructor gives back the counted references taken by the setters.
 */
#include "engine/environment/Ocean.h"

#include "engine/graphics/TextureContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"

#include <cfloat>

namespace fzgl {

namespace {

// Corner order: near-left-top, near-right-top, far-right-top, far-left-top, then the
// same four at the bottom.
constexpr float kOceanCornerX[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
constexpr float kOceanCornerY[8] = {1, 1, 1, 1, -1, -1, -1, -1};
constexpr bool kOceanCornerFar[8] = {false, false, true, true, false, false, true, true};
// Four edges round the near face, four round the far face, then the four that join them; the
// indices refer to the corner order above.
constexpr int kOceanFrustumEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {3, 2}, {2, 6},
                                           {6, 7}, {7, 3}, {0, 3}, {1, 2}, {5, 6}, {4, 7}};

} // namespace

COcean::~COcean() {
    ReplaceOceanReference(m_normalMapAnimation, static_cast<CDX11TexContext*>(nullptr));
    ReplaceOceanReference(m_reflectionTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_refractionTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_refractionDepthTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_fifthTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_effectTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_heightMaskList, static_cast<CDX11TexContext*>(nullptr));
}

const S_TEXTURE_BINDING* COcean::GetHeightMaskTexture() const {
    if (!m_heightMaskList || m_heightMaskIndex < 0) return nullptr;
    return m_heightMaskList->Slot(static_cast<std::uint32_t>(m_heightMaskIndex));
}

bool COcean::GetVisibleWaterRect(S_WATER_RECT* rect, const S_CAMERA& view) const {
    // The corners come back from clip space through the inverse view-projection; depth 0
    // of the engine's convention is the near plane, or the far one with reversed depth.
    const float zeroDepth = (GetDepthConvention() & 2u) ? 0.0f : -1.0f;
    const bool reversed = (view.flags & S_CAMERA::kReversedDepth) != 0;
    Matrix44 inverse;
    Matrix44InverseCopy(&inverse, &view.viewProjection);
    Vector4 corners[8];
    float d[8];
    for (int i = 0; i < 8; ++i) {
        // The near corners take the zero depth and the far ones 1; reversed depth swaps the two.
        const float z = kOceanCornerFar[i] != reversed ? 1.0f : zeroDepth;
        const Vector4 clip{kOceanCornerX[i], kOceanCornerY[i], z, 1.0f};
        Vector4 p;
        Vector4Transform(&p, &inverse, &clip);
        // A zero w would divide by zero, so the smallest normal float stands in for it.
        const float w = p.w != 0.0f ? p.w : FLT_MIN;
        corners[i] = Vector4{p.x / w, p.y / w, p.z / w, 1.0f};
        // The signed height above the water; w is 1 here, so this is simply y minus the level.
        d[i] = corners[i].y - m_waterLevel * corners[i].w;
    }
    // A corner on the plane counts here; the edges' strict test never adds it again.
    Vector4 points[8 + 12];
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (d[i] == 0.0f) points[count++] = corners[i];
    for (const auto& edge : kOceanFrustumEdges) {
        const float da = d[edge[0]], db = d[edge[1]];
        // Only an edge whose ends lie on opposite sides is cut; an edge lying in the plane gives a
        // product of 0 and is skipped.
        if (!(da * db < 0.0f)) continue;
        const Vector4& a = corners[edge[0]];
        const Vector4& b = corners[edge[1]];
        // With da = 3 and db = -1, t is 0.75: the cut lies three quarters of the way from a to b.
        const float t = -da / (db - da);
        points[count++] = Vector4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, a.w};
    }
    // One or two points mean the plane only touches a corner or an edge; rect is left as it was.
    if (count < 3) return false;
    S_WATER_RECT r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < count; ++i) {
        r.minX = points[i].x < r.minX ? points[i].x : r.minX;
        r.minZ = points[i].z < r.minZ ? points[i].z : r.minZ;
        r.maxX = points[i].x > r.maxX ? points[i].x : r.maxX;
        r.maxZ = points[i].z > r.maxZ ? points[i].z : r.maxZ;
    }
    *rect = r;
    return true;
}

} // namespace fzgl
