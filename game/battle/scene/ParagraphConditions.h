#pragma once
// Paragraph conditions: trees of all-of and any-of groups over predicates on the
// live battle, read in place in the paragraph file. A node yields a 2-bit player mask
// (bit 0 holds for player 0, bit 1 for player 1; 3 holds for both).
#include <cstdint>

class CArmy;

// The unit a paragraph operand names: a unit slot, 9999 the unit player 0 controls,
// 9990 and 9991 the scenario's two named characters. Only slots 0..3 and 10..63 are
// accepted; anything else is 536, none.
std::uint32_t ResolveUnitOperand(std::uint32_t operand);
CArmy* GetUnitOperandArmy(std::uint32_t operand);
// value op operand, signed: 0 <, 1 <=, 2 ==, 3 >=, 4 >; another op never holds.
bool CompareEventValue(std::int32_t value, std::int32_t operand, std::int32_t op);
// Unit states 0..5 of a slot; a slot of 536 or more or a state above 5 never holds.
bool IsUnitInEventState(std::uint32_t slot, std::uint32_t state);

// Evaluates the node (a null node yields 3) into *result and answers the word after
// it. A code that names no node leaves *result untouched and answers the node itself.
const std::int32_t* EvaluateEventCondition(const std::int32_t* node, std::uint32_t* result);
// Walks a tree without evaluating it; *found is set when any node has the code.
const std::int32_t* FindConditionCode(const std::int32_t* node, std::int32_t code, bool* found);

// Load-time check of the tree at word index start of a file of wordCount words: every
// node lies inside the file and inside its group, groups nest 32 deep at most. The
// walk of a group stops at a child whose code names no node, as evaluation does.
inline constexpr std::uint32_t kMaxConditionDepth = 32;
bool CheckConditionTree(const std::int32_t* words, std::uint32_t wordCount, std::uint32_t start);
