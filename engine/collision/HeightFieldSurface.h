#pragma once
// Heightfield surface queries in world space (all three shifts applied): height and
// smoothed normal under a point, the triangles around it, one cell's quad and the
// capsule sweep. Each query copies the 4 x 4 samples around the located cell once.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class CHeightField;
struct S_HEIGHTFIELD_PLACEMENT;

struct alignas(16) S_HEIGHTFIELD_CONTEXT {
    // Columns c-1 .. c+2, rows r-1 .. r+2 (clamped to the grid), row by row.
    uint32_t samples[16];
    Vector4 triangle[3];  // world triangle of the region holding the point
    float originX, originZ;  // world x, z of block sample (0, 0)
    float fx, fz;            // the point's offset into its cell
    float offsetX, offsetZ;  // offsets from the region's first vertex
    float cellSize;
    uint32_t column, row;
    const CHeightField* heightField;
    uint32_t region;
    uint32_t splitFlag;
};

struct alignas(16) S_HEIGHTFIELD_QUERY {
    Vector4 normal;  // out
    float x, z;      // in
    float height;    // out
    int32_t cellIndex;
    uint32_t region;
    uint32_t splitFlag;
};

struct alignas(16) S_HEIGHTFIELD_CELL {
    Vector4 corners[4];  // out: A, C, D, B (world, w 1)
    Vector4 normal;      // out
    uint64_t cellIndex;  // in: row * width + column
    uint64_t selector;   // in: 0 (A, C, B), 1 (B, C, D), 2 (A, C, D), 3 (A, D, B)
};

void InitHeightFieldContext(S_HEIGHTFIELD_CONTEXT* context, const CHeightField* heightField);
void GatherHeightFieldSamples(S_HEIGHTFIELD_CONTEXT* context, uint32_t column, uint32_t row);
void LocateHeightFieldCell(S_HEIGHTFIELD_CONTEXT* context, float x, float z);
float GetContextHeight(const S_HEIGHTFIELD_CONTEXT& context);
void GetContextNormal(const S_HEIGHTFIELD_CONTEXT& context, Vector4* out);
// Cells (c-1 .. c+1) x (r-1 .. r+1) row by row, first triangle then second.
void GetNeighbourhoodTriangles(const S_HEIGHTFIELD_CONTEXT& context, S_TRIANGLE out[18]);

// Block operations (block frame: column a, row b at a * s, b * s; world heights).
uint32_t GetNeighbourhoodSample(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b);
Vector4 GetNeighbourhoodVertex(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b);
void GetNeighbourhoodCellTriangle(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, bool first,
                                  S_TRIANGLE* out);
void GetNeighbourhoodCellTriangles(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a, uint32_t b, S_TRIANGLE out[2]);
Vector4 GetNeighbourhoodEdgeDirection(const S_HEIGHTFIELD_CONTEXT& context, uint32_t a1, uint32_t b1, uint32_t a2,
                                      uint32_t b2);

float GetHeightFieldHeightAndNormal(const CHeightField& heightField, Vector4* normal, float x, float z);
float GetHeightFieldHeightAndTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z);
void GetHeightFieldNormal(const CHeightField& heightField, Vector4* normal, float x, float z);
void GetHeightFieldTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z);
void GetHeightFieldTrianglesAround(const CHeightField& heightField, S_TRIANGLE out[18], float x, float z);
void QueryHeightField(const CHeightField& heightField, S_HEIGHTFIELD_QUERY* query);
// False (outputs untouched) for a cell index beyond the grid or a selector above 3.
bool GetHeightFieldCellQuad(const CHeightField& heightField, S_HEIGHTFIELD_CELL* cell);

// First time of contact of the capsule moving by motion with the 18 triangles around its
// start; t 1 and the normal untouched when nothing is hit or the motion is zero.
bool SweepCapsuleHeightField(const CHeightField& heightField, float* t, Vector4* normal, const S_CAPSULE& capsule,
                             const Vector4& motion);
bool SweepCapsuleHeightField(const S_HEIGHTFIELD_PLACEMENT& placement, float* t, Vector4* normal,
                             const S_CAPSULE& capsule, const Vector4& motion);

}  // namespace fzgl
