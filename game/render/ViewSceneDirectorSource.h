#pragma once
// What the director reads of an event's source: its view (player two's units play on
// view 1), whether a player controls it and its action module's time.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"

#include <cstdint>

namespace director_source {

constexpr std::uint64_t kPlayerOneBit = 1ull << 0;
constexpr std::uint64_t kPlayerTwoBit = 1ull << 1;

inline std::uint32_t ViewOf(const CVeskModuleStatusBase* source) {
    return source != nullptr && source->TestState(kPlayerTwoBit) ? 1u : 0u;
}

inline bool IsPlayerControlled(const CVeskModuleStatusBase* source) {
    return source != nullptr && (source->TestState(kPlayerOneBit) || source->TestState(kPlayerTwoBit));
}

inline const CVeskModuleActionBase* ActionOf(const CVeskModuleStatusBase* source) {
    const CVeskDataBase* actor = source != nullptr ? source->GetActor() : nullptr;
    return actor != nullptr ? actor->GetActionModule() : nullptr;
}

inline float ActionTimeOf(const CVeskModuleStatusBase* source) {
    const CVeskModuleActionBase* action = ActionOf(source);
    return action != nullptr ? action->GetActionTime() : 0.0f;
}

// The node's own time (0 in its first step); -1 without an action, which never reads
// as a first step.
inline float ReferenceTimeOf(const CVeskModuleStatusBase* source) {
    const CVeskModuleActionBase* action = ActionOf(source);
    return action != nullptr ? action->GetReferenceTime() : -1.0f;
}

} // namespace director_source
