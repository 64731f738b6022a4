// Geometry of the debug figures and the spot-light cone.
#include "engine/graphics/FigureMesh.h"

#include "engine/math/MathScalar.h"

#include <cmath>

namespace fzgl {
namespace {

void FigureMeshPut(S_FIGURE_VERTEX* v, float px, float py, float pz, float nx, float ny, float nz,
                   std::uint32_t color) {
    *v = S_FIGURE_VERTEX{{px, py, pz}, {nx, ny, nz}, color};
}

// Sine and cosine of slice j of `slices` around Y.
void FigureMeshAngle(std::uint32_t j, std::uint32_t slices, float* s, float* c) {
    // The angle grows from +X towards +Z, since callers put the cosine in x and the sine in z. The
    // triangle order in the band and fan helpers relies on that direction to face outwards.
    SinCos(static_cast<float>(j) * (mathconst::kTwoPi / static_cast<float>(slices)), s, c);
}

// Two triangles per slice between the ring starting at `upper` and the one at `lower`.
std::uint32_t* FigureMeshBand(std::uint32_t* out, std::uint32_t upper, std::uint32_t lower, std::uint32_t slices) {
    for (std::uint32_t j = 0; j < slices; ++j) {
        // Wraps the last slice to the ring's first vertex, so a ring needs no seam copy: with 4
        // slices, j = 3 joins vertices 3 and 0.
        const std::uint32_t k = (j + 1) % slices;
        *out++ = upper + j;
        *out++ = upper + k;
        *out++ = lower + j;
        *out++ = upper + k;
        *out++ = lower + k;
        *out++ = lower + j;
    }
    // The advanced pointer lets callers chain bands and fans into one index array; a band adds 6
    // indices per slice, a fan 3.
    return out;
}

// A fan from `apex` over the ring at `ring`, facing away from the ring's far side:
// `down` faces the fan towards -Y (a base), otherwise towards +Y (a top or an apex).
std::uint32_t* FigureMeshFan(std::uint32_t* out, std::uint32_t apex, std::uint32_t ring, std::uint32_t slices,
                             bool down) {
    for (std::uint32_t j = 0; j < slices; ++j) {
        const std::uint32_t k = (j + 1) % slices;
        *out++ = apex;
        *out++ = ring + (down ? j : k);
        *out++ = ring + (down ? k : j);
    }
    return out;
}

template <class T>
void FigureMeshRange(const T* indices, std::uint32_t count, std::uint32_t* low, std::uint32_t* high) {
    // Starts from an inverted range so that the first index replaces both ends. A count of 0
    // leaves low at 0xFFFFFFFF and high at 0, so low above high means empty.
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        lo = indices[i] < lo ? indices[i] : lo;
        hi = indices[i] > hi ? indices[i] : hi;
    }
    *low = lo;
    *high = hi;
}

} // namespace

// Two caps of s rim vertices and a centre, then r + 1 side rings: 8 segments and 1 ring give 8 * 4
// + 2 = 34. These counts must match what the writers below emit, because the writers check no
// bounds.
std::uint32_t FigureCylinderVertexCount(std::uint32_t s, std::uint32_t r) { return s * (r + 3) + 2; }
// Two cap fans of 3 * s indices and r bands of 6 * s.
std::uint32_t FigureCylinderIndexCount(std::uint32_t s, std::uint32_t r) { return 6 * s * (r + 1); }
// The t - 1 rings lie between two poles, each a single vertex.
std::uint32_t FigureSphereVertexCount(std::uint32_t s, std::uint32_t t) { return s * (t - 1) + 2; }
std::uint32_t FigureSphereIndexCount(std::uint32_t s, std::uint32_t t) { return 6 * s * (t - 1); }
std::uint32_t FigureHemisphereVertexCount(std::uint32_t s, std::uint32_t t) { return s * t + 1; }
// One fan of 3 * s at the pole and t - 1 bands of 6 * s; the open underside adds nothing.
std::uint32_t FigureHemisphereIndexCount(std::uint32_t s, std::uint32_t t) { return s * (6 * t - 3); }
// The n + 1 cone rings include the apex, which is stored s times; the base adds its own ring and a
// centre.
std::uint32_t FigureSpotVertexCount(std::uint32_t s, std::uint32_t n) { return s * (n + 2) + 1; }
// The apex triangles and the base fan take 3 * s each, the n - 1 bands between them 6 * s each.
std::uint32_t FigureSpotIndexCount(std::uint32_t s, std::uint32_t n) { return s * n * 6; }

void WriteFigureBoxCorners(float* out, float sx, float sy, float sz) {
    const float hx = sx * 0.5f, hy = sy * 0.5f, hz = sz * 0.5f;
    // Corner c: x from bit 2, y from bit 1 with z alternating as the table pairs them.
    static const float kSigns[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1},
                                       {1, -1, -1},  {1, -1, 1},  {1, 1, 1},  {1, 1, -1}};
    for (int c = 0; c < 8; ++c) {
        out[4 * c + 0] = kSigns[c][0] * hx;
        out[4 * c + 1] = kSigns[c][1] * hy;
        out[4 * c + 2] = kSigns[c][2] * hz;
        out[4 * c + 3] = 1.0f;
    }
}

void WriteFigureBox(S_FIGURE_VERTEX* out, float sx, float sy, float sz, std::uint32_t color) {
    // Row f holds the two triangles of the face whose normal is row f of kNormals, so the tables
    // must be reordered together. Corners are repeated rather than shared because each face needs
    // its own flat normal, hence 36 vertices.
    static const std::uint8_t kFaces[6][6] = {{6, 5, 4, 6, 4, 7}, {3, 0, 1, 3, 1, 2}, {3, 2, 6, 3, 6, 7},
                                              {4, 5, 1, 4, 1, 0}, {2, 1, 5, 2, 5, 6}, {7, 4, 0, 7, 0, 3}};
    static const float kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    float corners[32];
    WriteFigureBoxCorners(corners, sx, sy, sz);
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 6; ++i) {
            const float* p = &corners[4 * kFaces[f][i]];
            FigureMeshPut(out++, p[0], p[1], p[2], kNormals[f][0], kNormals[f][1], kNormals[f][2], color);
        }
    }
}

void WriteFigureBoxIndices(std::uint32_t* out) {
    for (std::uint32_t i = 0; i < kFigureBoxVertices; ++i) out[i] = i;
}

// Two unindexed triangles facing +Z, with two corners written twice. The v coordinate runs
// downwards, 0 at the top edge and 1 at the bottom.
void WriteFigurePlane(S_FIGURE_TEX_VERTEX* out, float width, float height, std::uint32_t color) {
    const float x0 = -width * 0.5f, x1 = width * 0.5f, y0 = -height * 0.5f, y1 = height * 0.5f;
    const float table[6][4] = {{x0, y1, 0, 0}, {x0, y0, 0, 1}, {x1, y0, 1, 1},
                               {x1, y1, 1, 0}, {x0, y1, 0, 0}, {x1, y0, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        out[i] = S_FIGURE_TEX_VERTEX{{table[i][0], table[i][1], 0.0f}, {0, 0, 1}, color, {table[i][2], table[i][3]}};
    }
}

// The index offsets depend on this vertex order: top rim from 0, top centre s, bottom rim from s +
// 1, bottom centre 2 * s + 1, side rings from 2 * s + 2. For 8 segments the last four are 8, 9, 17
// and 18.
void WriteFigureCylinder(S_FIGURE_VERTEX* v, std::uint32_t* idx, float radius, float height, std::uint32_t s,
                         std::uint32_t r, std::uint32_t color) {
    const float half = height * 0.5f;
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? half : -half, ny = cap == 0 ? 1.0f : -1.0f;
        for (std::uint32_t j = 0; j < s; ++j) {
            float sn, cs;
            FigureMeshAngle(j, s, &sn, &cs);
            FigureMeshPut(v++, radius * cs, y, radius * sn, 0, ny, 0, color);
        }
        FigureMeshPut(v++, 0, y, 0, 0, ny, 0, color);
    }
    // The side repeats the rim positions with radial normals, which keeps the edge to the caps
    // hard under lighting. Rings go from top to bottom: height 2 with r = 2 gives y = 1, 0, -1.
    for (std::uint32_t k = 0; k <= r; ++k) {
        const float y = height / static_cast<float>(r) * static_cast<float>(r - k) - half;
        for (std::uint32_t j = 0; j < s; ++j) {
            float sn, cs;
            FigureMeshAngle(j, s, &sn, &cs);
            FigureMeshPut(v++, radius * cs, y, radius * sn, cs, 0, sn, color);
        }
    }
    idx = FigureMeshFan(idx, s, 0, s, false);
    idx = FigureMeshFan(idx, 2 * s + 1, s + 1, s, true);
    for (std::uint32_t k = 0; k < r; ++k) {
        const std::uint32_t upper = 2 * s + 2 + k * s;
        idx = FigureMeshBand(idx, upper, upper + s, s);
    }
}

void WriteFigureSphere(S_FIGURE_VERTEX* v, std::uint32_t* idx, float radius, std::uint32_t s, std::uint32_t t,
                       bool hemisphere, std::uint32_t color) {
    FigureMeshPut(v++, 0, radius, 0, 0, 1, 0, color);
    // A hemisphere spreads its t steps over a quarter turn and its last ring is the equator; a
    // sphere spreads them over a half turn and its last step is the bottom pole, not a ring. With
    // t = 4 the sphere has rings at 45, 90 and 135 degrees.
    const std::uint32_t rings = hemisphere ? t : t - 1;
    const float step = (hemisphere ? mathconst::kHalfPi : mathconst::kPi) / static_cast<float>(t);
    for (std::uint32_t i = 1; i <= rings; ++i) {
        float sp, cp;
        SinCos(static_cast<float>(i) * step, &sp, &cp);
        for (std::uint32_t j = 0; j < s; ++j) {
            float sn, cs;
            FigureMeshAngle(j, s, &sn, &cs);
            float n[3] = {cs * sp, cp, sn * sp};
            // Removes the rounding left by the sine and cosine products, so the normal has unit
            // length and the position derived from it lies on the radius.
            const float inv = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c *= inv;
            FigureMeshPut(v++, radius * n[0], radius * n[1], radius * n[2], n[0], n[1], n[2], color);
        }
    }
    idx = FigureMeshFan(idx, 0, 1, s, false);
    // Ring b starts at 1 + b * s because vertex 0 is the pole. With a single ring (a sphere of 2
    // stacks) no band is made and the two fans share that ring.
    for (std::uint32_t b = 0; b + 1 < rings; ++b) idx = FigureMeshBand(idx, 1 + b * s, 1 + (b + 1) * s, s);
    if (hemisphere) return;
    FigureMeshPut(v, 0, -radius, 0, 0, -1, 0, color);
    FigureMeshFan(idx, 1 + rings * s, 1 + (rings - 1) * s, s, true);
}

void WriteFigureSpot(S_FIGURE_VERTEX* v, std::uint32_t* idx, float radius, float length, std::uint32_t s,
                     std::uint32_t n, std::uint32_t color) {
    const float slant = std::sqrt(radius * radius + length * length);
    // The side normal is perpendicular to the slanted edge: radius 3 and length 4 give slant 5,
    // side 0.8 and up 0.6, and 0.8 * 3 - 0.6 * 4 = 0.
    const float side = length / slant, up = radius / slant;
    // The apex once per slice, each copy with its own slice's side normal.
    for (std::uint32_t k = 0; k <= n; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(n);
        for (std::uint32_t j = 0; j < s; ++j) {
            float sn, cs;
            FigureMeshAngle(j, s, &sn, &cs);
            FigureMeshPut(v++, cs * radius * f, -length * f, sn * radius * f, cs * side, up, sn * side, color);
        }
    }
    // The rim again, now with the base's downward normal; it starts at s * (n + 1), and the base
    // centre follows at s * (n + 2).
    for (std::uint32_t j = 0; j < s; ++j) {
        float sn, cs;
        FigureMeshAngle(j, s, &sn, &cs);
        FigureMeshPut(v++, cs * radius, -length, sn * radius, 0, -1, 0, color);
    }
    FigureMeshPut(v, 0, -length, 0, 0, -1, 0, color);
    // One triangle per slice is enough here, since the second one of a band would join two apex
    // copies at the same point and have no area.
    for (std::uint32_t j = 0; j < s; ++j) { // apex copy j to ring 1
        *idx++ = j;
        *idx++ = s + (j + 1) % s;
        *idx++ = s + j;
    }
    for (std::uint32_t k = 1; k < n; ++k) idx = FigureMeshBand(idx, k * s, (k + 1) * s, s);
    FigureMeshFan(idx, s * (n + 2), s * (n + 1), s, true);
}

void FigureIndexRange16(const std::uint16_t* indices, std::uint32_t count, std::uint32_t* low, std::uint32_t* high) {
    FigureMeshRange(indices, count, low, high);
}

void FigureIndexRange32(const std::uint32_t* indices, std::uint32_t count, std::uint32_t* low, std::uint32_t* high) {
    FigureMeshRange(indices, count, low, high);
}

} // namespace fzgl
