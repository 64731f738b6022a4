#pragma once
// The code vocabulary of the battle paragraphs: the condition codes with the size of
// their nodes and the command opcodes with their fixed lengths. The reader, the
// evaluator and the interpreter agree on these values. Paragraphs are filed by id
// ranges; the runner lets some ranges run on while the paragraph manager is busy.
#include <array>
#include <cstdint>

// Condition node codes: the two group codes and the predicates.
inline constexpr std::int32_t kConditionAllOf = 99998;
inline constexpr std::int32_t kConditionAnyOf = 99999;

// Whether the code names a condition node or a command.
bool IsParagraphConditionCode(std::int32_t code);
bool IsParagraphCommandCode(std::int32_t code);
// A predicate's node size in words, the two header words included; 4 for the group
// codes (their children follow); 0 for a code that names no node. Asked for every
// node evaluated, so the codes below 1000 come from a table read in place.
extern const std::array<std::uint8_t, 1000> kConditionNodeWordsBelow1000;
std::uint32_t FindConditionNodeWords(std::int32_t code);
inline std::uint32_t GetConditionNodeWords(std::int32_t code) {
    return static_cast<std::uint32_t>(code) < 1000u ? kConditionNodeWordsBelow1000[code] : FindConditionNodeWords(code);
}
// A command's length in bytes (4..40), the same whatever its operands hold; 0 for an
// opcode that names no command.
std::uint32_t GetEventCommandBytes(std::int32_t opcode);

// Paragraph id ranges, as unsigned differences so an id below the range fails.
inline bool IsParagraphIdIn(std::int32_t id, std::int32_t first) {
    return static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(first) < 1000u;
}
inline bool IsParagraphId3000s(std::int32_t id) { return IsParagraphIdIn(id, 3000); }
inline bool IsParagraphId5000s(std::int32_t id) { return IsParagraphIdIn(id, 5000); }
inline bool IsParagraphId6000s(std::int32_t id) { return IsParagraphIdIn(id, 6000); }
inline bool IsParagraphId7000s(std::int32_t id) { return IsParagraphIdIn(id, 7000); }
inline bool IsParagraphId9000s(std::int32_t id) { return IsParagraphIdIn(id, 9000); }
inline bool IsParagraphId10000Up(std::int32_t id) { return id >= 10000; }
// While the manager is busy the runner stops stepping a paragraph's commands, except
// for the paragraphs of the ranges that run on.
inline bool ParagraphRunsWhileBusy(std::int32_t id) {
    return IsParagraphId6000s(id) || IsParagraphId7000s(id) || IsParagraphId9000s(id) || IsParagraphId10000Up(id);
}
inline bool ShouldStopParagraphStepping(std::int32_t id, bool managerBusy) { return managerBusy && !ParagraphRunsWhileBusy(id); }
