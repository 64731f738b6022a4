// Programs, samplers and draws: the pipeline state is read at each draw from a
// counted copy of the context's state and set on the GL thread.
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderReflection.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlThread.h"
#include "platform/gpu/gl/GlWork.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace plat {

namespace {

GLenum GlDrawStageType(ShaderStage stage) {
    switch (stage) {
    case ShaderStage::kVertex: return GL_VERTEX_SHADER;
    case ShaderStage::kHull: return GL_TESS_CONTROL_SHADER;
    case ShaderStage::kDomain: return GL_TESS_EVALUATION_SHADER;
    case ShaderStage::kGeometry: return GL_GEOMETRY_SHADER;
    case ShaderStage::kPixel: return GL_FRAGMENT_SHADER;
    case ShaderStage::kCompute: return GL_COMPUTE_SHADER;
    }
    return GL_VERTEX_SHADER;
}

constexpr GLbitfield kGlDrawStageBits[kShaderStageCount] = {
    GL_VERTEX_SHADER_BIT,   GL_TESS_CONTROL_SHADER_BIT, GL_TESS_EVALUATION_SHADER_BIT,
    GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT,     GL_COMPUTE_SHADER_BIT,
};

std::string GlDrawUpper(const std::string& s) {
    std::string up = s;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
}

GLenum GlDrawCompare(std::uint32_t f) { return f >= kCmpNever && f <= kCmpAlways ? GL_NEVER + (f - kCmpNever) : GL_ALWAYS; }

GLenum GlDrawAddress(std::uint32_t a) {
    switch (a) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

GLenum GlDrawBlend(std::uint32_t b) {
    switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case kBlendFactor: return GL_CONSTANT_COLOR;
    case kBlendInvFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    case kBlendSrc1Color: return GL_SRC1_COLOR;
    case kBlendInvSrc1Color: return GL_ONE_MINUS_SRC1_COLOR;
    case kBlendSrc1Alpha: return GL_SRC1_ALPHA;
    case kBlendInvSrc1Alpha: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum GlDrawBlendOp(std::uint32_t op) {
    switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlDrawStencilOp(std::uint32_t op) {
    switch (op) {
    case kStencilZero: return GL_ZERO;
    case kStencilReplace: return GL_REPLACE;
    case kStencilIncrSat: return GL_INCR;
    case kStencilDecrSat: return GL_DECR;
    case kStencilInvert: return GL_INVERT;
    case kStencilIncr: return GL_INCR_WRAP;
    case kStencilDecr: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Vertex element formats: components, type, normalised, read as integers.
struct GlDrawAttrib {
    GLint size;
    GLenum type;
    bool normalized, integer;
};

bool GlDrawAttribOf(GpuFormat f, GlDrawAttrib& a) {
    switch (f) {
    case GpuFormat::R32G32B32A32Float: a = {4, GL_FLOAT, false, false}; return true;
    case GpuFormat::R32G32B32Float: a = {3, GL_FLOAT, false, false}; return true;
    case GpuFormat::R32G32Float: a = {2, GL_FLOAT, false, false}; return true;
    case GpuFormat::R32Float: a = {1, GL_FLOAT, false, false}; return true;
    case GpuFormat::R32G32B32A32Uint: a = {4, GL_UNSIGNED_INT, false, true}; return true;
    case GpuFormat::R32G32B32Uint: a = {3, GL_UNSIGNED_INT, false, true}; return true;
    case GpuFormat::R32G32Uint: a = {2, GL_UNSIGNED_INT, false, true}; return true;
    case GpuFormat::R32Uint: a = {1, GL_UNSIGNED_INT, false, true}; return true;
    case GpuFormat::R32G32B32A32Sint: a = {4, GL_INT, false, true}; return true;
    case GpuFormat::R32G32Sint: a = {2, GL_INT, false, true}; return true;
    case GpuFormat::R32Sint: a = {1, GL_INT, false, true}; return true;
    case GpuFormat::R16G16B16A16Float: a = {4, GL_HALF_FLOAT, false, false}; return true;
    case GpuFormat::R16G16Float: a = {2, GL_HALF_FLOAT, false, false}; return true;
    case GpuFormat::R16G16B16A16Unorm: a = {4, GL_UNSIGNED_SHORT, true, false}; return true;
    case GpuFormat::R16G16B16A16Snorm: a = {4, GL_SHORT, true, false}; return true;
    case GpuFormat::R16G16Snorm: a = {2, GL_SHORT, true, false}; return true;
    case GpuFormat::R16G16Unorm: a = {2, GL_UNSIGNED_SHORT, true, false}; return true;
    case GpuFormat::R16G16B16A16Uint: a = {4, GL_UNSIGNED_SHORT, false, true}; return true;
    case GpuFormat::R16G16B16A16Sint: a = {4, GL_SHORT, false, true}; return true;
    case GpuFormat::R16G16Sint: a = {2, GL_SHORT, false, true}; return true;
    case GpuFormat::R8G8B8A8Unorm: a = {4, GL_UNSIGNED_BYTE, true, false}; return true;
    case GpuFormat::R8G8B8A8Snorm: a = {4, GL_BYTE, true, false}; return true;
    case GpuFormat::R8G8B8A8Uint: a = {4, GL_UNSIGNED_BYTE, false, true}; return true;
    case GpuFormat::R8G8B8A8Sint: a = {4, GL_BYTE, false, true}; return true;
    case GpuFormat::B8G8R8A8Unorm: a = {GL_BGRA, GL_UNSIGNED_BYTE, true, false}; return true;
    case GpuFormat::R10G10B10A2Unorm: a = {4, GL_UNSIGNED_INT_2_10_10_10_REV, true, false}; return true;
    default: return false;
    }
}

GLenum GlDrawMode(std::uint32_t topology) {
    switch (topology) {
    case kTopologyPointList: return GL_POINTS;
    case kTopologyLineList: return GL_LINES;
    case kTopologyLineStrip: return GL_LINE_STRIP;
    case kTopologyTriangleStrip: return GL_TRIANGLE_STRIP;
    case 10: return GL_LINES_ADJACENCY;
    case 11: return GL_LINE_STRIP_ADJACENCY;
    case 12: return GL_TRIANGLES_ADJACENCY;
    case 13: return GL_TRIANGLE_STRIP_ADJACENCY;
    default: return topology >= kTopologyPatchList1 && topology <= kTopologyPatchList32 ? GL_PATCHES : GL_TRIANGLES;
    }
}

using GlDrawStateHolder = std::shared_ptr<GpuPipelineState>;

GlDrawStateHolder GlDrawSnapshot(const GpuPipelineState& state) {
    GlDrawStateHolder held(new GpuPipelineState(), [](GpuPipelineState* s) {
        GpuResetState(*s);
        delete s;
    });
    GpuCopyState(*held, state);
    return held;
}

std::uint32_t GlDrawName(const GpuObject* o) {
    if (!o) return 0;
    const auto* r = static_cast<const GlResourceBacking*>(o->Backing());
    return r && r->name ? r->name->value : 0;
}

void GlDrawRasterizer(const GpuRasterizerState* state) {
    const GpuRasterizerDesc d = state ? state->GetDesc()
                                      : GpuRasterizerDesc{kFillSolid, kCullBack, false, 0, 0, 0, true, false, false, false};
    if (d.cullMode == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cullMode == kCullFront ? GL_FRONT : GL_BACK);
    }
    glFrontFace(d.frontCounterClockwise ? GL_CCW : GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == kFillWireframe ? GL_LINE : GL_FILL);
    if (d.depthBias != 0 || d.slopeScaledDepthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(d.slopeScaledDepthBias, static_cast<float>(d.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (d.depthClipEnable) glDisable(GL_DEPTH_CLAMP);
    else glEnable(GL_DEPTH_CLAMP);
    if (d.scissorEnable) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
}

void GlDrawBlendState(const GpuPipelineState& s) {
    GpuBlendDesc d{};
    if (s.blend) {
        d = s.blend->GetDesc();
    } else {
        for (auto& t : d.target) t = {false, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0xF};
    }
    for (GLuint i = 0; i < kMaxRenderTargets; ++i) {
        const GpuTargetBlendDesc& t = d.independentBlend ? d.target[i] : d.target[0];
        if (t.blendEnable) glEnablei(GL_BLEND, i);
        else glDisablei(GL_BLEND, i);
        glBlendFuncSeparatei(i, GlDrawBlend(t.srcBlend), GlDrawBlend(t.destBlend), GlDrawBlend(t.srcBlendAlpha),
                             GlDrawBlend(t.destBlendAlpha));
        glBlendEquationSeparatei(i, GlDrawBlendOp(t.blendOp), GlDrawBlendOp(t.blendOpAlpha));
        glColorMaski(i, t.writeMask & 1, (t.writeMask >> 1) & 1, (t.writeMask >> 2) & 1, (t.writeMask >> 3) & 1);
    }
    glBlendColor(s.blendFactor[0], s.blendFactor[1], s.blendFactor[2], s.blendFactor[3]);
    if (d.alphaToCoverage) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    else glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (s.sampleMask != 0xFFFFFFFFu) {
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, s.sampleMask);
    } else {
        glDisable(GL_SAMPLE_MASK);
    }
}

void GlDrawDepthStencil(const GpuPipelineState& s) {
    const GpuStencilFaceDesc keep{kStencilKeep, kStencilKeep, kStencilKeep, kCmpAlways};
    const GpuDepthStencilDesc d = s.depthStencil ? s.depthStencil->GetDesc()
                                                 : GpuDepthStencilDesc{true, true, kCmpLess, false, 0xFF, 0xFF, keep, keep};
    if (d.depthEnable) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
    glDepthFunc(GlDrawCompare(d.depthFunc));
    if (!d.stencilEnable) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    const GLint ref = static_cast<GLint>(s.stencilRef & 0xFF);
    glStencilFuncSeparate(GL_FRONT, GlDrawCompare(d.front.func), ref, d.stencilReadMask);
    glStencilFuncSeparate(GL_BACK, GlDrawCompare(d.back.func), ref, d.stencilReadMask);
    glStencilOpSeparate(GL_FRONT, GlDrawStencilOp(d.front.failOp), GlDrawStencilOp(d.front.depthFailOp),
                        GlDrawStencilOp(d.front.passOp));
    glStencilOpSeparate(GL_BACK, GlDrawStencilOp(d.back.failOp), GlDrawStencilOp(d.back.depthFailOp),
                        GlDrawStencilOp(d.back.passOp));
    glStencilMask(d.stencilWriteMask);
}

constexpr GLuint kGlDrawFirstUnordered = 24;

// A buffer view as a storage block: elements of the structure's stride, of the
// format's size, or raw words.
void GlDrawBindBufferView(GLuint binding, const GpuView& view) {
    const GpuResource& r = *view.Resource();
    const auto& desc = static_cast<const GpuBuffer&>(r).Desc();
    const GpuViewDesc& d = view.Desc();
    const GpuFormatInfo* info = GetFormatInfo(d.format);
    const std::uint32_t stride = (desc.miscFlags & kMiscStructured) ? desc.structureStride
                                 : info && !info->typeless    ? info->bitsPerElement / 8
                                                              : 4;
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, GlDrawName(&r), static_cast<GLintptr>(d.firstElement) * stride,
                      static_cast<GLsizeiptr>(d.elementCount) * stride);
}

void GlDrawBindUnordered(GLuint binding, const GpuUnorderedView* view) {
    if (!view) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
        glBindImageTexture(binding, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
        return;
    }
    const GpuResource& r = *view->Resource();
    const GpuViewDesc& d = view->Desc();
    if (r.Kind() == GpuResourceKind::Buffer) {
        GlDrawBindBufferView(binding, *view);
        return;
    }
    const GlViewBacking* v = GlViewOf(*view);
    const GLuint texture = v->texture ? v->texture->value : 0;
    glBindImageTexture(binding, texture, v->ownTexture ? v->mip : 0, v->layers > 1 || v->ownTexture ? GL_TRUE : GL_FALSE,
                       0, GL_READ_WRITE, GlFormatOf(d.format).internalFormat);
}


// Varying names in capture order: the entries of each output buffer, gaps as skipped
// components, buffers apart. Outputs are found by semantic in the container's table.
bool GlDrawCaptureNames(const GpuStreamOutDecl& decl, const ShaderReflection& reflection,
                        std::vector<std::string>& names, std::uint32_t strides[4]) {
    int lastSlot = -1;
    for (const GpuStreamOutEntry& e : decl.entries) lastSlot = std::max<int>(lastSlot, e.outputSlot);
    for (int slot = 0; slot <= lastSlot; ++slot) {
        if (slot > 0) names.push_back("gl_NextBuffer");
        std::uint32_t components = 0;
        for (std::size_t i = 0; i < decl.entries.size(); ++i) {
            const GpuStreamOutEntry& e = decl.entries[i];
            if (e.outputSlot != slot || e.stream != 0) continue;
            components += e.componentCount;
            if (decl.names[i].empty()) {
                names.push_back("gl_SkipComponents" + std::to_string(e.componentCount));
                continue;
            }
            const std::string semantic = GlDrawUpper(decl.names[i]);
            if (semantic == "SV_POSITION") {
                names.push_back("gl_Position");
                continue;
            }
            const ShaderOutputName* found = nullptr;
            for (const ShaderOutputName& o : reflection.outputNames)
                if (GlDrawUpper(o.semanticName) == semantic && o.semanticIndex == e.semanticIndex && o.stream == 0)
                    found = &o;
            if (!found) return false;
            names.push_back(found->varying);
        }
        // A declared stride wider than the entries pads each vertex at its end.
        const std::uint32_t declared = slot < static_cast<int>(decl.strides.size()) ? decl.strides[slot] / 4 : 0;
        for (std::uint32_t left = declared > components ? declared - components : 0; left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, 4);
            names.push_back("gl_SkipComponents" + std::to_string(n));
            left -= n;
            components += n;
        }
        strides[slot] = components * 4;
    }
    return true;
}

GLuint GlDrawCaptureProgram(GLenum type, const char* text, const std::vector<std::string>& varyings) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program, shader);
    std::vector<const char*> names;
    for (const std::string& v : varyings) names.push_back(v.c_str());
    glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    glDetachShader(program, shader);
    glDeleteShader(shader);
    return program;
}

// The engine's tessellation domain has its origin at the upper left, GL's at the
// lower left: the same winding word names opposite orders. The domain program's
// input layout says which order it produces; it is turned to GL's sense here.
void GlDrawFlipDomainWinding(std::string& glsl) {
    for (std::size_t at = glsl.find("layout("); at != std::string::npos; at = glsl.find("layout(", at + 1)) {
        const std::size_t close = glsl.find(')', at);
        if (close == std::string::npos) return;
        if (glsl.compare(close, 5, ") in;") != 0) continue;
        for (std::size_t word = at + 7; word < close;) {
            const std::size_t end = std::min(glsl.find_first_of(",)", word), close);
            const std::size_t first = glsl.find_first_not_of(' ', word);
            if (first >= end) break;
            const std::string token = glsl.substr(first, end - first);
            if (token == "cw" || token == "ccw") {
                glsl.replace(first, token.size(), token == "cw" ? "ccw" : "cw");
                return;
            }
            word = end + 1;
        }
    }
}

} // namespace

GpuResult GlBackend::CreateShaderBacking(GpuShader& shader) {
    ShaderReflection reflection;
    if (ReadShaderContainer(shader.Bytes(), shader.Size(), reflection) != ShaderContainerError::kOk ||
        reflection.glsl.empty() || static_cast<int>(reflection.stage) != static_cast<int>(shader.Stage()))
        return kGpuInvalidArg;
    auto* backing = new GlShaderBacking();
    shader.SetBacking(backing);
    for (const ShaderSamplerPair& p : reflection.samplerPairs)
        backing->pairs.push_back({p.unit, p.textureSlot, p.samplerSlot});
    if (shader.Stage() == ShaderStage::kVertex)
        for (const ShaderSignatureElement& e : reflection.inputs)
            if (e.systemValue == kShaderSvUndefined)
                backing->inputs.push_back({GlDrawUpper(e.semanticName), e.semanticIndex, e.reg});
    auto varyings = std::make_shared<std::vector<std::string>>();
    if (shader.HasStreamOut()) {
        if (!GlDrawCaptureNames(shader.StreamOut(), reflection, *varyings, backing->captureStrides))
            return kGpuInvalidArg;
        const std::uint32_t topology = reflection.Statistic(kShaderStatGsOutputTopology);
        backing->capturePrimitive = topology == 1 ? GL_POINTS : topology == 3 ? GL_LINES : GL_TRIANGLES;
        backing->rasterizes = shader.StreamOut().rasterizedStream != kNoRasterizedStream;
    }
    if (shader.Stage() == ShaderStage::kDomain) GlDrawFlipDomainWinding(reflection.glsl);
    backing->program = GlMakeName(*m_thread, GlName::Program);
    std::shared_ptr<GlName> program = backing->program;
    auto source = std::make_shared<std::string>(std::move(reflection.glsl));
    const GLenum type = GlDrawStageType(shader.Stage());
    m_thread->Post([program, source, type, varyings] {
        const char* text = source->c_str();
        program->value = varyings->empty() ? glCreateShaderProgramv(type, 1, &text)
                                           : GlDrawCaptureProgram(type, text, *varyings);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->value, GL_LINK_STATUS, &linked);
        if (linked) return;
        char log[1024] = {};
        glGetProgramInfoLog(program->value, sizeof(log), nullptr, log);
        std::fprintf(stderr, "GL program did not link: %s\n", log);
        glDeleteProgram(program->value);
        program->value = 0;
    });
    return kGpuOk;
}

GpuResult GlBackend::CreateLayoutBacking(GpuInputLayout& layout) {
    for (std::uint32_t i = 0; i < layout.ElementCount(); ++i) {
        GlDrawAttrib a{};
        if (!GlDrawAttribOf(layout.Element(i).format, a)) return kGpuInvalidArg;
    }
    return kGpuOk;
}

GpuResult GlBackend::CreateStateBacking(GpuSamplerState& sampler) {
    auto* backing = new GlSamplerBacking();
    sampler.SetBacking(backing);
    backing->sampler = GlMakeName(*m_thread, GlName::Sampler);
    std::shared_ptr<GlName> name = backing->sampler;
    const GpuSamplerDesc d = sampler.GetDesc();
    m_thread->Post([name, d] {
        glCreateSamplers(1, &name->value);
        const GLuint s = name->value;
        const bool aniso = (d.filter & 0x7F) == kFilterAnisotropic;
        const bool mipLinear = aniso || (d.filter & 0x3) != 0, magLinear = aniso || ((d.filter >> 2) & 0x3) != 0,
                   minLinear = aniso || ((d.filter >> 4) & 0x3) != 0;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                            minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                      : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GlDrawAddress(d.addressU));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GlDrawAddress(d.addressV));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GlDrawAddress(d.addressW));
        glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d.mipLodBias);
        glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, d.minLod);
        glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, d.maxLod);
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, d.borderColor);
        if (aniso) glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(d.maxAnisotropy));
        if (d.filter & kFilterComparison) {
            glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GlDrawCompare(d.comparison));
        }
    });
    return kGpuOk;
}

void GlBackend::ExecuteDraw(const GpuCall& call, const GpuPipelineState& state) {
    GlDrawStateHolder snapshot = GlDrawSnapshot(state);
    auto held = std::make_shared<GlHeld>(call.objects);
    Work* work = m_work.get();
    const GpuOp op = call.op;
    const std::vector<std::uint32_t> u = call.u;
    GpuObject* args = call.objects.empty() ? nullptr : call.objects[0];
    m_thread->Post([work, snapshot, held, op, u, args] { work->Draw(*snapshot, op, u, GlDrawName(args)); });
}

void GlBackend::Work::Draw(const GpuPipelineState& s, GpuOp op, const std::vector<std::uint32_t>& u,
                           std::uint32_t indirect) {
    const bool compute = op == GpuOp::Dispatch || op == GpuOp::DispatchIndirect;
    // Programs: a stage without a program is left out of the pipeline.
    for (int g = 0; g < kShaderStageCount; ++g) {
        if ((g == static_cast<int>(ShaderStage::kCompute)) != compute) {
            glUseProgramStages(pipeline, kGlDrawStageBits[g], 0);
            continue;
        }
        const GpuShader* shader = s.stages[g].shader;
        const auto* b = shader ? static_cast<const GlShaderBacking*>(shader->Backing()) : nullptr;
        glUseProgramStages(pipeline, kGlDrawStageBits[g], b && b->program ? b->program->value : 0);
    }
    glUseProgram(0);
    glBindProgramPipeline(pipeline);
    // Constant buffers at stage x 14 + slot; textures and samplers by the programs' pairs.
    for (int g = 0; g < kShaderStageCount; ++g) {
        const GpuStageBindings& stage = s.stages[g];
        for (int slot = 0; slot < kMaxConstantBuffers; ++slot)
            glBindBufferBase(GL_UNIFORM_BUFFER, g * kMaxConstantBuffers + slot, GlDrawName(stage.constants[slot]));
        const auto* b = stage.shader ? static_cast<const GlShaderBacking*>(stage.shader->Backing()) : nullptr;
        if (!b) continue;
        for (const GlShaderBacking::Pair& p : b->pairs) {
            const GpuShaderView* view = p.textureSlot < kMaxShaderViews ? stage.views[p.textureSlot] : nullptr;
            const auto* vb = view ? static_cast<const GlViewBacking*>(view->Backing()) : nullptr;
            glBindTextureUnit(p.unit, vb && vb->texture ? vb->texture->value : 0);
            const GpuSamplerState* sampler = p.samplerSlot < kMaxSamplers ? stage.samplers[p.samplerSlot] : nullptr;
            const auto* sb = sampler ? static_cast<const GlSamplerBacking*>(sampler->Backing()) : nullptr;
            glBindSampler(p.unit, sb ? sb->sampler->value : 0);
        }
    }
    // Unordered views at binding 24 + slot: buffers as storage blocks, textures as images.
    GpuUnorderedView* const* unordered = compute ? s.computeUnordered : s.outputUnordered;
    for (int slot = 0; slot < kMaxUnorderedViews; ++slot) GlDrawBindUnordered(kGlDrawFirstUnordered + slot, unordered[slot]);
    if (compute) {
        // Buffer views of the compute program are storage blocks at their slot.
        for (int slot = 0; slot < kMaxUnorderedViews * 2; ++slot) {
            const GpuShaderView* view = s.stages[static_cast<int>(ShaderStage::kCompute)].views[slot];
            if (view && view->Resource()->Kind() == GpuResourceKind::Buffer) GlDrawBindBufferView(slot, *view);
        }
        if (op == GpuOp::Dispatch) {
            glDispatchCompute(u[0], u[1], u[2]);
        } else {
            glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, indirect);
            glDispatchComputeIndirect(static_cast<GLintptr>(u[0]));
        }
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        return;
    }

    // Targets.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    GLenum buffers[kMaxRenderTargets];
    for (int i = 0; i < kMaxRenderTargets; ++i) {
        const GpuTargetView* t = s.targets[i];
        GlAttachView(drawFbo, GL_COLOR_ATTACHMENT0 + i, t ? GlViewOf(*t) : nullptr, 0);
        buffers[i] = t ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glNamedFramebufferDrawBuffers(drawFbo, kMaxRenderTargets, buffers);
    GlAttachView(drawFbo, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0);
    if (s.depth) {
        const bool stencil = GetFormatInfo(s.depth->Desc().format)->stencil;
        GlAttachView(drawFbo, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GlViewOf(*s.depth), 0);
    }
    {
        // Without attachments the framebuffer takes its size from the viewport; a
        // draw that only captures still needs a complete framebuffer.
        const GLint w = s.viewportCount ? static_cast<GLint>(s.viewports[0].x + s.viewports[0].width) : 1;
        const GLint h = s.viewportCount ? static_cast<GLint>(s.viewports[0].y + s.viewports[0].height) : 1;
        glNamedFramebufferParameteri(drawFbo, GL_FRAMEBUFFER_DEFAULT_WIDTH, std::max(w, 1));
        glNamedFramebufferParameteri(drawFbo, GL_FRAMEBUFFER_DEFAULT_HEIGHT, std::max(h, 1));
    }

    // Fixed-function state. Window space has row 0 at the top (clip control), so the
    // engine's viewports and scissors are GL's unchanged.
    GlDrawRasterizer(s.rasterizer);
    GlDrawBlendState(s);
    GlDrawDepthStencil(s);
    for (std::uint32_t i = 0; i < s.viewportCount; ++i) {
        const GpuViewport& v = s.viewports[i];
        glViewportIndexedf(i, v.x, v.y, v.width, v.height);
        glDepthRangeIndexed(i, v.minDepth, v.maxDepth);
    }
    for (std::uint32_t i = 0; i < s.scissorCount; ++i) {
        const GpuRect& r = s.scissors[i];
        glScissorIndexed(i, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    // Vertex input: the layout's elements meet the vertex program's inputs by semantic.
    glBindVertexArray(vertexArray);
    for (GLuint a = 0; a < 16; ++a) glDisableVertexArrayAttrib(vertexArray, a);
    const GpuShader* vs = s.stages[0].shader;
    const auto* vsb = vs ? static_cast<const GlShaderBacking*>(vs->Backing()) : nullptr;
    if (s.inputLayout && vsb) {
        for (std::uint32_t i = 0; i < s.inputLayout->ElementCount(); ++i) {
            const GpuInputElement& e = s.inputLayout->Element(i);
            const std::string semantic = GlDrawUpper(e.semanticName);
            const GlShaderBacking::Input* input = nullptr;
            for (const auto& in : vsb->inputs)
                if (in.semantic == semantic && in.index == e.semanticIndex) input = &in;
            if (!input) continue; // an element the program does not read
            GlDrawAttrib a{};
            GlDrawAttribOf(e.format, a);
            glEnableVertexArrayAttrib(vertexArray, input->location);
            if (a.integer) glVertexArrayAttribIFormat(vertexArray, input->location, a.size, a.type, e.alignedByteOffset);
            else glVertexArrayAttribFormat(vertexArray, input->location, a.size, a.type, a.normalized, e.alignedByteOffset);
            glVertexArrayAttribBinding(vertexArray, input->location, e.inputSlot);
            glVertexArrayBindingDivisor(vertexArray, e.inputSlot, e.perInstance ? e.instanceStepRate : 0);
        }
    }
    for (GLuint slot = 0; slot < 16; ++slot)
        glVertexArrayVertexBuffer(vertexArray, slot, GlDrawName(s.vertexBuffers[slot]), s.offsets[slot],
                                  static_cast<GLsizei>(s.strides[slot]));
    glVertexArrayElementBuffer(vertexArray, GlDrawName(s.indexBuffer));

    // Stream output: the last stage before rasterisation captures into the bound buffers.
    const GpuShader* last = s.stages[static_cast<int>(ShaderStage::kGeometry)].shader;
    const auto* lastBacking = last ? static_cast<const GlShaderBacking*>(last->Backing()) : nullptr;
    const bool capture = lastBacking && lastBacking->capturePrimitive && s.streamOut[0];
    std::uint32_t captureOffsets[kMaxStreamOutTargets] = {};
    if (capture) {
        for (GLuint i = 0; i < kMaxStreamOutTargets; ++i) {
            const GpuBuffer* b = s.streamOut[i];
            if (!b) continue;
            // An offset of all ones appends where the last capture into the buffer ended.
            std::uint32_t offset = s.streamOutOffsets[i] == 0xFFFFFFFFu ? GlResourceOf(*b)->streamFilled : s.streamOutOffsets[i];
            if (offset > b->Desc().byteWidth) offset = b->Desc().byteWidth;
            captureOffsets[i] = offset;
            glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, i, GlDrawName(b), offset, b->Desc().byteWidth - offset);
        }
        if (!lastBacking->rasterizes) glEnable(GL_RASTERIZER_DISCARD);
        glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, captureQuery);
        glBeginTransformFeedback(lastBacking->capturePrimitive);
    }
    const GLenum mode = GlDrawMode(s.topology);
    if (mode == GL_PATCHES) glPatchParameteri(GL_PATCH_VERTICES, static_cast<GLint>(s.topology - kTopologyPatchList1 + 1));
    const bool wide = s.indexFormat == GpuFormat::R32Uint;
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const std::uintptr_t indexSize = wide ? 4 : 2;
    switch (op) {
    case GpuOp::Draw: glDrawArrays(mode, static_cast<GLint>(u[1]), static_cast<GLsizei>(u[0])); break;
    case GpuOp::DrawInstanced:
        glDrawArraysInstancedBaseInstance(mode, static_cast<GLint>(u[2]), static_cast<GLsizei>(u[0]),
                                          static_cast<GLsizei>(u[1]), u[3]);
        break;
    case GpuOp::DrawIndexed:
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(u[0]), indexType,
                                 reinterpret_cast<const void*>(s.indexOffset + u[1] * indexSize),
                                 static_cast<GLint>(u[2]));
        break;
    case GpuOp::DrawIndexedInstanced:
        glDrawElementsInstancedBaseVertexBaseInstance(mode, static_cast<GLsizei>(u[0]), indexType,
                                                      reinterpret_cast<const void*>(s.indexOffset + u[2] * indexSize),
                                                      static_cast<GLsizei>(u[1]), static_cast<GLint>(u[3]), u[4]);
        break;
    case GpuOp::DrawInstancedIndirect:
        // The engine's argument records are GL's: count, instances, first, base instance.
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect);
        glDrawArraysIndirect(mode, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(u[0])));
        break;
    case GpuOp::DrawIndexedInstancedIndirect:
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect);
        glDrawElementsIndirect(mode, indexType, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(u[0])));
        break;
    case GpuOp::DrawAuto: {
        // The vertices stream output left in the buffer at slot 0, past its offset.
        const GpuBuffer* source = s.vertexBuffers[0];
        const std::uint32_t filled = source ? GlResourceOf(*source)->streamFilled : 0;
        if (source && s.strides[0] && filled > s.offsets[0])
            glDrawArrays(mode, 0, static_cast<GLsizei>((filled - s.offsets[0]) / s.strides[0]));
        break;
    }
    default: break;
    }
    if (capture) {
        glEndTransformFeedback();
        glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        glDisable(GL_RASTERIZER_DISCARD);
        // Where each buffer's capture ended, for appends and DrawAuto (the GL thread
        // waits for the count; the caller never does).
        GLuint64 primitives = 0;
        glGetQueryObjectui64v(captureQuery, GL_QUERY_RESULT, &primitives);
        const GLuint64 vertices = primitives * (lastBacking->capturePrimitive == GL_POINTS  ? 1
                                                : lastBacking->capturePrimitive == GL_LINES ? 2
                                                                                           : 3);
        for (int i = 0; i < kMaxStreamOutTargets; ++i)
            if (s.streamOut[i])
                GlResourceOf(*s.streamOut[i])->streamFilled =
                    captureOffsets[i] + static_cast<std::uint32_t>(vertices * lastBacking->captureStrides[i]);
        for (GLuint i = 0; i < kMaxStreamOutTargets; ++i) glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }
    if (!s.outputUnordered[0] && !s.outputUnordered[kMaxUnorderedViews - 1]) return;
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glBindVertexArray(0);
}

} // namespace plat
