#pragma once
// The stage's walls: straight segments on the 500-unit cell grid of the area data, the
// borders between open and closed cells and the diagonals of half-closed ones, built
// once per load. Spheres (actors, cameras) are moved along them, sliding; rays are cast
// against them. Each cell chains its own segments so a sweep tests only the cells its
// path passes.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CStageAreaData;

struct SStageWall {
    float x0, z0, x1, z1;
    std::int32_t type;
    std::uint32_t next;
    std::int32_t index;
    std::int32_t mask;
};

class CStageWalls {
public:
    static constexpr std::uint32_t kMaxWalls = 6144;
    static constexpr std::uint32_t kNone = 6145;
    static constexpr std::uint32_t kCells = 128;
    static constexpr std::uint32_t kMarkBytes = kCells * kCells / 8;
    // Walls of this layer stop movers from both sides.
    static constexpr std::int32_t kBothSidesMask = 16;

    CStageWalls() { Reset(); }
    // Every cell head none, no wall.
    void Reset();
    void BuildWalls(const CStageAreaData& area);
    // Appended at the end of the cell's chain; kNone when the table is full or the cell
    // lies outside the grid.
    std::uint32_t AddWall(std::uint32_t column, std::uint32_t row, std::int32_t type, std::int32_t mask);
    std::uint32_t GetCount() const { return m_count; }
    const SStageWall& GetWall(std::uint32_t i) const { return m_walls[i]; }
    std::uint32_t GetCellHead(std::uint32_t column, std::uint32_t row) const { return m_heads[row * kCells + column]; }
    static Vector4 GetWallNormal(std::int32_t type);
    static bool IsBehindWall(std::int32_t type, float dx, float dz);

    // A sphere moved from `from` to `to` sliding along the walls of `mask`: up to two
    // sweeps, the second from `from` to the first result. wallType/wallMask of the last
    // contact (8 and 0 without). With `adjust`, a result on a closed area kind goes back
    // to `from`. `marks`: 2048 bytes of cell marks; null gives each sweep marks of its own on
    // its stack, so the step and the AI worker may sweep at once.
    bool MoveSphere(const Vector4& from, const Vector4& to, float radius, Vector4* position, Vector4* normal,
                    std::int32_t* wallType, std::int32_t* wallMask, std::int32_t mask, bool adjust,
                    std::uint8_t* marks) const;
    bool SweepSphere(const Vector4& from, const Vector4& to, float radius, Vector4* position, Vector4* normal,
                     std::int32_t* wallIndex, std::int32_t mask, std::uint8_t* marks) const;
    // The nearest wall of `mask` that the segment crosses; `tolerance` widens the
    // crossing parameters' range.
    bool RaycastWalls(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, std::int32_t* wallType,
                      std::int32_t mask, float tolerance) const;

    // The area data whose kinds the adjusted moves read (set by the area data).
    void SetArea(const CStageAreaData* area) { m_area = area; }

private:
    void AddCellWalls(std::uint32_t column, std::uint32_t row, std::uint32_t code, std::uint32_t right,
                      std::uint32_t left, std::uint32_t below, std::uint32_t above, std::int32_t mask);

    SStageWall m_walls[kMaxWalls];
    std::uint32_t m_heads[kCells * kCells];
    std::uint32_t m_count = 0;
    const CStageAreaData* m_area = nullptr;
};
