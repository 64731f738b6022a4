#pragma once
// The game's one shared random sequence: a 32-bit linear congruential generator whose
// upper 16 bits are the value. Unlocked on purpose: callers on several threads may
// see the same value or lose a step; a worker whose draws would make another thread's
// depend on its timing binds a sequence of its own (CRandomSequenceScope, below).
#include <cstdint>

std::uint32_t GameRandom();                                  // 0..65535
std::uint32_t RandomInt(std::int32_t n);                     // [0, n); 0 without a step when n < 2
std::uint32_t RandomRange(std::uint32_t low, std::uint32_t high); // [low, high]
float RandomFloat(float range);                              // [0, range)
float RandomSigned(float range);                             // [-range/2, range/2)
float RandomFloatRange(float low, float high);               // [low, high)
bool RandomChance(std::int32_t percent);

// The raw state, for tests and for replays that must restart the sequence.
std::uint32_t GetRandomState();
void SetRandomState(std::uint32_t state);

// A worker whose draws must not land in the shared sequence binds a state of its own
// for the length of its pass: while the scope lives, every helper called on that thread
// steps the bound state the same way, and the shared state is left alone. The battle's
// AI worker does this, so what the battle step draws beside it (the stage's wind, the
// actors' phases) does not depend on how far the worker got. Scopes nest.
class CRandomSequenceScope {
public:
    explicit CRandomSequenceScope(std::uint32_t* state);
    ~CRandomSequenceScope();
    CRandomSequenceScope(const CRandomSequenceScope&) = delete;
    CRandomSequenceScope& operator=(const CRandomSequenceScope&) = delete;

private:
    std::uint32_t* m_previous;
};
