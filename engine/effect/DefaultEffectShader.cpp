/*
 * Records the state and constants for drawing effect items with one vertex program and two pixel
 * programs. CreatePrograms must succeed before Begin, which stores the frame's transform, fog and
 * stencil mask and records the shared state. SetPass then picks the pixel program, the fog colour
 * and the writer that DrawItem calls for the items, and EndPass clears stencil state left by that
 * writer. The context's mirror of the render state decides which commands can be left out, so a
 * recorded change has to be matched by an update of the mirror.
 */
#include "engine/effect/DefaultEffectShader.h"

#include "engine/effect/DefaultEffectPrograms.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/TextureContext.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Alpha passes when it is at least the reference.
constexpr std::uint32_t kEffectAlphaGreaterEqual = 6;
// The fog constant is recorded as three words, so the fourth value here is not sent.
constexpr float kEffectBlackFog[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The fog factor falls to 0.05 at the fog's end.
const float kEffectFogLog = std::log2(0.05f);

// A null shader is recorded like any other pointer and serves to unbind the stage.
void EffectRecordShader(CDX11SynergisticGraphicsContext* context, std::uint32_t op, const void* shader) {
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = op;
    GfxPutPointer(p + 1, shader);
    context->Commit(p + 3);
}

// The count is in 32-bit words, not bytes; it goes into the command word and also sizes the copy,
// so the words must be readable for 4 * count bytes.
void EffectRecordConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t op, std::uint32_t location,
                           const void* words, std::uint32_t count) {
    std::uint32_t* p = context->Reserve(2 + count);
    if (!p) return;
    p[0] = GfxWord(op, count);
    p[1] = location;
    std::memcpy(p + 2, words, 4u * count);
    context->Commit(p + 2 + count);
}

void EffectRecordWord(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = word;
    context->Commit(p + 1);
}

void EffectAlpha(CDX11SynergisticGraphicsContext* context, std::uint32_t reference) {
    S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.alphaFunc != kEffectAlphaGreaterEqual || s.alphaRef != reference) {
        // The function sits in the low byte with the reference above it: reference 128 gives
        // 0x8006.
        EffectRecordWord(context, GfxWord(kGfxSetAlphaFunc, kEffectAlphaGreaterEqual | (reference << 8)));
        s.SetAlphaFunc(kEffectAlphaGreaterEqual, reference);
    }
}

// The shaders are the shader's own, but the replay mirror holds the ones it names on the
// dispatcher thread: one atomic step.
template <class T>
void EffectDropProgram(T*& shader) {
    // The pointer is cleared after the release, so dropping the programs twice is harmless.
    if (!shader) return;
    ReleaseRefLocked(shader);
    shader = nullptr;
}

} // namespace

bool CDX11DefaultEffectShader::CreatePrograms(CDX11GraphicsDevice* device) {
    // The locations start from 0 so that a failed call leaves none from an earlier success.
    // Programs that already exist are kept, which lets a later call carry on with the missing
    // ones.
    m_locTransform = m_locFogEnable0 = m_locFogEnable1 = m_locFogParams = m_locFogColorA = m_locFogColorB = 0;
    if (!m_vertexShader) {
        m_vertexShader = device->CreateVertexShader(kDefaultEffectVertexProgram, kDefaultEffectVertexProgramSize);
        if (!m_vertexShader) return false;
    }
    if (!m_pixelShaderA) {
        m_pixelShaderA = device->CreatePixelShader(kDefaultEffectPixelProgramA, kDefaultEffectPixelProgramASize);
        if (!m_pixelShaderA) return false;
    }
    if (!m_pixelShaderB) {
        m_pixelShaderB = device->CreatePixelShader(kDefaultEffectPixelProgramB, kDefaultEffectPixelProgramBSize);
        if (!m_pixelShaderB) return false;
    }
    m_locTransform = m_vertexShader->FindConstant("mLC");
    m_locFogEnable0 = m_vertexShader->FindConstant("bFog0");
    m_locFogEnable1 = m_vertexShader->FindConstant("bFog1");
    m_locFogParams = m_vertexShader->FindConstant("vFog");
    m_locFogColorA = m_pixelShaderA->FindConstant("clFog");
    m_locFogColorB = m_pixelShaderB->FindConstant("clFog");
    return true;
}

void CDX11DefaultEffectShader::ReleasePrograms(CDX11SynergisticGraphicsContext* context) {
    // Unbinding comes before the references are dropped, while the pointers can still be compared
    // with the context's; afterwards the mirror no longer names a program this object has let go.
    if (context) {
        if (m_vertexShader && context->m_vertexShader == m_vertexShader) {
            EffectRecordShader(context, kGfxSetVertexShader, nullptr);
            context->m_vertexShader = nullptr;
        }
        for (CDX11HLPixelShader* shader : {m_pixelShaderA, m_pixelShaderB}) {
            if (shader && context->m_pixelShader == shader) {
                EffectRecordShader(context, kGfxSetPixelShader, nullptr);
                context->m_pixelShader = nullptr;
            }
        }
    }
    EffectDropProgram(m_vertexShader);
    EffectDropProgram(m_pixelShaderA);
    EffectDropProgram(m_pixelShaderB);
}

// Turns the fog range into a scale and offset, so that the shader needs one multiply and one add,
// and into two flags that tell the four fog forms apart. For linear fog from 10 to 110, r is 0.01,
// the scale -0.01 and the offset 1.1: distance 10 gives 1 and distance 110 gives 0.
void CDX11DefaultEffectShader::ComputeFog(const S_EFFECT_FOG& fog) {
    const float s = fog.start, e = fog.end;
    // An empty or reversed range would divide by zero or flip the sign; the largest float makes
    // the fog a near step instead.
    const float r = e > s ? 1.0f / (e - s) : FLT_MAX;
    switch (fog.mode) {
    case 0:
        m_fogEnable0 = m_fogEnable1 = 0;
        m_fogScale = m_fogOffset = 0.0f;
        break;
    case 1: // factor 1 at the start, 0 at the end
        m_fogEnable0 = 0;
        m_fogEnable1 = 1;
        m_fogScale = -r;
        m_fogOffset = r * e;
        break;
    // The line is meant for the squared distance: it gives 0 at the start and log2(0.05) at the
    // end, which as powers of two are 1 and 0.05. The offset uses the scale just stored, so the
    // order matters.
    case 3:
        m_fogEnable0 = m_fogEnable1 = 1;
        m_fogScale = e > s ? kEffectFogLog / (e * e - s * s) : -FLT_MAX;
        m_fogOffset = -(s * s * m_fogScale);
        break;
    default: // factor 1 at the start, 0.05 at the end
        m_fogEnable0 = 1;
        m_fogEnable1 = 0;
        m_fogScale = kEffectFogLog * r;
        m_fogOffset = -(kEffectFogLog * s * r);
        break;
    }
}

void CDX11DefaultEffectShader::RecordVertexConstants(CDX11SynergisticGraphicsContext* context) const {
    // The flags are stored as bytes but constants are copied as 32-bit words, so they are widened
    // first; copying from the members would pick up their neighbours.
    const std::uint32_t enable0 = m_fogEnable0, enable1 = m_fogEnable1;
    const float params[2] = {m_fogScale, m_fogOffset};
    EffectRecordConstants(context, kGfxSetVsConstants, m_locTransform, m_transform, 16);
    EffectRecordConstants(context, kGfxSetVsConstants, m_locFogEnable0, &enable0, 1);
    EffectRecordConstants(context, kGfxSetVsConstants, m_locFogEnable1, &enable1, 1);
    EffectRecordConstants(context, kGfxSetVsConstants, m_locFogParams, params, 2);
}

bool CDX11DefaultEffectShader::Begin(const EffectDrawContext& draw, const S_EFFECT_SCENE& scene,
                                     const S_EFFECT_FOG& fog, const void*, const void*, std::uint32_t option) {
    // CreatePrograms makes program B last and stops at the first failure, so having B means the
    // other two exist as well.
    if (!m_pixelShaderB) return false;
    // The mask 0x66 starts the reference at 0x22: 0xCC ^ 0x66 is 0xAA, of which the mask keeps
    // 0x22. DrawStencilled moves the reference on from there.
    m_stencilMask = option;
    // The lowest bit of every run of set bits of the mask.
    m_stencilRef = option & ((option * 2u) ^ option);
    std::memcpy(m_transform, scene.transform, sizeof m_transform);
    std::memcpy(m_fogColor, fog.color, sizeof m_fogColor);
    ComputeFog(fog);

    CDX11SynergisticGraphicsContext* context = draw.context;
    EffectAlpha(context, 0);
    if (context->m_states.alphaTest) {
        EffectRecordWord(context, kGfxSetAlphaTest);
        context->m_states.SetAlphaTest(false);
    }
    if (context->m_vertexShader != m_vertexShader) {
        EffectRecordShader(context, kGfxSetVertexShader, m_vertexShader);
        context->m_vertexShader = m_vertexShader;
    }
    // Recorded even when the vertex program was already bound, because the transform and fog have
    // just been replaced.
    RecordVertexConstants(context);
    if (context->m_pixelShader != m_pixelShaderA) {
        EffectRecordShader(context, kGfxSetPixelShader, m_pixelShaderA);
        context->m_pixelShader = m_pixelShaderA;
    }
    // Program A now holds the scene's fog colour, and clearing m_blackFog notes that for the
    // comparison in SetPass.
    EffectRecordConstants(context, kGfxSetPsConstants, m_locFogColorA, m_fogColor, 3);
    m_blackFog = 0;
    return true;
}

bool CDX11DefaultEffectShader::SetPass(const EffectDrawContext& draw, std::uint32_t pass) {
    // The writer is chosen once per pass: a zero mask takes the path that records no stencil
    // commands, which EndPass relies on when it returns early.
    m_drawItem = m_stencilMask ? DrawStencilled : DrawSimple;
    CDX11HLPixelShader* shader;
    std::uint8_t black;
    switch (pass) {
    case 0: case 1: shader = m_pixelShaderA; black = 0; break;
    case 6: shader = m_pixelShaderB; black = 0; break;
    case 7: shader = m_pixelShaderA; black = 1; break;
    case 8: shader = m_pixelShaderB; black = 1; break;
    default:
        // Items may still be handed to DrawItem after a refused pass, so the writer is set to one
        // that does nothing, not left at the last pass's. The context is not touched.
        m_drawItem = DrawNothing;
        return false;
    }
    CDX11SynergisticGraphicsContext* context = draw.context;
    if (context->m_pixelShader != shader) {
        EffectRecordShader(context, kGfxSetPixelShader, shader);
        context->m_pixelShader = shader;
    }
    if (context->m_vertexShader != m_vertexShader) {
        RecordVertexConstants(context);
    } else if (m_blackFog == black) {
        return true;
    }
    EffectRecordConstants(context, kGfxSetPsConstants, shader == m_pixelShaderA ? m_locFogColorA : m_locFogColorB,
                          black ? kEffectBlackFog : m_fogColor, 3);
    m_blackFog = black;
    return true;
}

void CDX11DefaultEffectShader::PrepareItem(const EffectDrawContext& draw, const EffectDrawItem& item) {
    CDX11SynergisticGraphicsContext* context = draw.context;
    // An item without a texture context and one whose slot gives null both fall back to the
    // default texture.
    S_TEXTURE_BINDING* texture = item.textures ? item.textures->Slot(item.TextureIndex()) : nullptr;
    context->BindTextureCached(kGfxPixelStage, 0, texture ? texture : draw.defaultTexture);

    S_RENDER_STATE_MIRROR& s = context->m_states;
    const std::uint32_t blend = draw.blendWords[item.BlendIndex()];
    if (s.blendWord[0] != blend) {
        // The mirror changes only when the command was really recorded; if no space was reserved,
        // the next item sees the difference and tries again.
        if (std::uint32_t* p = context->Reserve(2)) {
            p[0] = GfxWord(kGfxSetBlendFunc, 0xFF);
            p[1] = blend;
            context->Commit(p + 2);
            s.SetBlendFunc(0xFF, blend);
        }
    }
    EffectAlpha(context, item.alphaReference);
    // With reference 0 the greater-or-equal test would pass for every pixel, so the test is
    // switched off.
    const bool test = item.alphaReference > 0;
    if ((s.alphaTest != 0) != test) {
        EffectRecordWord(context, GfxWord(kGfxSetAlphaTest, test ? 1 : 0));
        s.SetAlphaTest(test);
    }
}

void CDX11DefaultEffectShader::DrawSimple(IEffectShader*, const EffectDrawContext& draw, const EffectDrawItem& item) {
    PrepareItem(draw, item);
    DrawEffectItem(item, draw.context);
}

void CDX11DefaultEffectShader::DrawStencilled(IEffectShader* shader, const EffectDrawContext& draw,
                                              const EffectDrawItem& item) {
    // The cast holds because DrawItem passes its own object, and this writer is installed only by
    // SetPass of this class.
    auto* self = static_cast<CDX11DefaultEffectShader*>(shader);
    PrepareItem(draw, item);
    // The returned reference is kept for the next item, so items that use up a reference get a
    // fresh one across the pass, and across later passes until Begin resets it.
    self->m_stencilRef = DrawEffectItemStencil(item, draw.context, self->m_stencilRef, self->m_stencilMask);
}

void CDX11DefaultEffectShader::EndPass(const EffectDrawContext& draw) {
    // Without a mask the pass drew through DrawSimple, which leaves the stencil state alone.
    if (!m_stencilMask) return;
    CDX11SynergisticGraphicsContext* context = draw.context;
    S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.stencilTest) {
        EffectRecordWord(context, kGfxSetStencilTest);
        s.SetStencilTest(false);
    }
    // Operations are reset apart from the test, since an item may have switched the test off while
    // operations from an earlier item were still set.
    if (s.stencilFail || s.stencilDepthFail || s.stencilPass) {
        if (std::uint32_t* p = context->Reserve(2)) {
            p[0] = kGfxSetStencilOps;
            p[1] = 0;
            context->Commit(p + 2);
            s.SetStencilOps(0, 0, 0);
        }
    }
}

} // namespace fzgl
