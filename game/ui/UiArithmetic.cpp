/*
 * Interpolates and limits the integers and floats that the screens show. Integer sums are formed
 * in 64 bits and limited before narrowing where a limit applies, so the tests see the true sum.
 * The integer interpolations divide last and drop the fraction.
 */
#include "game/ui/UiArithmetic.h"

namespace Ui {

namespace {
std::int32_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}
} // namespace

// t is not limited here, so a t outside 0..total runs past the ends. From 0 to 10 at step 1 of 4
// gives 10 / 4 = 2.
std::int32_t InterpolateByte(std::int32_t a, std::int32_t b, std::int32_t t, std::int32_t total) {
    if (total <= 0) return b;
    const std::int64_t sum = std::int64_t{a} * (total - t) + std::int64_t{b} * t;
    return static_cast<std::int32_t>(sum / total);
}

std::uint32_t InterpolateUnsigned(std::uint32_t a, std::uint32_t b, std::uint32_t t, std::uint32_t total) {
    if (total == 0) return b;
    // Without this limit the unsigned total - t would wrap to a huge weight for a.
    if (t > total) t = total;
    const std::uint64_t sum = std::uint64_t{a} * (total - t) + std::uint64_t{b} * t;
    return static_cast<std::uint32_t>(sum / total);
}

float InterpolateFloat(float a, float b, float t, float total) {
    // Written as a negated test so that a NaN total also yields b.
    if (!(total > 0.0f)) return b;
    return ((total - t) * a + t * b) / total;
}

std::int32_t AddUpTo(std::int32_t a, std::int32_t d, std::int32_t max) {
    const std::int64_t sum = std::int64_t{a} + d;
    return static_cast<std::int32_t>(sum < max ? sum : max);
}

std::int32_t AddWithin(std::int32_t a, std::int32_t d, std::int32_t min, std::int32_t max) {
    const std::int64_t sum = std::int64_t{a} + d;
    // A rise is tested only against max, so a start below min may end below it.
    if (d >= 0) return static_cast<std::int32_t>(sum < max ? sum : max);
    return sum < min || sum > a ? min : static_cast<std::int32_t>(sum);
}

std::int32_t SubtractDownTo(std::int32_t a, std::int32_t d, std::int32_t min) {
    const std::int64_t rest = std::int64_t{a} - d;
    // A negative d would raise the value and so gives min: 10 less -1 with min 0 returns 0, not
    // 11.
    return rest >= min && rest <= a ? static_cast<std::int32_t>(rest) : min;
}

float SubtractDownTo(float a, float d, float min) {
    const float rest = a - d;
    return rest >= min && rest <= a ? rest : min;
}

std::uint8_t PercentageByte(std::uint32_t v) { return static_cast<std::uint8_t>(v < 100 ? v : 100); }

std::int32_t CounterAdd(std::int32_t counter, std::int32_t n) {
    // Zero and negative additions return the counter untouched, even one already above 9999.
    if (n < 1) return counter;
    return Clamp64(std::int64_t{counter} + n, INT32_MIN, 9999);
}

std::int32_t DisplaySum(std::int16_t base, std::int16_t bonus) { return Clamp64(std::int64_t{base} + bonus, 0, 9999); }

// The largest input, 32767, gives 327670, so only the lower limit can act: negative prices show as
// 0.
std::int32_t DisplayPrice(std::int16_t tens) { return Clamp64(std::int64_t{tens} * 10, 0, 999999); }

std::int32_t ClampLevel(std::int8_t level) { return Clamp64(level, 1, 99); }

} // namespace Ui
