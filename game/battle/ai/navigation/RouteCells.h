#pragma once
// One route cell at a time from the coarse cell a unit stands in towards its goal:
// across areas at crossing cells (through the path-search pool) or over the stage's
// connections, and the straight steps and detours near the goal on fine cells.
#include "game/battle/ai/navigation/NavField.h"

#include <cstdint>

class CAlgNavGrid;
class CAlgPathSearchPool;

// The next coarse cell (with its area) from `from` towards `to`; false with from's
// cell when there is no step (a stage connection to take reports through the rules'
// outputs and answers from with true).
bool NextRouteCell(CAlgPathSearchPool& pool, const CAlgNavGrid& grid, const SAlgCell& from, const Vector4& fromPos,
                   const SAlgCell& to, const Vector4& toPos, std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out);
bool PlanCoarseStraightStep(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                            const S_ALG_CELL_RULES& rules, SAlgCell* out);
bool PlanFineStraightStep(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                          const S_ALG_CELL_RULES& rules, SAlgCell* out);
bool PlanFineStraightStepForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                 const S_ALG_CELL_RULES& rules, SAlgCell* out);
bool FindFineDetour(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, const S_ALG_CELL_RULES& rules,
                    SAlgCell* out);
bool FindCrossingStepInto(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t next,
                          const S_ALG_CELL_RULES& rules, SAlgCell* out);
