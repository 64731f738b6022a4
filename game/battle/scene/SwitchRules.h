#pragma once
// Switch rules: a personal record's two condition slots over the live state of one
// unit, each a code of the 26 predicates with two operands, joined by the record's
// combine mode.
#include <cstdint>

class CArmy;
struct CSwitchData;

// -1 without a unit or with both slots empty (the caller leaves the rule alone);
// otherwise 1 when the rule holds, else 0.
std::int32_t EvaluateSwitchRule(const CSwitchData& rule, const CArmy* unit);

// One predicate of the table by its code; false for codes past 25.
bool TestSwitchPredicate(std::uint32_t code, const CArmy& unit, std::int32_t a, std::int32_t b);
