/*
 * Fills and answers the AI's grid layers over the field. Build() resets them all and derives
 * heights and summaries from the field cells and the stage grids; after that the blocking calls
 * and SetObstacleHeight() change the stored cells. The density runs apart from this: StepDensity()
 * adds armies to m_densityNext and copies it to m_density at the end of a pass, so GetDensity()
 * does not see a pass in progress. Queries by position find the coarse or fine cell first and then
 * ask the query by cell.
 */
#include "game/battle/ai/navigation/NavGrid.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/navigation/NavField.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/AlgoFixData.h"

#include <cstring>

namespace {

// Cell (x, z) is bit z * width + x: in a 128-wide set, (3, 1) is bit 131, which is bit 3 of byte
// 16. The width has to match the array, since the bound test relies on it.
void WriteNavBit(std::uint8_t* bits, std::uint32_t width, std::uint32_t x, std::uint32_t z, bool on) {
    if (x >= width || z >= width) return;
    const std::uint32_t i = z * width + x;
    const auto mask = static_cast<std::uint8_t>(1u << (i & 7));
    bits[i >> 3] = static_cast<std::uint8_t>(on ? bits[i >> 3] | mask : bits[i >> 3] & ~mask);
}
std::uint8_t SplitOf(std::uint32_t cx, std::uint32_t cz) { return nav::Cell(cx, cz).SplitKind(); }

} // namespace

// The arrays have no initialisers of their own, so without these clears a query before Build()
// would read indeterminate bytes.
CAlgNavGrid::CAlgNavGrid() {
    std::memset(m_blocked, 0, sizeof m_blocked);
    std::memset(m_heights, 0, sizeof m_heights);
    std::memset(m_coarseSummary, 0, sizeof m_coarseSummary);
    std::memset(m_fineSummary, 0, sizeof m_fineSummary);
    ClearDensity();
}

// BuildObstacleHeights() clears m_blocked too, so cells blocked before Build() are open after it
// and have to be blocked again.
void CAlgNavGrid::Build() {
    ClearDensity();
    BuildObstacleHeights();
    BuildAreaSummaries();
}

void CAlgNavGrid::ClearDensity() {
    std::memset(m_density, 0, sizeof m_density);
    std::memset(m_densityNext, 0, sizeof m_densityNext);
}

void CAlgNavGrid::BuildObstacleHeights() {
    std::memset(m_blocked, 0, sizeof m_blocked);
    std::memset(m_heights, 0, sizeof m_heights);
    for (std::uint32_t cz = 0; cz < kCoarse; ++cz)
        for (std::uint32_t cx = 0; cx < kCoarse; ++cx) m_heights[cz * kCoarse + cx] = ComputeObstacleHeight(cx, cz);
}

// The height is the largest value among the coarse cell's four fine cells, or 0 for an excluded
// cell or an unsplit one whose fine cells are all linked. GetCellHeightOrTerrain() takes 0 as no
// stored height and asks the terrain instead.
std::uint16_t CAlgNavGrid::ComputeObstacleHeight(std::uint32_t cx, std::uint32_t cz) const {
    if (IsCellExcluded(cx, cz)) return 0;
    const std::uint8_t split = SplitOf(cx, cz);
    std::uint32_t fx[4], fz[4];
    std::uint32_t h = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks the column and bit 1 the row: coarse cell (10, 4) gives fine cells (20,
        // 8), (21, 8), (20, 9) and (21, 9).
        fx[i] = 2 * cx + (i & 1);
        fz[i] = 2 * cz + (i >> 1);
        const std::uint32_t v = split == 5 ? 0 : GetAreaCellValueAt(fx[i], fz[i]);
        if (v > h) h = v;
    }
    // Split kinds other than 0 and 5 keep their height without a link test. For kind 5 the values
    // were taken as 0, so its result is 0 whichever way the loop below ends.
    if (split != 0 && split != 5) return static_cast<std::uint16_t>(h);
    for (std::uint32_t a = 0; a < 4; ++a)
        for (std::uint32_t b = 0; b < 4; ++b)
            if (a != b && !AreAreaCellsLinkedAt(fx[a], fz[a], fx[b], fz[b])) return static_cast<std::uint16_t>(h);
    return 0;
}

void CAlgNavGrid::BuildAreaSummaries() {
    std::memset(m_coarseSummary, 0, sizeof m_coarseSummary);
    std::memset(m_fineSummary, 0, sizeof m_fineSummary);
    const StageAreaGrids* stage = GetStageAreaGrids();
    if (stage == nullptr) return;
    // The cells whose squares never count, looked up once: the fine pass asks nine
    // squares of every one of its 65536 cells.
    static_assert(StageAreaGrids::kSquares == 5 * kCoarse);
    std::uint8_t decided[kCoarse * kCoarse];
    for (std::uint32_t cz = 0; cz < kCoarse; ++cz)
        for (std::uint32_t cx = 0; cx < kCoarse; ++cx) decided[cz * kCoarse + cx] = SplitOf(cx, cz) == 5 ? 1 : 0;
    auto square = [stage](std::uint32_t sx, std::uint32_t sz) {
        const std::uint32_t i = sz * StageAreaGrids::kSquares + sx;
        return sx < StageAreaGrids::kSquares && sz < StageAreaGrids::kSquares && ((stage->blockBits[i >> 3] >> (i & 7)) & 1) != 0;
    };
    for (std::uint32_t cz = 0; cz < kCoarse; ++cz) {
        for (std::uint32_t cx = 0; cx < kCoarse; ++cx) {
            if (decided[cz * kCoarse + cx] != 0 || IsCellExcluded(cx, cz)) continue;
            std::uint32_t count = 0;
            for (std::uint32_t j = 0; j < 5; ++j)
                for (std::uint32_t i = 0; i < 5; ++i) count += square(5 * cx + i, 5 * cz + j) ? 1 : 0;
            // A coarse cell covers 5 by 5 squares and needs 3 of the 25 set, so one or two lone
            // squares do not flag it.
            if (count >= 3) SetBit128(m_coarseSummary, cx, cz);
        }
    }
    for (std::uint32_t z = 0; z < kFine; ++z) {
        for (std::uint32_t x = 0; x < kFine; ++x) {
            // A fine cell is 2.5 squares wide, so its first square is rounded down and three are
            // looked at: x = 3 starts at 7.5 and takes 7, 8 and 9, and x = 255 takes 637 to 639.
            // One set square is enough here.
            const std::uint32_t sx0 = x * 250 / 100;
            const std::uint32_t sz0 = z * 250 / 100;
            bool flagged = false;
            for (std::uint32_t j = 0; j < 3 && !flagged; ++j) {
                for (std::uint32_t i = 0; i < 3 && !flagged; ++i) {
                    const std::uint32_t sx = sx0 + i, sz = sz0 + j;
                    if (sx >= StageAreaGrids::kSquares || sz >= StageAreaGrids::kSquares) continue;
                    if (decided[(sz / 5) * kCoarse + sx / 5] != 0) continue;
                    flagged = square(sx, sz);
                }
            }
            if (flagged) SetBit256(m_fineSummary, x, z);
        }
    }
}

void CAlgNavGrid::BlockCell(std::uint32_t x, std::uint32_t z) { SetBit256(m_blocked, x, z); }
void CAlgNavGrid::UnblockCell(std::uint32_t x, std::uint32_t z) { ClearBit256(m_blocked, x, z); }

// Blocks a square of side 2r + 1, clipped to the field. The bounds are signed 64-bit so that x - r
// can go below 0 instead of wrapping: x = 1 with r = 3 gives -2 to 4 and blocks columns 0 to 4.
void CAlgNavGrid::BlockSquare(std::uint32_t x, std::uint32_t z, std::uint32_t r) {
    const std::int64_t x0 = static_cast<std::int64_t>(x) - r, x1 = static_cast<std::int64_t>(x) + r;
    const std::int64_t z0 = static_cast<std::int64_t>(z) - r, z1 = static_cast<std::int64_t>(z) + r;
    for (std::int64_t j = z0 < 0 ? 0 : z0; j <= z1 && j < kFine; ++j)
        for (std::int64_t i = x0 < 0 ? 0 : x0; i <= x1 && i < kFine; ++i)
            SetBit256(m_blocked, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}


bool CAlgNavGrid::IsCoarseCellBlockedAt(const Vector4& position) const {
    const SFieldCellPos c = nav::CoarseCellOf(position);
    return IsCoarseCellBlocked(c.x, c.z);
}

void CAlgNavGrid::SetBit128(std::uint8_t* bits, std::uint32_t x, std::uint32_t z) { WriteNavBit(bits, kCoarse, x, z, true); }
void CAlgNavGrid::ClearBit128(std::uint8_t* bits, std::uint32_t x, std::uint32_t z) { WriteNavBit(bits, kCoarse, x, z, false); }
void CAlgNavGrid::SetBit256(std::uint8_t* bits, std::uint32_t x, std::uint32_t z) { WriteNavBit(bits, kFine, x, z, true); }
void CAlgNavGrid::ClearBit256(std::uint8_t* bits, std::uint32_t x, std::uint32_t z) { WriteNavBit(bits, kFine, x, z, false); }

bool CAlgNavGrid::IsObstacleAboveAt(const Vector4& position, std::uint32_t limit) const {
    const SFieldCellPos c = nav::CoarseCellOf(position);
    return IsObstacleAbove(c.x, c.z, limit);
}

void CAlgNavGrid::SetObstacleHeight(std::uint32_t cx, std::uint32_t cz, std::uint16_t height) {
    if (cx < kCoarse && cz < kCoarse) m_heights[cz * kCoarse + cx] = height;
}

std::uint32_t CAlgNavGrid::GetCellHeightOrTerrain(std::uint32_t cx, std::uint32_t cz) const {
    const std::uint16_t h = GetObstacleHeight(cx, cz);
    if (h != 0) return h;
    const Vector4 centre = {static_cast<float>(cx * 500 + 250), 0.0f, static_cast<float>(cz * 500 + 250), 1.0f};
    return static_cast<std::uint32_t>(GetTerrainHeight(centre));
}

std::uint32_t CAlgNavGrid::GetFineGroundValue(std::uint32_t x, std::uint32_t z) {
    if (SplitOf(x / 2, z / 2) == 5) return 0;
    return GetAreaCellValueAt(x, z);
}

// A ground value of 0 falls back to the terrain under the fine cell's centre, which for column 7
// lies at 1875. kNoGround is not 0 and would be passed on as it is.
std::uint32_t CAlgNavGrid::GetFineHeight(std::uint32_t x, std::uint32_t z) {
    const std::uint32_t v = GetFineGroundValue(x, z);
    if (v != 0) return v;
    const Vector4 centre = {static_cast<float>(x * 250 + 125), 0.0f, static_cast<float>(z * 250 + 125), 1.0f};
    return static_cast<std::uint32_t>(GetTerrainHeight(centre));
}

// A cliff cell stands above the limit and has a side neighbour at or above the limit that does not
// link to it. With limit 100, a cell at 150 beside an unlinked one at 100 is a cliff; a neighbour
// at 99 or without ground does not count.
bool CAlgNavGrid::IsCliffCell(std::uint32_t x, std::uint32_t z, std::uint32_t limit) {
    if (SplitOf(x / 2, z / 2) == 5 || GetAreaCellValueAt(x, z) <= limit) return false;
    static constexpr std::int32_t kSides[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    for (const auto& s : kSides) {
        const std::int64_t nx = static_cast<std::int64_t>(x) + s[0];
        const std::int64_t nz = static_cast<std::int64_t>(z) + s[1];
        if (!nav::InFine(nx, nz)) continue;
        const auto ux = static_cast<std::uint32_t>(nx), uz = static_cast<std::uint32_t>(nz);
        const std::uint32_t v = GetAreaCellValueAt(ux, uz);
        if (v != nav::kNoGround && v >= limit && !AreAreaCellsLinkedAt(ux, uz, x, z)) return true;
    }
    return false;
}

// With battle flag 50 set, this follows the cell's second area to the cell at that area's centre
// and tests whether the second area found there is of kind 5. A missing area at either step means
// not excluded.
bool CAlgNavGrid::IsCellExcluded(std::uint32_t cx, std::uint32_t cz) {
    if (!nav::IsBattleFlag(50)) return false;
    const S_BATTLE_AREA* second = nav::Area(nav::Cell(cx, cz).AreaB());
    if (second == nullptr) return false;
    const SFieldCellPos c = nav::CoarseCellOf(second->centre);
    const S_BATTLE_AREA* far = nav::Area(nav::Cell(c.x, c.z).AreaB());
    return far != nullptr && nav::AreaKind(*far) == 5;
}

bool CAlgNavGrid::IsCoarseFlaggedAt(const Vector4& position) const {
    const SFieldCellPos c = nav::CoarseCellOf(position);
    return IsCoarseFlagged(c.x, c.z);
}
bool CAlgNavGrid::IsFineFlaggedAt(const Vector4& position) const {
    const SFieldCellPos c = nav::FineCellOf(position);
    return IsFineFlagged(c.x, c.z);
}

// There is no bound test here, so the caller must keep x and z below 256, as StepDensity() does
// with InFine().
void CAlgNavGrid::AddDensity(std::uint32_t x, std::uint32_t z, std::int32_t amount) {
    // A weight byte below -1 gives a negative weight: the sum is held to 0..255 rather
    // than wrapping a byte below 0 round to the top.
    const std::int32_t sum = m_densityNext[x][z] + amount;
    m_densityNext[x][z] = static_cast<std::uint8_t>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
}

// Skipped slots do not use up the budget of 15, so one call can run over many of them, and a pass
// over the 536 slots takes at most 36 calls.
void CAlgNavGrid::StepDensity(const CAlgManager& ai) {
    const CBattle* battle = CBattle::GetInstance();
    std::uint32_t counted = 0;
    std::uint32_t slot = m_densityCursor < kArmies ? m_densityCursor : 0;
    for (; slot < kArmies && counted < kArmiesPerStep; ++slot) {
        const CAlgArmy* army = ai.GetArmy(slot);
        const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
        if (army == nullptr || unit == nullptr || (army->GetFlags() & 1u) == 0 || (army->GetFlags() & 4u) != 0 ||
            army->m_algoRecord == nullptr)
            continue;
        const SFieldCellPos c = nav::FineCellOf(unit->GetPosition());
        if (!nav::InFine(c.x, c.z)) continue;
        ++counted;
        // The army's own cell gets w and each open side cell s, half of it but at least 1:
        // priority 5 gives 6 and 3, priority 0 gives 1 and 1.
        const std::int32_t w = army->m_algoRecord->GetAttackPriority() + 1;
        const std::int32_t s = w < 2 ? 1 : w / 2;
        AddDensity(c.x, c.z, w);
        std::uint8_t open[4];
        GetAreaPassFlags(c.x, c.z, open);
        static constexpr std::int32_t kSpread[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
        // open[i] is taken for the side kSpread[i], so the order of that table has to match the
        // flags GetAreaPassFlags() writes.
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::int64_t nx = static_cast<std::int64_t>(c.x) + kSpread[i][0];
            const std::int64_t nz = static_cast<std::int64_t>(c.z) + kSpread[i][1];
            if (open[i] != 0 && nav::InFine(nx, nz))
                AddDensity(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(nz), s);
        }
    }
    m_densityCursor = slot;
    if (m_densityCursor >= kArmies) {
        m_densityCursor = 0;
        std::memcpy(m_density, m_densityNext, sizeof m_density);
        std::memset(m_densityNext, 0, sizeof m_densityNext);
    }
}

std::uint8_t CAlgNavGrid::GetDensity(std::uint32_t x, std::uint32_t z) const {
    return x < kFine && z < kFine ? m_density[x][z] : 0;
}

std::uint8_t CAlgNavGrid::GetDensityAt(const Vector4& position) const {
    const SFieldCellPos c = nav::FineCellOf(position);
    return GetDensity(c.x, c.z);
}
