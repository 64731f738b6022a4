/*
 * Declares queries over 500-unit coarse cells, each of which covers two by two of the 250-unit
 * fine cells. The caller passes the grid, the area and a rule record into the queries, so cells
 * can be tested one by one, along a walk, or where two areas meet. Searches that can fail return a
 * bool and hand the cell or place back through an out pointer. IsBoxClear in FineCells.cpp uses
 * the cell test here as its first pass, before it looks at fine cells.
 */
#pragma once
// Whether a unit of a movement class may stand in or pass through a coarse cell of an
// area, the cell at which a route crosses into the next area, and the straight, L and
// staircase walks over coarse cells. Stateless apart from the caller's rule record.
#include "game/battle/ai/navigation/NavField.h"

#include <cstdint>

class CAlgNavGrid;

// All 32 bits set, the largest seed the type can hold. CrossingCellHash stops at 2999, so no hash
// result equals it.
inline constexpr std::uint32_t kNoCrossingSeed = 0xFFFFFFFFu;

// The crossing-cell hash, 0..2999, in unsigned 32-bit arithmetic.
std::uint32_t CrossingCellHash(std::uint32_t cx, std::uint32_t cz, std::uint32_t seed);

// cx and cz are coarse indices, not fine ones: position 1300 lies in coarse cell 2 and fine cell
// 5. IsBoxClear calls this for each coarse cell its box touches.
bool IsCellPassable(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules);
bool IsStepPassable(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t area, const SAlgCell& to,
                    const S_ALG_CELL_RULES& rules);
bool IsCoarseLineWalkable(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                          const S_ALG_CELL_RULES& rules);
// Takes positions in world units where the form above takes cell indices.
bool IsCoarseLineWalkableAt(const CAlgNavGrid& grid, const Vector4& a, const Vector4& b, std::uint32_t area,
                            const S_ALG_CELL_RULES& rules);
bool IsBlockedToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules);
bool BestNeighbourToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules, SAlgCell* out);

std::uint32_t SweepX(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules);
std::uint32_t SweepZ(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules);
std::uint32_t SweepXWithZRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t toZ,
                             std::uint32_t area, const S_ALG_CELL_RULES& rules);
// The two limits come in the opposite order to SweepXWithZRun, toZ before toX. Both are plain
// unsigned integers, so swapped arguments still compile.
std::uint32_t SweepZWithXRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t toX,
                             std::uint32_t area, const S_ALG_CELL_RULES& rules);
SAlgCell FindLCorner(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules);
bool IsStaircaseReachable(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                          const S_ALG_CELL_RULES& rules);
bool IsReachableVia(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& mid, const SAlgCell& to,
                    std::uint32_t area, const S_ALG_CELL_RULES& rules);
bool ChooseBorderCellBetween(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& from, const SAlgCell& to,
                             const S_ALG_CELL_RULES& rules, SAlgCell* out);

bool IsCrossingUsable(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t a, std::uint32_t b, std::uint32_t j,
                      const S_ALG_CELL_RULES& rules);
bool IsCrossingUsableAny(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t a, std::uint32_t b,
                         const S_ALG_CELL_RULES& rules);
// From the crossing cell (its area A) a neighbour in B; the cell and false for none.
bool FindCrossingNeighbour(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t b, const S_ALG_CELL_RULES& rules,
                           SAlgCell* out);
bool ChooseCrossingCell(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const SAlgCell& target,
                        const SAlgCell& other, std::uint32_t seed, const S_ALG_CELL_RULES& rules, SAlgCell* out);
// The rule record is not const here or in the next three functions, so it may come back changed.
// Pass a copy if the caller needs its own values afterwards.
bool ChooseCrossingCellToward(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const SAlgCell& target,
                              std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out);
SAlgCell FindCrossingAroundArea(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed, S_ALG_CELL_RULES& rules);
Vector4 FindCrossingAroundAreaPosition(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed,
                                       S_ALG_CELL_RULES& rules);
bool ChooseExitCrossing(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed, S_ALG_CELL_RULES& rules,
                        SAlgPlace* out);

// The area is a separate argument although the cell has an area field as well.
Vector4 CoarseCellToPosition(const SAlgCell& cell, std::uint32_t area);
Vector4 FineCellJitteredPosition(const SAlgCell& cell, std::uint32_t n);
