#pragma once
// One compute pass of the GPU particles gathered on the stack and handed to the
// recording context in one reservation: its program, constants, unordered views and
// dispatch, then the program and views let go again. The words, and the context's
// record of what is bound afterwards, are those the single commands would leave; a
// pass that does not fit the context's buffer is dropped whole.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"

#include <cstdint>
#include <cstring>

namespace fzgl {

class CGpuPassWords {
public:
    // Room for the largest pass: the vertex pass with two matrices and two direction arrays.
    static constexpr std::uint32_t kCapacity = 192;
    static constexpr std::uint32_t kUavSlots = 2;

    CGpuPassWords(CDX11GraphicsDevice* g, CDX11HLComputeShader* program) : m_g(g), m_program(program) {
        if (program != g->m_computeShader) Pointer(kGfxSetComputeShader, 0, program);
    }
    CGpuPassWords(const CGpuPassWords&) = delete;
    CGpuPassWords& operator=(const CGpuPassWords&) = delete;
    ~CGpuPassWords() { Submit(); }

    // `count` 32-bit values at the constant's handle; nothing for a handle of 0.
    void Constant(std::uint32_t handle, const void* data, std::uint32_t count) {
        if (handle == 0 || !Room(2 + count)) return;
        m_words[m_used] = GfxWord(kGfxSetCsConstants, count);
        m_words[m_used + 1] = handle;
        std::memcpy(m_words + m_used + 2, data, 4ull * count);
        m_used += 2 + count;
    }
    void U32(std::uint32_t handle, std::uint32_t value) { Constant(handle, &value, 1); }
    void F32(std::uint32_t handle, float value) { Constant(handle, &value, 1); }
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
    void Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        if (!Room(4)) return;
        m_words[m_used] = kGfxDispatch;
        m_words[m_used + 1] = x, m_words[m_used + 2] = y, m_words[m_used + 3] = z;
        m_used += 4;
        ++m_dispatches;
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
    // commands leave them.
    void Submit() {
        if (m_program != nullptr) Pointer(kGfxSetComputeShader, 0, nullptr);
        if (m_overflowed) return; // past any pass these programs record
        std::uint32_t* p = m_g->Reserve(m_used);
        if (!p) return;
        std::memcpy(p, m_words, 4ull * m_used);
        m_g->Commit(p + m_used);
        m_g->m_computeShader = nullptr;
        for (std::uint32_t slot = 0; slot < kUavSlots; ++slot)
            if (m_uavSet & (1u << slot)) m_g->m_computeUavs[slot] = m_uavs[slot];
        for (std::uint32_t k = 0; k < m_dispatches; ++k) m_g->EndCommand();
    }

    CDX11GraphicsDevice* m_g;
    CDX11HLComputeShader* m_program;
    std::uint32_t m_used = 0;
    std::uint32_t m_dispatches = 0;
    std::uint32_t m_uavSet = 0;
    bool m_overflowed = false;
    plat::GpuUnorderedView* m_uavs[kUavSlots] = {};
    std::uint32_t m_words[kCapacity];
};

} // namespace fzgl
