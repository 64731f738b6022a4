#pragma once
// The world map picture's geography, in pixels of the 3840 x 2160 map: the noises it
// is painted with, its places, roads and rivers as strokes, the coast, the lakes, the
// forests, and the peaks its mountains and hills are built from. The plan of the land
// (where the sea cuts in, where ranges rise and forests grow, where the rivers run) is
// laid round the places of the map's location table.
#include <cstdint>
#include <vector>

namespace datagen {

// Every place the map shows: the locations with an icon point.
struct WmSite {
    std::int32_t location;
    float x, y;
};
std::vector<WmSite> WmSites();

std::uint32_t WmHash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// The hash as 0..1.
float WmUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Gradient noise on a lattice of unit spacing, about 0 (-1..1).
float WmNoise(float x, float y, std::uint32_t seed);
// Octaves of it, each twice as fine and half as strong, about 0 (-1..1, mostly within a
// third of that).
float WmFbm(float x, float y, std::uint32_t seed, int octaves);
// 0 below edge0, 1 beyond edge1 (either way round), smooth between.
float WmSmooth(float edge0, float edge1, float x);

// A line segment whose half-width runs from ra at a to rb at b.
struct WmStroke {
    float ax, ay, bx, by, ra, rb;
};
// Lowers each cell of a gw x gh grid over the map to the distance from its middle to
// the nearest stroke's edge (negative inside it), for the strokes within `reach` of it.
void WmStampStrokes(std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, const std::vector<WmStroke>& strokes,
                    float reach);
// A gw x gh grid's value at map point (x, y), bilinear between the cells' middles.
float WmSampleGrid(const std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, float x, float y);

// The roads (`WorldMapRoads`) as strokes of one half-width, each bent a little to one side.
std::vector<WmStroke> WmRoadStrokes(const std::vector<WmSite>& sites, float halfWidth);
// The rivers from their springs through their lakes to the sea, widening as they go.
std::vector<WmStroke> WmRiverStrokes();

// How far inside the land a point is before the coast's own wandering (negative out at
// sea): the sea along the west, east and south edges, cut into the corners and into two
// bays; the land runs on past the top edge but for the north-west.
float WmCoastDistance(float x, float y);
// How far outside the lakes a point is (negative in one), before their shores wander.
float WmLakeDistance(float x, float y);
// 1 in the middle of a forest's ground, falling to 0 at its reach.
float WmForestReach(float x, float y);

// Mountains and hills as peaks: one in each cell of a grid where a range or a hill
// reaches, jittered, its height the reach there; a point takes the highest of the
// peaks' slopes over it, so ridges and saddles run between them.
struct WmPeak {
    float x, y, height, radius;
};
struct WmPeakGrid {
    float cell = 0.0f;
    std::uint32_t columns = 0, rows = 0;
    std::vector<WmPeak> peaks;       // one a cell; height 0 where none stands
    std::vector<std::uint8_t> close; // 1 where a peak stands within two cells
};
WmPeakGrid WmMakePeaks(float cell, std::uint32_t seed, bool hills);
// The highest slope over (x, y): a mountain falls away straight (a cone), a hill rounded.
float WmPeakHeight(const WmPeakGrid& grid, float x, float y, bool hills);

} // namespace datagen
