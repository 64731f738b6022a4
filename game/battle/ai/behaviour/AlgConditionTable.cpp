#include "game/battle/ai/behaviour/AlgThinker.h"

namespace {

// Code 0 and the unassigned codes 12-15, 21-23 and 26-27.
bool AlgoConditionAlwaysTrue(const SAlgoConditionCall&, const std::uint8_t*, CAlgThinker*, const SAlgoConditionTable*) {
    return true;
}

// The codes whose tests are not in yet: a list gated on them never opens.
bool AlgoConditionNotYet(const SAlgoConditionCall&, const std::uint8_t*, CAlgThinker*, const SAlgoConditionTable*) {
    return false;
}

constexpr bool IsUnassignedCode(std::uint32_t code) {
    return code == 0 || (code >= 12 && code <= 15) || (code >= 21 && code <= 23) || code == 26 || code == 27;
}

constexpr SAlgoConditionTable BuildTable() {
    SAlgoConditionTable table{};
    for (std::uint32_t code = 0; code < kAlgoConditionCodes; ++code)
        table.entries[code] = IsUnassignedCode(code) ? &AlgoConditionAlwaysTrue : &AlgoConditionNotYet;
    return table;
}

} // namespace

constinit const SAlgoConditionTable AlgoConditionTable = BuildTable();
