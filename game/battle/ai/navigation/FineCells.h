#pragma once
// The fine-cell (250-unit) blocking tests and the walks built on them near a unit:
// line walks over a band two cells wide that also report the highest ground crossed
// (for a flying height), sweeps, L corners, staircases and the windowed search for a
// middle cell. The rule record's maximum-height output is raised by every cell found
// open and put back as it was when a walk fails.
#include "game/battle/ai/navigation/NavField.h"

#include <cstdint>

class CAlgNavGrid;

bool IsFineCellBlocked(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                       const S_ALG_CELL_RULES& rules);
bool IsFineCellBlockedForPair(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t a,
                              std::uint32_t b, const S_ALG_CELL_RULES& rules);
bool IsFineSquareBlocked(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules, std::uint32_t r);
bool IsFineCellFree(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules);
bool IsFineCellBlockedAt(const CAlgNavGrid& grid, const SAlgPlace& place, const S_ALG_CELL_RULES& rules);
bool IsFinePositionStandable(const CAlgNavGrid& grid, const SAlgPlace& place, const S_ALG_CELL_RULES& rules);
bool IsFineCellFreeForPair(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t a, std::uint32_t b,
                           const S_ALG_CELL_RULES& rules);
bool IsFinePositionFreeForPair(const CAlgNavGrid& grid, const Vector4& position, std::uint32_t a, std::uint32_t b,
                               const S_ALG_CELL_RULES& rules);
bool IsFineCellOpen(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules);
bool AreCellsAdjacent(const SAlgCell& a, const SAlgCell& b, bool allowSame, bool allowDiagonal);
bool ArePositionsAdjacent(const Vector4& a, const Vector4& b, bool allowSame, bool allowDiagonal);
bool IsBoxClear(const CAlgNavGrid& grid, const SAlgPlace& place, float r, const S_ALG_CELL_RULES& rules);

// A and B fine cells; the pair forms take the two areas from A.area and B.area.
bool IsFineLineClear(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules);
bool IsFineLineClearForPair(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, const S_ALG_CELL_RULES& rules);
bool IsFineLineOpen(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules);

std::uint32_t FineSweepX(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules);
std::uint32_t FineSweepZ(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules);
std::uint32_t FineSweepXWithZRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t toZ,
                                 std::uint32_t area, const S_ALG_CELL_RULES& rules);
std::uint32_t FineSweepZWithXRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t toX,
                                 std::uint32_t area, const S_ALG_CELL_RULES& rules);
SAlgCell FindFineLCorner(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules);
SAlgCell FindFineLCornerForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                const S_ALG_CELL_RULES& rules);
bool IsFineBlockedToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules);
bool IsFineBlockedTowardForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                const S_ALG_CELL_RULES& rules);
bool IsFineStaircaseReachable(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                              const S_ALG_CELL_RULES& rules);
bool IsFineReachableVia(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& mid, const SAlgCell& to,
                        std::uint32_t area, const S_ALG_CELL_RULES& rules);
// The middle cell within 5 of the start through which the goal is reached by
// staircases, shortest first; the start and false when none.
bool FindFineViaCell(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& start, const SAlgCell& goal,
                     const S_ALG_CELL_RULES& rules, SAlgCell* out);
