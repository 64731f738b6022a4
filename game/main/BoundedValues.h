#pragma once
// The two value types every stored or shown counter lives in. A CClampedValue holds
// one number between fixed limits; a CRangedValue carries its own minimum and maximum
// under a fixed cap. The limits are the design limits the rest of the game relies on
// (a stat never shows more than 9999, gold never more than 999999, a level is 1..99),
// so every write clamps.
//
// All arithmetic is done in 64 bits before the clamp: an add that would wrap in the
// storage width (the most negative amount, 0x7FFFFFFF on top of a large value) lands
// on the limit it was heading for instead of on a wrapped number.
#include <cmath>
#include <cstdint>
#include <type_traits>

// T: storage; In: what Set takes. kSetAnswersMax: Set answers Hi (the instances that
// show a value, for callers that chain it); the others answer nothing.
template <typename T, typename In, std::int64_t Lo, std::int64_t Hi, bool kSetAnswersMax = false>
class CClampedValue {
public:
    using SetResult = std::conditional_t<kSetAnswersMax, T, void>;

    CClampedValue() = default;
    CClampedValue(In value) : m_value(Clamp(value)) {}
    CClampedValue& operator=(In value) {
        m_value = Clamp(value);
        return *this;
    }
    SetResult Set(In value) {
        m_value = Clamp(value);
        if constexpr (kSetAnswersMax) return static_cast<T>(Hi);
    }

    T Get() const { return m_value; }
    operator T() const { return m_value; }
    static constexpr T Max() { return static_cast<T>(Hi); }
    static constexpr T Min() { return static_cast<T>(Lo); }
    bool IsValid() const { return m_value >= Lo && m_value <= Hi; }

    void Add(std::int64_t amount) {
        if (amount == 0) return;
        m_value = Clamp(static_cast<std::int64_t>(m_value) + amount);
    }
    CClampedValue& operator+=(std::int64_t amount) {
        Add(amount);
        return *this;
    }
    CClampedValue& operator-=(std::int64_t amount) {
        Add(-amount);
        return *this;
    }

    // The capped instances stop at Hi but answer the count before the cap, so a
    // caller can tell the step was lost; the full-range 16-bit value wraps like a plain
    // integer.
    std::int64_t operator++() {
        if constexpr (Hi == 65535 && std::is_same_v<T, std::uint16_t>) {
            return ++m_value;
        } else {
            const std::int64_t stepped = static_cast<std::int64_t>(m_value) + 1;
            m_value = Clamp(stepped);
            return stepped;
        }
    }
    std::int64_t operator--() {
        if constexpr (Hi == 65535 && std::is_same_v<T, std::uint16_t>) {
            return --m_value;
        } else {
            const std::int64_t stepped = static_cast<std::int64_t>(m_value) - 1;
            m_value = Clamp(stepped);
            return stepped;
        }
    }

private:
    template <typename V>
    static T Clamp(V value) {
        const auto wide = static_cast<std::int64_t>(value);
        return static_cast<T>(wide < Lo ? Lo : (wide > Hi ? Hi : wide));
    }

    T m_value = 0;
};

using CLevelValue = CClampedValue<std::uint16_t, std::int32_t, 1, 99>;
using CStatValue = CClampedValue<std::uint16_t, std::int32_t, 0, 9999, true>;
using CShortCountValue = CClampedValue<std::uint16_t, std::int32_t, 0, 999, true>;
using CPlainU16Value = CClampedValue<std::uint16_t, std::uint16_t, 0, 65535, true>;
using CMedalValue = CClampedValue<std::uint32_t, std::int32_t, 0, 999>;
using CDurationValue = CClampedValue<std::uint32_t, std::int32_t, 0, 180>;
using CMoneyValue = CClampedValue<std::uint32_t, std::int32_t, 0, 999999>;
using CLargeCountValue = CClampedValue<std::uint32_t, std::int32_t, 0, 9999999>;
// 8,760 hours in sixtieths of a second.
using CLongTimerValue = CClampedValue<std::uint32_t, std::int32_t, 0, 1892160000>;
using COpenCountValue = CClampedValue<std::uint32_t, std::uint32_t, 0, 0x7FFFFFFE, true>;

// The large count read signed into a seven-digit display field.
inline void ClampToSevenDigits(const CLargeCountValue& value, std::int32_t* out) {
    const auto reading = static_cast<std::int32_t>(value.Get());
    *out = reading < 0 ? 0 : (reading > 9999999 ? 9999999 : reading);
}

// Clamp as the ranges evaluate it: the minimum first, then the maximum, so a minimum
// left above the maximum gives the maximum.
template <typename V>
constexpr V ClampRanged(V value, V minimum, V maximum) {
    const V raised = value < minimum ? minimum : value;
    return raised > maximum ? maximum : raised;
}

// The cap is a whole number for every instance, floating ones too; it is given as an
// integer because not every compiler of the project takes a floating template argument.
template <typename T, std::int64_t CapValue>
class CRangedValue {
    static constexpr bool kFloat = std::is_floating_point_v<T>;
    static constexpr T Cap = static_cast<T>(CapValue);
    // Integer ranges take and answer wide signed numbers so a negative or oversized
    // argument is clamped rather than wrapped on the way in.
    using Arg = std::conditional_t<kFloat, T, std::int64_t>;

public:
    CRangedValue() { Init(0, 0, Cap); }
    CRangedValue(Arg value, Arg minimum, Arg maximum) { Init(value, minimum, maximum); }

    void Init(Arg value, Arg minimum, Arg maximum) {
        const Arg low = Floor(minimum);
        const Arg high = Ceiling(maximum);
        m_min = static_cast<T>(low);
        m_max = static_cast<T>(high);
        m_value = static_cast<T>(ClampRanged<Arg>(value, low, high));
    }

    // Integer forms answer max(value, minimum) before the upper clamp.
    auto Set(Arg value) {
        m_value = static_cast<T>(ClampRanged<Arg>(value, m_min, m_max));
        if constexpr (!kFloat) return value < static_cast<Arg>(m_min) ? static_cast<Arg>(m_min) : value;
    }
    CRangedValue& operator=(Arg value) {
        Set(value);
        return *this;
    }
    void SetMax(Arg maximum) {
        m_max = static_cast<T>(Ceiling(maximum));
        Reclamp();
    }
    void SetMin(Arg minimum) {
        m_min = static_cast<T>(Floor(minimum));
        Reclamp();
    }

    T Get() const { return m_value; }
    operator T() const { return m_value; }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    static constexpr T GetCap() { return Cap; }

    float GetRatio() const
        requires kFloat
    {
        return m_min == m_max ? 0.0f : (m_value - m_min) / (m_max - m_min);
    }

    void Add(Arg amount) {
        if constexpr (kFloat) {
            // A NaN amount would leave a NaN that no later clamp removes.
            if (std::isnan(amount)) return;
        }
        if (amount == 0) return;
        const Arg value = m_value;
        Arg candidate = value + amount;
        if (amount > 0) {
            if (amount > static_cast<Arg>(m_max) - value) candidate = m_max;
        } else if (candidate < static_cast<Arg>(m_min)) {
            candidate = m_min;
        }
        m_value = static_cast<T>(ClampRanged<Arg>(candidate, m_min, m_max));
    }
    void Add(std::int32_t amount)
        requires kFloat
    {
        Add(static_cast<T>(amount));
    }

    T operator++() {
        m_value = static_cast<T>(ClampRanged<Arg>(static_cast<Arg>(m_value) + 1, m_min, m_max));
        return m_value;
    }
    T operator--() {
        m_value = static_cast<T>(ClampRanged<Arg>(static_cast<Arg>(m_value) - 1, m_min, m_max));
        return m_value;
    }
    T Inc() { return ++*this; }
    T Dec() { return --*this; }

private:
    static Arg Floor(Arg minimum) {
        if constexpr (kFloat) return minimum < 0 ? T(0) : minimum;
        return minimum < 0 ? 0 : minimum;
    }
    // The cap; an integer maximum below 0 would wrap in unsigned storage, so it is 0.
    static Arg Ceiling(Arg maximum) {
        const Arg capped = maximum < static_cast<Arg>(Cap) ? maximum : static_cast<Arg>(Cap);
        if constexpr (kFloat) return capped;
        return capped < 0 ? 0 : capped;
    }
    void Reclamp() { m_value = ClampRanged<T>(m_value, m_min, m_max); }

    T m_value = 0;
    T m_min = 0;
    T m_max = Cap;
};

using CStatRange = CRangedValue<std::uint16_t, 9999>;
using CShortRange = CRangedValue<std::uint16_t, 999>;
using CCounterRange = CRangedValue<std::uint32_t, 0x7FFFFFFF>;
using CMagicPointRange = CRangedValue<float, 999>;
using CHitPointRange = CRangedValue<float, 999999>;
