// EvaluateSwitchRule over 536 units with four rules each (hit-point shares, flag bits,
// charges, the unit's kind; all-of, any-of and one-slot rules), against a loop that
// reads the same rule words (the floor).
#include "bench/SideBySide.h"

#include "game/battle/Battle.h"
#include "game/battle/scene/SwitchRules.h"
#include "game/data/PersonalData.h"
#include "tools/fixtures/SwitchRuleRecords.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint32_t kUnits = 536;
constexpr std::uint32_t kRulesPerUnit = 4;

using fixtures::SwitchRule;

std::uint32_t ReadRules(const CSwitchData* rules) {
    std::uint32_t sum = 0;
    for (std::uint32_t u = 0; u < kUnits; ++u) {
        for (std::uint32_t r = 0; r < kRulesPerUnit; ++r) {
            const CSwitchData& rule = rules[r];
            sum += rule.bytes25to26[0] + rule.bytes25to26[1] + rule.byte24 + static_cast<std::uint32_t>(rule.words1to4[0] + rule.words1to4[2]) + u;
        }
    }
    return sum;
}

// The battle world the rules are read from. An earlier benchmark of the run may have
// played a whole battle, whose end destroys the world it made: it is made again then.
CBattle* BenchBattle() {
    static const bool memoryReady = [] {
        SetLargeMemoryFlag(false);
        return SystemMemoryBlocks() && SystemHeap::Initialize();
    }();
    if (!memoryReady) return nullptr;
    if (CBattle::GetInstance() == nullptr) {
        CBattle::Create();
        if (CBattle* made = CBattle::GetInstance()) made->Init();
    }
    return CBattle::GetInstance();
}

void BM_SwitchRules(benchmark::State& state) {
    if (BenchBattle() == nullptr) {
        state.SkipWithError("no battle world");
        return;
    }
    CBattle& battle = *BenchBattle();
    for (std::uint32_t slot = 0; slot < kUnits; ++slot) {
        CArmy& army = battle.GetArmy(slot);
        army.SetKey(CUnitKey::Make(5, CUnitKey::kEnemyMonster));
        army.SetMaxHp(100);
        (void)army.SetHp(50);
    }
    // Three of the four hold for every unit: half its hit points, flag 57 and bit 1 clear,
    // no charges; the fourth asks for a charge or an ally monster.
    const CSwitchData rules[kRulesPerUnit] = {SwitchRule(0, 60, 13, 20, 0), SwitchRule(25, 0, 19, 0, 1), SwitchRule(14, 0, 255, 0, 0),
                                              SwitchRule(16, 1, 3, 0, 1)};
    const std::uint32_t expected = ReadRules(rules);
    benchside::RunPair(
        state, "rule_word_loop", 1.0,
        [&] {
            std::uint32_t on = 0;
            for (std::uint32_t slot = 0; slot < kUnits; ++slot) {
                const CArmy* unit = battle.GetArmyOrNull(slot);
                for (const CSwitchData& rule : rules) on += EvaluateSwitchRule(rule, unit) == 1 ? 1u : 0u;
            }
            benchmark::DoNotOptimize(on);
            return on == kUnits * 3;
        },
        [&] {
            const CSwitchData* view = rules;
            benchmark::DoNotOptimize(view);
            const std::uint32_t sum = ReadRules(view);
            benchmark::DoNotOptimize(sum);
            return sum == expected;
        });
}
BENCHMARK(BM_SwitchRules)->Unit(benchmark::kMicrosecond);

} // namespace
