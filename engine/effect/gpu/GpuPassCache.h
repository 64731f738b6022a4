#pragma once
// The command words of the GPU particles' compute passes as they were last recorded,
// kept per element and pass with what they were made from, so that a pass whose inputs
// are those of its last recording goes in as a copy of its words instead of being worked
// out again (an element at rest under a still camera records the same frame every
// frame). The few words that change every frame whatever the inputs (the emission's
// count, ring position, random value and group count) are written over the copy at
// their places. The cache is direct-mapped and fixed in size: an element whose slot
// another took records its passes afresh, as without a cache.
#include <cassert>
#include <cstdint>
#include <cstring>

namespace plat {
class GpuUnorderedView;
}

namespace fzgl {

// The passes whose words are kept.
enum EGpuCachedPass : std::uint32_t {
    kGpuCachedEmission, kGpuCachedUpdate0, kGpuCachedUpdate1, kGpuCachedUpdate2, kGpuCachedIndirect, kGpuCachedVertex,
    kGpuCachedPassCount
};

// Room for the largest pass: the vertex pass with two matrices and two direction arrays.
constexpr std::uint32_t kGpuPassWordCapacity = 192;
constexpr std::uint32_t kGpuPassUavSlots = 2;
constexpr std::uint32_t kGpuPassNoPatch = 0xFFFFFFFFu;
constexpr std::uint32_t kGpuPassPatches = 4;

// Everything a pass's words are made from, word by word (pointers as two words, reals
// by their bits, so that equal keys mean equal words).
class CGpuPassKey {
public:
    static constexpr std::uint32_t kCapacity = 48;
    void Word(std::uint32_t v) {
        assert(m_count < kCapacity);
        m_words[m_count++] = v;
    }
    void Real(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        Word(v);
    }
    void Reals(const float* f, std::uint32_t count) {
        assert(m_count + count <= kCapacity);
        std::memcpy(m_words + m_count, f, 4ull * count);
        m_count += count;
    }
    void Pointer(const void* p) {
        const auto u = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        Word(static_cast<std::uint32_t>(u));
        Word(static_cast<std::uint32_t>(u >> 32));
    }
    bool operator==(const CGpuPassKey& o) const {
        return m_count == o.m_count && std::memcmp(m_words, o.m_words, 4ull * m_count) == 0;
    }
    bool Empty() const { return m_count == 0; }
    void Clear() { m_count = 0; }
    void CopyFrom(const CGpuPassKey& o) {
        m_count = o.m_count;
        std::memcpy(m_words, o.m_words, 4ull * m_count);
    }

private:
    std::uint32_t m_count = 0;
    std::uint32_t m_words[kCapacity];
};

// One pass as it went in: its words, how many dispatches they count, the views they
// leave bound, and where the per-frame values stand among the words.
struct SGpuCachedPass {
    const void* element = nullptr;
    std::uint32_t pass = 0;
    CGpuPassKey key; // empty: nothing kept
    std::uint32_t used = 0;
    std::uint32_t dispatches = 0;
    std::uint32_t uavSet = 0;
    plat::GpuUnorderedView* uavs[kGpuPassUavSlots] = {};
    std::uint32_t patches[kGpuPassPatches] = {kGpuPassNoPatch, kGpuPassNoPatch, kGpuPassNoPatch, kGpuPassNoPatch};
    std::uint32_t words[kGpuPassWordCapacity];
};

class CGpuPassCache {
public:
    // Six passes of ten or so elements in view at once.
    static constexpr std::uint32_t kSlots = 64;

    // The slot of an element's pass; it holds the pass's words only when its element and
    // pass are these and its key matches (`Matches`).
    SGpuCachedPass& Slot(const void* element, std::uint32_t pass) {
        const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(element));
        // Elements lie at least a header apart: the low bits say little.
        const std::uint64_t mixed = (at >> 4) * 0x9E3779B97F4A7C15ull;
        return m_slots[(static_cast<std::uint32_t>(mixed >> 40) + pass * 11u) % kSlots];
    }
    static bool Matches(const SGpuCachedPass& slot, const void* element, std::uint32_t pass, const CGpuPassKey& key) {
        return slot.element == element && slot.pass == pass && !slot.key.Empty() && slot.key == key;
    }
    // Every kept pass forgotten: the next recording of each works its words out again.
    void Forget() {
        for (SGpuCachedPass& slot : m_slots) slot.key.Clear();
    }

private:
    SGpuCachedPass m_slots[kSlots];
};

} // namespace fzgl
