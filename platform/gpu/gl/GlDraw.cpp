// Programs, samplers and draws: the pipeline state is read at each draw from a
// counted copy of the context's state and set on the GL thread.
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderReflection.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlDrawFixed.h"
#include "platform/gpu/gl/GlDrawPacket.h"
#include "platform/gpu/gl/GlThread.h"
#include "platform/gpu/gl/GlWork.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdio>
#include <memory>

namespace plat {

namespace {

// Used when a program is created. The return after the switch only serves values outside the enum.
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

// Indexed by the numeric value of ShaderStage, so the order must match that enum. Draw uses each
// entry to attach one stage's program to the pipeline.
constexpr GLbitfield kGlDrawStageBits[kShaderStageCount] = {
    GL_VERTEX_SHADER_BIT,   GL_TESS_CONTROL_SHADER_BIT, GL_TESS_EVALUATION_SHADER_BIT,
    GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT,     GL_COMPUTE_SHADER_BIT,
};

// Semantic names are compared without regard to case, so layouts, shader inputs and captured
// outputs are brought to upper case first. The cast to unsigned char is needed because toupper is
// undefined for negative values.
std::string GlDrawUpper(const std::string& s) {
    std::string up = s;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
}


GLenum GlDrawAddress(std::uint32_t a) {
    switch (a) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// Vertex element formats: components, type, normalised, read as integers.
struct GlDrawAttrib {
    // Usually a component count from 1 to 4, but GL also accepts the constant GL_BGRA here, so it
    // must not be used as a count in arithmetic.
    GLint size;
    GLenum type;
    bool normalized, integer;
};

// Fills `a` and returns true for the formats listed. For others it returns false, which makes
// CreateLayoutBacking refuse the whole layout.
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
    // GL_BGRA in place of a size makes GL swap red and blue while fetching. GL allows it only for
    // normalised attributes of a few types, unsigned bytes among them.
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
    // Patch topologies share one GL mode, and Draw sets their control point count separately.
    // Values not listed fall back to plain triangles.
    default: return topology >= kTopologyPatchList1 && topology <= kTopologyPatchList32 ? GL_PATCHES : GL_TRIANGLES;
    }
}

// Yields 0 for a missing object, a missing backing or a resource without a GL object. Binding 0
// clears a GL binding point, so callers need no separate unbind path. It has to run on the GL
// thread, after the closure that creates the name.
std::uint32_t GlDrawName(const GpuObject* o) {
    if (!o) return 0;
    const auto* r = static_cast<const GlResourceBacking*>(o->Backing());
    return r && r->name ? r->name->value : 0;
}

// Reduces an attachment to plain values the cache can compare. A missing view gives texture 0 with
// `known` set, so "nothing attached" is a state of its own, distinct from a cache entry that was
// never set.
GlAttachValues GlDrawAttachValues(std::uint32_t point, const GlViewBacking* v) {
    GlAttachValues a;
    a.known = true;
    a.point = point;
    if (!v || !v->texture) return a;
    a.texture = v->texture->value;
    a.target = v->target;
    a.mip = v->mip;
    a.layer = v->firstLayer;
    a.own = v->ownTexture;
    return a;
}

constexpr GLuint kGlDrawFirstUnordered = kGlDrawFirstBufferUnordered;

// A buffer view as a storage block: elements of the structure's stride, of the
// format's size, or raw words.
void GlDrawBindBufferView(GLuint binding, const GpuView& view) {
    const GpuResource& r = *view.Resource();
    const auto& desc = static_cast<const GpuBuffer&>(r).Desc();
    const GpuViewDesc& d = view.Desc();
    const GpuFormatInfo* info = GetFormatInfo(d.format);
    // The view counts in elements and GL in bytes. With a structure stride of 16, a first element
    // of 4 and a count of 10, the range starts at byte 64 and is 160 bytes long. For a typed view
    // of 32-bit elements the stride is 32 / 8 = 4.
    const std::uint32_t stride = (desc.miscFlags & kMiscStructured) ? desc.structureStride
                                 : info && !info->typeless    ? info->bitsPerElement / 8
                                                              : 4;
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, GlDrawName(&r), static_cast<GLintptr>(d.firstElement) * stride,
                      static_cast<GLsizeiptr>(d.elementCount) * stride);
}

// Binds one unordered slot, skipping the GL call when the cache already holds the same values.
// Buffers go to a storage block and textures to an image unit, both numbered 24 + slot, so slot 2
// uses 26 in either case.
void GlDrawBindUnordered(GlDrawCache& cache, int slot, const GpuUnorderedView* view) {
    const GLuint binding = kGlDrawFirstUnordered + static_cast<GLuint>(slot);
    GlUnorderedValues v;
    v.known = true;
    if (view && view->Resource()->Kind() == GpuResourceKind::Buffer) {
        v.buffer = true;
        v.name = GlDrawName(view->Resource());
        // The range is the view's: compared by its first element and count.
        v.offset = view->Desc().firstElement;
        v.size = view->Desc().elementCount;
        v.format = static_cast<std::uint32_t>(view->Desc().format);
        if (!GlDrawCache::Differs(cache.unordered[slot], v)) return;
        GlDrawBindBufferView(binding, *view);
        return;
    }
    if (view) {
        const GlViewBacking* b = GlViewOf(*view);
        v.name = b->texture ? b->texture->value : 0;
        // Only the resource's own texture needs the mip given here. A texture view already starts
        // at its mip, so its level is 0.
        v.level = b->ownTexture ? static_cast<GLint>(b->mip) : 0;
        // A layered binding lets the shader address all layers or depth slices. A plain 2D view
        // binds as a single layer.
        v.layered = b->layers > 1 || b->ownTexture;
        v.format = GlFormatOf(view->Desc().format).internalFormat;
    }
    if (!GlDrawCache::Differs(cache.unordered[slot], v)) return;
    // The slot may have held a buffer or a texture before, so both kinds of binding are cleared.
    if (!view) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
        glBindImageTexture(binding, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
        return;
    }
    glBindImageTexture(binding, v.name, v.level, v.layered ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE, v.format);
}

// Varying names in capture order: the entries of each output buffer, gaps as skipped
// components, buffers apart. Outputs are found by semantic in the container's table.
bool GlDrawCaptureNames(const GpuStreamOutDecl& decl, const ShaderReflection& reflection,
                        std::vector<std::string>& names, std::uint32_t strides[4]) {
    // With no entries lastSlot stays -1, so the loop below does not run and no names are produced.
    int lastSlot = -1;
    for (const GpuStreamOutEntry& e : decl.entries) lastSlot = std::max<int>(lastSlot, e.outputSlot);
    for (int slot = 0; slot <= lastSlot; ++slot) {
        // Moves the capture to the next buffer. It is pushed for slots without entries too, so
        // that a slot's number stays equal to its GL buffer index.
        if (slot > 0) names.push_back("gl_NextBuffer");
        std::uint32_t components = 0;
        for (std::size_t i = 0; i < decl.entries.size(); ++i) {
            const GpuStreamOutEntry& e = decl.entries[i];
            if (e.outputSlot != slot || e.stream != 0) continue;
            components += e.componentCount;
            // An empty name marks a gap: its components are skipped in the buffer and still count
            // towards the stride. decl.names runs parallel to decl.entries, hence the shared
            // index.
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
            // An entry that matches no output of the shader fails the whole declaration, and the
            // shader is then refused as an invalid argument.
            if (!found) return false;
            names.push_back(found->varying);
        }
        // A declared stride wider than the entries pads each vertex at its end.
        const std::uint32_t declared = slot < static_cast<int>(decl.strides.size()) ? decl.strides[slot] / 4 : 0;
        // GL skips at most four components per name, so wide padding is split up. Entries of 7
        // components in a declared stride of 48 bytes (12 components) leave 5, written as a skip
        // of 4 and a skip of 1.
        for (std::uint32_t left = declared > components ? declared - components : 0; left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, 4);
            names.push_back("gl_SkipComponents" + std::to_string(n));
            left -= n;
            components += n;
        }
        // The stride in bytes, padding included. Draw multiplies it by the captured vertex count
        // to find where the capture ended.
        strides[slot] = components * 4;
    }
    return true;
}

// Does by hand what glCreateShaderProgramv does in one call, because the captured varyings must be
// named before the link. Compile errors are not checked here; they make the link fail, which the
// caller tests.
GLuint GlDrawCaptureProgram(GLenum type, const char* text, const std::vector<std::string>& varyings) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program, shader);
    std::vector<const char*> names;
    for (const std::string& v : varyings) names.push_back(v.c_str());
    // Interleaved mode is what gives the gl_NextBuffer and gl_SkipComponents names their meaning;
    // with separate attributes GL rejects them.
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
    // Walks every layout qualifier in the text. An unclosed parenthesis ends the search and leaves
    // the text as it is.
    for (std::size_t at = glsl.find("layout("); at != std::string::npos; at = glsl.find("layout(", at + 1)) {
        const std::size_t close = glsl.find(')', at);
        if (close == std::string::npos) return;
        // Only a qualifier that applies to the stage's input as a whole ends this way. Those of
        // uniforms, blocks and single variables are passed over.
        if (glsl.compare(close, 5, ") in;") != 0) continue;
        for (std::size_t word = at + 7; word < close;) {
            const std::size_t end = std::min(glsl.find_first_of(",)", word), close);
            const std::size_t first = glsl.find_first_not_of(' ', word);
            if (first >= end) break;
            const std::string token = glsl.substr(first, end - first);
            if (token == "cw" || token == "ccw") {
                // "layout(triangles, equal_spacing, cw) in;" becomes "layout(triangles,
                // equal_spacing, ccw) in;". The function returns after the first swap, since going
                // on could find the new word and turn it back.
                glsl.replace(first, token.size(), token == "cw" ? "ccw" : "cw");
                return;
            }
            word = end + 1;
        }
    }
}

} // namespace

// Reads the container on the calling thread, copies into the backing what Draw needs to match
// bindings, and queues the compile. A bad container, empty GLSL or a stage other than the shader's
// own is refused at once. Link errors come too late for the return value and only appear on
// stderr.
GpuResult GlBackend::CreateShaderBacking(GpuShader& shader) {
    ShaderReflection reflection;
    if (ReadShaderContainer(shader.Bytes(), shader.Size(), reflection) != ShaderContainerError::kOk ||
        reflection.glsl.empty() || static_cast<int>(reflection.stage) != static_cast<int>(shader.Stage()))
        return kGpuInvalidArg;
    auto* backing = new GlShaderBacking();
    shader.SetBacking(backing);
    // Each pair names the GL texture unit on which the program combines one texture slot with one
    // sampler slot. Draw walks this list instead of all slots.
    for (const ShaderSamplerPair& p : reflection.samplerPairs)
        backing->pairs.push_back({p.unit, p.textureSlot, p.samplerSlot});
    for (const ShaderResourceBinding& r : reflection.resources) {
        if (r.type != kShaderInputStructured && r.type != kShaderInputByteAddress) continue;
        // A buffer's storage block sits at its slot number unless the container lists another
        // binding for that slot. Both numbers are kept, because Draw finds the view by slot and
        // binds it by binding.
        std::uint32_t binding = r.bindPoint;
        for (const ShaderStoragePair& p : reflection.storagePairs)
            if (p.slot == r.bindPoint) binding = p.binding;
        backing->storage.push_back({r.bindPoint, binding});
    }
    if (shader.Stage() == ShaderStage::kVertex)
        for (const ShaderSignatureElement& e : reflection.inputs)
            if (e.systemValue == kShaderSvUndefined)
                backing->inputs.push_back({GlDrawUpper(e.semanticName), e.semanticIndex, e.reg});
    // Counts the scalar distances by the mask bits of each output register. Masks of 0xF and 0x3
    // give 4 + 2 = 6.
    for (const ShaderSignatureElement& e : reflection.outputs)
        if (e.systemValue == kShaderSvClipDistance)
            for (std::uint32_t bit = 0; bit < 4; ++bit) backing->clipDistances += (e.mask >> bit) & 1u;
    auto varyings = std::make_shared<std::vector<std::string>>();
    if (shader.HasStreamOut()) {
        if (!GlDrawCaptureNames(shader.StreamOut(), reflection, *varyings, backing->captureStrides))
            return kGpuInvalidArg;
        const std::uint32_t topology = reflection.Statistic(kShaderStatGsOutputTopology);
        // Feedback writes separate primitives even when the stage emits strips, so three base
        // types are enough. The choice also fixes how many vertices a captured primitive counts
        // for.
        backing->capturePrimitive = topology == 1 ? GL_POINTS : topology == 3 ? GL_LINES : GL_TRIANGLES;
        backing->rasterizes = shader.StreamOut().rasterizedStream != kNoRasterizedStream;
    }
    // Must come before the text is moved into the shared source below, as it edits reflection.glsl
    // in place.
    if (shader.Stage() == ShaderStage::kDomain) GlDrawFlipDomainWinding(reflection.glsl);
    backing->program = GlMakeName(*m_thread, GlName::Program);
    std::shared_ptr<GlName> program = backing->program;
    auto source = std::make_shared<std::string>(std::move(reflection.glsl));
    const GLenum type = GlDrawStageType(shader.Stage());
    // The closure gets its own copy of the list and shares the program name, so it needs neither
    // the shader nor its backing to be alive when it runs.
    auto storage = std::make_shared<std::vector<GlShaderBacking::Storage>>(backing->storage);
    m_thread->Post([program, source, type, varyings, storage] {
        // A block past the context's bindings is never fed: say which, rather than only
        // the compiler's refusal (or, from a driver that accepts it, a buffer read as 0).
        GLint bindings = 0;
        glGetIntegerv(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &bindings);
        for (const GlShaderBacking::Storage& s : *storage)
            if (s.binding >= static_cast<GLuint>(bindings))
                std::fprintf(stderr, "GL program cannot bind its buffer of slot t%u: it needs storage binding %u, the context has %d\n",
                             s.slot, s.binding, bindings);
        const char* text = source->c_str();
        // Without varyings the one-call path builds a separable program. With them the program has
        // to be linked by hand, after the varyings are named.
        program->value = varyings->empty() ? glCreateShaderProgramv(type, 1, &text)
                                           : GlDrawCaptureProgram(type, text, *varyings);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->value, GL_LINK_STATUS, &linked);
        if (linked) return;
        char log[1024] = {};
        glGetProgramInfoLog(program->value, sizeof(log), nullptr, log);
        std::fprintf(stderr, "GL program did not link: %s\n", log);
        // The value goes back to 0 after the deletion, so draws treat the stage as having no
        // program instead of using a deleted name.
        glDeleteProgram(program->value);
        program->value = 0;
    });
    return kGpuOk;
}

GpuResult GlBackend::CreateLayoutBacking(GpuInputLayout& layout) {
    // Held by the unique_ptr until the last element has been accepted, so an unsupported format
    // frees it on the early return.
    auto backing = std::make_unique<GlLayoutBacking>();
    for (std::uint32_t i = 0; i < layout.ElementCount(); ++i) {
        const GpuInputElement& e = layout.Element(i);
        GlDrawAttrib a{};
        if (!GlDrawAttribOf(e.format, a)) return kGpuInvalidArg;
        // Divisor 0 makes GL advance the attribute per vertex, which is what elements without
        // per-instance stepping need.
        backing->elements.push_back({GlDrawUpper(e.semanticName), e.semanticIndex, a.size, a.type, a.normalized,
                                     a.integer, e.alignedByteOffset, e.inputSlot,
                                     e.perInstance ? e.instanceStepRate : 0});
    }
    layout.SetBacking(backing.release());
    return kGpuOk;
}

GpuResult GlBackend::CreateStateBacking(GpuSamplerState& sampler) {
    auto* backing = new GlSamplerBacking();
    sampler.SetBacking(backing);
    backing->sampler = GlMakeName(*m_thread, GlName::Sampler);
    std::shared_ptr<GlName> name = backing->sampler;
    // The description is copied and the name is shared, so the closure does not refer to the
    // sampler object.
    const GpuSamplerDesc d = sampler.GetDesc();
    m_thread->Post([name, d] {
        glCreateSamplers(1, &name->value);
        const GLuint s = name->value;
        // The filter packs two bits each for mip (0 and 1), mag (2 and 3) and min (4 and 5). 0x14
        // has min and mag set and mip clear, giving GL_LINEAR_MIPMAP_NEAREST and GL_LINEAR. Bits
        // above the low seven are masked off before the anisotropic test, and anisotropic
        // filtering implies linear for all three.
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
        // With compare mode on, the texture returns the result of the depth comparison instead of
        // the stored value. Samplers without the flag keep GL's default of no comparison.
        if (d.filter & kFilterComparison) {
            glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GlDrawCompare(d.comparison));
        }
    });
    return kGpuOk;
}

void GlBackend::ExecuteDraw(const GpuCall& call, const GpuPipelineState& state) {
    // One allocation a draw: the closure holds two pointers, which the queue keeps
    // without a heap copy of its own. Every posted item runs, so the packet is freed.
    GlDrawPacket* packet = GlDrawPack(call, state);
    Work* work = m_work.get();
    m_thread->Post([work, packet] {
        // The argument buffer's name is looked up here, on the GL thread, because the closure that
        // creates the buffer may still have been queued when the draw was issued.
        work->Draw(packet->state, packet->op, packet->u, GlDrawName(packet->arguments));
        delete packet;
    });
}

// Brings the GL state in line with `s`, issues the draw or dispatch, then does the work that has
// to follow it. Most GL calls are skipped when the cache shows the value is already set, so code
// that changes the same state elsewhere on this thread must also update or invalidate the cache.
void GlBackend::Work::Draw(const GpuPipelineState& s, GpuOp op, const std::uint32_t* u, std::uint32_t indirect) {
    // GL can hand out a deleted name again, and a new object would then look like the cached one.
    // The cache therefore gets the deletion count before any comparison.
    cache.Check(thread->Deletions());
    const bool compute = op == GpuOp::Dispatch || op == GpuOp::DispatchIndirect;
    // Programs: a stage without a program is left out of the pipeline.
    if (!cache.pipelineBound) {
        // A program made current with glUseProgram takes precedence over a bound pipeline, so it
        // is cleared first.
        glUseProgram(0);
        glBindProgramPipeline(pipeline);
        cache.pipelineBound = true;
    }
    for (int g = 0; g < kShaderStageCount; ++g) {
        GLuint program = 0;
        // True for the compute stage in a dispatch and for the other stages in a draw. The stages
        // on the other side are set to program 0.
        if ((g == static_cast<int>(ShaderStage::kCompute)) == compute) {
            const GpuShader* shader = s.stages[g].shader;
            const auto* b = shader ? static_cast<const GlShaderBacking*>(shader->Backing()) : nullptr;
            program = b && b->program ? b->program->value : 0;
        }
        // Differs also stores the new value when it finds a change. That is why later code can
        // read the cache right after the call, as the index buffer and the patch size do.
        if (GlDrawCache::Differs(cache.programs[g], program)) glUseProgramStages(pipeline, kGlDrawStageBits[g], program);
    }
    // GL clips only by the distances enabled: those the last stage before raster writes.
    if (!compute) {
        std::uint32_t distances = 0;
        for (ShaderStage stage : {ShaderStage::kGeometry, ShaderStage::kDomain, ShaderStage::kVertex}) {
            const GpuShader* shader = s.stages[static_cast<int>(stage)].shader;
            if (!shader) continue;
            const auto* b = static_cast<const GlShaderBacking*>(shader->Backing());
            // The first stage present in the order geometry, domain, vertex decides alone, even if
            // it writes no distances. The cap of 8 matches the number of clip distances GL
            // guarantees.
            distances = b ? std::min<std::uint32_t>(b->clipDistances, 8) : 0;
            break;
        }
        // Read before Differs overwrites the cached count. Going from 4 distances to 2 enables 0
        // and 1 and disables 2 and 3. An unknown state is taken as 8, so that all of them are put
        // right.
        const std::uint32_t before = cache.clipDistances == GlDrawCache::kUnknown ? 8 : cache.clipDistances;
        if (GlDrawCache::Differs(cache.clipDistances, distances))
            for (std::uint32_t i = 0; i < std::max(before, distances); ++i) {
                if (i < distances) glEnable(GL_CLIP_DISTANCE0 + i);
                else glDisable(GL_CLIP_DISTANCE0 + i);
            }
    }
    // Constant buffers at stage x 14 + slot; textures and samplers by the programs' pairs.
    for (int g = 0; g < kShaderStageCount; ++g) {
        const GpuStageBindings& stage = s.stages[g];
        for (int slot = 0; slot < kMaxConstantBuffers; ++slot) {
            // Slot 2 of the pixel stage lands on 4 x 14 + 2 = 58. Stages have separate ranges, so
            // their constant buffers do not displace each other. An empty slot gives name 0, which
            // unbinds the point.
            const int point = g * kMaxConstantBuffers + slot;
            const GLuint name = GlDrawName(stage.constants[slot]);
            if (GlDrawCache::Differs(cache.uniforms[point], name)) glBindBufferBase(GL_UNIFORM_BUFFER, point, name);
        }
        const auto* b = stage.shader ? static_cast<const GlShaderBacking*>(stage.shader->Backing()) : nullptr;
        if (!b) continue;
        for (const GlShaderBacking::Pair& p : b->pairs) {
            // A slot outside the engine's tables counts as empty, so its unit gets texture 0 or
            // sampler 0 and not whatever an earlier draw left there.
            const GpuShaderView* view = p.textureSlot < kMaxShaderViews ? stage.views[p.textureSlot] : nullptr;
            const auto* vb = view ? static_cast<const GlViewBacking*>(view->Backing()) : nullptr;
            const GLuint texture = vb && vb->texture ? vb->texture->value : 0;
            const GpuSamplerState* sampler = p.samplerSlot < kMaxSamplers ? stage.samplers[p.samplerSlot] : nullptr;
            const auto* sb = sampler ? static_cast<const GlSamplerBacking*>(sampler->Backing()) : nullptr;
            const GLuint samplerName = sb ? sb->sampler->value : 0;
            // Units past the cache's table are bound on every draw. Testing this first also keeps
            // the index into the cache arrays in range.
            const bool cached = p.unit < GlDrawCache::kUnits;
            if (!cached || GlDrawCache::Differs(cache.unitTextures[p.unit], texture)) glBindTextureUnit(p.unit, texture);
            if (!cached || GlDrawCache::Differs(cache.unitSamplers[p.unit], samplerName)) glBindSampler(p.unit, samplerName);
        }
    }
    // A negative count means not asked yet. The limit is fixed for a context, so it is queried
    // once and then kept in the cache.
    if (cache.storageBindings < 0) {
        GLint bindings = 0;
        glGetIntegerv(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &bindings);
        cache.storageBindings = bindings;
    }
    // Unordered views at binding 24 + slot: buffers as storage blocks, textures as images.
    GpuUnorderedView* const* unordered = compute ? s.computeUnordered : s.outputUnordered;
    for (int slot = 0; slot < kMaxUnorderedViews; ++slot) GlDrawBindUnordered(cache, slot, unordered[slot]);
    if (compute) {
        // The compute program's storage blocks get the buffer views of their slots at
        // their bindings (the tool moved those of slots from 24 on to free ones). A
        // binding past the context's was reported when the program was made; binding a
        // view there would be an error at every dispatch.
        const GpuStageBindings& stage = s.stages[static_cast<int>(ShaderStage::kCompute)];
        const auto* program = stage.shader ? static_cast<const GlShaderBacking*>(stage.shader->Backing()) : nullptr;
        if (program)
            for (const GlShaderBacking::Storage& block : program->storage) {
                if (block.slot >= static_cast<std::uint32_t>(kMaxShaderViews) ||
                    block.binding >= static_cast<std::uint32_t>(cache.storageBindings))
                    continue;
                const GpuShaderView* view = stage.views[block.slot];
                if (view && view->Resource()->Kind() == GpuResourceKind::Buffer) GlDrawBindBufferView(block.binding, *view);
            }
        if (op == GpuOp::Dispatch) {
            glDispatchCompute(u[0], u[1], u[2]);
        } else {
            glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, indirect);
            // For an indirect dispatch u[0] is the byte offset of the group counts within the
            // argument buffer, which was bound on the line before.
            glDispatchComputeIndirect(static_cast<GLintptr>(u[0]));
        }
        // Shader writes to images and storage blocks are not ordered against later reads by GL
        // itself. The full barrier makes them visible to whatever comes next, including copies and
        // indirect arguments.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        return;
    }

    // Buffer views of the draw's programs are storage blocks at their slot, below the
    // unordered bindings; stages share the binding points, so at one slot the later
    // stage (pixel last) wins.
    for (int g = 0; g < kShaderStageCount; ++g) {
        // Leaves out the compute stage and stages without a shader. These bindings are not cached,
        // so they are set again at each draw.
        if (g == static_cast<int>(ShaderStage::kCompute) || !s.stages[g].shader) continue;
        for (int slot = 0; slot < static_cast<int>(kGlDrawFirstUnordered); ++slot) {
            const GpuShaderView* view = s.stages[g].views[slot];
            if (view && view->Resource()->Kind() == GpuResourceKind::Buffer) GlDrawBindBufferView(slot, *view);
        }
        // Blocks the tool moved from later slots take their views at their bindings.
        const auto* program = static_cast<const GlShaderBacking*>(s.stages[g].shader->Backing());
        if (!program) continue;
        for (const GlShaderBacking::Storage& block : program->storage) {
            // Blocks whose binding equals their slot were served by the loop above. What remains
            // are moved blocks, and those out of range of the view table or of the context's
            // bindings are left unbound.
            if (block.slot == block.binding || block.slot >= static_cast<std::uint32_t>(kMaxShaderViews) ||
                block.binding >= static_cast<std::uint32_t>(cache.storageBindings))
                continue;
            const GpuShaderView* view = s.stages[g].views[block.slot];
            if (view && view->Resource()->Kind() == GpuResourceKind::Buffer) GlDrawBindBufferView(block.binding, *view);
        }
    }

    // Targets.
    if (!cache.framebufferBound) {
        // The framebuffer stays bound between draws, and attachments are changed through its name.
        // The flag only holds if work that binds another draw framebuffer clears it.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
        cache.framebufferBound = true;
    }
    GLenum buffers[kMaxRenderTargets];
    bool buffersChanged = false;
    for (int i = 0; i < kMaxRenderTargets; ++i) {
        const GpuTargetView* t = s.targets[i];
        const GlViewBacking* v = t ? GlViewOf(*t) : nullptr;
        if (GlDrawCache::Differs(cache.colour[i], GlDrawAttachValues(GL_COLOR_ATTACHMENT0 + i, v)))
            GlAttachView(drawFbo, GL_COLOR_ATTACHMENT0 + i, v, 0);
        // Shader output i goes to attachment i, or is discarded when no target is bound there. The
        // list belongs to the framebuffer, so it is sent again only when an entry changes.
        buffers[i] = t ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        buffersChanged |= GlDrawCache::Differs(cache.drawBuffers[i], static_cast<std::uint32_t>(buffers[i]));
    }
    if (buffersChanged) glNamedFramebufferDrawBuffers(drawFbo, kMaxRenderTargets, buffers);
    {
        const GlViewBacking* v = s.depth ? GlViewOf(*s.depth) : nullptr;
        // The attachment point depends on the view's format: one with stencil bits is attached as
        // combined depth and stencil, one without as depth only.
        const bool stencil = s.depth && GetFormatInfo(s.depth->Desc().format)->stencil;
        const GLenum point = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        if (GlDrawCache::Differs(cache.depth, GlDrawAttachValues(point, v))) {
            // Both points are detached first. Going from a combined format to a depth-only one
            // would otherwise leave the old stencil attached next to the new depth, and the
            // framebuffer could be incomplete.
            GlAttachView(drawFbo, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0);
            if (v) GlAttachView(drawFbo, point, v, 0);
        }
    }
    {
        // Without attachments the framebuffer takes its size from the viewport; a
        // draw that only captures still needs a complete framebuffer.
        const GLint w = s.viewportCount ? static_cast<GLint>(s.viewports[0].x + s.viewports[0].width) : 1;
        const GLint h = s.viewportCount ? static_cast<GLint>(s.viewports[0].y + s.viewports[0].height) : 1;
        if (GlDrawCache::Differs(cache.defaultWidth, std::max(w, 1)))
            glNamedFramebufferParameteri(drawFbo, GL_FRAMEBUFFER_DEFAULT_WIDTH, std::max(w, 1));
        if (GlDrawCache::Differs(cache.defaultHeight, std::max(h, 1)))
            glNamedFramebufferParameteri(drawFbo, GL_FRAMEBUFFER_DEFAULT_HEIGHT, std::max(h, 1));
    }

    // Fixed-function state. Window space has row 0 at the top (clip control), so the
    // engine's viewports and scissors are GL's unchanged.
    GlDrawRasterizer(cache, s.rasterizer);
    GlDrawBlendState(cache, s);
    GlDrawDepthStencil(cache, s);
    for (std::uint32_t i = 0; i < s.viewportCount && i < GlDrawCache::kRects; ++i) {
        const GpuViewport& v = s.viewports[i];
        // Viewport and depth range are compared as one record, so a change in either sends both
        // calls. Entries past viewportCount keep their earlier values.
        if (!GlDrawCache::Differs(cache.viewports[i], GlRectValues{true, v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth}))
            continue;
        glViewportIndexedf(i, v.x, v.y, v.width, v.height);
        glDepthRangeIndexed(i, v.minDepth, v.maxDepth);
    }
    for (std::uint32_t i = 0; i < s.scissorCount && i < GlDrawCache::kRects; ++i) {
        const GpuRect& r = s.scissors[i];
        // The engine gives edges and GL wants an origin and a size: left 10 and right 50 become x
        // 10 and width 40.
        const GlRectValues v{true, static_cast<float>(r.left), static_cast<float>(r.top),
                             static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top), 0, 0};
        if (GlDrawCache::Differs(cache.scissors[i], v)) glScissorIndexed(i, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    // Vertex input: the layout's elements meet the vertex program's inputs by semantic.
    if (!cache.vertexArrayBound) {
        glBindVertexArray(vertexArray);
        cache.vertexArrayBound = true;
    }
    GlAttribValues attribs[GlDrawCache::kVertexSlots];
    std::uint32_t divisors[GlDrawCache::kVertexSlots] = {};
    // The input slot whose buffer each GL binding takes. Slots past GL's bindings (the
    // engine's instance streams sit at 31) borrow bindings no low slot of the layout
    // uses; an element that finds none is not read.
    std::uint32_t bindingSlot[GlDrawCache::kVertexSlots];
    for (std::uint32_t b = 0; b < GlDrawCache::kVertexSlots; ++b) bindingSlot[b] = b;
    const GpuShader* vs = s.stages[0].shader;
    const auto* vsb = vs ? static_cast<const GlShaderBacking*>(vs->Backing()) : nullptr;
    const auto* layout = s.inputLayout ? static_cast<const GlLayoutBacking*>(s.inputLayout->Backing()) : nullptr;
    if (layout && vsb) {
        // Filled from the whole layout before any binding is borrowed, so a high slot cannot take
        // a binding that a later low-slot element needs. Elements the program does not read
        // reserve their slot too.
        bool lowSlotUsed[GlDrawCache::kVertexSlots] = {};
        for (const GlLayoutBacking::Element& e : layout->elements) {
            if (e.slot < GlDrawCache::kVertexSlots) lowSlotUsed[e.slot] = true;
        }
        for (const GlLayoutBacking::Element& e : layout->elements) {
            const GlShaderBacking::Input* input = nullptr;
            for (const auto& in : vsb->inputs)
                if (in.semantic == e.semantic && in.index == e.index) input = &in;
            if (!input || input->location >= GlDrawCache::kVertexSlots) continue; // an element the program does not read
            std::uint32_t binding = e.slot;
            if (binding >= GlDrawCache::kVertexSlots) {
                binding = GlDrawCache::kVertexSlots;
                for (std::uint32_t b = 0; b < GlDrawCache::kVertexSlots && binding == GlDrawCache::kVertexSlots; ++b) {
                    // Takes the binding this slot has already borrowed, or else the first free
                    // one. If the layout uses only slots 0 and 1, the first element of slot 31
                    // gets binding 2, and further elements of slot 31 find 2 again.
                    if (bindingSlot[b] == e.slot || (!lowSlotUsed[b] && bindingSlot[b] == b)) binding = b;
                }
                if (binding == GlDrawCache::kVertexSlots) continue;
                bindingSlot[binding] = e.slot;
            }
            GlAttribValues& a = attribs[input->location];
            a.enabled = true;
            a.size = e.size;
            a.type = e.type;
            a.normalized = e.normalized;
            a.integer = e.integer;
            a.offset = e.offset;
            a.binding = binding;
            // GL keeps the divisor per binding and the layout gives it per element, so elements
            // that share a slot are expected to agree. The last one read decides.
            divisors[binding] = e.divisor;
        }
    }
    for (GLuint location = 0; location < GlDrawCache::kVertexSlots; ++location) {
        GlAttribValues& a = attribs[location];
        a.known = true;
        // The earlier values are copied first because Differs replaces them, and the disable below
        // needs to know whether the attribute was on. An unknown state counts as on.
        const GlAttribValues was = cache.attribs[location];
        if (!GlDrawCache::Differs(cache.attribs[location], a)) continue;
        if (!a.enabled) {
            if (!was.known || was.enabled) glDisableVertexArrayAttrib(vertexArray, location);
            continue;
        }
        glEnableVertexArrayAttrib(vertexArray, location);
        if (a.integer) glVertexArrayAttribIFormat(vertexArray, location, a.size, a.type, a.offset);
        else glVertexArrayAttribFormat(vertexArray, location, a.size, a.type, a.normalized, a.offset);
        glVertexArrayAttribBinding(vertexArray, location, a.binding);
    }
    for (GLuint binding = 0; binding < GlDrawCache::kVertexSlots; ++binding) {
        if (GlDrawCache::Differs(cache.divisors[binding], divisors[binding]))
            glVertexArrayBindingDivisor(vertexArray, binding, divisors[binding]);
        // The buffer, offset and stride come from the engine's slot and go to the GL binding,
        // which differ only for borrowed bindings. Bindings that no attribute uses are kept up to
        // date as well.
        const std::uint32_t slot = bindingSlot[binding];
        const GlVertexBufferValues b{true, GlDrawName(s.vertexBuffers[slot]), s.offsets[slot], s.strides[slot]};
        if (GlDrawCache::Differs(cache.vertexBuffers[binding], b))
            glVertexArrayVertexBuffer(vertexArray, binding, b.name, b.offset, static_cast<GLsizei>(b.stride));
    }
    // The index buffer is part of the vertex array's state, so it is set on that object. The
    // cached name is also what the indirect path below copies from and restores.
    if (GlDrawCache::Differs(cache.elements, GlDrawName(s.indexBuffer))) glVertexArrayElementBuffer(vertexArray, cache.elements);

    // Stream output: the last stage before rasterisation captures into the bound buffers.
    const GpuShader* last = s.stages[static_cast<int>(ShaderStage::kGeometry)].shader;
    const auto* lastBacking = last ? static_cast<const GlShaderBacking*>(last->Backing()) : nullptr;
    // GL_POINTS is 0: whether the stage captures is its stream-output declaration's.
    const bool capture = lastBacking && last->HasStreamOut() && s.streamOut[0];
    std::uint32_t captureOffsets[kMaxStreamOutTargets] = {};
    if (capture) {
        for (GLuint i = 0; i < kMaxStreamOutTargets; ++i) {
            const GpuBuffer* b = s.streamOut[i];
            if (!b) continue;
            // An offset of all ones appends where the last capture into the buffer ended.
            std::uint32_t offset = s.streamOutOffsets[i] == 0xFFFFFFFFu ? GlResourceOf(*b)->streamFilled : s.streamOutOffsets[i];
            // Clamped so that the size computed from it below, byteWidth minus offset, cannot wrap
            // around as an unsigned number.
            if (offset > b->Desc().byteWidth) offset = b->Desc().byteWidth;
            captureOffsets[i] = offset;
            glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, i, GlDrawName(b), offset, b->Desc().byteWidth - offset);
        }
        // The declaration may say that no stream is rasterised. The primitives are then captured
        // but produce no pixels, and discard is turned off again once the capture ends.
        if (!lastBacking->rasterizes) glEnable(GL_RASTERIZER_DISCARD);
        glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, captureQuery);
        glBeginTransformFeedback(lastBacking->capturePrimitive);
    }
    const GLenum mode = GlDrawMode(s.topology);
    // The number of control points is encoded in the topology: the list value two above
    // kTopologyPatchList1 means 3 per patch. The call below reads the value that Differs has just
    // stored.
    if (mode == GL_PATCHES &&
        GlDrawCache::Differs(cache.patchVertices, static_cast<GLint>(s.topology - kTopologyPatchList1 + 1)))
        glPatchParameteri(GL_PATCH_VERTICES, cache.patchVertices);
    const bool wide = s.indexFormat == GpuFormat::R32Uint;
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const std::uintptr_t indexSize = wide ? 4 : 2;
    switch (op) {
    // The engine passes the vertex count first and the start second, and GL takes them the other
    // way round. The instanced forms reorder their arguments in the same way.
    case GpuOp::Draw: glDrawArrays(mode, static_cast<GLint>(u[1]), static_cast<GLsizei>(u[0])); break;
    case GpuOp::DrawInstanced:
        glDrawArraysInstancedBaseInstance(mode, static_cast<GLint>(u[2]), static_cast<GLsizei>(u[0]),
                                          static_cast<GLsizei>(u[1]), u[3]);
        break;
    case GpuOp::DrawIndexed:
        // With vertex array index buffers GL takes a byte offset in the pointer argument. An index
        // offset of 256 and a first index of 10 with 16-bit indices give 256 + 10 x 2 = 276.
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
    case GpuOp::DrawIndexedInstancedIndirect: {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect);
        // GL's indirect record has no byte offset into the index buffer: indices past
        // the bound offset are copied to the start of a scratch index buffer.
        const std::uint32_t size = s.indexBuffer ? s.indexBuffer->Desc().byteWidth : 0;
        const bool shifted = s.indexOffset != 0 && s.indexOffset < size;
        if (shifted) {
            // The scratch buffer has immutable storage, so growing it means making a new one. It
            // is sized for the whole index buffer and kept for later draws; deleting name 0 the
            // first time does nothing.
            if (indexScratchSize < size) {
                glDeleteBuffers(1, &indexScratch);
                glCreateBuffers(1, &indexScratch);
                glNamedBufferStorage(indexScratch, size, nullptr, 0);
                indexScratchSize = size;
            }
            // With 1000 bytes of indices and an offset of 200, the last 800 bytes move to the
            // start of the scratch buffer, so index 0 of the indirect record is the first one
            // after the offset.
            glCopyNamedBufferSubData(cache.elements, indexScratch, s.indexOffset, 0, size - s.indexOffset);
            glVertexArrayElementBuffer(vertexArray, indexScratch);
        }
        glDrawElementsIndirect(mode, indexType, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(u[0])));
        // The scratch buffer was attached behind the cache's back. Restoring the cached one keeps
        // cache.elements true for the next draw.
        if (shifted) glVertexArrayElementBuffer(vertexArray, cache.elements);
        break;
    }
    case GpuOp::DrawAuto: {
        // The vertices stream output left in the buffer at slot 0, past its offset.
        const GpuBuffer* source = s.vertexBuffers[0];
        const std::uint32_t filled = source ? GlResourceOf(*source)->streamFilled : 0;
        // Captured bytes up to 480, an offset of 0 and a stride of 32 give 15 vertices. The first
        // vertex is 0 because the vertex buffer is already bound at its offset. A zero stride or
        // nothing past the offset draws nothing, which also avoids a division by zero and an
        // unsigned wrap.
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
        // Asking for the result blocks this thread until the GPU has finished the capture, which
        // makes streamFilled valid for the next closure in the queue.
        glGetQueryObjectui64v(captureQuery, GL_QUERY_RESULT, &primitives);
        const GLuint64 vertices = primitives * (lastBacking->capturePrimitive == GL_POINTS  ? 1
                                                : lastBacking->capturePrimitive == GL_LINES ? 2
                                                                                           : 3);
        // Ten triangles are 30 vertices; at a stride of 48 they fill 1440 bytes past the offset
        // the capture started from. The query counts primitives actually written, so those dropped
        // for lack of room are not included.
        for (int i = 0; i < kMaxStreamOutTargets; ++i)
            if (s.streamOut[i])
                GlResourceOf(*s.streamOut[i])->streamFilled =
                    captureOffsets[i] + static_cast<std::uint32_t>(vertices * lastBacking->captureStrides[i]);
        // A capture binds only the targets it has, so a buffer left here would still be bound at
        // the next capture that leaves this slot empty.
        for (GLuint i = 0; i < kMaxStreamOutTargets; ++i) glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }
    if (!s.outputUnordered[0] && !s.outputUnordered[kMaxUnorderedViews - 1]) return;
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glBindVertexArray(0);
    cache.vertexArrayBound = false;
}

} // namespace plat
