#pragma once
// One compute pass of the GPU particles gathered on the stack and handed to the
// recording context in one reservation: its program, constants, unordered views and
// dispatch, then the program and views let go again. The words, and the context's
// record of what is bound afterwards, are those the single commands would leave; a
// pass that does not fit the context's buffer is dropped whole. Given a cache slot, a
// pass that went in whole is kept there with the key it was made from, and `Replay`
// hands a kept pass in again as the same words.
#include "engine/effect/gpu/GpuPassCache.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace fzgl {

class CGpuPassWords {
public:
    static constexpr std::uint32_t kCapacity = kGpuPassWordCapacity;
    static constexpr std::uint32_t kUavSlots = kGpuPassUavSlots;

    // `keep` (may be null) is the cache slot the pass is kept in with `key` once it went in.
    CGpuPassWords(CDX11GraphicsDevice* g, CDX11HLComputeShader* program, SGpuCachedPass* keep = nullptr,
                  const CGpuPassKey* key = nullptr)
        : m_g(g), m_program(program), m_keep(key ? keep : nullptr), m_key(key) {
        if (m_keep) m_keep->key.Clear(); // what it held is not this pass
        if (program != g->m_computeShader) Pointer(kGfxSetComputeShader, 0, program);
    }
    CGpuPassWords(const CGpuPassWords&) = delete;
    CGpuPassWords& operator=(const CGpuPassWords&) = delete;
    ~CGpuPassWords() { Submit(); }

    // `count` 32-bit values at the constant's handle; nothing for a handle of 0. The
    // place of the first value among the pass's words, kGpuPassNoPatch for none.
    std::uint32_t Constant(std::uint32_t handle, const void* data, std::uint32_t count) {
        if (handle == 0 || !Room(2 + count)) return kGpuPassNoPatch;
        m_words[m_used] = GfxWord(kGfxSetCsConstants, count);
        m_words[m_used + 1] = handle;
        std::memcpy(m_words + m_used + 2, data, 4ull * count);
        m_used += 2 + count;
        return m_used - count;
    }
    std::uint32_t U32(std::uint32_t handle, std::uint32_t value) { return Constant(handle, &value, 1); }
    std::uint32_t F32(std::uint32_t handle, float value) { return Constant(handle, &value, 1); }
    // `count` elements of `elementBytes` bytes at the array's handle.
    void ConstantArray(std::uint32_t handle, const void* data, std::uint32_t elementBytes, std::uint32_t count) {
        const std::uint32_t words = count * elementBytes / 4;
        if (handle == 0 || count == 0 || !Room(3 + words)) return;
        m_words[m_used] = GfxWord(kGfxSetCsConstantArray, elementBytes);
        m_words[m_used + 1] = handle;
        m_words[m_used + 2] = count << 16;
        std::memcpy(m_words + m_used + 3, data, 4ull * words);
        m_used += 3 + words;
    }
    void Uav(std::uint32_t slot, CDX11Buffer* buffer) {
        plat::GpuUnorderedView* view = buffer ? buffer->m_uavView : nullptr;
        if (slot >= kUavSlots || !Pointer(kGfxSetComputeUav, slot, view)) return;
        m_uavs[slot] = view;
        m_uavSet |= 1u << slot;
    }
    // The place of the group count x among the pass's words.
    std::uint32_t Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        if (!Room(4)) return kGpuPassNoPatch;
        m_words[m_used] = kGfxDispatch;
        m_words[m_used + 1] = x, m_words[m_used + 2] = y, m_words[m_used + 3] = z;
        m_used += 4;
        ++m_dispatches;
        return m_used - 3;
    }
    // Where the kept words take the next frames' values (`Replay`'s `values`, in order).
    void Patches(std::initializer_list<std::uint32_t> places) {
        assert(places.size() <= kGpuPassPatches);
        std::uint32_t k = 0;
        for (std::uint32_t place : places) m_patches[k++] = place;
    }

    // A pass kept in `slot` for this element, pass and key goes in again: its words, with
    // `values` at its patch places, and the context's caches as its recording left them.
    // False (nothing recorded) when the slot holds no such pass.
    static bool Replay(CDX11GraphicsDevice* g, const SGpuCachedPass& slot, const void* element, std::uint32_t pass,
                       const CGpuPassKey& key, std::initializer_list<std::uint32_t> values = {}) {
        if (!CGpuPassCache::Matches(slot, element, pass, key)) return false;
        std::uint32_t* p = g->Reserve(slot.used);
        if (!p) return true; // as a recording the context had no room for: dropped
        std::memcpy(p, slot.words, 4ull * slot.used);
        std::uint32_t k = 0;
        for (std::uint32_t value : values) {
            assert(k < kGpuPassPatches);
            if (slot.patches[k] != kGpuPassNoPatch) p[slot.patches[k]] = value;
            ++k;
        }
        g->Commit(p + slot.used);
        Settle(g, slot.uavSet, slot.uavs, slot.dispatches);
        return true;
    }

private:
    bool Room(std::uint32_t words) {
        if (m_used + words > kCapacity) m_overflowed = true;
        return !m_overflowed;
    }
    bool Pointer(std::uint32_t op, std::uint32_t high, const void* pointer) {
        if (!Room(3)) return false;
        m_words[m_used] = GfxWord(op, high);
        GfxPutPointer(m_words + m_used + 1, pointer);
        m_used += 3;
        return true;
    }
    // The program let go, then every word at once; the context's caches as the single
    // commands leave them. A pass that went in whole is kept when a slot was given.
    void Submit() {
        if (m_program != nullptr) Pointer(kGfxSetComputeShader, 0, nullptr);
        if (m_overflowed) return; // past any pass these programs record
        std::uint32_t* p = m_g->Reserve(m_used);
        if (!p) return;
        std::memcpy(p, m_words, 4ull * m_used);
        m_g->Commit(p + m_used);
        Settle(m_g, m_uavSet, m_uavs, m_dispatches);
        if (m_keep) Keep();
    }
    static void Settle(CDX11GraphicsDevice* g, std::uint32_t uavSet, plat::GpuUnorderedView* const* uavs,
                       std::uint32_t dispatches) {
        g->m_computeShader = nullptr;
        for (std::uint32_t slot = 0; slot < kUavSlots; ++slot)
            if (uavSet & (1u << slot)) g->m_computeUavs[slot] = uavs[slot];
        for (std::uint32_t k = 0; k < dispatches; ++k) g->EndCommand();
    }
    void Keep() {
        std::memcpy(m_keep->words, m_words, 4ull * m_used);
        m_keep->used = m_used;
        m_keep->dispatches = m_dispatches;
        m_keep->uavSet = m_uavSet;
        for (std::uint32_t slot = 0; slot < kUavSlots; ++slot) m_keep->uavs[slot] = m_uavs[slot];
        std::memcpy(m_keep->patches, m_patches, sizeof(m_patches));
        m_keep->key.CopyFrom(*m_key);
    }

    CDX11GraphicsDevice* m_g;
    CDX11HLComputeShader* m_program;
    std::uint32_t m_used = 0;
    std::uint32_t m_dispatches = 0;
    std::uint32_t m_uavSet = 0;
    bool m_overflowed = false;
    SGpuCachedPass* m_keep;
    const CGpuPassKey* m_key;
    std::uint32_t m_patches[kGpuPassPatches] = {kGpuPassNoPatch, kGpuPassNoPatch, kGpuPassNoPatch, kGpuPassNoPatch};
    plat::GpuUnorderedView* m_uavs[kUavSlots] = {};
    std::uint32_t m_words[kCapacity];
};

} // namespace fzgl
