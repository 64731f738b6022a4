#pragma once
// Vertex layouts and mesh writers of the debug figures. The writers are plain functions
// over caller memory so a mesh can be built into a stream lock or a scratch block alike.
// Every triangle winds so that (b - a) x (c - a) points out of the solid.
#include <cstdint>

namespace fzgl {

struct S_FIGURE_VERTEX { // 28 bytes: lit colour
    float position[3];
    float normal[3];
    std::uint32_t color;
};
struct S_FIGURE_TEX_VERTEX { // 36 bytes: lit colour with a texture coordinate
    float position[3];
    float normal[3];
    std::uint32_t color;
    float uv[2];
};
static_assert(sizeof(S_FIGURE_VERTEX) == 28 && sizeof(S_FIGURE_TEX_VERTEX) == 36);

// Counts after clamping (segments/slices >= 3, rings >= 1, stacks >= 2).
constexpr std::uint32_t kFigureBoxVertices = 36;
constexpr std::uint32_t kFigurePlaneVertices = 6;
std::uint32_t FigureCylinderVertexCount(std::uint32_t segments, std::uint32_t rings);
std::uint32_t FigureCylinderIndexCount(std::uint32_t segments, std::uint32_t rings);
std::uint32_t FigureSphereVertexCount(std::uint32_t slices, std::uint32_t stacks);
std::uint32_t FigureSphereIndexCount(std::uint32_t slices, std::uint32_t stacks);
std::uint32_t FigureHemisphereVertexCount(std::uint32_t slices, std::uint32_t stacks);
std::uint32_t FigureHemisphereIndexCount(std::uint32_t slices, std::uint32_t stacks);
std::uint32_t FigureSpotVertexCount(std::uint32_t slices, std::uint32_t segments);
std::uint32_t FigureSpotIndexCount(std::uint32_t slices, std::uint32_t segments);

// Writers take counts already clamped.
void WriteFigureBox(S_FIGURE_VERTEX* out, float sx, float sy, float sz, std::uint32_t color);
void WriteFigurePlane(S_FIGURE_TEX_VERTEX* out, float width, float height, std::uint32_t color);
void WriteFigureCylinder(S_FIGURE_VERTEX* vertices, std::uint32_t* indices, float radius, float height,
                         std::uint32_t segments, std::uint32_t rings, std::uint32_t color);
// A sphere, or its upper half open below when `hemisphere` is set.
void WriteFigureSphere(S_FIGURE_VERTEX* vertices, std::uint32_t* indices, float radius, std::uint32_t slices,
                       std::uint32_t stacks, bool hemisphere, std::uint32_t color);
// A cone with its apex at the origin opening along -Y, closed by a flat base.
void WriteFigureSpot(S_FIGURE_VERTEX* vertices, std::uint32_t* indices, float radius, float length,
                     std::uint32_t slices, std::uint32_t segments, std::uint32_t color);

// The 36 box indices 0..35, the eight box corners as points (w 1), and index ranges.
void WriteFigureBoxIndices(std::uint32_t* out);
void WriteFigureBoxCorners(float* out, float sx, float sy, float sz);
void FigureIndexRange16(const std::uint16_t* indices, std::uint32_t count, std::uint32_t* low, std::uint32_t* high);
void FigureIndexRange32(const std::uint32_t* indices, std::uint32_t count, std::uint32_t* low, std::uint32_t* high);

} // namespace fzgl
