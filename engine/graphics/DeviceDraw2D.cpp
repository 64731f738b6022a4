/*
 * Records the 2D pixel shader choice and target clears as three-word commands: reserve, fill,
 * commit. Set2DPixelShader also mirrors the committed choice, so asking for the same one again
 * records nothing. When the reserve fails, the mirror is left alone and a later call tries again.
 */
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"

namespace fzgl {

namespace {
// The slot replay reads the caller's own 2D pixel program from.
constexpr std::uint32_t kDeviceCaller2DSlot = 5;
} // namespace

void CDX11GraphicsDevice::Set2DPixelShader(CDX11HLPixelShader* shader, std::uint32_t builtinSlot) {
    // A caller's shader wins over builtinSlot and goes in slot 5; slots of 7 and above are
    // ignored.
    const std::uint32_t slot = shader ? kDeviceCaller2DSlot : builtinSlot;
    if (slot >= 7 || (m_states.pixelShader2DIndex == slot && m_customPixelShader2D == shader)) return;
    std::uint32_t* p = Reserve(3);
    if (!p) return;
    p[0] = GfxWord(kGfxSet2DPixelShader, slot);
    GfxPutPointer(p + 1, shader);
    Commit(p + 3);
    m_states.pixelShader2DIndex = slot;
    m_customPixelShader2D = shader;
    if (m_in2D) m_pixelShader = shader ? shader : m_pixelShaders2D[slot];
}

void CDX11GraphicsDevice::ClearTargets(std::uint32_t clearFlags) {
    std::uint32_t* p = Reserve(3);
    if (!p) return;
    // The flags take the low byte and stencil sits above them: flags 0x3 with stencil 0x80 pack as
    // 0x8003.
    p[0] = GfxWord(kGfxClear, (clearFlags & 0xFFu) | (static_cast<std::uint32_t>(m_sceneClear.stencil) << 8));
    p[1] = m_sceneClear.color;
    p[2] = GfxFloatBits(m_sceneClear.depth);
    Commit(p + 3);
}

} // namespace fzgl
