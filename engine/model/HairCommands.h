/*
 * Each helper appends one command to a context's stream: it reserves the words, fills in the
 * opcode and operands, and commits the end of what it wrote. When Reserve gives null, the helper
 * records nothing and leaves the cached bindings as they were, so cache and stream still agree.
 * The buffer view, unordered view and stream-output helpers update that cache themselves. A
 * pointer operand takes two words, which sets the sizes reserved.
 */
#pragma once
// The few command words the hair passes record around their programs: programs, buffer
// views, unordered views, stream-output targets, constants, draws and dispatches, each
// keeping the recording context's cache of what is bound in step.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/SynergisticContext.h"

#include <cstring>

namespace fzgl::hair {

constexpr std::uint32_t kVertexStage = 0;
constexpr std::uint32_t kGeometryStage = 3;
constexpr std::uint32_t kComputeStage = 5;

// The cache is the caller's job here: CHairTessellator::Tessellate stores the program in the
// context's own field right after the call.
inline void PutProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op, const void* program) {
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(op, 0);
        GfxPutPointer(p + 1, program);
        context->Commit(p + 3);
    }
}

inline void PutBufferView(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::uint32_t slot,
                          CDX11Buffer* buffer) {
    if (std::uint32_t* p = context->Reserve(3)) {
        // The stage fills the low 8 bits and the slot the bits above: slot 2 of the geometry stage
        // (3) gives 0x203. The command carries the buffer object, while the cache keeps its shader
        // view.
        p[0] = GfxWord(kGfxSetBufferResource, (slot << 8) | stage);
        GfxPutPointer(p + 1, buffer);
        context->Commit(p + 3);
        context->m_views[stage][slot] = buffer ? buffer->m_shaderView : nullptr;
    }
}

inline void PutComputeUav(CDX11SynergisticGraphicsContext* context, std::uint32_t slot, CDX11Buffer* buffer) {
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxSetComputeUav, slot);
        // Unlike PutBufferView, the command carries the view itself; a null buffer clears the
        // slot.
        GfxPutPointer(p + 1, buffer ? buffer->m_uavView : nullptr);
        context->Commit(p + 3);
        context->m_computeUavs[slot] = buffer ? buffer->m_uavView : nullptr;
    }
}

// The whole of `source` into `destination` (buffers of one size), in command order.
inline void PutBufferCopy(CDX11SynergisticGraphicsContext* context, CDX11Buffer* destination, CDX11Buffer* source) {
    if (std::uint32_t* p = context->Reserve(5)) {
        p[0] = kGfxCopyResource;
        GfxPutPointer(p + 1, destination);
        GfxPutPointer(p + 3, source);
        context->Commit(p + 5);
    }
}

inline void PutStreamOutput(CDX11SynergisticGraphicsContext* context, std::uint32_t slot, CDX11Buffer* buffer) {
    if (std::uint32_t* p = context->Reserve(4)) {
        p[0] = GfxWord(kGfxSetStreamOutput, slot);
        // Offset 0, matching the cached offset set below.
        p[1] = 0;
        GfxPutPointer(p + 2, buffer ? buffer->m_buffer : nullptr);
        context->Commit(p + 4);
        context->m_streamOut[slot] = buffer ? buffer->m_buffer : nullptr;
        context->m_streamOutOffsets[slot] = 0;
    }
}

// `words` 32-bit values at the constant's handle; nothing for a handle of 0.
inline void PutConstant(CDX11SynergisticGraphicsContext* context, std::uint32_t op, std::uint32_t handle,
                        const void* data, std::uint32_t words) {
    // A handle of 0 is what a failed FindConstant lookup gives, so there is nowhere to write.
    if (handle == 0) return;
    if (std::uint32_t* p = context->Reserve(2 + words)) {
        p[0] = GfxWord(op, words);
        p[1] = handle;
        std::memcpy(p + 2, data, 4ull * words);
        context->Commit(p + 2 + words);
    }
}

inline void PutConstantArray(CDX11SynergisticGraphicsContext* context, std::uint32_t op, std::uint32_t handle,
                             const void* data, std::uint32_t elementBytes, std::uint32_t count) {
    if (handle == 0 || count == 0) return;
    // 16 matrices of 64 bytes make 256 words, 259 with the three leading ones. The element size
    // must be a multiple of 4, or the division drops the tail.
    const std::uint32_t words = count * elementBytes / 4;
    if (std::uint32_t* p = context->Reserve(3 + words)) {
        p[0] = GfxWord(op, elementBytes);
        p[1] = handle;
        // The count sits in the upper 16 bits, so it must stay below 65536.
        p[2] = count << 16;
        std::memcpy(p + 3, data, 4ull * words);
        context->Commit(p + 3 + words);
    }
}

inline void PutWord(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    if (std::uint32_t* p = context->Reserve(1)) {
        p[0] = word;
        context->Commit(p + 1);
    }
}

} // namespace fzgl::hair
