#pragma once
// The common rules of the small accessors every record type carries: a table embedded
// in a record answers its none value for an index outside its bound and ignores the
// write; bit sets address bit i in word i / 32 (or byte i / 8) and answer false outside
// the set; kind-tagged item references answer their id only to their own kind.
#include "game/main/TrophyManager.h"

#include <cstdint>

// A table of N entries inside a record, with the answer it gives outside its bound.
template <typename T, std::uint32_t N>
struct CBoundedTable {
    T entries[N];

    T Get(std::int64_t i, T none) const { return i >= 0 && i < static_cast<std::int64_t>(N) ? entries[i] : none; }
    void Set(std::int64_t i, const T& value) {
        if (i >= 0 && i < static_cast<std::int64_t>(N)) entries[i] = value;
    }
    static constexpr std::uint32_t Size() { return N; }
};

template <std::uint32_t N>
struct CBitSet {
    std::uint32_t words[(N + 31) / 32];

    bool Test(std::int64_t i) const {
        return i >= 0 && i < static_cast<std::int64_t>(N) && ((words[i / 32] >> (i % 32)) & 1u) != 0;
    }
    void Set(std::int64_t i, bool on) {
        if (i < 0 || i >= static_cast<std::int64_t>(N)) return;
        const std::uint32_t bit = 1u << (i % 32);
        words[i / 32] = on ? (words[i / 32] | bit) : (words[i / 32] & ~bit);
    }
    static constexpr std::uint32_t Size() { return N; }
};

template <std::uint32_t N>
struct CByteBitSet {
    std::uint8_t bytes[(N + 7) / 8];

    bool Test(std::int64_t i) const {
        return i >= 0 && i < static_cast<std::int64_t>(N) && ((bytes[i / 8] >> (i % 8)) & 1u) != 0;
    }
    void Set(std::int64_t i, bool on) {
        if (i < 0 || i >= static_cast<std::int64_t>(N)) return;
        const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
        bytes[i / 8] = static_cast<std::uint8_t>(on ? (bytes[i / 8] | bit) : (bytes[i / 8] & ~bit));
    }
};

// Rows of Bits bits each (Bits up to 32), one word per row; both bounds are checked.
template <std::uint32_t Rows, std::uint32_t Bits>
struct CBitTable {
    static_assert(Bits >= 1 && Bits <= 32);
    std::uint32_t rows[Rows];

    bool Test(std::int64_t row, std::int64_t bit) const {
        return InBounds(row, bit) && ((rows[row] >> bit) & 1u) != 0;
    }
    void Set(std::int64_t row, std::int64_t bit, bool on) {
        if (!InBounds(row, bit)) return;
        const std::uint32_t mask = 1u << bit;
        rows[row] = on ? (rows[row] | mask) : (rows[row] & ~mask);
    }

private:
    static bool InBounds(std::int64_t row, std::int64_t bit) {
        return row >= 0 && row < static_cast<std::int64_t>(Rows) && bit >= 0 && bit < static_cast<std::int64_t>(Bits);
    }
};

// Two bits per row packed into words: bit (row * 2 + j).
template <std::uint32_t Rows>
struct CPairBitTable {
    std::uint32_t words[(Rows * 2 + 31) / 32];

    bool Test(std::int64_t row, std::int64_t j) const {
        if (row < 0 || row >= static_cast<std::int64_t>(Rows) || j < 0 || j > 1) return false;
        const std::int64_t i = row * 2 + j;
        return ((words[i / 32] >> (i % 32)) & 1u) != 0;
    }
    void Set(std::int64_t row, std::int64_t j, bool on) {
        if (row < 0 || row >= static_cast<std::int64_t>(Rows) || j < 0 || j > 1) return;
        const std::int64_t i = row * 2 + j;
        const std::uint32_t bit = 1u << (i % 32);
        words[i / 32] = on ? (words[i / 32] | bit) : (words[i / 32] & ~bit);
    }
};

// Sixteen flags of which the first 13 count towards a trophy: changing one asks the
// trophy manager to check trophy 34 (before the bit changes, as the checker reads the
// set at the next flush). Flags 13..15 change silently.
struct CTrophyFlagSet {
    static constexpr std::uint32_t kTrophyChecker = 34;
    static constexpr std::int64_t kTrophyFlags = 13;
    std::uint16_t bits;

    bool Test(std::int64_t i) const { return i >= 0 && i < 16 && ((bits >> i) & 1u) != 0; }
    void Set(std::int64_t i, bool on) {
        if (i < 0 || i >= 16) return;
        if (i < kTrophyFlags) CTrophyManager::RequestUnlock(kTrophyChecker);
        const auto bit = static_cast<std::uint16_t>(1u << i);
        bits = static_cast<std::uint16_t>(on ? (bits | bit) : (bits & ~bit));
    }
};

// A reward or content entry naming an id of the table its kind word picks.
struct SItemReference {
    std::int16_t id;
    std::uint32_t kind;

    std::int32_t Get(std::uint32_t wanted) const { return kind == wanted ? id : -1; }
    bool Is(std::uint32_t wanted) const { return kind == wanted; }
};

// {id, kind, extra} keys: valid while the kind is not 255 and the id not negative.
inline bool IsValidKeyLike(std::int16_t id, std::uint8_t kind) { return kind != 255 && id >= 0; }

// A time that loops over a period, counting the loops. Update answers whether the
// stored values changed, and the owner then sets its change flag (bit 30).
struct SLoopingTime {
    float time;
    std::int32_t loops;
    float period;
    float step;

    bool Update(float newPeriod, float newStep) {
        float t = time + newStep;
        std::int32_t n = loops;
        if (t > newPeriod) {
            t -= newPeriod;
            ++n;
        }
        const bool changed = t != time || n != loops || newPeriod != period || newStep != step;
        if (changed) *this = {t, n, newPeriod, newStep};
        return changed;
    }
};
inline void MarkLoopingTimeChange(std::uint32_t& flags) { flags |= 1u << 30; }
