/*
 * Turns a shader object into the flat S_REPLAY_SHADER_INFO record that replay works from.
 * ReplayShaderInfo picks the reader on each call: an installed source if there is one, otherwise
 * InfoFromClasses, which casts the untyped pointer by stage number. The stage therefore has to
 * match the shader's real class, because nothing checks the cast. The source pointer is a plain
 * global without a lock, so it must be set before replay starts.
 */
#include "engine/graphics/ReplayShaderInfo.h"

#include "platform/gpu/GpuResource.h"
#include "platform/gpu/ShaderReflection.h"

namespace fzgl {

namespace {

ReplayShaderInfoSource g_replayShaderSource = nullptr;

// Handle 0 means the shader lacks the constant. Passed on unchanged, it would read as slot 0, byte
// 0, and replay would write over whatever lives there.
std::uint32_t InfoLocation(std::uint32_t handle) { return handle ? handle : kNoConstantLocation; }

template <class T>
void InfoCommon(const T* shader, S_REPLAY_SHADER_INFO* out) {
    // The const is cast away because the holder of the record counts references on the object.
    out->object = const_cast<T*>(shader);
    out->shader = shader->m_shader;
    out->constantBuffers = shader->m_constantBuffers;
    out->constantBufferCount = shader->m_constantBufferCount;
}

bool InfoFromClasses(const void* shader, std::uint32_t stage, S_REPLAY_SHADER_INFO* out) {
    *out = {};
    switch (stage) {
    case 0: {
        const auto* vs = static_cast<const CDX11HLVertexShader*>(shader);
        InfoCommon(vs, out);
        out->layoutSet = vs->m_layoutSet;
        out->bytecode = vs->m_bytecode;
        out->bytecodeSize = vs->m_bytecodeSize;
        out->clipPlaneLocation = InfoLocation(vs->m_clipPlaneHandle);
        out->clipPlaneCount = vs->m_clipPlaneCount;
        // Without reflection the inputs are unknown, so the shader counts as reading streams. With
        // reflection, a single input that is no system value clears the flag, and an empty input
        // list leaves it set.
        out->streamless = vs->m_reflection != nullptr;
        if (vs->m_reflection) {
            for (const plat::ShaderSignatureElement& e : vs->m_reflection->inputs) {
                if (e.systemValue == plat::kShaderSvUndefined) out->streamless = false;
            }
        }
        return true;
    }
    case 1: {
        const auto* hs = static_cast<const CDX11HLHullShader*>(shader);
        InfoCommon(hs, out);
        out->controlPoints = hs->m_controlPoints;
        return true;
    }
    case 2: InfoCommon(static_cast<const CDX11HLDomainShader*>(shader), out); return true;
    case 3: {
        const auto* gs = static_cast<const CDX11HLGeometryShader*>(shader);
        InfoCommon(gs, out);
        out->pointSizeLocation = InfoLocation(gs->m_pointSizeHandle);
        out->pointScaleLocation = InfoLocation(gs->m_pointScaleHandle);
        out->pointSpriteLocation = InfoLocation(gs->m_pointSpriteEnableHandle);
        return true;
    }
    case 4: {
        const auto* ps = static_cast<const CDX11HLPixelShader*>(shader);
        InfoCommon(ps, out);
        out->alphaTestLocation = InfoLocation(ps->m_alphaTestHandle);
        return true;
    }
    case 5: InfoCommon(static_cast<const CDX11HLComputeShader*>(shader), out); return true;
    // The record was reset on entry, so an unknown stage leaves defaults rather than an earlier
    // shader's values.
    default: return false;
    }
}

} // namespace

void SetReplayShaderInfoSource(ReplayShaderInfoSource source) { g_replayShaderSource = source; }

const S_REPLAY_SHADER_INFO* ReplayShaderInfo(const void* shader, std::uint32_t stage, S_REPLAY_SHADER_INFO* out) {
    if (!shader) return nullptr;
    const ReplayShaderInfoSource source = g_replayShaderSource ? g_replayShaderSource : InfoFromClasses;
    // The result is the caller's own record, so it lives only as long as that storage and is
    // overwritten by the next fill.
    return source(shader, stage, out) ? out : nullptr;
}

std::uint32_t ReplayViewportLocation(const void* vertexShader) {
    if (!vertexShader) return kNoConstantLocation;
    if (g_replayShaderSource) return 0; // an installed source's programs keep it where the built-in one does
    return InfoLocation(static_cast<const CDX11HLVertexShader*>(vertexShader)->FindConstant("fzglViewport"));
}

} // namespace fzgl
