// Nearest-match searches over the variant tables of a shader library file. Scores are
// 32-bit words compared as signed integers; a record replaces the best so far only with
// a strictly lower score, so the first of equal scores wins.
#include "engine/shader/ShaderFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace fzgl {

namespace {

constexpr std::int32_t kWorst = std::numeric_limits<std::int32_t>::max();

std::int32_t S(std::uint32_t v) { return static_cast<std::int32_t>(v); }
// Negation happens in unsigned arithmetic, so the most negative value gives 0x80000000 instead of
// overflowing.
std::uint32_t Abs(std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); }
// The difference wraps and is then read as signed, so 0xFFFFFFFF and 1 are 2 apart.
std::uint32_t AbsDiff(std::uint32_t a, std::uint32_t b) { return Abs(static_cast<std::int32_t>(a - b)); }

void Report(bool* exact, bool value) {
    if (exact) *exact = value;
}

// The lowest score so far; a score of 0 is an exact match that ends the search.
struct LowestScore {
    std::int32_t choice = -1;
    std::int32_t best = kWorst;
    // Returns true only for a score of 0, which tells the caller to stop. Scores 5, 3, 3 leave the
    // second record chosen; with no record offered the choice stays -1.
    bool Offer(std::uint32_t index, std::uint32_t score) {
        if (score == 0) {
            choice = static_cast<std::int32_t>(index);
            return true;
        }
        if (S(score) < best) {
            choice = static_cast<std::int32_t>(index);
            best = S(score);
        }
        return false;
    }
    std::int32_t Finish(bool* exact, bool matched) const {
        Report(exact, matched);
        return choice;
    }
};

} // namespace

// Ranks each record by a main cost `a` for unmet requests and a surplus cost `b` for what it
// offers beyond them. A main cost of 0 counts as exact whatever the surplus, and surplus only
// decides between such records.
std::int32_t CShaderFile::FindTechnique(const std::uint32_t k[12], bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderTechniques);
    const std::uint32_t table = GetVariantTable(kShaderTechniques);
    const std::uint32_t f = k[0] & 0xF77FFu;
    std::int32_t choice = -1;
    std::int32_t bestMain = kWorst;
    std::int32_t bestSurplus = kWorst;
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t r[11];
        for (std::uint32_t w = 0; w < 11; ++w) r[w] = U32(table + 48 * i + 4 * w);
        // Holds the requested flags the record lacks. Bit 7 is the cheap one: lacking bits 0 and 7
        // gives 0x10000 + 1.
        const std::uint32_t m = f - (r[0] & f);
        std::uint32_t a = ((m >> 7) & 1u) + (m & ~0x80u) * 0x10000u;
        // Unrequested flags cost 1 in total, however many there are.
        std::uint32_t b = (r[0] & ~f) ? 1u : 0u;
        // Light limits: a tolerant record may offer more lights at surplus cost only.
        for (std::uint32_t j = 1; j <= 4; ++j) {
            // With 2 lights asked for, a record limit of 1 costs 0x100 and a limit of 3 costs
            // 0x10, or just 1 surplus if the record's flag for that light type is set.
            const bool tolerant = (r[0] >> (j - 1)) & 1u;
            if (S(r[j]) < S(k[j])) a += (k[j] - r[j]) * 0x100u;
            else if (!tolerant) a += (r[j] - k[j]) * 0x10u;
            else b += r[j] - k[j];
        }
        // When word 6 is not requested, a record that has it pays surplus only and word 7 is not
        // compared.
        if (k[6] == 0) {
            b += Abs(S(r[6]));
        } else {
            // A record value of 5 stands for every nonzero request except 4.
            if (!(r[6] == 5 && k[6] != 4)) a += AbsDiff(r[6], k[6]);
            a += AbsDiff(r[7], k[7]);
        }
        a += AbsDiff(k[5], r[5]) * 0x1000u;
        // Without bit 8 in the record, any difference in word 8 is a main cost. With it, a record
        // may exceed a small request at surplus cost: 3 asked and 6 offered adds 3 to `b`.
        if (!((r[0] >> 8) & 1u)) {
            a += AbsDiff(k[8], r[8]);
        } else if (S(r[8]) >= 7 && S(k[8]) >= 7 && r[8] != k[8]) {
            a += AbsDiff(k[8], r[8]);
        } else if (S(r[8]) < S(k[8])) {
            a += k[8] - r[8];
        } else if ((k[8] & 4u) && S(r[8]) > 7) {
            a += k[8] - r[8]; // zero or less: lowers the score
        } else {
            b += AbsDiff(k[8], r[8]);
        }
        // Words 9 and 10 matter only when word 8 is requested. A record value of 5 in word 10
        // accepts every request but 2.
        if (k[8] != 0) {
            a += AbsDiff(k[9], r[9]) * 0x1000u;
            if (!(r[10] == 5 && k[10] != 2)) a += AbsDiff(k[10], r[10]) * 0x100u;
        }
        if (a == 0) {
            found = true;
            if (S(b) < bestSurplus) {
                choice = static_cast<std::int32_t>(i);
                bestSurplus = S(b);
            }
            // From here a record with a positive main cost can no longer win; the loop goes on
            // only to find a smaller surplus, and stops at none.
            bestMain = 0;
            if (b == 0) break;
        } else if (S(a) < bestMain) {
            choice = static_cast<std::int32_t>(i);
            bestMain = S(a);
        }
    }
    Report(exact, found);
    return choice;
}

std::int32_t CShaderFile::FindVariant1(std::uint32_t key, bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderVariant1);
    const std::uint32_t table = GetVariantTable(kShaderVariant1);
    LowestScore lowest;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The XOR serves as the distance, so the highest differing bit dominates. Only the key is
        // masked: a record with a bit outside the mask never matches exactly.
        if (lowest.Offer(i, U32(table + 4 * i) ^ (key & 0xF1FF1u))) return lowest.Finish(exact, true);
    }
    return lowest.Finish(exact, false);
}

std::int32_t CShaderFile::FindSkinningVariant(const std::uint32_t k[4], bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderSkinningVariants);
    const std::uint32_t table = GetVariantTable(kShaderSkinningVariants);
    // Bone counts are file words: one more than the largest may not fit 32 bits.
    const std::int64_t kmax = std::max(std::int64_t{S(k[1])} + 1, std::int64_t{S(k[2])});
    LowestScore lowest;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t r[4];
        for (std::uint32_t w = 0; w < 4; ++w) r[w] = U32(table + 16 * i + 4 * w);
        const std::int64_t rmax = std::max(std::int64_t{S(r[1])} + 1, std::int64_t{S(r[2])});
        // Charges requested flags the record lacks; extra record flags among these bits are free
        // here.
        std::uint32_t a = ((k[0] & 0x1Du) - (r[0] & k[0] & 0x1Du)) * 0x10000u;
        // Exactly one of the two words is zero here, so their sum is the other one: a lone 1 costs
        // 1, anything else 0x10000.
        if (!(r[0] & 4u) && ((r[2] != 0) != (k[2] != 0))) a += r[2] + k[2] == 1 ? 1u : 0x10000u;
        if (!(k[0] & 0x20u) && (r[0] & 0x20u)) a += 0x10000u;
        if ((k[0] ^ r[0]) & 0xC0u) a += 0x1000000u;
        // A copy's rows are read only by the instanced form, and only it needs them.
        if ((k[0] ^ r[0]) & kSkinningInstanced) a += 0x1000000u;
        // Only a shortfall is charged: a need of 4 against 2 costs 0x2000, while a record with
        // room to spare pays nothing on this line.
        if (kmax - rmax >= 1) a += static_cast<std::uint32_t>(kmax - rmax) * 0x1000u;
        if (!(r[0] & 1u)) a += AbsDiff(r[1], k[1]);
        // Offering 2 where 4 are asked for costs 0x20000. Offering none where some are needed, or
        // some where none are asked for, costs 0x1000000.
        if (S(r[3]) < S(k[3])) a += r[3] == 0 ? 0x1000000u : (k[3] - r[3]) * 0x10000u;
        else if (k[3] == 0 && r[3] != 0) a += 0x1000000u;
        if (lowest.Offer(i, a)) return lowest.Finish(exact, true);
    }
    return lowest.Finish(exact, false);
}

std::int32_t CShaderFile::FindColorSourceVariant(const std::uint32_t k[2], bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderColorSourceVariants);
    const std::uint32_t table = GetVariantTable(kShaderColorSourceVariants);
    std::int32_t choice = -1;
    std::int32_t best = kWorst;
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t r0 = U32(table + 8 * i);
        const std::uint32_t r1 = U32(table + 8 * i + 4);
        // Missing flags are charged from bit 16 up, while the low half keeps the nibble-by-nibble
        // difference of the source words for the loop below.
        std::uint32_t d = ((k[0] & 0xFu) - (r0 & k[0] & 0xFu)) * 0x10000u + (r1 ^ k[1]);
        if (d == 0) {
            Report(exact, true);
            return static_cast<std::int32_t>(i);
        }
        // Nibbles the record tolerates drop out of the difference.
        std::uint32_t t = 0;
        for (std::uint32_t n = 0; n < 4; ++n) {
            const std::uint32_t nibble = 0xFu << (4 * n);
            if (!((r0 >> n) & 1u) || !(d & nibble)) continue;
            // Clears only differing bits that are set in the record's own nibble. A record nibble
            // of 0xF therefore always drops out, while 0x3 against a requested 0x4 differs by 7
            // and keeps 4.
            d &= ~(r1 & nibble);
            if (!(d & nibble)) ++t;
        }
        std::uint32_t score = t;
        // A record whose differences all dropped out is reported as exact but scores its number of
        // dropped nibbles, so the search goes on. One dropped nibble scores 1; with a difference
        // of 1 left as well it scores 5.
        if (d == 0) found = true;
        else score = d * 4u + t;
        if (S(score) < best) {
            choice = static_cast<std::int32_t>(i);
            best = S(score);
        }
    }
    Report(exact, found);
    return choice;
}

std::int32_t CShaderFile::FindTextureStageVariant(const std::uint32_t k[10], bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderTextureStageVariants);
    const std::uint32_t table = GetVariantTable(kShaderTextureStageVariants);
    std::uint32_t f = k[0] & 0xFFFu;
    // Flags without their companions are removed before comparing: bit 7 needs bit 5, and bit 4
    // needs bit 5 or 6, so 0x90 becomes 0. The order matters for neither record nor caller, as
    // only the local copy changes.
    if (!(k[0] & 0x20u)) f &= ~0x80u;
    if (!(f & 0x60u)) f &= ~0x10u;
    if (f & 0x200u) f |= 0x8u;
    const auto high = [](std::uint32_t w) { return static_cast<std::int16_t>(w >> 16); };
    const auto low = [](std::uint32_t w) { return static_cast<std::int16_t>(w & 0xFFFFu); };
    const std::int16_t k10 = high(k[2]);
    std::int32_t choice = -1;
    std::int32_t best = kWorst;
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t r[10];
        for (std::uint32_t w = 0; w < 10; ++w) r[w] = U32(table + 40 * i + 4 * w);
        const std::uint32_t m = f - (r[0] & f);
        std::uint32_t a = m * 0x10000u;
        // A record lacking just bit 6 can stand in for it: with bit 8 the flag cost falls to 1,
        // with bit 5 to 2. The assignment replaces the cost for missing flags, so it must precede
        // the additions below.
        if ((m & 0xFFFFu) && (f & 0x40u)) {
            const std::uint32_t g = f & ~0x40u;
            if ((r[0] & (g | 0x100u)) == (g | 0x100u)) a = 1;
            else if ((r[0] & (g | 0x20u)) == (g | 0x20u)) a = 2;
        }
        // Without bit 4 a record also pays for a difference in bit 5, and in bit 6 unless it has
        // bit 8, which the shift by two lines up with bit 6.
        if (!(r[0] & 0x10u)) a += ((((~(r[0] >> 2)) & 0x40u) | 0x20u) & (r[0] ^ f)) * 0x10000u;
        // A record with bit 0 may have more stages at 1 each; 2 asked for and 4 offered costs 2.
        // Too few, or any difference without that bit, costs 16 per stage.
        if (!(r[0] & 1u)) a += AbsDiff(k[1], r[1]) * 16u;
        else if (S(r[1]) < S(k[1])) a += (k[1] - r[1]) * 16u;
        else a += r[1] - k[1];
        if (k[1] != 0 && r[1] != 0) {
            const std::int16_t r10 = high(r[2]);
            if (r10 == 0) {
                if (k10 != 0) a += 16;
            } else if (!(r[0] & 0x100u) && !(r[0] & 2u) && k10 != r10) {
                a += 4;
            }
            if (!(r[0] & 2u) && S(k[1]) > 1) {
                // The stage pairs sit in words 3 .. 9: at most seven stages beyond the first.
                const std::uint32_t stages = std::min<std::uint32_t>(k[1] - 1, 7);
                for (std::uint32_t s = 1; s <= stages; ++s) {
                    const std::uint32_t kw = k[3 + s - 1];
                    const std::uint32_t rw = r[3 + s - 1];
                    // The halves are compared separately as signed 16-bit values, so a difference
                    // in one cannot borrow from the other.
                    a += (Abs(low(kw) - low(rw)) + Abs(high(kw) - high(rw))) * 16u;
                }
            }
        }
        if ((f & 0x20u) && ((r[0] ^ f) & 0x80u)) a += 1;
        if (!(f & 0x800u) && (r[0] & 0x800u)) a += 1;
        if (a == 0) {
            Report(exact, true);
            return static_cast<std::int32_t>(i);
        }
        if (S(a) < best) {
            choice = static_cast<std::int32_t>(i);
            best = S(a);
            // Costs below 16 are small enough to report a match, yet the search continues for a
            // cheaper record.
            found = S(a) < 16;
        }
    }
    Report(exact, found);
    return choice;
}

std::int32_t CShaderFile::FindVariant5(const std::int8_t key[3], bool* exact) const {
    const std::uint32_t count = GetVariantCount(kShaderVariant5);
    const std::uint32_t table = GetVariantTable(kShaderVariant5);
    LowestScore lowest;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t w = U32(table + 4 * i);
        std::uint32_t d[3];
        for (std::uint32_t b = 0; b < 3; ++b) d[b] = Abs(static_cast<std::int8_t>(w >> (8 * b)) - key[b]);
        // Each byte difference is at most 255, so the weights never overlap: being off by 1 in
        // byte 0 scores 0x10000, more than the 0xFFFF of the worst case in both other bytes.
        if (lowest.Offer(i, d[0] * 0x10000u + d[1] * 0x100u + d[2])) return lowest.Finish(exact, true);
    }
    return lowest.Finish(exact, false);
}

} // namespace fzgl
