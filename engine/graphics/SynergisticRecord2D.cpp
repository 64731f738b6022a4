// Stream and declaration recorders, 2D mode and primitives, markers and callbacks.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/VertexStream.h"

#include <cstdio>
#include <cstring>

namespace fzgl {

// Encodes vertex and index bindings, 2D mode, 2D primitives, markers and callbacks as 32-bit words
// in a command list. Most recorders reserve space, write an opcode and its operands, then commit;
// when the reservation fails they return without recording. Shadow members hold the last recorded
// bindings, so repeated settings cost nothing. The 2D primitives funnel through DrawInline, which
// calls EndCommand to count down to the next kick. Begin2D and End2D bracket 2D drawing and swap
// the shadow state out and back. Markers go either into the list itself or, when deferred, into
// submission entries placed between kicked pieces of the list.
void CDX11SynergisticGraphicsContext::EndCommand() {
    // A countdown of zero or less turns automatic kicks off. With a kickInterval of 3, every third
    // counted command kicks and the countdown restarts at 3; an interval of 0 leaves it off after
    // the reload.
    if (m_kickCountdown <= 0) return;
    if (--m_kickCountdown == 0) {
        Kick(false);
        m_kickCountdown = static_cast<std::int32_t>(m_deviceParam.kickInterval);
    }
}

void CDX11SynergisticGraphicsContext::SetVertexStream(std::uint32_t slot, CDX11VertexStream* stream,
                                                      std::uint32_t stride, std::uint32_t offset) {
    // Only the low five bits count, so slot 33 addresses slot 1. The mask keeps the shadow array
    // index in range and the slot inside its five-bit field of the command word.
    slot &= 31u;
    if (m_vertexStreams[slot] == stream && m_strides[slot] == stride && m_offsets[slot] == offset) return;
    std::uint32_t* p = Reserve(4);
    if (!p) return;
    // A null stream counts as per-vertex, so unbinding a slot clears its step flag.
    const std::uint32_t perInstance = (stream && stream->m_perVertex == 0) ? 1u : 0u;
    // The shifts put the stride in bits 24 to 31, the per-instance flag in bit 21 and the slot in
    // bits 16 to 20, above the opcode. Stride 32 on slot 2, per vertex, adds 0x20020000 to the
    // opcode. The stride has eight bits, so it must stay below 256.
    p[0] = (((stride * 8u) | perInstance) << 21) | (slot << 16) | kGfxSetVertexStream;
    p[1] = offset;
    GfxPutPointer(p + 2, stream);
    Commit(p + 4);
    // The shadow copy changes only after the commit. If it changed on a failed reservation, the
    // next identical call would be filtered out and the binding would never reach the list.
    m_vertexStreams[slot] = stream;
    m_strides[slot] = stride;
    m_offsets[slot] = offset;
    m_stepFlags[slot] = perInstance;
}

void CDX11SynergisticGraphicsContext::SetIndexStream(CDX11IndexStream* stream) {
    // The shadow pointer follows only a successful record, so a dropped bind is tried again on the
    // next call.
    if (stream != m_indexStream && RecordPointer(kGfxSetIndexStream, 0, stream)) m_indexStream = stream;
}

void CDX11SynergisticGraphicsContext::SetVertexDeclaration(CDX11VertexDeclaration* declaration) {
    if (declaration != m_vertexDeclaration && RecordPointer(kGfxSetVertexDeclaration, 0, declaration)) {
        m_vertexDeclaration = declaration;
    }
}

// Reserving comes first, so a failure returns false with the state untouched and m_in2D unset.
// There is a single save area, so Begin2D and End2D pairs must not nest: a second Begin2D would
// overwrite the saved 3D state with 2D state.
bool CDX11SynergisticGraphicsContext::Begin2D() {
    std::uint32_t* p = Reserve(1);
    if (!p) return false;
    // Of the vertex streams only slot 0 is saved, and the shaders are not saved at all.
    m_save2D = {m_states.depthTest, m_states.cullMode, m_vertexDeclaration, m_vertexStreams[0],
                m_offsets[0], m_strides[0], m_indexStream, m_states.clipPlaneMask};
    m_states.SetDepthTest(false);
    m_states.SetCullMode(1);
    m_states.SetClipPlaneMask(0);
    m_vertexShader = m_vertexShader2D ? m_vertexShader2D : m_defaultVertexShader2D;
    m_vertexDeclaration = m_inputLayout2D;
    const std::uint32_t index = m_states.pixelShader2DIndex;
    // Index 5 selects the custom shader, 0 to 4 and 6 come from the table, and 7 or more gives
    // null instead of reading past the table.
    m_pixelShader = index == 5 ? m_customPixelShader2D : (index < 7 ? m_pixelShaders2D[index] : nullptr);
    p[0] = kGfxBegin2D;
    Commit(p + 1);
    m_in2D = 1;
    return true;
}

void CDX11SynergisticGraphicsContext::End2D() {
    if (!m_in2D) {
        // Begin2D was dropped or never called: replay is not in 2D either.
        OVT_GFX_LOG("End2D outside 2D mode\n");
        return;
    }
    m_in2D = 0;
    m_states.SetDepthTest(m_save2D.depthTest != 0);
    m_states.SetCullMode(m_save2D.cullMode);
    m_states.SetClipPlaneMask(m_save2D.clipPlaneMask);
    m_vertexDeclaration = m_save2D.declaration;
    m_vertexStreams[0] = m_save2D.stream;
    m_offsets[0] = m_save2D.offset;
    m_strides[0] = m_save2D.stride;
    m_indexStream = m_save2D.indexStream;
    // Dropping the saved pointers keeps the save area from holding on to stale objects between 2D
    // sections.
    m_save2D.declaration = nullptr;
    m_save2D.stream = nullptr;
    m_save2D.indexStream = nullptr;
    // The shaders bound before Begin2D were not saved, so both are left null here and 3D code has
    // to set its own again.
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
    RecordWord(kGfxEnd2D, true);
}

// The operands are copied into the list, so callers can pass a stack array. A draw whose
// reservation fails returns before EndCommand and does not advance the kick countdown.
void CDX11SynergisticGraphicsContext::DrawInline(std::uint32_t word, const std::uint32_t* operands,
                                                 std::uint32_t count) {
    std::uint32_t* p = Reserve(1 + count);
    if (!p) return;
    p[0] = word;
    std::memcpy(p + 1, operands, count * 4u);
    Commit(p + 1 + count);
    EndCommand();
}

namespace {

// One 2D primitive's operands: positions (floats, or integers converted), texture
// coordinates, one colour or one per corner, the depth.
template <class Position>
std::uint32_t Record2DOperands(std::uint32_t* out, const Position* positions, const float* uv, int corners,
                               const std::uint32_t* colors, int colorCount, float z) {
    // The result is 4 * corners + colorCount + 1 words, and the caller's array must hold that
    // many. A quad with four colours needs 16 + 4 + 1 = 21.
    std::uint32_t n = 0;
    // Integers beyond 2^24 in magnitude can lose precision here: 16777217 becomes 16777216.
    for (int i = 0; i < 2 * corners; ++i) out[n++] = GfxFloatBits(static_cast<float>(positions[i]));
    for (int i = 0; i < 2 * corners; ++i) out[n++] = GfxFloatBits(uv[i]);
    for (int i = 0; i < colorCount; ++i) out[n++] = colors[i];
    out[n++] = GfxFloatBits(z);
    return n;
}

} // namespace

void CDX11SynergisticGraphicsContext::DrawRect2D(const float screen[4], const float texture[4], std::uint32_t color,
                                                 float z) {
    std::uint32_t w[10];
    // Two corners and one colour fill exactly 10 words. The array is filled while the arguments
    // are evaluated, so it is complete before DrawInline reads it.
    DrawInline(kGfxDrawRect2D, w, Record2DOperands(w, screen, texture, 2, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawRect2DInt(const std::int32_t screen[4], const float texture[4],
                                                    std::uint32_t color, float z) {
    std::uint32_t w[10];
    // The integers are already floats in the list and the opcode is the same, so replay cannot
    // tell this from DrawRect2D.
    DrawInline(kGfxDrawRect2D, w, Record2DOperands(w, screen, texture, 2, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawQuad2D(const float positions[8], const float uv[8], std::uint32_t color,
                                                 float z) {
    std::uint32_t w[18];
    DrawInline(kGfxDrawQuad2D, w, Record2DOperands(w, positions, uv, 4, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawQuad2DInt(const std::int32_t positions[8], const float uv[8],
                                                    std::uint32_t color, float z) {
    std::uint32_t w[18];
    DrawInline(kGfxDrawQuad2D, w, Record2DOperands(w, positions, uv, 4, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawQuad2DColors(const float positions[8], const float uv[8],
                                                       const std::uint32_t colors[4], float z) {
    std::uint32_t w[21];
    DrawInline(kGfxDrawQuad2DColors, w, Record2DOperands(w, positions, uv, 4, colors, 4, z));
}

void CDX11SynergisticGraphicsContext::DrawQuad2DColorsInt(const std::int32_t positions[8], const float uv[8],
                                                          const std::uint32_t colors[4], float z) {
    std::uint32_t w[21];
    DrawInline(kGfxDrawQuad2DColors, w, Record2DOperands(w, positions, uv, 4, colors, 4, z));
}

void CDX11SynergisticGraphicsContext::DrawTriangle2D(const float positions[6], const float uv[6], std::uint32_t color,
                                                     float z) {
    std::uint32_t w[14];
    DrawInline(kGfxDrawTriangle2D, w, Record2DOperands(w, positions, uv, 3, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawTriangle2DInt(const std::int32_t positions[6], const float uv[6],
                                                        std::uint32_t color, float z) {
    std::uint32_t w[14];
    DrawInline(kGfxDrawTriangle2D, w, Record2DOperands(w, positions, uv, 3, &color, 1, z));
}

void CDX11SynergisticGraphicsContext::DrawTriangle2DColors(const float positions[6], const float uv[6],
                                                           const std::uint32_t colors[3], float z) {
    std::uint32_t w[16];
    DrawInline(kGfxDrawTriangle2DColors, w, Record2DOperands(w, positions, uv, 3, colors, 3, z));
}

void CDX11SynergisticGraphicsContext::DrawTriangle2DColorsInt(const std::int32_t positions[6], const float uv[6],
                                                              const std::uint32_t colors[3], float z) {
    std::uint32_t w[16];
    DrawInline(kGfxDrawTriangle2DColors, w, Record2DOperands(w, positions, uv, 3, colors, 3, z));
}

void CDX11SynergisticGraphicsContext::DrawLine2D(float x0, float y0, float x1, float y1, std::uint32_t color,
                                                 float z) {
    // A line carries no texture coordinates, so it bypasses Record2DOperands and lays out its six
    // words directly.
    const std::uint32_t w[6] = {GfxFloatBits(x0), GfxFloatBits(y0), GfxFloatBits(x1), GfxFloatBits(y1), color,
                                GfxFloatBits(z)};
    DrawInline(kGfxDrawLine2D, w, 6);
}

void CDX11SynergisticGraphicsContext::DrawLine2DInt(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                                    std::int32_t y1, std::uint32_t color, float z) {
    DrawLine2D(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1), color,
               z);
}

void CDX11SynergisticGraphicsContext::DrawInlineVertices(std::uint32_t topology, std::uint32_t count,
                                                         const void* vertices, std::uint32_t stride) {
    // The command word carries topology and stride in 8 bits each.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * stride;
    // The product is taken in 64 bits so a large count cannot wrap around and slip under the size
    // limit.
    if (topology > 255 || stride > 255 || bytes > 0x3FFFFFFFull) {
        CountDropped();
        return;
    }
    // Rounds up to whole words: 3 vertices of 6 bytes are 18 bytes and take 5 words.
    const std::uint32_t dataWords = static_cast<std::uint32_t>((bytes + 3) / 4);
    std::uint32_t* p = Reserve(2 + dataWords);
    if (!p) return;
    p[0] = GfxWord(kGfxDrawInlineVertices, topology | (stride << 8));
    p[1] = count;
    if (dataWords) {
        // Zeroing the last word before the copy gives any padding bytes a defined value; in the
        // 18-byte case the final two stay zero. With no data the block is skipped and the vertices
        // pointer is not read.
        p[2 + dataWords - 1] = 0;
        std::memcpy(p + 2, vertices, bytes);
    }
    Commit(p + 2 + dataWords);
}

bool CDX11SynergisticGraphicsContext::EnableMarkers(bool on) {
    auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
    // The immediate context's event interface stands in for the annotation interface.
    if (on && m_deviceParam.noAnnotation && !(device && device->GetPerfMarkerFunctions())) return false;
    if (!RecordWord(GfxWord(kGfxEnableMarkers, on ? 1 : 0))) return false;
    // The flag changes only once the command is in the list, so recording and replay agree on
    // whether markers are on.
    m_markersOn = on;
    return true;
}

void CDX11SynergisticGraphicsContext::KickListInline() { Kick(true); }

bool CDX11SynergisticGraphicsContext::BeginMarker(std::uint32_t color, const char* text) {
    if (!m_markersOn) return false;
    const std::uint64_t length = std::strlen(text);
    // Counts the words for the text with its terminator: 3 characters need 1 word, 4 need 2.
    const std::uint64_t n = (length + 4) / 4;
    // The deferred form stores n + 1 as its skip count, and that sum is held to 16 bits.
    if (n + 1 > 0xFFFFu) {
        CountDropped();
        return false;
    }
    const std::uint32_t words = static_cast<std::uint32_t>(n);
    if (m_deviceParam.deferredMarkers) {
        // The list kick and the marker entry both need room before anything is written.
        if (m_submissionUsed + 2 > m_deviceParam.submissionEntriesPerFrame - 1) {
            ++m_stats.refusedEntries;
            return false;
        }
        std::uint32_t* p = Reserve(2 + words);
        if (!p) return false;
        // The colour and text sit in the list behind a skip of words + 1, so replay steps over
        // them. The submission entry points at them, so this list memory must stay intact until
        // that entry has been processed.
        p[0] = GfxWord(kGfxSkip, words + 1);
        p[1] = color;
        p[1 + words] = 0;
        std::memcpy(p + 2, text, length + 1);
        Commit(p + 2 + words);
        // The kick has to precede the marker entry, so that commands recorded so far are submitted
        // ahead of the marker.
        KickListInline();
        std::uint32_t index = 0;
        AppendSubmission(kSubmitBeginMarker, reinterpret_cast<std::uintptr_t>(p + 1), false, &index);
        return true;
    }
    std::uint32_t* p = Reserve(2 + words);
    if (!p) return false;
    // The count here covers the text words only, not the colour word, unlike the skip above.
    p[0] = GfxWord(kGfxBeginEvent, words);
    p[1] = color;
    p[1 + words] = 0;
    std::memcpy(p + 2, text, length + 1);
    Commit(p + 2 + words);
    return true;
}

bool CDX11SynergisticGraphicsContext::BeginMarkerFormatV(std::uint32_t color, const char* format, va_list args) {
    // Checked before formatting so that disabled markers do not pay for it.
    if (!m_markersOn) return false;
    char text[1024];
    // Text longer than 1023 characters is cut off, still terminated.
    std::vsnprintf(text, sizeof(text), format, args);
    return BeginMarker(color, text);
}

bool CDX11SynergisticGraphicsContext::BeginMarkerFormat(std::uint32_t color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool result = BeginMarkerFormatV(color, format, args);
    va_end(args);
    return result;
}

bool CDX11SynergisticGraphicsContext::BeginMarkerFormatNoColor(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool result = BeginMarkerFormatV(0, format, args);
    va_end(args);
    return result;
}

// No nesting depth is tracked, so callers must pair this with a BeginMarker that returned true.
void CDX11SynergisticGraphicsContext::EndMarker() {
    if (!m_markersOn) return;
    if (m_deviceParam.deferredMarkers) {
        // The same room test as in BeginMarker, made before the kick so that a refused marker does
        // not split the list.
        if (m_submissionUsed + 2 > m_deviceParam.submissionEntriesPerFrame - 1) {
            ++m_stats.refusedEntries;
            return;
        }
        KickListInline();
        std::uint32_t index = 0;
        AppendSubmission(kSubmitEndMarker, 0, false, &index);
        return;
    }
    RecordWord(kGfxEndEvent);
}

// Takes five words: the opcode, then two each for function and argument. Only the pointers are
// recorded, so whatever the argument points to must outlive the replay of this command.
void CDX11SynergisticGraphicsContext::InsertCallback(void (*function)(void* record, void* argument), void* argument) {
    std::uint32_t* p = Reserve(5);
    if (!p) return;
    p[0] = kGfxCallback;
    GfxPut64(p + 1, reinterpret_cast<std::uintptr_t>(function));
    GfxPutPointer(p + 3, argument);
    Commit(p + 5);
}

} // namespace fzgl
