#pragma once
// The three tables an action command's code selects its handler in: start (once, as the
// action begins), update (every later think while it stays current) and end (as it is
// left). The think dispatches through them; the handlers live beside this file.
#include <cstdint>

class CAlgArmy;

// What every handler is handed: the command (six u16 words: code, then p1..p5), the army
// and the index of the action in its list.
struct SAlgCommandCall {
    const std::uint8_t* command;
    CAlgArmy* army;
    std::int32_t actionIndex;
};

using AlgActionFn = void (*)(const SAlgCommandCall& call);

inline constexpr std::uint32_t kAlgActionCodes = 73;
inline constexpr std::uint32_t kAlgCommandBytes = 12;

struct SAlgActionTable {
    // Null stands for the empty handler.
    AlgActionFn entries[kAlgActionCodes];
};

extern const SAlgActionTable AlgStartActionTable;
extern const SAlgActionTable AlgUpdateActionTable;
extern const SAlgActionTable AlgEndActionTable;
