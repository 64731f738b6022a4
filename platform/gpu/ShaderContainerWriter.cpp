/*
 * Turns a filled reflection into container bytes, low byte first on any host. Each chunk is built
 * on its own, with offsets counted from the chunk's start, and padded to a multiple of four bytes;
 * the chunks are then laid after a header and an offset table, and the result is sealed. Inside a
 * chunk the tables come first and the strings last, so table offsets follow from counts alone,
 * while string offsets are patched at the end.
 */
#include "platform/gpu/ShaderContainerWriter.h"

#include "platform/gpu/ShaderContainerChecksum.h"
#include "platform/gpu/ShaderContainerFormat.h"
#include "platform/gpu/ShaderReflection.h"

#include <string>
#include <utility>

namespace plat {
namespace {

namespace sc = shader_container;

// A chunk under construction, with its strings written at the end and their offsets
// patched in then.
class ContainerChunkOut {
public:
    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    // Overwrites bytes already written and never grows the buffer, so at must lie at least four
    // bytes before the end.
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // A string offset field, filled when the strings are written.
    void StringRef(const std::string& text) {
        // The position is taken before the placeholder goes in, so it points at the field itself.
        // The text is copied, so the caller's string need not outlive this call.
        m_strings.emplace_back(m_bytes.size(), text);
        U32(0);
    }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    // Appends the strings in the order they were referenced. With one reference at offset 0 to
    // "ab", the field becomes 4, the text and its zero end at 7, and padding brings the chunk to
    // 8. The bytes are moved out, so call this once, last.
    std::vector<std::uint8_t> Finish() {
        for (auto& [at, text] : m_strings) {
            PatchU32(at, Size());
            for (char c : text) U8(static_cast<std::uint8_t>(c));
            U8(0);
        }
        m_strings.clear();
        while (m_bytes.size() % 4 != 0) U8(0);
        return std::move(m_bytes);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::pair<std::size_t, std::string>> m_strings;
};

// A type's members follow it directly. Counting the fields WriteResourceChunk puts out, a type
// with two members takes 36 + 2 * 12 = 60 bytes.
std::uint32_t ContainerTypeBlockSize(const ShaderType& type) {
    return sc::kRdefTypeSize + sc::kRdefMemberSize * static_cast<std::uint32_t>(type.members.size());
}

// Computes where every table goes before writing any, then writes them in that same order: header,
// bindings, buffers, variables, types. Only position ties a record to its computed offset, so the
// loops must keep their order and the kRdef sizes must equal the bytes each record really takes.
std::vector<std::uint8_t> WriteResourceChunk(const ShaderReflection& r) {
    const std::size_t stage = static_cast<std::size_t>(r.stage);
    const std::uint32_t bufferCount = static_cast<std::uint32_t>(r.constantBuffers.size());
    const std::uint32_t bindingCount = static_cast<std::uint32_t>(r.resources.size());
    const std::uint32_t bindingsAt = sc::kRdefHeaderSize;
    // With a 60-byte header and 32 bytes a binding, two bindings put the buffers at 60 + 64 = 124.
    const std::uint32_t buffersAt = bindingsAt + bindingCount * sc::kRdefBindingSize;
    std::uint32_t variablesAt = buffersAt + bufferCount * sc::kRdefBufferSize;
    std::vector<std::uint32_t> bufferVariablesAt;
    for (const ShaderConstantBuffer& buffer : r.constantBuffers) {
        bufferVariablesAt.push_back(variablesAt);
        variablesAt += static_cast<std::uint32_t>(buffer.variables.size()) * sc::kRdefVariableSize;
    }
    std::vector<std::uint32_t> typeAt;
    std::uint32_t next = variablesAt;
    for (const ShaderType& type : r.types) {
        typeAt.push_back(next);
        next += ContainerTypeBlockSize(type);
    }
    // A type index past the end gives offset 0 instead of reading outside typeAt.
    auto typeOffset = [&](std::uint32_t index) { return index < typeAt.size() ? typeAt[index] : 0u; };

    ContainerChunkOut out;
    out.U32(bufferCount);
    out.U32(bufferCount ? buffersAt : 0);
    out.U32(bindingCount);
    out.U32(bindingCount ? bindingsAt : 0);
    out.U8(r.minorVersion);
    out.U8(r.majorVersion);
    out.U16(sc::kRdefProgramType[stage]);
    out.U32(r.compileFlags);
    out.StringRef(r.creator);
    out.U32(sc::kRdefExtensionMagic);
    out.U32(sc::kRdefHeaderSize);
    out.U32(sc::kRdefBufferSize);
    out.U32(sc::kRdefBindingSize);
    out.U32(sc::kRdefVariableSize);
    out.U32(sc::kRdefTypeSize);
    out.U32(sc::kRdefInterfaceSlotSize);
    out.U32(0);  // interface slots
    for (const ShaderResourceBinding& b : r.resources) {
        out.StringRef(b.name);
        out.U32(b.type);
        out.U32(b.returnType);
        out.U32(b.dimension);
        out.U32(b.numSamples);
        out.U32(b.bindPoint);
        out.U32(b.bindCount);
        out.U32(b.flags);
    }
    for (std::uint32_t i = 0; i < bufferCount; ++i) {
        const ShaderConstantBuffer& buffer = r.constantBuffers[i];
        out.StringRef(buffer.name);
        out.U32(static_cast<std::uint32_t>(buffer.variables.size()));
        out.U32(buffer.variables.empty() ? 0 : bufferVariablesAt[i]);
        out.U32(buffer.size);
        out.U32(buffer.flags);
        out.U32(buffer.kind);
    }
    for (const ShaderConstantBuffer& buffer : r.constantBuffers) {
        for (const ShaderVariable& v : buffer.variables) {
            out.StringRef(v.name);
            out.U32(v.startOffset);
            out.U32(v.size);
            out.U32(v.flags);
            out.U32(typeOffset(v.type));
            out.U32(0);  // no default value
            out.U32(sc::kNoTextureSlot);
            out.U32(0);
            out.U32(sc::kNoTextureSlot);
            out.U32(0);
        }
    }
    for (std::size_t i = 0; i < r.types.size(); ++i) {
        const ShaderType& type = r.types[i];
        out.U16(type.varClass);
        out.U16(type.varType);
        out.U16(type.rows);
        out.U16(type.columns);
        out.U16(type.elements);
        out.U16(static_cast<std::uint16_t>(type.members.size()));
        out.U32(type.members.empty() ? 0 : typeAt[i] + sc::kRdefTypeSize);
        for (int k = 0; k < 4; ++k) out.U32(0);
        out.StringRef(type.name);
        for (const ShaderTypeMember& member : type.members) {
            out.StringRef(member.name);
            out.U32(typeOffset(member.type));
            out.U32(member.offset);
        }
    }
    return out.Finish();
}

// The stream word leads each element only when withStream is set, making it 28 bytes instead of
// 24, so the chunk's tag must tell the two forms apart.
std::vector<std::uint8_t> WriteSignatureChunk(const std::vector<ShaderSignatureElement>& elements, bool withStream) {
    ContainerChunkOut out;
    out.U32(static_cast<std::uint32_t>(elements.size()));
    out.U32(sc::kSignatureHeaderSize);
    for (const ShaderSignatureElement& e : elements) {
        if (withStream) out.U32(e.stream);
        out.StringRef(e.semanticName);
        out.U32(e.semanticIndex);
        out.U32(e.systemValue);
        out.U32(e.componentType);
        out.U32(e.reg);
        out.U8(e.mask);
        out.U8(e.readWriteMask);
        out.U16(0);
    }
    return out.Finish();
}

// Needed because the reflection numbers dimensions differently: a 2D texture is 4 there and 3
// here. A dimension without a token, such as kShaderDimensionBufferEx, gives 0.
std::uint32_t ContainerDimensionToken(std::uint32_t dimension) {
    // Program-chunk resource dimensions: buffer 1, 1D 2, 2D 3, 2DMS 4, 3D 5, cube 6,
    // 1D array 7, 2D array 8, 2DMS array 9, cube array 10.
    switch (dimension) {
        case kShaderDimensionBuffer: return 1;
        case kShaderDimensionTexture1D: return 2;
        case kShaderDimensionTexture2D: return 3;
        case kShaderDimensionTexture2DMS: return 4;
        case kShaderDimensionTexture3D: return 5;
        case kShaderDimensionTextureCube: return 6;
        case kShaderDimensionTexture1DArray: return 7;
        case kShaderDimensionTexture2DArray: return 8;
        case kShaderDimensionTexture2DMSArray: return 9;
        case kShaderDimensionTextureCubeArray: return 10;
        default: return 0;
    }
}

// Emits a version word, a length word, one declaration for each cbuffer, sampler or texture
// binding, and a return. Other binding kinds add no tokens.
std::vector<std::uint8_t> WriteProgramChunk(const ShaderReflection& r) {
    const std::size_t stage = static_cast<std::size_t>(r.stage);
    std::vector<std::uint32_t> tokens;
    tokens.push_back(sc::kProgramType[stage] << 16 | static_cast<std::uint32_t>(r.majorVersion) << 4 | r.minorVersion);
    tokens.push_back(0);  // length, below
    std::size_t buffer = 0;
    for (const ShaderResourceBinding& b : r.resources) {
        if (b.type == kShaderInputCBuffer) {
            // The n-th cbuffer binding takes the size of the n-th constant buffer, by order and
            // not by name, so both lists must run alike. A binding beyond the last buffer gets
            // size 0.
            const std::uint32_t size = buffer < r.constantBuffers.size() ? r.constantBuffers[buffer].size : 0;
            ++buffer;
            // The number shifted to bit 24 is the instruction's own length in words. The buffer
            // size is rounded up to 16-byte registers: 20 bytes give (20 + 15) / 16 = 2.
            tokens.insert(tokens.end(), {sc::kOpcodeDclConstantBuffer | 4u << 24, sc::kOperandConstantBuffer, b.bindPoint, (size + 15) / 16});
        } else if (b.type == kShaderInputSampler) {
            tokens.insert(tokens.end(), {sc::kOpcodeDclSampler | 3u << 24, sc::kOperandSampler, b.bindPoint});
        } else if (b.type == kShaderInputTexture) {
            // One return type is repeated for the four components, so float, 5, becomes 0x5555. A
            // binding that names none counts as float.
            const std::uint32_t returnType = b.returnType ? b.returnType : kShaderReturnFloat;
            tokens.insert(tokens.end(), {sc::kOpcodeDclResource | ContainerDimensionToken(b.dimension) << 11 | 4u << 24,
                                         sc::kOperandResource, b.bindPoint,
                                         returnType | returnType << 4 | returnType << 8 | returnType << 12});
        }
    }
    tokens.push_back(sc::kOpcodeRet | 1u << 24);
    // Set once all tokens are in, and counts the version and length words too: a shader with no
    // bindings has length 3.
    tokens[1] = static_cast<std::uint32_t>(tokens.size());
    ContainerChunkOut out;
    for (std::uint32_t t : tokens) out.U32(t);
    return out.Finish();
}

std::vector<std::uint8_t> WriteStatisticsChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    for (std::uint32_t word : r.statistics) out.U32(word);
    return out.Finish();
}

std::vector<std::uint8_t> WriteSpirvChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    for (std::uint32_t word : r.spirv) out.U32(word);
    return out.Finish();
}

// The length goes first because Finish pads the chunk: 5 characters make 4 + 5 + 3 = 12 bytes, and
// the count tells text from padding.
std::vector<std::uint8_t> WriteGlslChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    out.U32(static_cast<std::uint32_t>(r.glsl.size()));
    for (char c : r.glsl) out.U8(static_cast<std::uint8_t>(c));
    return out.Finish();
}

std::vector<std::uint8_t> WriteSamplerPairChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    out.U32(static_cast<std::uint32_t>(r.samplerPairs.size()));
    for (const ShaderSamplerPair& p : r.samplerPairs) {
        out.U32(p.unit);
        out.U32(p.textureSlot);
        out.U32(p.samplerSlot);
        out.StringRef(p.uniformName);
    }
    return out.Finish();
}

std::vector<std::uint8_t> WriteStoragePairChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    out.U32(static_cast<std::uint32_t>(r.storagePairs.size()));
    for (const ShaderStoragePair& p : r.storagePairs) {
        out.U32(p.slot);
        out.U32(p.binding);
    }
    return out.Finish();
}

// Each entry takes 16 bytes with its two string references; the texts land behind the last entry.
std::vector<std::uint8_t> WriteOutputNameChunk(const ShaderReflection& r) {
    ContainerChunkOut out;
    out.U32(static_cast<std::uint32_t>(r.outputNames.size()));
    for (const ShaderOutputName& n : r.outputNames) {
        out.StringRef(n.semanticName);
        out.U32(n.semanticIndex);
        out.U32(n.stream);
        out.StringRef(n.varying);
    }
    return out.Finish();
}

void ContainerPutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Chunks are built first because the offset table needs their number before any is placed.
// Resources, inputs, outputs, program and statistics are written even when their lists are empty.
std::vector<std::uint8_t> WriteShaderContainer(const ShaderReflection& r) {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> chunks;
    chunks.emplace_back(sc::kChunkResources, WriteResourceChunk(r));
    chunks.emplace_back(sc::kChunkInputs, WriteSignatureChunk(r.inputs, false));
    bool streams = false;
    // One element on a stream other than 0 switches the whole output chunk to the form with stream
    // words.
    for (const ShaderSignatureElement& e : r.outputs) streams = streams || e.stream != 0;
    chunks.emplace_back(streams ? sc::kChunkOutputsWithStream : sc::kChunkOutputs, WriteSignatureChunk(r.outputs, streams));
    if (r.stage == ShaderStage::kHull || r.stage == ShaderStage::kDomain)
        chunks.emplace_back(sc::kChunkPatchConstants, WriteSignatureChunk(r.patchConstants, false));
    chunks.emplace_back(sc::kChunkProgram, WriteProgramChunk(r));
    chunks.emplace_back(sc::kChunkStatistics, WriteStatisticsChunk(r));
    if (!r.spirv.empty()) chunks.emplace_back(sc::kChunkSpirv, WriteSpirvChunk(r));
    if (!r.glsl.empty()) chunks.emplace_back(sc::kChunkGlsl, WriteGlslChunk(r));
    if (!r.samplerPairs.empty()) chunks.emplace_back(sc::kChunkSamplerPairs, WriteSamplerPairChunk(r));
    if (!r.outputNames.empty()) chunks.emplace_back(sc::kChunkOutputNames, WriteOutputNameChunk(r));
    if (!r.storagePairs.empty()) chunks.emplace_back(sc::kChunkStoragePairs, WriteStoragePairChunk(r));

    std::vector<std::uint8_t> bytes(sc::kHeaderSize + 4 * chunks.size(), 0);
    ContainerPutU32(bytes, 0, sc::kMagic);
    ContainerPutU32(bytes, 20, sc::kVersion);
    ContainerPutU32(bytes, 28, static_cast<std::uint32_t>(chunks.size()));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // Must come before the resize below, while the end of the bytes is still where this chunk
        // starts.
        ContainerPutU32(bytes, sc::kHeaderSize + 4 * i, static_cast<std::uint32_t>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + 8);
        ContainerPutU32(bytes, at, chunks[i].first);
        // The size leaves out the 8 bytes of tag and size in front of the data. Finish padded the
        // data, so alignment carries over to the next chunk.
        ContainerPutU32(bytes, at + 4, static_cast<std::uint32_t>(chunks[i].second.size()));
        bytes.insert(bytes.end(), chunks[i].second.begin(), chunks[i].second.end());
    }
    // The total is known only now. Sealing must follow it, as a later change to checksummed bytes
    // would leave the digest stale.
    ContainerPutU32(bytes, 24, static_cast<std::uint32_t>(bytes.size()));
    SealShaderContainer(bytes);
    return bytes;
}

bool SealShaderContainer(std::vector<std::uint8_t>& container) {
    // Tested first because the unsigned subtraction and the digest writes below rely on a whole
    // header being there.
    if (container.size() < sc::kHeaderSize) return false;
    const ShaderContainerDigest digest =
        ShaderContainerChecksum(container.data() + sc::kChecksummedFrom, container.size() - sc::kChecksummedFrom);
    for (std::size_t i = 0; i < 4; ++i) ContainerPutU32(container, sc::kChecksumOffset + 4 * i, digest[i]);
    return true;
}

}  // namespace plat
