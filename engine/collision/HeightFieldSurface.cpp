/*
 * Answers point queries on a heightfield (height, normal, triangle, surrounding triangles) and
 * sweeps a capsule against it. A point query first builds a context: it locates the cell under x
 * and z, copies the 4 by 4 block of samples around it and picks the cell's triangle, called its
 * region. Heights, normals and neighbouring triangles then come from that copied block, in which
 * the located cell is block cell (1, 1). Block positions start one cell before the located cell,
 * and originX and originZ turn them into world positions. InitHeightFieldContext must run before
 * LocateHeightFieldCell, and both before anything that reads the context. The cell quad lookup
 * works from a cell index instead and needs no context.
 */
#include "engine/collision/HeightFieldSurface.h"

#include <cmath>

#include "engine/collision/CapsuleSweep.h"
#include "engine/collision/CollisionData.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldInterpolation.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

// Gives the horizontal vectors across a cell's diagonal unit length: 0.7071 squared, taken twice,
// is about 1.
constexpr float kHeightFieldDiagonal = 0.7071f;

// The negated test also catches a NaN length, so a zero or NaN vector gives a zero vector instead
// of a division by zero. The result's w is 0, so a caller that needs the old w must put it back.
Vector4 SurfaceNormalise3(const Vector4& v) {
    const float length = Length3(v);
    if (!(length > 0.0f)) return Vector4{0, 0, 0, 0};
    const float inverse = 1.0f / length;
    return Vector4{v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}

// Subtracting the vertical shift makes this a world height, while x and z of block positions still
// lack the origin.
float SurfaceBlockHeight(const S_HEIGHTFIELD_CONTEXT& context, uint32_t sample) {
    return context.heightField->GetSampleValueHeight(sample) - context.heightField->GetShiftY();
}

// Block sample index of the corners A, B, C, D of block cell (a, b).
uint32_t SurfaceCornerSample(uint32_t a, uint32_t b, uint32_t corner) {
    // Bit 0 of the corner steps one column and bit 1 one row. For cell (1, 1), corner D (3) gives
    // (1 + 1) * 4 + 1 + 1 = 10.
    return (b + (corner >> 1)) * 4 + a + (corner & 1);
}

// Averages the unit slopes on both sides of the vertex along x and along z, then crosses z with x
// so the normal points up. Where the slopes have opposite signs the vertex is a peak or a dip on
// that axis, and the level axis replaces the average. It reads one sample to each side, so a and b
// must be 1 or 2.
Vector4 GetVertexNormal(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b) {
    const Vector4 p = GetNeighbourhoodVertex(context, a, b);
    const Vector4 e1 = SurfaceNormalise3(GetNeighbourhoodVertex(context, a + 1, b) - p);
    const Vector4 e2 = SurfaceNormalise3(p - GetNeighbourhoodVertex(context, a - 1, b));
    const Vector4 h = e1.y * e2.y >= 0.0f ? SurfaceNormalise3(e1 + e2) : Vector4{1, 0, 0, 0};
    const Vector4 e3 = SurfaceNormalise3(GetNeighbourhoodVertex(context, a, b + 1) - p);
    const Vector4 e4 = SurfaceNormalise3(p - GetNeighbourhoodVertex(context, a, b - 1));
    const Vector4 i = e3.y * e4.y >= 0.0f ? SurfaceNormalise3(e3 + e4) : Vector4{0, 0, 1, 0};
    return WithW(Cross3V(i, h), 0.0f);
}

// c is the horizontal direction across the edge and d runs along it. If both face normals lean the
// same way across the edge, their normalised sum is used. If they lean opposite ways, as on a
// ridge or in a valley, the cross product gives a normal square to the edge with no lean along c.
// The callers choose the signs of c and d so that this product points up.
Vector4 BlendEdgeNormals(const Vector4& nP, const Vector4& nQ, const Vector4& c, const Vector4& d) {
    if (Dot3V(nP, c) * Dot3V(nQ, c) >= 0.0f) {
        Vector4 sum = SurfaceNormalise3(nP + nQ);
        sum.w = nP.w + nQ.w;
        return sum;
    }
    return WithW(Cross3V(c, d), 0.0f);
}

Vector4 SurfaceContextFaceNormal(const S_HEIGHTFIELD_CONTEXT& context) {
    const Vector4* t = context.triangle;
    return SurfaceNormalise3(Cross3V(t[1] - t[0], t[2] - t[0]));
}

// The normal needs no world position, so the triangle stays in block coordinates.
Vector4 SurfaceTriangleNormal(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, bool first) {
    S_TRIANGLE t;
    GetNeighbourhoodCellTriangle(context, a, b, first, &t);
    return WithW(t.plane.nd, 0.0f);
}

Vector4 GetDiagonalEdgeNormal(const S_HEIGHTFIELD_CONTEXT& context) {
    S_TRIANGLE cell[2];
    GetNeighbourhoodCellTriangles(context, 1, 1, cell);
    const Vector4 nP = WithW(cell[0].plane.nd, 0.0f), nQ = WithW(cell[1].plane.nd, 0.0f);
    // A split cell is cut from A to D, any other from C to B, so both the edge and the direction
    // across it change with the flag.
    if (context.splitFlag != 0) {
        return BlendEdgeNormals(nP, nQ, Vector4{-kHeightFieldDiagonal, 0, kHeightFieldDiagonal, 0},
                                GetNeighbourhoodEdgeDirection(context, 1, 1, 2, 2));
    }
    return BlendEdgeNormals(nP, nQ, Vector4{kHeightFieldDiagonal, 0, kHeightFieldDiagonal, 0},
                            GetNeighbourhoodEdgeDirection(context, 1, 2, 2, 1));
}

Vector4 GetColumnEdgeNormal(const S_HEIGHTFIELD_CONTEXT& context) {
    // Regions 1 and 3 touch the cell's far column, the other two its near one. The first triangle
    // of a cell holds its near column side and the second its far one under either split, so the
    // neighbour's flag is not needed here.
    const bool far = context.region == 1 || context.region == 3;
    const uint32_t k = far ? 2 : 1;
    const Vector4 nQ = far ? SurfaceTriangleNormal(context, 2, 1, true) : SurfaceTriangleNormal(context, 0, 1, false);
    return BlendEdgeNormals(SurfaceContextFaceNormal(context), nQ, Vector4{-1, 0, 0, 0},
                            GetNeighbourhoodEdgeDirection(context, k, 1, k, 2));
}

Vector4 GetRowEdgeNormal(const S_HEIGHTFIELD_CONTEXT& context) {
    const Vector4 nP = SurfaceContextFaceNormal(context);
    // Regions 1 and 2 measure their z offset from the cell's far row. The neighbour's
    // triangle on the shared side depends on how that cell is split.
    if (context.region == 1 || context.region == 2) {
        // Sample 9 is block position (1, 2), the cell beyond the far row. Its near row side A-B
        // belongs to the first triangle when unsplit and to the second when split.
        const bool split = (context.samples[9] & 0xFFu) != 0;
        return BlendEdgeNormals(nP, SurfaceTriangleNormal(context, 1, 2, !split), Vector4{0, 0, 1, 0},
                                GetNeighbourhoodEdgeDirection(context, 1, 2, 2, 2));
    }
    // Sample 1 is block position (1, 0), the cell before the near row. Here the shared side is
    // C-D, so the choice is reversed: the first triangle when split, the second when not.
    const bool split = (context.samples[1] & 0xFFu) != 0;
    return BlendEdgeNormals(nP, SurfaceTriangleNormal(context, 1, 0, split), Vector4{0, 0, 1, 0},
                            GetNeighbourhoodEdgeDirection(context, 1, 1, 2, 1));
}

void SurfaceWorldTriangle(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, bool first, S_TRIANGLE* out) {
    GetNeighbourhoodCellTriangle(context, a, b, first, out);
    TranslateTriangle(out, Vector4{context.originX, 0.0f, context.originZ, 0.0f});
}

}  // namespace

// Gathering and locating both read the field through this pointer. The context does not own the
// field, which must outlive it.
void InitHeightFieldContext(S_HEIGHTFIELD_CONTEXT* context, const CHeightField* heightField) {
    context->heightField = heightField;
    for (Vector4& v : context->triangle) v.w = 0.0f;
}

void GatherHeightFieldSamples(S_HEIGHTFIELD_CONTEXT* context, uint32_t column, uint32_t row) {
    const CHeightField& f = *context->heightField;
    const int64_t width = f.GetWidth(), height = f.GetHeight();
    const uint8_t* samples = f.GetImage() + kHeightFieldHeaderSize;
    uint32_t columns[4];
    for (int64_t a = 0; a < 4; ++a) {
        // Signed arithmetic lets column 0 step to -1 before clamping. Positions outside the grid
        // repeat the border sample: with a width of 4, column 3 reads columns 2, 3, 4 and 4.
        // Neighbour cells past the border therefore continue level at the border's height.
        const int64_t c = int64_t(column) - 1 + a;
        columns[a] = uint32_t(c < 0 ? 0 : (c > width ? width : c));
    }
    for (int64_t b = 0; b < 4; ++b) {
        int64_t r = int64_t(row) - 1 + b;
        r = r < 0 ? 0 : (r > height ? height : r);
        // A row holds width + 1 samples, because width counts cells and each cell needs a sample
        // on both sides. The product is formed in 64 bits so that it cannot wrap on a large grid.
        const uint8_t* line = samples + 4u * uint64_t(r) * uint64_t(width + 1);
        for (int a = 0; a < 4; ++a) context->samples[b * 4 + a] = ReadImageU32(line + 4u * columns[a]);
    }
}

void LocateHeightFieldCell(S_HEIGHTFIELD_CONTEXT* context, float x, float z) {
    const CHeightField& f = *context->heightField;
    const float s = f.GetCellSize();
    uint32_t c, r;
    float fx, fz;
    f.LocateLocal(x + f.GetShiftX(), z + f.GetShiftZ(), &c, &r, &fx, &fz);
    GatherHeightFieldSamples(context, c, r);
    context->column = c;
    context->row = r;
    context->cellSize = s;
    context->fx = fx;
    context->fz = fz;
    // Sample 5 is block position (1, 1), the located cell's own corner A. Its low byte holds the
    // split flag.
    context->splitFlag = context->samples[5] & 0xFFu;
    const S_HEIGHTFIELD_CELL_POINT at = ChooseCellRegion(context->splitFlag != 0, s, fx, fz);
    context->region = at.region;
    context->offsetX = at.offsetX;
    context->offsetZ = at.offsetZ;
    // The query point lies one cell plus fx into the block. With a cell size of 2, x = 7 and fx =
    // 1, the origin is 4 and the located cell starts at 4 + 2 = 6.
    context->originX = x - (fx + s);
    context->originZ = z - (fz + s);
    for (int i = 0; i < 3; ++i) {
        const uint32_t corner = kHeightFieldRegionCorners[at.region][i];
        const Vector4 block = GetNeighbourhoodVertex(*context, 1 + (corner & 1), 1 + (corner >> 1));
        context->triangle[i] = Vector4{block.x + context->originX, block.y, block.z + context->originZ, 0.0f};
    }
}

// Uses the located cell's four corners, whose heights already have the shift removed, so the
// result is a world height.
float GetContextHeight(const S_HEIGHTFIELD_CONTEXT& context) {
    float heights[4];
    for (uint32_t corner = 0; corner < 4; ++corner) {
        heights[corner] = SurfaceBlockHeight(context, context.samples[SurfaceCornerSample(1, 1, corner)]);
    }
    return InterpolateRegionHeight({context.region, context.offsetX, context.offsetZ}, context.cellSize, heights);
}

void GetContextNormal(const S_HEIGHTFIELD_CONTEXT& context, Vector4* out) {
    // Points within 5 percent of the cell size from a vertex or an edge get a blended normal, so
    // the normal can differ from the plane of the triangle found at the same point. With a cell
    // size of 2, e is 0.1 and far is 1.9, so fx = 0.05 and fz = 1.95 take vertex (1, 2). Vertices
    // must be tested first, since a point near one also passes an edge test.
    const float s = context.cellSize, e = 0.05f * s, far = s - e;
    const float fx = context.fx, fz = context.fz;
    Vector4 n;
    if (fx < e && fz < e) {
        n = GetVertexNormal(context, 1, 1);
    } else if (fx < e && fz > far) {
        n = GetVertexNormal(context, 1, 2);
    } else if (fx > far && fz < e) {
        n = GetVertexNormal(context, 2, 1);
    } else if (fx > far && fz > far) {
        n = GetVertexNormal(context, 2, 2);
    } else if (context.offsetX + context.offsetZ > far) {
        // The offsets are measured from the sides of the chosen triangle, so their sum reaches the
        // cell size on the diagonal.
        n = GetDiagonalEdgeNormal(context);
    } else if (context.offsetX < e) {
        n = GetColumnEdgeNormal(context);
    } else if (context.offsetZ >= e) {
        *out = SurfaceContextFaceNormal(context);  // already of unit length
        return;
    } else {
        n = GetRowEdgeNormal(context);
    }
    // Normalising clears w, so it is taken from the unnormalised vector.
    const Vector4 unit = SurfaceNormalise3(n);
    *out = Vector4{unit.x, unit.y, unit.z, n.w};
}

uint32_t GetNeighbourhoodSample(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b) {
    return context.samples[b * 4 + a];
}

Vector4 GetNeighbourhoodVertex(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b) {
    return Vector4{float(a) * context.cellSize, SurfaceBlockHeight(context, GetNeighbourhoodSample(context, a, b)),
                   float(b) * context.cellSize, 0.0f};
}

// Each cell is cut by its own flag, read from its corner A. Corners reach one sample further, so a
// and b may be at most 2.
void GetNeighbourhoodCellTriangle(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, bool first,
                                  S_TRIANGLE* out) {
    const bool split = (GetNeighbourhoodSample(context, a, b) & 0xFFu) != 0;
    const uint32_t region = split ? (first ? 2 : 3) : (first ? 0 : 1);
    for (int i = 0; i < 3; ++i) {
        const uint32_t corner = kHeightFieldRegionCorners[region][i];
        out->vertex[i] = GetNeighbourhoodVertex(context, a + (corner & 1), b + (corner >> 1));
    }
    // The plane is derived from the vertices, so this must follow the loop.
    UpdateTrianglePlane(out);
}

void GetNeighbourhoodCellTriangles(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, S_TRIANGLE out[2]) {
    GetNeighbourhoodCellTriangle(context, a, b, true, &out[0]);
    GetNeighbourhoodCellTriangle(context, a, b, false, &out[1]);
}

Vector4 GetNeighbourhoodEdgeDirection(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a1, uint32_t b1, uint32_t a2,
                                      uint32_t b2) {
    return SurfaceNormalise3(GetNeighbourhoodVertex(context, a2, b2) - GetNeighbourhoodVertex(context, a1, b1));
}

void GetNeighbourhoodTriangles(const S_HEIGHTFIELD_CONTEXT& context, S_TRIANGLE out[18]) {
    for (uint32_t b = 0; b < 3; ++b) {
        for (uint32_t a = 0; a < 3; ++a) {
            // Cells are stored row by row, two triangles each. The located cell (1, 1) lands at (1
            // * 3 + 1) * 2 = 8, so its triangles are entries 8 and 9.
            S_TRIANGLE* cell = out + (b * 3 + a) * 2;
            SurfaceWorldTriangle(context, a, b, true, &cell[0]);
            SurfaceWorldTriangle(context, a, b, false, &cell[1]);
        }
    }
}

namespace {

S_HEIGHTFIELD_CONTEXT LocatedHeightFieldContext(const CHeightField& heightField, float x, float z) {
    S_HEIGHTFIELD_CONTEXT context;
    InitHeightFieldContext(&context, &heightField);
    LocateHeightFieldCell(&context, x, z);
    return context;
}

// The context's vertices are already in world space, so no origin is added.
void SurfaceContextTriangle(const S_HEIGHTFIELD_CONTEXT& context, S_TRIANGLE* triangle) {
    for (int i = 0; i < 3; ++i) triangle->vertex[i] = context.triangle[i];
    UpdateTrianglePlane(triangle);
}

}  // namespace

float GetHeightFieldHeightAndNormal(const CHeightField& heightField, Vector4* normal, float x, float z) {
    const S_HEIGHTFIELD_CONTEXT context = LocatedHeightFieldContext(heightField, x, z);
    GetContextNormal(context, normal);
    return GetContextHeight(context);
}

float GetHeightFieldHeightAndTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z) {
    const S_HEIGHTFIELD_CONTEXT context = LocatedHeightFieldContext(heightField, x, z);
    SurfaceContextTriangle(context, triangle);
    return GetContextHeight(context);
}

void GetHeightFieldNormal(const CHeightField& heightField, Vector4* normal, float x, float z) {
    GetContextNormal(LocatedHeightFieldContext(heightField, x, z), normal);
}

void GetHeightFieldTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z) {
    SurfaceContextTriangle(LocatedHeightFieldContext(heightField, x, z), triangle);
}

void GetHeightFieldTrianglesAround(const CHeightField& heightField, S_TRIANGLE out[18], float x, float z) {
    GetNeighbourhoodTriangles(LocatedHeightFieldContext(heightField, x, z), out);
}

// The caller fills in x and z, and the other fields are written here from a single located
// context.
void QueryHeightField(const CHeightField& heightField, S_HEIGHTFIELD_QUERY* query) {
    const S_HEIGHTFIELD_CONTEXT context = LocatedHeightFieldContext(heightField, query->x, query->z);
    GetContextNormal(context, &query->normal);
    query->height = GetContextHeight(context);
    query->cellIndex = int32_t(heightField.GetCellIndex(context.column, context.row));
    query->region = context.region;
    query->splitFlag = context.splitFlag;
}

bool GetHeightFieldCellQuad(const CHeightField& heightField, S_HEIGHTFIELD_CELL* cell) {
    const uint64_t cells = uint64_t(heightField.GetWidth()) * heightField.GetHeight();
    // The cell count is a 64-bit product, so a large grid cannot wrap and reject valid indices. On
    // failure the record is left untouched.
    if (cell->cellIndex >= cells || cell->selector > 3) return false;
    uint32_t c, r;
    heightField.GetCellFromIndex(uint32_t(cell->cellIndex), &c, &r);
    const Vector4 shift{heightField.GetShiftX(), heightField.GetShiftY(), heightField.GetShiftZ(), 0.0f};
    const Vector4 a = heightField.GetVertex(c, r) - shift, b = heightField.GetVertex(c + 1, r) - shift;
    const Vector4 cc = heightField.GetVertex(c, r + 1) - shift, d = heightField.GetVertex(c + 1, r + 1) - shift;
    cell->corners[0] = a;
    cell->corners[1] = cc;
    cell->corners[2] = d;
    cell->corners[3] = b;
    // The indices refer to the stored corner order A, C, D, B. Selector 2, for example, takes 0,
    // 1, 2, which is A, C, D. Selectors 0 and 1 share the C-B diagonal, 2 and 3 share A-D. The
    // cell's split flag is not consulted, so the selector alone decides the triangle.
    static constexpr uint8_t kSelected[4][3] = {{0, 1, 3}, {3, 1, 2}, {0, 1, 2}, {0, 2, 3}};
    const uint8_t* k = kSelected[cell->selector];
    cell->normal = WithW(MakePlaneFromPoints(cell->corners[k[0]], cell->corners[k[1]], cell->corners[k[2]]).nd, 0.0f);
    return true;
}

bool SweepCapsuleHeightField(const CHeightField& heightField, float* t, Vector4* normal, const S_CAPSULE& capsule,
                             const Vector4& motion) {
    *t = 1.0f;
    const float length = Length3(motion);
    // Zero, NaN or infinite motion reports no hit, with t at 1 and the normal unwritten.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const Vector4 u{motion.x / length, motion.y / length, motion.z / length, 0.0f};
    S_TRIANGLE around[18];
    // The candidates are the 18 triangles around the capsule's centre at the start of the motion.
    GetHeightFieldTrianglesAround(heightField, around, capsule.centre.x, capsule.centre.z);
    const Vector4 back{-capsule.centre.x, -capsule.centre.y, -capsule.centre.z, 0.0f};
    S_CAPSULE start = capsule;
    // The sweep runs with the capsule at the origin and the triangles moved to match, which keeps
    // coordinates small far from the world origin. The centre's w is carried over unchanged.
    start.centre = Vector4{0.0f, 0.0f, 0.0f, capsule.centre.w};
    float best = 1.0f;
    bool hit = false;
    for (S_TRIANGLE& triangle : around) {
        TranslateTriangle(&triangle, back);
        // Skips triangles whose face the motion leaves or runs along. The negated form also skips
        // a NaN normal.
        if (!(Dot3V(triangle.plane.nd, u) <= -COLLISION_EPSILON)) continue;
        float time;
        Vector4 n;
        if (!AdvanceCapsuleTowardTriangle(start, motion, triangle, 5, COLLISION_EPSILON, false, &time, &n)) continue;
        // The strict comparison keeps the first of equal times, and a time of exactly 1 is no hit.
        // The contact normal is tested as well as the face normal, because the two can differ.
        if (time < best && Dot3V(u, n) < -COLLISION_EPSILON) {
            best = time;
            *normal = n;
            hit = true;
        }
    }
    *t = best;
    return hit;
}

bool SweepCapsuleHeightField(const S_HEIGHTFIELD_PLACEMENT& placement, float* t, Vector4* normal,
                             const S_CAPSULE& capsule, const Vector4& motion) {
    // Only the placement's field pointer is used. The capsule and motion pass through unchanged.
    return SweepCapsuleHeightField(*placement.heightField, t, normal, capsule, motion);
}

}  // namespace fzgl
