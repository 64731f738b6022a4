#pragma once
// Bounded flag sets of the save data as the menus read and write them: every set and
// test checks its bound first, so an index from data past the set sets nothing and
// tests false. Which flags each set holds is the save data's.
#include <cstdint>

namespace Ui {

// A set of N one-bit flags over bytes, lowest bit first.
template <std::uint32_t N>
class CBoundedFlagSet {
public:
    static constexpr std::uint32_t kCount = N;
    void Set(std::uint32_t i, bool on) {
        if (i >= N) return;
        const auto bit = static_cast<std::uint8_t>(1u << (i & 7u));
        m_bytes[i >> 3] = static_cast<std::uint8_t>(on ? m_bytes[i >> 3] | bit : m_bytes[i >> 3] & ~bit);
    }
    bool Test(std::uint32_t i) const { return i < N && (m_bytes[i >> 3] >> (i & 7u) & 1u) != 0; }
    void Clear() {
        for (std::uint8_t& b : m_bytes) b = 0;
    }

private:
    std::uint8_t m_bytes[(N + 7) / 8] = {};
};

// The set of 150 kept as its two stored parts: flags 0..99, then 100..149.
class CSplitFlagSet150 {
public:
    static constexpr std::uint32_t kCount = 150, kFirstPart = 100;
    void Set(std::uint32_t i, bool on) {
        if (i < kFirstPart) m_first.Set(i, on);
        else if (i < kCount) m_second.Set(i - kFirstPart, on);
    }
    bool Test(std::uint32_t i) const {
        return i < kFirstPart ? m_first.Test(i) : i < kCount && m_second.Test(i - kFirstPart);
    }

private:
    CBoundedFlagSet<100> m_first;
    CBoundedFlagSet<50> m_second;
};

// N entries of two bits each (values 0..3).
template <std::uint32_t N>
class CTwoBitSet {
public:
    void Set(std::uint32_t i, std::uint32_t value) {
        if (i >= N) return;
        const std::uint32_t shift = (i & 3u) * 2u;
        m_bytes[i >> 2] = static_cast<std::uint8_t>((m_bytes[i >> 2] & ~(3u << shift)) | (value & 3u) << shift);
    }
    std::uint32_t Get(std::uint32_t i) const { return i < N ? m_bytes[i >> 2] >> ((i & 3u) * 2u) & 3u : 0u; }

private:
    std::uint8_t m_bytes[(N + 3) / 4] = {};
};

// A 24-bit set tested with a mode: modes 0 and 1 also require the set's byte to match
// the one asked for; other modes test the bit alone.
class CModeFlagSet24 {
public:
    static constexpr std::uint32_t kCount = 24;
    void Set(std::uint32_t i, bool on) {
        if (i >= kCount) return;
        m_bits = on ? m_bits | 1u << i : m_bits & ~(1u << i);
    }
    void SetByte(std::uint8_t value) { m_byte = value; }
    bool Test(std::uint32_t i, std::uint32_t mode, std::uint8_t byte) const {
        if (i >= kCount || (m_bits >> i & 1u) == 0) return false;
        return mode > 1 || m_byte == byte;
    }

private:
    std::uint32_t m_bits = 0;
    std::uint8_t m_byte = 0;
};

// N bytes stored within 0..5, read as 0 past the end.
template <std::uint32_t N>
class CLevelBytes {
public:
    static constexpr std::uint8_t kMax = 5;
    void Set(std::uint32_t i, std::int32_t value) {
        if (i >= N) return;
        m_bytes[i] = static_cast<std::uint8_t>(value < 0 ? 0 : value > kMax ? kMax : value);
    }
    std::uint8_t Get(std::uint32_t i) const { return i < N ? m_bytes[i] : 0; }

private:
    std::uint8_t m_bytes[N] = {};
};

// Bit i of a 32-bit mask, the index taken modulo 32.
constexpr std::uint32_t SetMaskBit(std::uint32_t mask, std::uint32_t i) { return mask | 1u << (i & 31u); }
constexpr std::uint32_t ClearMaskBit(std::uint32_t mask, std::uint32_t i) { return mask & ~(1u << (i & 31u)); }

} // namespace Ui
