/*
 * Loads a post-effect package from a stream and answers queries about its constants, textures,
 * samplers, techniques and passes. Create builds the object and calls Load, which reads the
 * header, checks the table layout against the body length, then runs DecodeTables, CheckTables and
 * BuildRuntimeTables in that order. Three memory blocks back everything: the raw body, the decoded
 * records and the run-time tables, and the member pointers refer into them. ResolveBindings comes
 * later, once the passes have their programs, and looks up each binding's location by name. The
 * queries lean on what CheckTables has proved, so a new index field in the format needs a check
 * there first.
 */
#include "engine/posteffect/PostEffectShader.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/NameHash.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectVertexShader.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Shared by the object itself and its body, table and run-time blocks.
constexpr S_ALLOC_INFO kPackageAllocInfo{25, 0, 0};

// Built from single bytes, low byte first, so the source needs no alignment: bytes 34 12 give
// 0x1234.
std::uint16_t PackageU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t PackageU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more shifted by 24
    // as an int would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The bits are copied, not converted: bytes 00 00 80 3F read as 0x3F800000 and come out as 1.0.
float PackageF32(const std::uint8_t* p) {
    const std::uint32_t bits = PackageU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Where each table of the body starts, from the header's counts alone, in 64 bits.
struct S_PACKAGE_LAYOUT {
    // Byte offsets from the start of the body. The string pool has no entry because it starts at
    // 0; end is one past the last table and is what Load compares with the body length.
    std::uint64_t constants, annotations, constantData, textures, textureSizes, samplers, samplerStates,
        techniques, constantMasks, samplerMasks, passes, passDescs, renderStates, end;
};

// Each table starts where the one before it ends, so the order of these lines is the order in the
// file. The products are taken in 64 bits because two 16-bit counts times 16 bytes can pass 32
// bits, and a wrapped sum could look as if it fits.
S_PACKAGE_LAYOUT PackageLayout(const S_POSTEFFECT_HEADER& h) {
    // A mask record is four bytes holding the flag followed by the mask words: three words make 16
    // bytes, one word makes 8.
    const std::uint64_t maskBytes = h.wideMasks ? 16 : 8;
    S_PACKAGE_LAYOUT l{};
    l.constants = h.stringPoolSize;
    l.annotations = l.constants + std::uint64_t{h.constantCount} * kPostEffectConstantBytes;
    l.constantData = l.annotations + std::uint64_t{h.annotationCount} * kPostEffectAnnotationBytes;
    l.textures = l.constantData + h.constantDataSize;
    l.textureSizes = l.textures + std::uint64_t{h.textureCount} * kPostEffectTextureBytes;
    l.samplers = l.textureSizes + std::uint64_t{h.textureSizeCount} * kPostEffectTextureSizeBytes;
    l.samplerStates = l.samplers + std::uint64_t{h.samplerCount} * kPostEffectSamplerBytes;
    // The state table is sized by the sampler count; it has no count of its own.
    l.techniques = l.samplerStates + std::uint64_t{h.samplerCount} * kPostEffectSamplerStateBytes;
    l.constantMasks = l.techniques + std::uint64_t{h.techniqueCount} * kPostEffectTechniqueBytes;
    // One record for each pair of technique and constant: 2 techniques and 3 constants take 96
    // bytes with wide masks, 48 with narrow ones.
    l.samplerMasks = l.constantMasks + std::uint64_t{h.techniqueCount} * h.constantCount * maskBytes;
    l.passes = l.samplerMasks + std::uint64_t{h.techniqueCount} * h.samplerCount * maskBytes;
    l.passDescs = l.passes + std::uint64_t{h.passCount} * kPostEffectPassBytes;
    l.renderStates = l.passDescs + std::uint64_t{h.passDescCount} * kPostEffectPassDescBytes;
    l.end = l.renderStates + std::uint64_t{h.renderStateCount} * kPostEffectRenderStateBytes;
    return l;
}

// Fills the header from raw bytes at fixed offsets and returns false for a wrong magic, an unknown
// version or inconsistent sizes. The caller must supply at least 0x64 bytes, the end of the last
// field read. The output may be partly filled on failure.
bool ParsePackageHeader(const std::uint8_t* b, S_POSTEFFECT_HEADER* h) {
    if (std::memcmp(b, "_SPF", 4) != 0) return false;
    if (std::memcmp(b + 4, "4100", 4) == 0) {
        // The version decides only the mask width here; the header fields sit at the same offsets
        // in both.
        h->wideMasks = true;
    } else if (std::memcmp(b + 4, "3100", 4) == 0) {
        h->wideMasks = false;
    } else {
        return false;
    }
    std::memcpy(h->magic, b, 4);
    std::memcpy(h->version, b + 4, 4);
    h->headerSize = PackageU32(b + 0x10);
    h->constantCount = PackageU16(b + 0x34);
    h->textureCount = PackageU16(b + 0x36);
    h->samplerCount = PackageU16(b + 0x38);
    h->passCount = PackageU16(b + 0x3A);
    h->techniqueCount = PackageU16(b + 0x3C);
    h->annotationCount = PackageU16(b + 0x3E);
    h->textureSizeCount = PackageU16(b + 0x40);
    h->passDescCount = PackageU16(b + 0x42);
    h->renderStateCount = PackageU16(b + 0x46);
    h->vertexShaderCount = PackageU32(b + 0x4C);
    h->pixelShaderCount = PackageU32(b + 0x50);
    h->bodyEnd = PackageU32(b + 0x54);
    h->stringPoolSize = PackageU32(b + 0x58);
    h->constantDataSize = PackageU32(b + 0x5C);
    h->maxShaderSize = PackageU32(b + 0x60);
    // The body length is bodyEnd - headerSize: any other header size would let it wrap.
    return h->headerSize == kPostEffectHeaderSize && h->bodyEnd >= kPostEffectHeaderSize;
}

} // namespace

// The object lives in memory from the given allocator, so it must end through Destroy and not
// through delete. It takes its own reference on the device, and keeps the allocator pointer
// without one, so the allocator has to outlive the object.
CPostEffectShader* CPostEffectShader::Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                             IInputStream* stream) {
    if (!allocator || !device || !stream) return nullptr;
    void* block = allocator->AllocZeroed(sizeof(CPostEffectShader), kPackageAllocInfo);
    if (!block) return nullptr;
    CPostEffectShader* shader = new (block) CPostEffectShader();
    shader->m_allocator = allocator;
    AddRefLocked(device);
    shader->m_device = device;
    // Set before Load, because the failure path below drops this one reference, and reaching zero
    // is what makes Destroy run.
    shader->m_refCount = 1;
    if (!shader->Load(stream)) {
        // Load releases nothing itself when it fails half way; Destroy frees whatever blocks exist
        // by then. The drop also nulls the local pointer.
        PostEffectDrop(shader);
        return nullptr;
    }
    return shader;
}

// Releases nothing: the references and blocks are given up in Destroy, which then calls this and
// frees the object's memory.
CPostEffectShader::~CPostEffectShader() = default;

// Runs for complete objects and for those whose Load failed, so the run-time passes and each block
// may still be null here. The order matters: unbind, wait, release programs, release the device,
// free the blocks.
void CPostEffectShader::Destroy() {
    // The context's cache must not name a program that is about to go, and replay
    // reads the program it unbinds: the unbinding is replayed before the release.
    bool unbound = false;
    // The call stands on the left of the || so that it runs for every pass; with the operands
    // swapped, the first true result would skip the remaining passes.
    for (std::uint32_t i = 0; m_device && m_runtimePasses && i < m_header.passCount; ++i)
        unbound = ForgetBoundPrograms(m_device, m_runtimePasses[i]) || unbound;
    // One fence covers all passes, and there is no wait when no unbinding was recorded.
    if (unbound) m_device->WaitFence(m_device->InsertFence());
    // The pass records live in the run-time block, so their programs are dropped before that block
    // is freed below.
    for (std::uint32_t i = 0; m_runtimePasses && i < m_header.passCount; ++i) {
        PostEffectDropShared(m_runtimePasses[i].pixelShader);
        PostEffectDrop(m_runtimePasses[i].vertexShader);
    }
    PostEffectDropShared(m_device);
    for (std::uint8_t* block : {m_body, m_tables, m_runtime})
        if (block) m_allocator->Free(block);
    PostEffectDrop(m_currentFunctor);
    // Goes over all four entries whatever the held count says; null entries are skipped by the
    // drop.
    for (CDX11Texture*& target : m_heldTargets) PostEffectDropShared(target);
    // Copied to a local because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectShader();
    allocator->Free(this);
}

// Reads exactly the header and the body, leaving the stream at the shader sections. Returns false
// on a short read, a bad header, a failed allocation or a failed check; blocks already stored in
// members stay for Destroy.
bool CPostEffectShader::Load(IInputStream* stream) {
    std::uint8_t head[kPostEffectHeaderSize];
    if (stream->Read(head, 0, sizeof head) != sizeof head) return false;
    if (!ParsePackageHeader(head, &m_header)) return false;
    // Cannot go below zero: the header check requires headerSize to equal the fixed size and
    // bodyEnd to be no smaller.
    const std::uint64_t bodyLength = m_header.bodyEnd - m_header.headerSize;
    // The tables must fit the body before anything is read or widened.
    if (PackageLayout(m_header).end > bodyLength) return false;
    // An empty body still asks for one byte, so a null result means only that the allocation
    // failed.
    m_body = static_cast<std::uint8_t*>(m_allocator->AllocZeroed(bodyLength ? bodyLength : 1, kPackageAllocInfo));
    if (!m_body) return false;
    if (stream->Read(m_body, 0, bodyLength) != bodyLength) return false;
    // The order is fixed: the checks read decoded records, and the run-time tables follow pass
    // counts and masks that are unverified until the checks pass.
    return DecodeTables() && CheckTables() && BuildRuntimeTables();
}

// Turns the packed file records into native structures in one block. It fails only when that
// allocation fails, and it judges no values; CheckTables does that. Reads stay inside the body
// because Load has already compared the layout's end with the body length.
bool CPostEffectShader::DecodeTables() {
    const S_POSTEFFECT_HEADER& h = m_header;
    const S_PACKAGE_LAYOUT l = PackageLayout(h);
    const std::uint64_t constantMasks = std::uint64_t{h.techniqueCount} * h.constantCount;
    const std::uint64_t samplerMasks = std::uint64_t{h.techniqueCount} * h.samplerCount;
    // Native records, each array on an 8-byte boundary.
    auto round = [](std::uint64_t bytes) { return (bytes + 7) & ~std::uint64_t{7}; };
    // The position in this list is the number passed to carve below, so an array added here needs
    // its carve call at the same place.
    const std::uint64_t sizes[] = {
        round(h.constantCount * sizeof(S_POSTEFFECT_CONSTANT)),
        round(h.annotationCount * sizeof(S_POSTEFFECT_ANNOTATION)),
        round(h.textureCount * sizeof(S_POSTEFFECT_TEXTURE)),
        round(h.textureSizeCount * sizeof(S_POSTEFFECT_TEXTURE_SIZE)),
        round(h.samplerCount * sizeof(S_POSTEFFECT_SAMPLER)),
        round(h.samplerCount * sizeof(S_POSTEFFECT_SAMPLER_STATE)),
        round(h.techniqueCount * sizeof(S_POSTEFFECT_TECHNIQUE)),
        round(constantMasks * sizeof(S_POSTEFFECT_USAGE_MASK)),
        round(samplerMasks * sizeof(S_POSTEFFECT_USAGE_MASK)),
        round(h.passCount * sizeof(S_POSTEFFECT_PASS)),
        round(h.passDescCount * sizeof(S_POSTEFFECT_PASS_DESC)),
        round(h.renderStateCount * sizeof(S_POSTEFFECT_RENDER_STATE)),
    };
    std::uint64_t total = 0;
    for (std::uint64_t s : sizes) total += s;
    m_tables = static_cast<std::uint8_t*>(m_allocator->AllocZeroed(total ? total : 8, kPackageAllocInfo));
    if (!m_tables) return false;
    std::uint8_t* at = m_tables;
    // Hands out the next array and moves on by its rounded size. It must be called with 0, 1, 2
    // and so on without gaps, since the start depends on the calls before it and not on the index.
    auto carve = [&at, &sizes](int i) {
        std::uint8_t* p = at;
        at += sizes[i];
        return p;
    };
    m_constants = reinterpret_cast<S_POSTEFFECT_CONSTANT*>(carve(0));
    m_annotations = reinterpret_cast<S_POSTEFFECT_ANNOTATION*>(carve(1));
    m_textures = reinterpret_cast<S_POSTEFFECT_TEXTURE*>(carve(2));
    m_textureSizes = reinterpret_cast<S_POSTEFFECT_TEXTURE_SIZE*>(carve(3));
    m_samplers = reinterpret_cast<S_POSTEFFECT_SAMPLER*>(carve(4));
    m_samplerStates = reinterpret_cast<S_POSTEFFECT_SAMPLER_STATE*>(carve(5));
    m_techniques = reinterpret_cast<S_POSTEFFECT_TECHNIQUE*>(carve(6));
    m_constantMasks = reinterpret_cast<S_POSTEFFECT_USAGE_MASK*>(carve(7));
    m_samplerMasks = reinterpret_cast<S_POSTEFFECT_USAGE_MASK*>(carve(8));
    m_passes = reinterpret_cast<S_POSTEFFECT_PASS*>(carve(9));
    m_passDescs = reinterpret_cast<S_POSTEFFECT_PASS_DESC*>(carve(10));
    m_renderStates = reinterpret_cast<S_POSTEFFECT_RENDER_STATE*>(carve(11));

    const std::uint8_t* b = m_body;
    // Strings and constant values are not copied; they are used in place, so the body block must
    // live as long as the object.
    m_strings = reinterpret_cast<const char*>(b);
    m_constantData = h.constantDataSize ? m_body + l.constantData : nullptr;
    // Fields are read one by one at their file offsets. Bytes 30 and 31 are skipped, so the native
    // structure's layout need not match the file's
    for (std::uint32_t i = 0; i < h.constantCount; ++i) {
        const std::uint8_t* r = b + l.constants + std::uint64_t{i} * kPostEffectConstantBytes;
        S_POSTEFFECT_CONSTANT& c = m_constants[i];
        c.nameOffset = PackageU32(r);
        c.semanticOffset = PackageU32(r + 4);
        c.nameHash = PackageU32(r + 8);
        c.semanticHash = PackageU32(r + 12);
        c.value16 = PackageU32(r + 16);
        c.type = PackageU32(r + 20);
        c.byte24 = r[24];
        c.byte25 = r[25];
        c.elementCount = r[26];
        c.byte27 = r[27];
        c.isParameter = r[28];
        c.isParameterAlt = r[29];
        c.annotationIndex = PackageU16(r + 32);
        c.size = PackageU32(r + 36);
        c.dataOffset = PackageU32(r + 40);
    }
    for (std::uint32_t i = 0; i < h.annotationCount; ++i) {
        const std::uint8_t* r = b + l.annotations + std::uint64_t{i} * kPostEffectAnnotationBytes;
        S_POSTEFFECT_ANNOTATION& a = m_annotations[i];
        // Three string offsets take bytes 0 to 11 and thirteen values take 12 to 63, which puts
        // the flags at 64.
        for (int k = 0; k < 3; ++k) a.strings[k] = PackageU32(r + 4 * k);
        for (int k = 0; k < 13; ++k) a.values[k] = PackageU32(r + 12 + 4 * k);
        a.flags = PackageU32(r + 64);
    }
    for (std::uint32_t i = 0; i < h.textureCount; ++i) {
        const std::uint8_t* r = b + l.textures + std::uint64_t{i} * kPostEffectTextureBytes;
        // Filled by position, so the order of the structure's members must match this list;
        // swapping two members of the same type would still compile and mix up the values.
        m_textures[i] = {PackageU32(r), PackageU32(r + 4), PackageU32(r + 8), PackageU32(r + 12),
                         PackageU32(r + 16), PackageU16(r + 20)};
    }
    for (std::uint32_t i = 0; i < h.textureSizeCount; ++i) {
        const std::uint8_t* r = b + l.textureSizes + std::uint64_t{i} * kPostEffectTextureSizeBytes;
        m_textureSizes[i] = {PackageU32(r), PackageU32(r + 4), PackageU32(r + 8), PackageF32(r + 12),
                             PackageF32(r + 16), r[20], r[21], r[22]};
    }
    for (std::uint32_t i = 0; i < h.samplerCount; ++i) {
        const std::uint8_t* r = b + l.samplers + std::uint64_t{i} * kPostEffectSamplerBytes;
        m_samplers[i] = {PackageU32(r), PackageU32(r + 4), PackageU32(r + 8), PackageU16(r + 16)};
        const std::uint8_t* s = b + l.samplerStates + std::uint64_t{i} * kPostEffectSamplerStateBytes;
        // Only the low four bits of the last four words are kept: 0x13 is stored as 3.
        m_samplerStates[i] = {PackageU32(s), PackageU32(s + 4) & 0xFu, PackageU32(s + 8) & 0xFu,
                              PackageU32(s + 12) & 0xFu, PackageU32(s + 16) & 0xFu};
    }
    for (std::uint32_t i = 0; i < h.techniqueCount; ++i) {
        const std::uint8_t* r = b + l.techniques + std::uint64_t{i} * kPostEffectTechniqueBytes;
        m_techniques[i] = {PackageU32(r), PackageU32(r + 4), PackageU16(r + 8), PackageU16(r + 10)};
    }
    // "3100" records carry one mask word: widened here, words 1 and 2 stay 0.
    const std::uint64_t maskBytes = h.wideMasks ? 16 : 8;
    const std::uint32_t maskWords = h.wideMasks ? 3 : 1;
    auto readMasks = [&](std::uint64_t table, std::uint64_t count, S_POSTEFFECT_USAGE_MASK* out) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* r = b + table + i * maskBytes;
            // The flag is the record's first byte and the words start at byte 4. Words that are
            // not read keep the zero from the allocation.
            out[i].flag = r[0];
            for (std::uint32_t w = 0; w < maskWords; ++w) out[i].mask[w] = PackageU32(r + 4 + 4 * w);
        }
    };
    readMasks(l.constantMasks, constantMasks, m_constantMasks);
    readMasks(l.samplerMasks, samplerMasks, m_samplerMasks);
    for (std::uint32_t i = 0; i < h.passCount; ++i) {
        const std::uint8_t* r = b + l.passes + std::uint64_t{i} * kPostEffectPassBytes;
        // The word at byte 8 of the record is skipped.
        m_passes[i] = {PackageU32(r), PackageU32(r + 4), PackageU32(r + 12), PackageU32(r + 16),
                       PackageU16(r + 20), PackageU16(r + 22)};
    }
    for (std::uint32_t i = 0; i < h.passDescCount; ++i) {
        const std::uint8_t* r = b + l.passDescs + std::uint64_t{i} * kPostEffectPassDescBytes;
        S_POSTEFFECT_PASS_DESC& d = m_passDescs[i];
        d.functorOffset = PackageU32(r);
        for (int k = 0; k < 4; ++k) d.arguments[k] = PackageF32(r + 4 + 4 * k);
        d.targetId = PackageU16(r + 20);
        d.referenceId = PackageU16(r + 22);
        d.clearColour = PackageU32(r + 24);
        d.clear = r[28];
        d.clearOnce = r[29];
        // Borders are signed: the raw value 0xFFFE is stored as -2.
        d.targetBorderX = static_cast<std::int16_t>(PackageU16(r + 32));
        d.targetBorderY = static_cast<std::int16_t>(PackageU16(r + 34));
        d.referenceBorderX = static_cast<std::int16_t>(PackageU16(r + 36));
        d.referenceBorderY = static_cast<std::int16_t>(PackageU16(r + 38));
        d.samplingConstant = PackageU32(r + 40);
        std::memcpy(d.functorOptions, r + 44, 4);
    }
    for (std::uint32_t i = 0; i < h.renderStateCount; ++i) {
        const std::uint8_t* r = b + l.renderStates + std::uint64_t{i} * kPostEffectRenderStateBytes;
        m_renderStates[i] = {r[0], r[1], r[2], PackageU32(r + 4), PackageU32(r + 8)};
    }
    return true;
}

// Every index and range a pass or a query follows, once: what passes here is used
// unchecked later (constant values are written at their offsets every frame).
bool CPostEffectShader::CheckTables() const {
    const S_POSTEFFECT_HEADER& h = m_header;
    // With the pool's last byte zero, any offset below its size reaches a terminator inside the
    // pool, which is why GetString needs only a range check.
    if (h.stringPoolSize && m_body[h.stringPoolSize - 1] != 0) return false;
    for (std::uint32_t i = 0; i < h.constantCount; ++i) {
        const S_POSTEFFECT_CONSTANT& c = m_constants[i];
        // Two values may stand for no annotation: kPostEffectNoIndex and 0x00FF.
        if (c.annotationIndex != kPostEffectNoIndex && c.annotationIndex != 0x00FF &&
            c.annotationIndex >= h.annotationCount)
            return false;
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and
        // fails, where 32 bits would wrap to 0x10 and pass. Without constant data the range is not
        // checked, because GetConstantData then returns null for every index.
        if (h.constantDataSize && std::uint64_t{c.dataOffset} + c.size > h.constantDataSize) return false;
    }
    for (std::uint32_t i = 0; i < h.textureCount; ++i)
        if (m_textures[i].sizeIndex != kPostEffectNoIndex && m_textures[i].sizeIndex >= h.textureSizeCount)
            return false;
    // Checks both links of the chain from sampler to state to texture. The state index is held
    // against the sampler count because there is one state per sampler.
    for (std::uint32_t i = 0; i < h.samplerCount; ++i)
        if (m_samplers[i].stateIndex >= h.samplerCount || m_samplerStates[i].textureIndex >= h.textureCount)
            return false;
    // One bit per pass within a technique: one mask word covers 32 passes, three words cover 96.
    const std::uint32_t maxPasses = h.wideMasks ? 96 : 32;
    std::uint32_t next = 0;
    for (std::uint32_t t = 0; t < h.techniqueCount; ++t) {
        const S_POSTEFFECT_TECHNIQUE& tech = m_techniques[t];
        // Techniques must take their passes in order with no gap or overlap: counts of 2 and 3
        // need first passes 0 and 2. BuildRuntimeTables counts passes in step and relies on this.
        if (tech.passCount > maxPasses || tech.firstPass != next) return false;
        next += tech.passCount;
    }
    // Passes beyond the last technique's are allowed; their run-time records get no bindings.
    if (next > h.passCount) return false;
    // Pass p takes its functor from description p and its state from render state p.
    if (h.passDescCount < h.passCount || h.renderStateCount < h.passCount) return false;
    for (std::uint32_t p = 0; p < h.passCount; ++p) {
        const S_POSTEFFECT_PASS& pass = m_passes[p];
        // Checked against the header's counts alone, as the shader sections have not been read at
        // this point.
        if (pass.vertexShaderIndex >= h.vertexShaderCount || pass.pixelShaderIndex >= h.pixelShaderCount)
            return false;
        if (pass.descIndex != kPostEffectNoIndex && pass.descIndex >= h.passDescCount) return false;
    }
    for (std::uint32_t d = 0; d < h.passDescCount; ++d) {
        const std::uint32_t s = m_passDescs[d].samplingConstant;
        if (s != kPostEffectNoSamplingConstant && s >= h.constantCount) return false;
    }
    return true;
}

// Turns the usage masks into a compact list of constants and samplers for each pass, so drawing a
// pass need not test every mask. The first walk measures, the second fills; both must apply the
// same tests or the block would be too small. The programs and locations stay zero until later.
bool CPostEffectShader::BuildRuntimeTables() {
    const S_POSTEFFECT_HEADER& h = m_header;
    std::uint64_t bindings = 0;
    for (std::uint32_t t = 0; t < h.techniqueCount; ++t) {
        // The mask bit is the pass's number within its technique, not its number in the package.
        for (std::uint32_t k = 0; k < m_techniques[t].passCount; ++k) {
            for (std::uint32_t c = 0; c < h.constantCount; ++c)
                if (ConstantMask(t, c)->Has(k)) bindings += sizeof(S_POSTEFFECT_CONSTANT_BINDING);
            for (std::uint32_t s = 0; s < h.samplerCount; ++s)
                if (SamplerMask(t, s)->Has(k)) bindings += sizeof(S_POSTEFFECT_SAMPLER_BINDING);
        }
    }
    // The block holds the texture slots, then the pass records, then the bindings. The
    // pointer-sized slots and the pass records come first, which keeps them aligned; the bindings
    // need only four-byte alignment.
    const std::uint64_t slots = std::uint64_t{h.textureCount} * sizeof(S_TEXTURE_BINDING*);
    const std::uint64_t passes = std::uint64_t{h.passCount} * sizeof(S_POSTEFFECT_RUNTIME_PASS);
    const std::uint64_t total = slots + passes + bindings;
    m_runtime = static_cast<std::uint8_t*>(m_allocator->AllocZeroed(total ? total : 8, kPackageAllocInfo));
    if (!m_runtime) return false;
    m_textureSlots = reinterpret_cast<S_TEXTURE_BINDING**>(m_runtime);
    m_runtimePasses = reinterpret_cast<S_POSTEFFECT_RUNTIME_PASS*>(m_runtime + slots);
    std::uint8_t* at = m_runtime + slots + passes;
    // Counts passes across the whole package while k restarts for each technique: after a
    // technique of 2 passes, the next one's pass 0 is run-time pass 2.
    std::uint32_t r = 0;
    for (std::uint32_t t = 0; t < h.techniqueCount; ++t) {
        for (std::uint32_t k = 0; k < m_techniques[t].passCount; ++k, ++r) {
            S_POSTEFFECT_RUNTIME_PASS& pass = m_runtimePasses[r];
            // The count of this pass is still zero from the allocation and grows as entries are
            // written, so the list's end is known only after the loop. With none, this points at
            // the same place as the sampler list.
            pass.constantBindings = reinterpret_cast<S_POSTEFFECT_CONSTANT_BINDING*>(at);
            for (std::uint32_t c = 0; c < h.constantCount; ++c) {
                if (!ConstantMask(t, c)->Has(k)) continue;
                // Locations and element count start at 0 and are filled by ResolveBindings.
                pass.constantBindings[pass.constantBindingCount++] = {static_cast<std::uint16_t>(c), 0,
                                                                      m_constants[c].type, 0, 0};
            }
            at += pass.constantBindingCount * sizeof(S_POSTEFFECT_CONSTANT_BINDING);
            pass.samplerBindings = reinterpret_cast<S_POSTEFFECT_SAMPLER_BINDING*>(at);
            for (std::uint32_t s = 0; s < h.samplerCount; ++s) {
                if (!SamplerMask(t, s)->Has(k)) continue;
                pass.samplerBindings[pass.samplerBindingCount++] = {static_cast<std::uint16_t>(s), 0, 0};
            }
            at += pass.samplerBindingCount * sizeof(S_POSTEFFECT_SAMPLER_BINDING);
        }
    }
    return at <= m_runtime + total;
}

// Needs the programs already stored in the run-time passes. A missing program or name is no error:
// the location becomes 0, or the sampler is marked as not found, and the result is still true.
bool CPostEffectShader::ResolveBindings() {
    for (std::uint32_t r = 0; r < m_header.passCount; ++r) {
        S_POSTEFFECT_RUNTIME_PASS& pass = m_runtimePasses[r];
        const CDX11ShaderConstTable* vertex = pass.vertexShader ? pass.vertexShader->m_program : nullptr;
        for (std::uint32_t j = 0; j < pass.constantBindingCount; ++j) {
            S_POSTEFFECT_CONSTANT_BINDING& binding = pass.constantBindings[j];
            const S_POSTEFFECT_CONSTANT& c = m_constants[binding.constantIndex];
            const char* name = GetString(c.nameOffset);
            binding.pixelLocation = pass.pixelShader && name ? pass.pixelShader->FindConstant(name) : 0;
            binding.vertexLocation = vertex && name ? vertex->FindConstant(name) : 0;
            binding.type = c.type;
            // The pixel program's count is used when both programs have the constant. When neither
            // has it, the count is left as it was, 0 after loading.
            if (binding.pixelLocation)
                binding.elementCount = static_cast<std::uint16_t>(ConstantHandleCount(binding.pixelLocation));
            else if (binding.vertexLocation)
                binding.elementCount = static_cast<std::uint16_t>(ConstantHandleCount(binding.vertexLocation));
        }
        for (std::uint32_t j = 0; j < pass.samplerBindingCount; ++j) {
            S_POSTEFFECT_SAMPLER_BINDING& binding = pass.samplerBindings[j];
            const char* name = GetString(m_samplers[binding.samplerIndex].nameOffset);
            std::uint32_t slot = 0;
            // The found mark is needed because slot 0 is a valid slot and cannot also mean a
            // missing sampler.
            binding.found = pass.pixelShader && name && pass.pixelShader->FindSampler(name, &slot) ? 1 : 0;
            binding.slot = binding.found ? slot : 0;
        }
    }
    return true;
}

// Turns the override on for any size, including zero.
void CPostEffectShader::SetOverrideSize(std::uint32_t width, std::uint32_t height) {
    m_sizeOverride = 1;
    m_overrideWidth = width;
    m_overrideHeight = height;
}

bool CPostEffectShader::GetOverrideSize(std::uint32_t* width, std::uint32_t* height) const {
    // Without an override both outputs are left untouched.
    if (!m_sizeOverride) return false;
    *width = m_overrideWidth;
    *height = m_overrideHeight;
    return true;
}

const char* CPostEffectShader::GetString(std::uint32_t offset) const {
    return offset < m_header.stringPoolSize ? m_strings + offset : nullptr;
}

// Compares hashes only, so two names with the same hash cannot be told apart, and the first record
// wins. The value returned on a miss goes straight into the index queries, so it must stay above
// any possible constant count for their range checks to refuse it.
std::uint32_t CPostEffectShader::FindConstantIndex(const char* name) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.constantCount; ++i)
        if (m_constants[i].nameHash == hash) return i;
    return kPostEffectNone;
}

bool CPostEffectShader::GetConstantInfo(std::uint32_t index, S_POSTEFFECT_CONSTANT_INFO* out) const {
    if (index >= m_header.constantCount) return false;
    const S_POSTEFFECT_CONSTANT& c = m_constants[index];
    *out = {};
    // A constant that is not a parameter also gives false, but with the output already cleared; an
    // index out of range leaves the output as it was.
    if (!c.isParameter) return false;
    out->name = GetString(c.nameOffset);
    // A semantic hash of 0 means there is no semantic, and the offset is then not followed.
    out->semantic = c.semanticHash ? GetString(c.semanticOffset) : nullptr;
    out->value16 = c.value16;
    out->type = c.type;
    out->bytes[0] = c.byte24;
    out->bytes[1] = c.byte25;
    out->bytes[2] = c.elementCount;
    out->bytes[3] = c.byte27;
    out->hasAnnotation = c.annotationIndex != kPostEffectNoIndex;
    out->size = c.size;
    return true;
}

bool CPostEffectShader::GetConstantInfoByName(const char* name, S_POSTEFFECT_CONSTANT_INFO* out) const {
    return GetConstantInfo(FindConstantIndex(name), out);
}

bool CPostEffectShader::GetConstantAnnotation(std::uint32_t index, S_POSTEFFECT_ANNOTATION_INFO* out) const {
    if (index >= m_header.constantCount) return false;
    const std::uint16_t a = m_constants[index].annotationIndex;
    // 0x00FF means no annotation even when the table is long enough to have a record 255.
    if (a == 0x00FF || a >= m_header.annotationCount) return false;
    // Bits 0 to 2 of the flags say which strings are present: flags of 5 give strings 0 and 2, and
    // string 1 is null.
    const S_POSTEFFECT_ANNOTATION& record = m_annotations[a];
    for (std::uint32_t k = 0; k < 3; ++k)
        out->strings[k] = (record.flags >> k) & 1u ? GetString(record.strings[k]) : nullptr;
    std::memcpy(out->values, record.values, sizeof record.values);
    return true;
}

bool CPostEffectShader::GetConstantAnnotationByName(const char* name, S_POSTEFFECT_ANNOTATION_INFO* out) const {
    return GetConstantAnnotation(FindConstantIndex(name), out);
}

// Returns a writable pointer into the package's own value, not a copy: what is written there is
// what later reads see. The size is left unset when the result is null.
std::uint8_t* CPostEffectShader::GetConstantData(std::uint32_t index, std::uint32_t* size) const {
    if (index >= m_header.constantCount || !m_constantData) return nullptr;
    if (size) *size = m_constants[index].size;
    return m_constantData + m_constants[index].dataOffset;
}

std::uint8_t* CPostEffectShader::GetConstantDataByName(const char* name, std::uint32_t* size) const {
    return GetConstantData(FindConstantIndex(name), size);
}

namespace {
// Writes to every match, not just the first, and returns true if at least one took the data. A
// constant smaller than the data is skipped; a larger one keeps its tail, so 8 bytes into a
// 16-byte value change only the first 8.
bool PackageSetConstants(CPostEffectShader& shader, std::uint32_t hash, bool semantic, const void* data,
                         std::uint32_t bytes) {
    bool matched = false;
    for (std::uint32_t i = 0; i < shader.ConstantCount(); ++i) {
        const S_POSTEFFECT_CONSTANT* c = shader.Constant(i);
        if ((semantic ? c->semanticHash : c->nameHash) != hash || c->size < bytes) continue;
        std::uint8_t* value = shader.GetConstantData(i, nullptr);
        if (!value) continue;
        std::memcpy(value, data, bytes);
        matched = true;
    }
    return matched;
}
} // namespace

bool CPostEffectShader::SetConstantByName(const char* name, const void* data, std::uint32_t bytes) {
    return name && data && PackageSetConstants(*this, HashName(name), false, data, bytes);
}

bool CPostEffectShader::SetConstantBySemantic(const char* semantic, const void* data, std::uint32_t bytes) {
    return semantic && data && PackageSetConstants(*this, HashName(semantic), true, data, bytes);
}

// Either output pointer may be null when the caller does not need it.
bool CPostEffectShader::GetTechniqueInfo(std::uint32_t index, const char** name, std::uint32_t* passCount) const {
    if (index >= m_header.techniqueCount) return false;
    if (name) *name = GetString(m_techniques[index].nameOffset);
    if (passCount) *passCount = m_techniques[index].passCount;
    return true;
}

bool CPostEffectShader::GetTechniqueInfoByName(const char* name, const char** outName,
                                               std::uint32_t* passCount) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.techniqueCount; ++i)
        if (m_techniques[i].nameHash == hash) return GetTechniqueInfo(i, outName, passCount);
    return false;
}

// The index counts passes over the whole package; for a pass of a technique, add the technique's
// first pass.
bool CPostEffectShader::GetPassInfo(std::uint32_t index, const char** name, std::uint32_t* tag) const {
    if (index >= m_header.passCount) return false;
    if (name) *name = GetString(m_passes[index].nameOffset);
    if (tag) *tag = m_passes[index].tag;
    return true;
}

bool CPostEffectShader::GetPassInfoByName(const char* name, const char** outName, std::uint32_t* tag) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.passCount; ++i)
        if (m_passes[i].nameHash == hash) return GetPassInfo(i, outName, tag);
    return false;
}

bool CPostEffectShader::GetSamplerInfo(std::uint32_t index, const char** name, const char** semantic,
                                       std::uint32_t* textureIndex) const {
    if (index >= m_header.samplerCount) return false;
    const S_POSTEFFECT_SAMPLER& s = m_samplers[index];
    if (name) *name = GetString(s.nameOffset);
    if (semantic) *semantic = GetString(s.semanticOffset);
    // Goes through the sampler's state record, so the texture index can differ from the sampler's
    // own index. The state index was checked at load.
    if (textureIndex) *textureIndex = m_samplerStates[s.stateIndex].textureIndex;
    return true;
}

bool CPostEffectShader::GetSamplerInfoByName(const char* name, const char** outName, const char** semantic,
                                             std::uint32_t* textureIndex) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.samplerCount; ++i)
        if (m_samplers[i].nameHash == hash) return GetSamplerInfo(i, outName, semantic, textureIndex);
    return false;
}

bool CPostEffectShader::GetTextureInfo(std::uint32_t index, S_POSTEFFECT_TEXTURE_INFO* out) const {
    if (index >= m_header.textureCount) return false;
    const S_POSTEFFECT_TEXTURE& t = m_textures[index];
    out->name = GetString(t.nameOffset);
    // Null when the semantic hash is 0, as for constants.
    out->semantic = t.semanticHash ? GetString(t.semanticOffset) : nullptr;
    out->hasSize = t.sizeIndex != kPostEffectNoIndex;
    return true;
}

bool CPostEffectShader::GetTextureInfoByName(const char* name, S_POSTEFFECT_TEXTURE_INFO* out) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.textureCount; ++i)
        if (m_textures[i].nameHash == hash) return GetTextureInfo(i, out);
    return false;
}

// Null both for an index out of range and for a texture without a size record. The size index
// itself needs no test here because CheckTables has done it.
const S_POSTEFFECT_TEXTURE_SIZE* CPostEffectShader::GetTextureSizeInfo(std::uint32_t textureIndex) const {
    if (textureIndex >= m_header.textureCount) return nullptr;
    const std::uint16_t s = m_textures[textureIndex].sizeIndex;
    return s == kPostEffectNoIndex ? nullptr : &m_textureSizes[s];
}

// A null result does not tell a missing texture from one that has no size record.
const S_POSTEFFECT_TEXTURE_SIZE* CPostEffectShader::FindTextureInfo(const char* name) const {
    const std::uint32_t hash = HashName(name);
    for (std::uint32_t i = 0; i < m_header.textureCount; ++i)
        if (m_textures[i].nameHash == hash) return GetTextureSizeInfo(i);
    return nullptr;
}

// Slots start out null, so null can also mean that nothing was set yet.
S_TEXTURE_BINDING* CPostEffectShader::GetTextureSlot(std::uint32_t index) const {
    return index < m_header.textureCount ? m_textureSlots[index] : nullptr;
}

bool CPostEffectShader::SetTextureSlot(std::uint32_t index, S_TEXTURE_BINDING* texture) {
    if (index >= m_header.textureCount) return false;
    // Only the pointer is stored: no reference is taken and the previous one is not released, so
    // the caller must keep the binding valid while it is in the slot.
    m_textureSlots[index] = texture;
    return true;
}

std::uint32_t CPostEffectShader::CountTexturesOfKind(std::uint32_t kind) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < m_header.textureCount; ++i) n += m_textures[i].kind == kind ? 1u : 0u;
    return n;
}

const S_POSTEFFECT_CONSTANT* CPostEffectShader::Constant(std::uint32_t i) const {
    return i < m_header.constantCount ? &m_constants[i] : nullptr;
}
const S_POSTEFFECT_TEXTURE* CPostEffectShader::Texture(std::uint32_t i) const {
    return i < m_header.textureCount ? &m_textures[i] : nullptr;
}
const S_POSTEFFECT_TEXTURE_SIZE* CPostEffectShader::TextureSize(std::uint32_t i) const {
    return i < m_header.textureSizeCount ? &m_textureSizes[i] : nullptr;
}
const S_POSTEFFECT_SAMPLER* CPostEffectShader::Sampler(std::uint32_t i) const {
    return i < m_header.samplerCount ? &m_samplers[i] : nullptr;
}
const S_POSTEFFECT_SAMPLER_STATE* CPostEffectShader::SamplerState(std::uint32_t i) const {
    return i < m_header.samplerCount ? &m_samplerStates[i] : nullptr;
}
const S_POSTEFFECT_TECHNIQUE* CPostEffectShader::Technique(std::uint32_t i) const {
    return i < m_header.techniqueCount ? &m_techniques[i] : nullptr;
}
const S_POSTEFFECT_PASS* CPostEffectShader::Pass(std::uint32_t i) const {
    return i < m_header.passCount ? &m_passes[i] : nullptr;
}
// Unlike most record getters this one returns a record that can be changed, and a change stays for
// later passes.
S_POSTEFFECT_PASS_DESC* CPostEffectShader::PassDesc(std::uint32_t i) const {
    return i < m_header.passDescCount ? &m_passDescs[i] : nullptr;
}
const S_POSTEFFECT_RENDER_STATE* CPostEffectShader::RenderState(std::uint32_t i) const {
    return i < m_header.renderStateCount ? &m_renderStates[i] : nullptr;
}
S_POSTEFFECT_RUNTIME_PASS* CPostEffectShader::RuntimePass(std::uint32_t i) const {
    // The table pointer is tested too, as it is null until BuildRuntimeTables has allocated its
    // block.
    return m_runtimePasses && i < m_header.passCount ? &m_runtimePasses[i] : nullptr;
}
const S_POSTEFFECT_USAGE_MASK* CPostEffectShader::ConstantMask(std::uint32_t technique, std::uint32_t constant) const {
    if (technique >= m_header.techniqueCount || constant >= m_header.constantCount) return nullptr;
    // Row by technique, column by constant: with 10 constants, technique 2 and constant 3 give
    // record 23. DecodeTables fills the table in file order, which has the same arrangement.
    return &m_constantMasks[std::uint64_t{technique} * m_header.constantCount + constant];
}
const S_POSTEFFECT_USAGE_MASK* CPostEffectShader::SamplerMask(std::uint32_t technique, std::uint32_t sampler) const {
    if (technique >= m_header.techniqueCount || sampler >= m_header.samplerCount) return nullptr;
    // The same arrangement as the constant masks, with the sampler count as the row length.
    return &m_samplerMasks[std::uint64_t{technique} * m_header.samplerCount + sampler];
}

} // namespace fzgl
