#pragma once
// 2D drawing laid out on the 1920 x 1080 virtual screen, recorded into the graphics
// device in pixels of the chosen resolution. Quads land on whole pixels so that UI
// sprites stay crisp at every resolution; drawing into a work texture of another
// size keeps its coordinates, so the same primitives draw into it pixel by pixel.
// Triangles and lines scale without either rule. Depth is clamped to 0 .. 0.9999.
// Without a graphics device every call records nothing.
#include <cstdint>

constexpr float kVirtualScreenWidth = 1920.0f;
constexpr float kVirtualScreenHeight = 1080.0f;

// Corners, texture coordinates and colours in the order top-left, top-right,
// bottom-left, bottom-right; corners and texture coordinates as (x, y) pairs.
void DrawQuad2D(const float corners[8], const float texCoords[8], const std::uint32_t colours[4], float depth);
void DrawQuad2DOneColour(const float corners[8], const float texCoords[8], std::uint32_t colour, float depth);
void DrawQuad2DInt(const std::int32_t corners[8], const float texCoords[8], const std::uint32_t colours[4],
                   float depth);
// {left, top, right, bottom} and its texture rectangle {uLeft, vTop, uRight, vBottom}.
void DrawRect2D(const float rect[4], const float texRect[4], std::uint32_t colour, float depth);
void DrawRect2DInt(const std::int32_t rect[4], const float texRect[4], std::uint32_t colour, float depth);

void DrawTriangle2D(const float corners[6], const float texCoords[6], const std::uint32_t colours[3], float depth);
void DrawTriangle2DOneColour(const float corners[6], const float texCoords[6], std::uint32_t colour, float depth);
void DrawTriangle2DInt(const std::int32_t corners[6], const float texCoords[6], const std::uint32_t colours[3],
                       float depth);
void DrawTriangle2DIntOneColour(const std::int32_t corners[6], const float texCoords[6], std::uint32_t colour,
                                float depth);
void DrawLine2D(float x0, float y0, float x1, float y1, std::uint32_t colour, float depth);

// {x, y, width, height} of the virtual screen; scaled also while drawing off-screen,
// and kept inside the resolution.
void SetScissor2D(const std::int32_t rect[4]);

// True when the current target set has no colour target 0 or one whose size is not
// the resolution's (no device counts as off-screen).
bool IsOffscreenTarget();
