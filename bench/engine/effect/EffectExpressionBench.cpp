// A typical per-particle value: a linear curve over the particle's age times a random
// range, through the expression interpreter and written out in C++, over the same
// particles. Both sides take the same locked random draw per particle.
#include "bench/SideBySide.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace fzgl;

// Keeps the float's bits, as the code words need: 0.5f becomes 0x3F000000, where a numeric
// conversion would give 0.
std::uint32_t BenchWord(float f) { return std::bit_cast<std::uint32_t>(f); }

struct alignas(16) SBenchParticle {
    float age;
    float pad[15];
};

struct SExpressionBench {
    explicit SExpressionBench(std::uint32_t count) : particles(count) {
        // Ages run from 0 to about 0.99, so both sloping segments of the curve are used and its
        // clamped ends are not.
        for (std::uint32_t i = 0; i < count; ++i) particles[i].age = static_cast<float>(i % 100) * 0.01f;
        // Operators come before their operands: multiply takes the curve, then the random range.
        // The curve reads the field at offset 0, the age, and has 3 keys: (0, 1), (0.5, 3) and (1,
        // 0.5). Peer repeats these numbers by hand, so change both together.
        code = {ScalarMultiply, ScalarLinearCurve, ScalarField, 0, 3, BenchWord(0.0f), BenchWord(1.0f), BenchWord(0.5f),
                BenchWord(3.0f), BenchWord(1.0f), BenchWord(0.5f), ScalarRandomRange, BenchWord(1.0f), BenchWord(0.25f)};
        const ExpressionInputShape shape{sizeof(SBenchParticle)};
        // The evaluator is given neither the code's length nor the particle's size, so both are
        // checked here, once and outside the timed loop.
        ok = VerifyEffectExpression(code.data(), static_cast<std::uint32_t>(code.size()), ExpressionType::Scalar, shape,
                                    code.data() + code.size(), nullptr) == ExpressionVerifyResult::Ok;
    }
    bool Ours() {
        float sum = 0.0f;
        for (const SBenchParticle& p : particles) sum += EvaluateScalarExpression(code.data(), &p);
        // Each side draws its own random numbers, so the sums differ and only their plausibility
        // is tested. Using the sum also keeps the loop from being optimised away.
        return std::isfinite(sum) && sum > 0.0f;
    }
    bool Peer() {
        float sum = 0.0f;
        for (const SBenchParticle& p : particles) {
            const float x = p.age;
            float curve;
            // Age 0.25 gives 1 + 2 * 0.25 / 0.5 = 2, and age 0.75 gives 3 - 2.5 * 0.25 / 0.5 =
            // 1.75.
            if (x < 0.0f) curve = 1.0f;
            else if (x < 0.5f) curve = 1.0f + (3.0f - 1.0f) * (x - 0.0f) / 0.5f;
            else if (x < 1.0f) curve = 3.0f + (0.5f - 3.0f) * (x - 0.5f) / 0.5f;
            else curve = 0.5f;
            sum += curve * (1.0f + 0.25f * EffectRandomSigned());
        }
        return std::isfinite(sum) && sum > 0.0f;
    }
    std::vector<SBenchParticle> particles;
    std::vector<std::uint32_t> code;
    bool ok = false;
};

void BM_EffectExpressionCurveTimesRandom(benchmark::State& state) {
    SExpressionBench bench(static_cast<std::uint32_t>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the expression did not verify");
        return;
    }
    benchside::RunPair(state, "inline_cpp", static_cast<double>(bench.particles.size()), [&] { return bench.Ours(); },
                       [&] { return bench.Peer(); });
}
BENCHMARK(BM_EffectExpressionCurveTimesRandom)->Arg(4096);

} // namespace
