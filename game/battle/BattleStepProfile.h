#pragma once
// Where a battle step's time goes: the counter ticks each phase of CBattle::Update took,
// summed over the steps that ran while the profile was installed (benchmarks install
// one; the running program never does).
#include <cstdint>

struct SBattleStepProfile {
    enum Phase : std::uint32_t {
        kPartyControl,
        kContact,
        kSummons,
        kWavesAndCalls,
        kUnits,
        kStuckUnits,
        kPlayers,
        kMusic,
        kSpawnPoints,
        kStones,
        kCrowds,
        kGenerators,
        kScenario190,
        kPhases
    };
    std::int64_t ticks[kPhases] = {};
    std::uint32_t steps = 0;

    static const char* PhaseName(std::uint32_t phase) {
        static const char* const kNames[kPhases] = {"party",       "contact", "summons",    "waves_calls", "units",
                                                     "stuck",       "players", "music",      "spawn_points", "stones",
                                                     "crowds",      "generators", "scenario190"};
        return phase < kPhases ? kNames[phase] : "";
    }
};
