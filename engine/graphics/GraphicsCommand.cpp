/*
 * Works out how many words a recorded graphics command takes, so that a walker can step to the
 * next one. GfxCommandLength takes the length from a table by opcode, and where the table holds 0
 * it has GfxDependentLength read the operands. A result of 0 means that no length could be given,
 * so the walk must stop there.
 */
#include "engine/graphics/GraphicsCommand.h"

#include "engine/graphics/ConstantBuffer.h"

namespace fzgl {

namespace {

// Fixed lengths; 0 marks the commands whose length depends on their operands.
constexpr std::uint8_t kGfxFixedLength[kGfxOpCount] = {
    3, 2, 0, 2, 3, 7, 1, 1, 1, 1, 2, 1, 1, 3, 3, 3, // 0x00-0x0F
    3, 3, 3, 1, 5, 1, 1, 1, 1, 1, 2, 2, 1, 1, 5, 3, // 0x10-0x1F
    3, 3, 1, 3, 2, 5, 1, 2, 4, 3, 3, 4, 0, 3, 3, 2, // 0x20-0x2F
    4, 5, 4, 1, 0, 1, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, // 0x30-0x3F
    0, 0, 0, 0, 1, 1, 3, 3, 5, 11, 19, 22, 15, 17, 7, 11, // 0x40-0x4F
    5, 1, 0, 1, 2, 1, 5, 0, 1, 1, 1, 2, 2, 2, 2, 2, // 0x50-0x5F
};

std::uint64_t GfxDependentLength(const std::uint32_t* command, std::uint64_t available) {
    const std::uint32_t word = command[0];
    const std::uint32_t high = GfxHighOf(word);
    switch (GfxOpOf(word)) {
    case kGfxPushRenderTargets: {
        if (available < 2) return 0;
        const std::uint32_t packed = command[1];
        const std::uint64_t n = packed & 0xFFu;
        const bool fullSize = ((packed >> 8) & 0xFFu) != 0;
        // Two words per colour surface, and eight more when the second byte of the packed word is
        // zero: 2 surfaces with that byte clear give 6 + 4 + 8 = 18.
        return 6 + 2 * n + (fullSize ? 0 : 8);
    }
    case kGfxSetConstantBuffer: {
        if ((high >> 12) == 0) return 3;
        if (available < 3) return 0;
        const auto* buffer = GfxGetPointer<const CDX11ConstantBuffer>(command + 1);
        if (!buffer) return 0;
        // The size is read from the buffer object itself, so the object must still exist, with its
        // recorded size, whenever the command is stepped over.
        return 3 + (buffer->m_size + 3) / 4;
    }
    case kGfxDrawInlineVertices: {
        if (available < 2) return 0;
        const std::uint64_t stride = high >> 8;
        // Bytes round up to whole words, in 64 bits so that a large count cannot wrap: 3 vertices
        // of 20 bytes are 60 bytes, 15 words, length 17.
        return 2 + (static_cast<std::uint64_t>(command[1]) * stride + 3) / 4;
    }
    case kGfxSetVsConstants: case kGfxSetPsConstants: case kGfxSetGsConstants:
    case kGfxSetHsConstants: case kGfxSetDsConstants: case kGfxSetCsConstants:
        return 2 + static_cast<std::uint64_t>(high);
    case kGfxSetVsConstantArray: case kGfxSetPsConstantArray: case kGfxSetGsConstantArray:
    case kGfxSetHsConstantArray: case kGfxSetDsConstantArray: case kGfxSetCsConstantArray: {
        if (available < 3) return 0;
        const std::uint64_t count = command[2] >> 16;
        return 3 + count * high / 4;
    }
    case kGfxBeginEvent:
        return 2 + static_cast<std::uint64_t>(high);
    case kGfxSkip:
        return 1 + static_cast<std::uint64_t>(high);
    default:
        return 0;
    }
}

} // namespace

std::uint32_t GfxCommandLength(const std::uint32_t* command, std::uint64_t available) {
    if (available == 0) return 0;
    const std::uint32_t op = GfxOpOf(command[0]);
    if (op >= kGfxOpCount) return 0;
    std::uint64_t length = kGfxFixedLength[op];
    if (length == 0) length = GfxDependentLength(command, available);
    if (length == 0 || length > available) return 0;
    return static_cast<std::uint32_t>(length);
}

} // namespace fzgl
