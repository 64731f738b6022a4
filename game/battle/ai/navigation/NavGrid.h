#pragma once
// The AI's own layers over the battle field: blocked fine cells that gimmicks switch,
// the obstacle height of each coarse cell that is not flat and open, two summaries of
// the stage's area bits, and the crowd density of fine cells, rebuilt fifteen armies
// per AI update into a second grid and published whole when a pass ends.
//
// Bits and heights are z-major (cz * width + cx); the density grids are x-major
// (cx * 256 + cz). The density grids and the cursor are written only on the AI worker.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CAlgManager;

class CAlgNavGrid {
public:
    static constexpr std::uint32_t kCoarse = 128;
    static constexpr std::uint32_t kFine = 256;
    static constexpr std::uint32_t kArmies = 536;
    static constexpr std::uint32_t kArmiesPerStep = 15;

    CAlgNavGrid();

    // Every layer afresh for the battle's stage; the density cursor stays.
    void Build();
    void BuildObstacleHeights();
    void BuildAreaSummaries();
    void ClearDensity();

    // Cells outside 0-255 are ignored.
    void BlockCell(std::uint32_t x, std::uint32_t z);
    void UnblockCell(std::uint32_t x, std::uint32_t z);
    void BlockSquare(std::uint32_t x, std::uint32_t z, std::uint32_t r);
    // Asked cell after cell by every walk and crossing search: kept inline.
    bool IsFineBlocked(std::uint32_t x, std::uint32_t z) const { return TestBit(m_blocked, kFine, x, z); }
    bool IsCoarseCellBlocked(std::uint32_t cx, std::uint32_t cz) const {
        if (cx >= kCoarse || cz >= kCoarse) return false;
        return IsFineBlocked(2 * cx, 2 * cz) || IsFineBlocked(2 * cx + 1, 2 * cz) || IsFineBlocked(2 * cx, 2 * cz + 1) ||
               IsFineBlocked(2 * cx + 1, 2 * cz + 1);
    }
    bool IsCoarseCellBlockedAt(const Vector4& position) const;
    // The raw bit operations of a 128-wide and a 256-wide set (cells outside ignored).
    static void SetBit128(std::uint8_t* bits, std::uint32_t x, std::uint32_t z);
    static void ClearBit128(std::uint8_t* bits, std::uint32_t x, std::uint32_t z);
    static void SetBit256(std::uint8_t* bits, std::uint32_t x, std::uint32_t z);
    static void ClearBit256(std::uint8_t* bits, std::uint32_t x, std::uint32_t z);

    std::uint16_t GetObstacleHeight(std::uint32_t cx, std::uint32_t cz) const {
        return cx < kCoarse && cz < kCoarse ? m_heights[cz * kCoarse + cx] : 0;
    }
    bool IsObstacleAbove(std::uint32_t cx, std::uint32_t cz, std::uint32_t limit) const {
        return GetObstacleHeight(cx, cz) > limit;
    }
    bool IsObstacleAboveAt(const Vector4& position, std::uint32_t limit) const;
    void SetObstacleHeight(std::uint32_t cx, std::uint32_t cz, std::uint16_t height);
    void ClearObstacleHeight(std::uint32_t cx, std::uint32_t cz) { SetObstacleHeight(cx, cz, 0); }
    std::uint32_t GetCellHeightOrTerrain(std::uint32_t cx, std::uint32_t cz) const;
    static std::uint32_t GetFineGroundValue(std::uint32_t x, std::uint32_t z);
    static std::uint32_t GetFineHeight(std::uint32_t x, std::uint32_t z);
    static bool IsCliffCell(std::uint32_t x, std::uint32_t z, std::uint32_t limit);
    static bool IsCellExcluded(std::uint32_t cx, std::uint32_t cz);

    bool IsCoarseFlagged(std::uint32_t cx, std::uint32_t cz) const { return TestBit(m_coarseSummary, kCoarse, cx, cz); }
    bool IsCoarseFlaggedAt(const Vector4& position) const;
    bool IsFineFlagged(std::uint32_t x, std::uint32_t z) const { return TestBit(m_fineSummary, kFine, x, z); }
    bool IsFineFlaggedAt(const Vector4& position) const;
    const std::uint8_t* GetCoarseSummary() const { return m_coarseSummary; }
    // The summaries' storage for the raw bit operations.
    std::uint8_t* GetCoarseSummaryBits() { return m_coarseSummary; }
    std::uint8_t* GetFineSummaryBits() { return m_fineSummary; }

    // One step of the density pass over the manager's armies.
    void StepDensity(const CAlgManager& ai);
    std::uint8_t GetDensity(std::uint32_t x, std::uint32_t z) const;
    std::uint8_t GetDensityAt(const Vector4& position) const;
    const std::uint8_t* GetDensityGrid() const { return &m_density[0][0]; }
    std::uint32_t GetDensityCursor() const { return m_densityCursor; }

private:
    static bool TestBit(const std::uint8_t* bits, std::uint32_t width, std::uint32_t x, std::uint32_t z) {
        if (x >= width || z >= width) return false;
        const std::uint32_t i = z * width + x;
        return (bits[i >> 3] & (1u << (i & 7))) != 0;
    }
    std::uint16_t ComputeObstacleHeight(std::uint32_t cx, std::uint32_t cz) const;
    void AddDensity(std::uint32_t x, std::uint32_t z, std::int32_t amount);

    std::uint8_t m_blocked[kFine * kFine / 8];
    std::uint16_t m_heights[kCoarse * kCoarse];
    std::uint8_t m_coarseSummary[kCoarse * kCoarse / 8];
    std::uint8_t m_fineSummary[kFine * kFine / 8];
    std::uint8_t m_density[kFine][kFine];
    std::uint8_t m_densityNext[kFine][kFine];
    std::uint32_t m_densityCursor = 0;
};
