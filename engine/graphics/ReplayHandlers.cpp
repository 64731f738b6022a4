/*
 * Turns recorded command words into calls on the replay state. Every entry of the handler table
 * leads to one function, which measures the command, has a single large switch decode and execute
 * it, and returns the address of the next one. Operands are unpacked and many slot and stage
 * numbers are checked here, because the replay methods index their arrays without checking. After
 * the last command of a segment, the finish call draws what the 2D batch still holds.
 */
#include "engine/graphics/ReplayHandlers.h"

#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/ReplayState.h"

#include <atomic>
#include <cstring>

namespace fzgl {

namespace {

// Stage numbers of the stage-specific constant commands, in opcode order.
constexpr std::uint32_t kHandlerConstantStages[6] = {0, 4, 3, 1, 2, 5};
// Stage numbers of the shader commands 0x0D-0x12.
constexpr std::uint32_t kHandlerShaderStages[6] = {0, 4, 3, 1, 2, 5};

// Coordinates are stored as raw 32-bit words and may be negative: 0xFFFFFFF0 becomes -16.
void HandlerRect(const std::uint32_t* words, std::int32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::int32_t>(words[i]);
}

float HandlerFloat(std::uint32_t bits) { return GfxBitsFloat(bits); }

void HandlerFloats(const std::uint32_t* words, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = GfxBitsFloat(words[i]);
}

// Decodes one command: c[0] is the head word, operands start at c[1], and high holds small
// arguments packed into the head. A pointer or 64-bit value takes two words, so whatever follows
// one at c + 1 begins at c + 3. A command rejected by a check is counted and dropped, and replay
// goes on with the next.
void HandlerExecute(CReplayState& r, CDX11GraphicsContext* context, const std::uint32_t* c, std::uint32_t word,
                    std::uint32_t op, std::uint32_t length) {
    const std::uint32_t high = GfxHighOf(word);
    switch (op) {
    case kGfxBeginScene:
        r.ExecBeginScene(high & 0xFFu, c[1], HandlerFloat(c[2]), high >> 8);
        break;
    case kGfxEndScene: r.ExecEndScene(c[1]); break;
    case kGfxPushRenderTargets: {
        // The low byte is the colour count, the next byte says whether the whole target is used,
        // and the upper two bytes are passed on as separate arguments.
        const std::uint32_t packed = c[1];
        const std::uint32_t count = packed & 0xFFu;
        // The colours go into an array of eight, so a larger count must be refused before the loop
        // runs.
        if (count > 8) {
            r.CountSkipped();
            break;
        }
        CDX11Surface* colors[8] = {};
        for (std::uint32_t i = 0; i < count; ++i) colors[i] = GfxGetPointer<CDX11Surface>(c + 6 + 2 * i);
        const bool whole = ((packed >> 8) & 0xFFu) != 0;
        std::int32_t viewport[4], scissor[4];
        if (!whole) {
            // The rectangles follow the colour pointers, so their place depends on the count: with
            // 2 colours the viewport is at c[10] and the scissor at c[14]. With the whole flag set
            // they are not read and null is passed instead.
            HandlerRect(c + 6 + 2 * count, viewport);
            HandlerRect(c + 10 + 2 * count, scissor);
        }
        r.ExecPushRenderTargetsAndClear(colors, count, GfxGetPointer<CDX11Surface>(c + 4), whole ? nullptr : viewport,
                                    whole ? nullptr : scissor, (packed >> 16) & 0xFFu, c[2], HandlerFloat(c[3]),
                                    packed >> 24);
        break;
    }
    case kGfxPopRenderTargets: r.ExecPopRenderTargets(c[1]); break;
    case kGfxClear: r.ExecClear(high & 0xFFu, c[1], HandlerFloat(c[2]), high >> 8); break;
    case kGfxSetViewport: {
        std::int32_t rect[4];
        HandlerRect(c + 1, rect);
        r.ExecSetViewport(rect, HandlerFloat(c[5]), HandlerFloat(c[6]));
        break;
    }
    case kGfxSetScissorRect: {
        std::int32_t rect[4];
        HandlerRect(c + 1, rect);
        r.ExecSetScissorRect(rect);
        break;
    }
    case kGfxSetVertexShader: case kGfxSetPixelShader: case kGfxSetGeometryShader:
    case kGfxSetHullShader: case kGfxSetDomainShader: case kGfxSetComputeShader:
        // The subtraction relies on the six shader opcodes being consecutive and in the order of
        // the table: opcode 0x0F gives index 2, which is stage 3.
        r.ExecSetShader(kHandlerShaderStages[op - kGfxSetVertexShader], GfxGetPointer<void>(c + 1));
        break;
    case kGfxSetTexture: {
        const std::uint32_t stage = high & 0xFFu, slot = high >> 8;
        // ExecSetTexture uses both numbers as array indexes without a check of its own, so they
        // are tested before the call.
        if (stage >= kGfxStageCount || slot >= kGfxTextureSlots) {
            r.CountSkipped();
            break;
        }
        r.ExecSetTexture(stage, slot, GfxGet64(c + 1), GfxGetPointer<plat::GpuShaderView>(c + 3));
        break;
    }
    case kGfxSetPixelUav: case kGfxSetComputeUav:
        if (high >= 8) {
            r.CountSkipped();
        } else if (op == kGfxSetPixelUav) {
            r.SetPixelUav(high, GfxGetPointer<plat::GpuUnorderedView>(c + 1));
        } else {
            r.SetComputeUav(high, GfxGetPointer<plat::GpuUnorderedView>(c + 1));
        }
        break;
    case kGfxSetBufferResource: {
        const std::uint32_t stage = high & 0xFFu, slot = high >> 8;
        if (stage >= kGfxStageCount || slot >= kGfxViewSlots) {
            r.CountSkipped();
            break;
        }
        r.SetBufferView(stage, slot, GfxGetPointer<CDX11Buffer>(c + 1));
        break;
    }
    case kGfxSetVertexStream: {
        // Packs three values: slot in the low five bits, stepping in bit 0x20 and stride from bit
        // 8 up. For 0x1421 that is slot 1, not per vertex, stride 20.
        const std::uint32_t slot = high & 31u;
        r.ExecSetVertexStream(slot, GfxGetPointer<CDX11VertexStream>(c + 2), high >> 8, c[1], (high & 0x20u) ? 0u : 1u);
        break;
    }
    case kGfxSetIndexStream: r.SetIndexStream(GfxGetPointer<CDX11IndexStream>(c + 1)); break;
    case kGfxSetVertexDeclaration: r.SetVertexDeclaration(GfxGetPointer<CDX11VertexDeclaration>(c + 1)); break;
    case kGfxSetStreamOutput:
        if (high >= 4) {
            r.CountSkipped();
            break;
        }
        r.SetStreamOutput(high, GfxGetPointer<plat::GpuBuffer>(c + 2), c[1]);
        break;
    case kGfxSetConstantBuffer: {
        // Slot is the low byte, stage the next four bits, and a nonzero rest means the buffer's
        // data follows the pointer inline. For 0x1402 that is slot 2 of stage 4 with data at c +
        // 3.
        const std::uint32_t slot = high & 0xFFu, stage = (high >> 8) & 15u;
        if (stage >= kGfxStageCount || slot >= kGfxConstantSlots) {
            r.CountSkipped();
            break;
        }
        r.SetConstantBuffer(stage, slot, GfxGetPointer<CDX11ConstantBuffer>(c + 1), (high >> 12) ? c + 3 : nullptr);
        break;
    }
    case kGfxDraw: case kGfxDrawIndexed: case kGfxDrawIndexedInstancedAll: case kGfxDrawIndexedInstanced:
    case kGfxDrawInstanced: case kGfxDrawInstancedIndirect: case kGfxDrawAuto:
        r.Draw(op, high, c + 1);
        break;
    // The vertices lie inside the command itself, from c[2] on. The low byte of high is the
    // primitive kind and the rest is the stride.
    case kGfxDrawInlineVertices: r.ExecDrawUserVertices(high & 0xFFu, high >> 8, c[1], c + 2); break;
    // These commands have no effect during replay, yet need their own case so they do not fall
    // through to SetRenderState.
    case kGfxSetPassFlag: case kGfxClearPassFlag: break;
    case kGfxDispatch: r.ExecDispatch(c[1], c[2], c[3]); break;
    case kGfxSetVsConstants: case kGfxSetPsConstants: case kGfxSetGsConstants:
    case kGfxSetHsConstants: case kGfxSetDsConstants: case kGfxSetCsConstants:
        // The 2D batch is drawn with the constants of its flush: what it holds so far
        // goes out before a constant changes under it (an equal value changes nothing).
        if (context->m_in2D) {
            const std::uint32_t stage = kHandlerConstantStages[op - kGfxSetVsConstants];
            // One word names the target: slot in the top four bits, byte offset in the low
            // sixteen. 0x20000010 is slot 2 at byte 16.
            const std::uint32_t slot = c[1] >> 28, offset = c[1] & 0xFFFFu;
            const std::uint8_t* copy = slot < kGfxConstantSlots ? context->m_constantShadows[stage][slot] : nullptr;
            // The range test comes before the compare, so memcmp stays within the shadow. A
            // missing shadow or a range beyond its size counts as a change and flushes the batch.
            if (copy && std::uint64_t{offset} + 4ull * high <= context->m_constantShadowSizes[stage][slot] &&
                std::memcmp(copy + offset, c + 2, 4ull * high) == 0) {
                break;
            }
            r.Flush2DBatch();
        }
        r.WriteConstant(kHandlerConstantStages[op - kGfxSetVsConstants], c[1], c + 2, 4 * high);
        break;
    case kGfxSetVsConstantArray: case kGfxSetPsConstantArray: case kGfxSetGsConstantArray:
    case kGfxSetHsConstantArray: case kGfxSetDsConstantArray: case kGfxSetCsConstantArray: {
        const std::uint32_t first = c[2] & 0xFFFFu, count = c[2] >> 16;
        // The data must lie inside the command.
        if (std::uint64_t{count} * high > 4ull * (length - 3)) {
            r.CountSkipped();
            break;
        }
        r.ExecSetConstantArray(kHandlerConstantStages[op - kGfxSetVsConstantArray], c[1], first, count, high, c + 3);
        break;
    }
    case kGfxBegin2D: r.ExecBegin2D(); break;
    case kGfxEnd2D: r.ExecEnd2D(); break;
    case kGfxSet2DPixelShader: r.ExecSet2DPixelShader(high, GfxGetPointer<void>(c + 1)); break;
    case kGfxSet2DVertexShader: r.ExecSet2DVertexShader(GfxGetPointer<void>(c + 1)); break;
    case kGfxDraw2DStream: r.ExecDraw2DStream(GfxGetPointer<CDX112DStreamset>(c + 3), c[1], c[2]); break;
    case kGfxDrawRect2D: {
        float f[10];
        HandlerFloats(c + 1, f, 8);
        // The rectangle is stored as left, top, right, bottom and expanded in the order top left,
        // top right, bottom left, bottom right, which AddQuad2D is also given by the render-target
        // copy.
        const float corners[8] = {f[0], f[1], f[2], f[1], f[0], f[3], f[2], f[3]};
        const float uv[8] = {f[4], f[5], f[6], f[5], f[4], f[7], f[6], f[7]};
        const std::uint32_t colors[4] = {c[9], c[9], c[9], c[9]};
        r.AddQuad2D(corners, uv, colors, HandlerFloat(c[10]));
        break;
    }
    case kGfxDrawQuad2D: case kGfxDrawQuad2DColors: {
        float corners[8], uv[8];
        HandlerFloats(c + 1, corners, 8);
        HandlerFloats(c + 9, uv, 8);
        const bool each = op == kGfxDrawQuad2DColors;
        // The plain form stores one colour and repeats it for each corner. The other form stores
        // four, which moves the final float from c[18] to c[21].
        const std::uint32_t colors[4] = {c[17], each ? c[18] : c[17], each ? c[19] : c[17], each ? c[20] : c[17]};
        r.AddQuad2D(corners, uv, colors, HandlerFloat(c[each ? 21 : 18]));
        break;
    }
    case kGfxDrawTriangle2D: case kGfxDrawTriangle2DColors: {
        float corners[6], uv[6];
        HandlerFloats(c + 1, corners, 6);
        HandlerFloats(c + 7, uv, 6);
        const bool each = op == kGfxDrawTriangle2DColors;
        // Same scheme as for quads: one colour puts the final float at c[14], three put it at
        // c[16].
        const std::uint32_t colors[3] = {c[13], each ? c[14] : c[13], each ? c[15] : c[13]};
        r.AddTriangle2D(corners, uv, colors, HandlerFloat(c[each ? 16 : 14]));
        break;
    }
    case kGfxDrawLine2D:
        r.AddLine2D(HandlerFloat(c[1]), HandlerFloat(c[2]), HandlerFloat(c[3]), HandlerFloat(c[4]), c[5],
                    HandlerFloat(c[6]));
        break;
    case kGfxCopySurfaceRect: {
        std::int32_t a[4], b[4];
        HandlerRect(c + 1, a);
        HandlerRect(c + 5, b);
        r.ExecCopyRenderTarget(high, a, GfxGetPointer<CDX11Surface>(c + 9), b);
        break;
    }
    case kGfxCopyResource: r.CopyBuffer(GfxGetPointer<CDX11Buffer>(c + 1), GfxGetPointer<CDX11Buffer>(c + 3)); break;
    case kGfxEnableMarkers: r.ExecEnableMarkers(high != 0); break;
    case kGfxBeginEvent: {
        // The text is bounded by the command, terminated or not.
        char text[1024];
        const std::uint64_t bytes = 4ull * (length - 2);
        // Leaves one byte for the terminator, so text longer than 1023 bytes is cut.
        const std::uint64_t n = bytes < sizeof(text) - 1 ? bytes : sizeof(text) - 1;
        std::memcpy(text, c + 2, n);
        text[n] = '\0';
        r.ExecBeginMarker(c[1], text);
        break;
    }
    case kGfxEndEvent: r.ExecEndMarker(); break;
    case kGfxFence:
        // Writes into the recorded command itself, which is why the const is cast away. The
        // release order lets a thread that reads the value with acquire also see the writes made
        // before it.
        std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(c + 1)).store(kFenceReplayed,
                                                                                  std::memory_order_release);
        break;
    case kGfxRestoreState: r.RestoreDeviceState(); break;
    case kGfxCallback: {
        using Callback = void (*)(void*, void*);
        Callback function = GfxGetPointer<std::remove_pointer_t<Callback>>(c + 1);
        // The callback gets a pointer to this local record, so it is valid only until the callback
        // returns. The second argument is the pointer stored in the command.
        struct {
            plat::GpuContext* deviceContext;
        } record = {context->m_deviceContext};
        if (function) function(&record, GfxGetPointer<void>(c + 3));
        break;
    }
    case kGfxSkip: break;
    case kGfxBeginSamplerEdit: case kGfxEndSamplerEdit:
        if (high >= kGfxStageCount) {
            r.CountSkipped();
        } else if (op == kGfxBeginSamplerEdit) {
            r.BeginSamplerBatch(high);
        } else {
            r.EndSamplerBatch(high);
        }
        break;
    case kGfxSetSamplerAddress: case kGfxSetSamplerFilter: case kGfxSetSamplerLodBias:
    case kGfxSetSamplerMinLod: case kGfxSetSamplerMaxAnisotropy:
        if (high >= kGfxStageCount) {
            r.CountSkipped();
            break;
        }
        r.EditSamplers(op, high, c[1]);
        break;
    // Any opcode without a case above is treated as a render state, with its operands passed on
    // unread. A new command that is not a render state therefore needs its own case.
    default:
        r.SetRenderState(op, high, c + 1);
        break;
    }
}

// Runs one command and returns the address of the next. A length of 0 returns null, since there is
// no next position to give.
const std::uint32_t* ReplayHandle(CDX11GraphicsContext* context, const std::uint32_t* command, std::uint32_t word,
                                  std::uint32_t op) {
    const std::uint32_t length = GfxCommandLength(command, ~0ull);
    if (length == 0) return nullptr;
    if (context && context->m_replayState) {
        // Without a context or replay state, commands are stepped over. Fences are still marked as
        // replayed, so a thread waiting on one is not left waiting.
        HandlerExecute(*context->m_replayState, context, command, word, op, length);
    } else if (op == kGfxFence) {
        std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(command + 1))
            .store(kFenceReplayed, std::memory_order_release);
    }
    return command + length;
}

// Fills each opcode's entry with the same function, so the choice between commands is made in the
// switch and the table has no empty entries.
struct ReplayTable {
    GfxCommandHandler handlers[kGfxOpCount];
    ReplayTable() {
        for (GfxCommandHandler& handler : handlers) handler = ReplayHandle;
    }
};

} // namespace

const GfxCommandHandler* ReplayHandlerTable() {
    // Built on the first call, with initialisation that the language makes thread-safe, and kept
    // until the program ends, so the returned pointer stays valid.
    static const ReplayTable table;
    return table.handlers;
}

// Queued 2D vertices are drawn on a flush, so the tail of a segment would stay pending without
// this call. A missing context or replay state means there is no batch to draw.
void ReplayFinishSegment(CDX11GraphicsContext* context) {
    if (context && context->m_replayState) context->m_replayState->Flush2DBatch();
}

} // namespace fzgl
