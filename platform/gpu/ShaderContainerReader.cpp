/*
 * Checks a shader container held in memory and turns its chunks into a ShaderReflection.
 * ReadShaderContainer validates the header, then the checksum, then the chunk table, and only
 * after that hands each chunk to its own reader as a bounds-checked view. The views point into the
 * caller's bytes, while names, code and records are copied into the result. The chunk readers
 * check a whole table once and then read its fields without testing each result. The first failure
 * ends the read with an error code, and the output may then be partly filled.
 */
#include "platform/gpu/ShaderContainerReader.h"

#include "platform/gpu/ShaderContainerChecksum.h"
#include "platform/gpu/ShaderContainerFormat.h"
#include "platform/gpu/ShaderReflection.h"

#include <map>
#include <string>

namespace plat {
namespace {

namespace sc = shader_container;

// The cap counts the terminator, so the longest accepted name has 4095 characters.
constexpr std::uint32_t kContainerMaxName = 4096;

// A bounds-checked view of one chunk's bytes.
class ContainerChunkIn {
public:
    // The view doesn't own the bytes; they must outlive it.
    ContainerChunkIn(const std::uint8_t* data, std::uint32_t size) : m_data(data), m_size(size) {}
    std::uint32_t Size() const { return m_size; }
    // Written as a subtraction so that no sum can wrap. In a 10-byte chunk, 4 bytes at offset 8
    // fail because only 2 remain; zero bytes at offset 10 pass.
    bool Has(std::uint64_t at, std::uint64_t count) const { return at <= m_size && count <= m_size - at; }
    // This and the wider reads leave v untouched on failure, so a caller that ignores the result
    // keeps its initial value.
    bool U8(std::uint32_t at, std::uint8_t& v) const {
        if (!Has(at, 1)) return false;
        v = m_data[at];
        return true;
    }
    bool U16(std::uint32_t at, std::uint16_t& v) const {
        if (!Has(at, 2)) return false;
        v = static_cast<std::uint16_t>(m_data[at] | m_data[at + 1] << 8);
        return true;
    }
    bool U32(std::uint32_t at, std::uint32_t& v) const {
        if (!Has(at, 4)) return false;
        v = static_cast<std::uint32_t>(m_data[at]) | static_cast<std::uint32_t>(m_data[at + 1]) << 8 |
            static_cast<std::uint32_t>(m_data[at + 2]) << 16 | static_cast<std::uint32_t>(m_data[at + 3]) << 24;
        return true;
    }
    // A zero-terminated string that ends inside the chunk. Names are short; a longer
    // one is damage, and the cap keeps records that share one string cheap to read.
    bool String(std::uint32_t at, std::string& v) const {
        // Must come before the subtraction below, which would wrap for an offset past the end.
        if (at >= m_size) return false;
        const std::uint32_t limit = m_size - at > kContainerMaxName ? at + kContainerMaxName : m_size;
        for (std::uint32_t end = at; end < limit; ++end) {
            if (m_data[end] == 0) {
                v.assign(reinterpret_cast<const char*>(m_data + at), end - at);
                return true;
            }
        }
        return false;
    }
    // Follows one indirection: the field holds the offset of the string within the chunk, not the
    // string. Both the field and the text are checked.
    bool StringAt(std::uint32_t fieldAt, std::string& v) const {
        std::uint32_t at = 0;
        return U32(fieldAt, at) && String(at, v);
    }
    // count records of recordSize bytes from at lie inside the chunk.
    bool HasRecords(std::uint32_t at, std::uint32_t count, std::uint32_t recordSize) const {
        // The product is taken in 64 bits. In 32 bits, 0x10000000 records of 32 bytes would wrap
        // to 0 and pass.
        return Has(at, static_cast<std::uint64_t>(count) * recordSize);
    }
    // Unchecked access; call Has for the range first, as ReadGlslChunk does.
    const std::uint8_t* Data() const { return m_data; }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_size;
};

// Nested structures deeper than this are refused rather than followed.
constexpr int kContainerMaxTypeDepth = 32;

// Flattens the type graph of a resource chunk into out.types, where members name their types by
// index. One reader serves all buffers of a chunk, so a type used by several variables is stored
// once and the budgets cover the whole chunk.
class ContainerTypeReader {
public:
    // Records of a sound chunk are never shared, so the chunk's size bounds how many
    // types and members it can hold; overlapping records beyond that are refused.
    ContainerTypeReader(const ContainerChunkIn& chunk, ShaderReflection& out, bool extended)
        : m_chunk(chunk),
          m_out(out),
          m_extended(extended),
          m_typeBudget(chunk.Size() / 16),
          m_memberBudget(chunk.Size() / sc::kRdefMemberSize) {}

    // On success index is the type's place in out.types. The top call passes depth 0 and each
    // nested member type adds one.
    bool Read(std::uint32_t at, int depth, std::uint32_t& index) {
        // Looked up before the depth and budget checks, so a type already read costs nothing and
        // is accepted at any depth.
        if (auto found = m_seen.find(at); found != m_seen.end()) {
            index = found->second;
            return true;
        }
        // Bounds the recursion and so the stack: depth 32 is still read, 33 is refused.
        if (depth > kContainerMaxTypeDepth) return false;
        const std::uint32_t typeSize = m_extended ? sc::kRdefTypeSize : 16;
        // Covers every fixed field of the record, which is why the reads below ignore their
        // results.
        if (!m_chunk.Has(at, typeSize) || m_typeBudget == 0) return false;
        --m_typeBudget;
        // The index is registered before the members are read, so a type that reaches itself
        // through a member finds this entry instead of recursing again. It stays right because
        // nothing is appended to the list before the push_back below.
        index = static_cast<std::uint32_t>(m_out.types.size());
        m_seen.emplace(at, index);
        ShaderType type;
        std::uint16_t memberCount = 0;
        std::uint32_t membersAt = 0;
        m_chunk.U16(at, type.varClass);
        m_chunk.U16(at + 2, type.varType);
        m_chunk.U16(at + 4, type.rows);
        m_chunk.U16(at + 6, type.columns);
        m_chunk.U16(at + 8, type.elements);
        m_chunk.U16(at + 10, memberCount);
        m_chunk.U32(at + 12, membersAt);
        if (m_extended) {
            std::uint32_t nameAt = 0;
            m_chunk.U32(at + 32, nameAt);
            // Offset 0 means the type has no name; any other offset must lead to a valid string.
            if (nameAt != 0 && !m_chunk.String(nameAt, type.name)) return false;
        }
        if (memberCount > 0 && !m_chunk.HasRecords(membersAt, memberCount, sc::kRdefMemberSize)) return false;
        // HasRecords bounds one member table, but many types could point at the same table. The
        // budget limits their total: a 1200-byte chunk allows 100 members of 12 bytes over all
        // types.
        if (memberCount > m_memberBudget) return false;
        m_memberBudget -= memberCount;
        // Must precede the member loop: nested types append themselves after this one, and the
        // index handed out above has to refer to this entry.
        m_out.types.push_back(std::move(type));
        for (std::uint32_t i = 0; i < memberCount; ++i) {
            const std::uint32_t memberAt = membersAt + i * sc::kRdefMemberSize;
            ShaderTypeMember member;
            std::uint32_t memberTypeAt = 0;
            if (!m_chunk.StringAt(memberAt, member.name)) return false;
            m_chunk.U32(memberAt + 4, memberTypeAt);
            m_chunk.U32(memberAt + 8, member.offset);
            if (!Read(memberTypeAt, depth + 1, member.type)) return false;
            // The entry is looked up by index each time, because the recursive Read may have grown
            // the vector and moved its elements; a reference held across the loop could dangle.
            m_out.types[index].members.push_back(std::move(member));
        }
        return true;
    }

private:
    // Held by reference, so the chunk view and the reflection must outlive the reader.
    const ContainerChunkIn& m_chunk;
    ShaderReflection& m_out;
    bool m_extended;
    std::uint32_t m_typeBudget;
    std::uint32_t m_memberBudget;
    // Offset of a type record in the chunk to its index in out.types.
    std::map<std::uint32_t, std::uint32_t> m_seen;
};

// Reads the bindings first, then the constant buffers with their variables and types. programType
// is handed back so the caller can compare it with the program chunk's stage.
bool ReadResourceChunk(const ContainerChunkIn& c, ShaderReflection& out, std::uint16_t& programType) {
    std::uint32_t bufferCount = 0, buffersAt = 0, bindingCount = 0, bindingsAt = 0;
    if (!c.U32(0, bufferCount) || !c.U32(4, buffersAt) || !c.U32(8, bindingCount) || !c.U32(12, bindingsAt) ||
        !c.U8(16, out.minorVersion) || !c.U8(17, out.majorVersion) || !c.U16(18, programType) ||
        !c.U32(20, out.compileFlags))
        return false;
    if (!c.StringAt(24, out.creator)) return false;
    // The major version read above decides the record layout: from 5 on, the extension magic is
    // required and variable and type records are longer.
    const bool extended = out.majorVersion >= 5;
    if (extended) {
        std::uint32_t magic = 0;
        if (!c.U32(28, magic) || magic != sc::kRdefExtensionMagic) return false;
    }
    const std::uint32_t variableSize = extended ? sc::kRdefVariableSize : 24;
    // Both tables are checked whole before the loops. This bounds the counts by the chunk's size
    // and keeps the 32-bit offset sums inside the loops from wrapping.
    if (!c.HasRecords(bindingsAt, bindingCount, sc::kRdefBindingSize)) return false;
    if (!c.HasRecords(buffersAt, bufferCount, sc::kRdefBufferSize)) return false;
    for (std::uint32_t i = 0; i < bindingCount; ++i) {
        const std::uint32_t at = bindingsAt + i * sc::kRdefBindingSize;
        ShaderResourceBinding b;
        if (!c.StringAt(at, b.name)) return false;
        c.U32(at + 4, b.type);
        c.U32(at + 8, b.returnType);
        c.U32(at + 12, b.dimension);
        c.U32(at + 16, b.numSamples);
        c.U32(at + 20, b.bindPoint);
        c.U32(at + 24, b.bindCount);
        c.U32(at + 28, b.flags);
        out.resources.push_back(std::move(b));
    }
    ContainerTypeReader types(c, out, extended);
    // Shared by all buffers, since several could point at one variable table. With 40-byte
    // records, a 4000-byte chunk allows 100 variables in total.
    std::uint32_t variableBudget = c.Size() / variableSize;
    for (std::uint32_t i = 0; i < bufferCount; ++i) {
        const std::uint32_t at = buffersAt + i * sc::kRdefBufferSize;
        ShaderConstantBuffer buffer;
        std::uint32_t variableCount = 0, variablesAt = 0;
        if (!c.StringAt(at, buffer.name)) return false;
        c.U32(at + 4, variableCount);
        c.U32(at + 8, variablesAt);
        c.U32(at + 12, buffer.size);
        c.U32(at + 16, buffer.flags);
        c.U32(at + 20, buffer.kind);
        if (!c.HasRecords(variablesAt, variableCount, variableSize) || variableCount > variableBudget) return false;
        variableBudget -= variableCount;
        for (std::uint32_t v = 0; v < variableCount; ++v) {
            const std::uint32_t vat = variablesAt + v * variableSize;
            ShaderVariable variable;
            std::uint32_t typeAt = 0;
            if (!c.StringAt(vat, variable.name)) return false;
            c.U32(vat + 4, variable.startOffset);
            c.U32(vat + 8, variable.size);
            c.U32(vat + 12, variable.flags);
            c.U32(vat + 16, typeAt);
            // Stores an index into out.types rather than the type itself; variables with the same
            // type offset get the same index.
            if (!types.Read(typeAt, 0, variable.type)) return false;
            buffer.variables.push_back(std::move(variable));
        }
        out.constantBuffers.push_back(std::move(buffer));
    }
    return true;
}

// Serves input, output and patch constant signatures. A zero count is valid and adds nothing.
bool ReadSignatureChunk(const ContainerChunkIn& c, bool withStream, std::vector<ShaderSignatureElement>& out) {
    std::uint32_t count = 0;
    if (!c.U32(0, count)) return false;
    const std::uint32_t recordSize = withStream ? sc::kSignatureStreamElementSize : sc::kSignatureElementSize;
    if (!c.HasRecords(sc::kSignatureHeaderSize, count, recordSize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t at = sc::kSignatureHeaderSize + i * recordSize;
        ShaderSignatureElement e;
        // The longer record only puts a stream number in front. Stepping over it lets both layouts
        // share the field offsets below; without it, e.stream keeps its initial value.
        if (withStream) {
            c.U32(at, e.stream);
            at += 4;
        }
        if (!c.StringAt(at, e.semanticName)) return false;
        c.U32(at + 4, e.semanticIndex);
        c.U32(at + 8, e.systemValue);
        c.U32(at + 12, e.componentType);
        c.U32(at + 16, e.reg);
        c.U8(at + 20, e.mask);
        c.U8(at + 21, e.readWriteMask);
        out.push_back(std::move(e));
    }
    return true;
}

// The program chunk's version token names the stage; its declarations are walked by
// their lengths so that a damaged one is caught here rather than by a later reader.
bool ReadProgramChunk(const ContainerChunkIn& c, std::uint32_t& programType) {
    std::uint32_t version = 0, length = 0;
    if (!c.U32(0, version) || !c.U32(4, length)) return false;
    // length counts 32-bit words and includes the version and length words, hence at least 2. It
    // may be less than the chunk holds; words past it are not looked at.
    if (length < 2 || !c.HasRecords(0, length, 4)) return false;
    programType = version >> 16;
    std::uint32_t word = 2;
    while (word < length) {
        std::uint32_t token = 0;
        c.U32(word * 4, token);
        // An ordinary token carries its own length in words in seven bits, itself included, so at
        // most 127.
        std::uint32_t words = (token >> 24) & 0x7F;
        // Custom data keeps its length in the following word instead, as a full 32-bit count. That
        // word must lie inside the program before it is read.
        if ((token & 0x7FF) == sc::kOpcodeCustomData) {
            if (word + 1 >= length) return false;
            c.U32((word + 1) * 4, words);
        }
        // A length of 0 would loop forever, and one past the end would leave the program. With
        // length 5 and word 2, a token of 3 words ends the walk exactly, while 4 is refused.
        if (words == 0 || words > length - word) return false;
        word += words;
    }
    return true;
}

bool ReadStatisticsChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    if (c.Size() % 4 != 0) return false;
    const std::uint32_t words = c.Size() / 4;
    // Stops at the shorter of chunk and array: extra words are ignored, and missing ones leave the
    // initial values in place.
    for (std::uint32_t i = 0; i < words && i < static_cast<std::uint32_t>(kShaderStatisticsWordCount); ++i)
        c.U32(i * 4, out.statistics[i]);
    return true;
}

bool ReadSpirvChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    std::uint32_t magic = 0;
    // An empty chunk passes the multiple-of-4 test but fails the read of the magic word.
    if (c.Size() % 4 != 0 || !c.U32(0, magic) || magic != sc::kSpirvMagic) return false;
    out.spirv.resize(c.Size() / 4);
    // Words are converted one at a time from low-byte-first order, so the source needs no
    // alignment. The magic word is kept as element 0.
    for (std::uint32_t i = 0; i < c.Size() / 4; ++i) c.U32(i * 4, out.spirv[i]);
    return true;
}

bool ReadGlslChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    std::uint32_t length = 0;
    // The text is sized by its leading length, not by a terminator. Bytes after it are ignored,
    // and length 0 gives an empty string.
    if (!c.U32(0, length) || !c.Has(4, length)) return false;
    out.glsl.assign(reinterpret_cast<const char*>(c.Data() + 4), length);
    return true;
}

bool ReadSamplerPairChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    std::uint32_t count = 0;
    // Records start after the 4-byte count. The check covers all of them, so only the string,
    // which lies elsewhere in the chunk, can still fail in the loop.
    if (!c.U32(0, count) || !c.HasRecords(4, count, sc::kPrivateRecordSize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = 4 + i * sc::kPrivateRecordSize;
        ShaderSamplerPair p;
        c.U32(at, p.unit);
        c.U32(at + 4, p.textureSlot);
        c.U32(at + 8, p.samplerSlot);
        if (!c.StringAt(at + 12, p.uniformName)) return false;
        out.samplerPairs.push_back(std::move(p));
    }
    return true;
}

bool ReadStoragePairChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    std::uint32_t count = 0;
    // These records hold two plain numbers and no string, so nothing can fail once the table is
    // known to fit.
    if (!c.U32(0, count) || !c.HasRecords(4, count, sc::kStoragePairRecordSize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = 4 + i * sc::kStoragePairRecordSize;
        ShaderStoragePair p;
        c.U32(at, p.slot);
        c.U32(at + 4, p.binding);
        out.storagePairs.push_back(p);
    }
    return true;
}

// Each record refers to two strings, at offsets 0 and 12, and either one being unreadable rejects
// the chunk.
bool ReadOutputNameChunk(const ContainerChunkIn& c, ShaderReflection& out) {
    std::uint32_t count = 0;
    if (!c.U32(0, count) || !c.HasRecords(4, count, sc::kPrivateRecordSize)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = 4 + i * sc::kPrivateRecordSize;
        ShaderOutputName n;
        if (!c.StringAt(at, n.semanticName)) return false;
        c.U32(at + 4, n.semanticIndex);
        c.U32(at + 8, n.stream);
        if (!c.StringAt(at + 12, n.varying)) return false;
        out.outputNames.push_back(std::move(n));
    }
    return true;
}

// Unchecked counterpart of ContainerChunkIn::U32 for the header and chunk table; the caller must
// know that 4 bytes are there.
std::uint32_t ContainerWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

// Returns string literals, so the caller never frees them. The switch has no default, which lets a
// compiler warn about an enumerator without a text; values outside the enum reach the last return.
const char* ShaderContainerErrorText(ShaderContainerError error) {
    switch (error) {
        case ShaderContainerError::kOk: return "ok";
        case ShaderContainerError::kTooShort: return "shorter than its header";
        case ShaderContainerError::kBadMagic: return "not a shader container";
        case ShaderContainerError::kBadVersion: return "unknown container version";
        case ShaderContainerError::kSizeMismatch: return "size field differs from the byte count";
        case ShaderContainerError::kBadChecksum: return "checksum differs";
        case ShaderContainerError::kBadChunkTable: return "chunk table out of range";
        case ShaderContainerError::kMissingChunk: return "resource, signature or program chunk missing";
        case ShaderContainerError::kBadResources: return "damaged resource chunk";
        case ShaderContainerError::kBadSignature: return "damaged signature chunk";
        case ShaderContainerError::kBadProgram: return "damaged program chunk";
        case ShaderContainerError::kStageMismatch: return "resource and program chunks name different stages";
        case ShaderContainerError::kBadStatistics: return "damaged statistics chunk";
        case ShaderContainerError::kBadPrivateChunk: return "damaged GL chunk";
    }
    return "unknown error";
}

ShaderContainerError ReadShaderContainer(const std::uint8_t* data, std::size_t size, ShaderReflection& out) {
    // Cleared first, so even a failed read leaves nothing from an earlier shader in out.
    out = ShaderReflection{};
    // Has to come first: the header reads below are unchecked and reach up to byte 31.
    if (data == nullptr || size < sc::kHeaderSize) return ShaderContainerError::kTooShort;
    if (ContainerWord(data) != sc::kMagic) return ShaderContainerError::kBadMagic;
    if (ContainerWord(data + 20) != sc::kVersion) return ShaderContainerError::kBadVersion;
    // Demands an exact match, so trailing bytes are refused too. As the field has 32 bits, size is
    // known to fit in 32 bits from here on.
    if (ContainerWord(data + 24) != size) return ShaderContainerError::kSizeMismatch;
    const std::uint32_t chunkCount = ContainerWord(data + 28);
    if (chunkCount > sc::kMaxChunks) return ShaderContainerError::kBadChunkTable;
    // The table holds one 4-byte offset per chunk: with 5 chunks, at least 32 + 20 = 52 bytes are
    // needed.
    if (size < sc::kHeaderSize + 4ull * chunkCount) return ShaderContainerError::kTooShort;
    // Computed once the cheap header checks have passed and before any chunk is parsed. The
    // covered range starts at the version field, so version, size and chunk count are included.
    const ShaderContainerDigest digest = ShaderContainerChecksum(data + sc::kChecksummedFrom, size - sc::kChecksummedFrom);
    for (std::size_t i = 0; i < 4; ++i)
        if (ContainerWord(data + sc::kChecksumOffset + 4 * i) != digest[i]) return ShaderContainerError::kBadChecksum;

    struct Found {
        std::uint32_t fourCc;
        ContainerChunkIn chunk;
    };
    std::vector<Found> chunks;
    for (std::uint32_t i = 0; i < chunkCount; ++i) {
        // Widened to 64 bits so that adding the 8-byte chunk header cannot wrap for an offset near
        // the 32-bit limit.
        const std::uint64_t at = ContainerWord(data + sc::kHeaderSize + 4 * i);
        if (at + 8 > size) return ShaderContainerError::kBadChunkTable;
        const std::uint32_t chunkSize = ContainerWord(data + at + 4);
        // The check above guarantees at + 8 <= size, so this subtraction cannot go below zero. A
        // chunk of size 0 is accepted here and left to its reader.
        if (chunkSize > size - at - 8) return ShaderContainerError::kBadChunkTable;
        chunks.push_back({ContainerWord(data + at), ContainerChunkIn(data + at + 8, chunkSize)});
    }
    // Returns the first chunk with the code, so a later duplicate is ignored, as are chunks whose
    // code is not asked for. The pointers refer to elements of chunks, which must not grow after
    // this.
    auto find = [&](std::uint32_t fourCc) -> const ContainerChunkIn* {
        for (const Found& f : chunks)
            if (f.fourCc == fourCc) return &f.chunk;
        return nullptr;
    };
    const ContainerChunkIn* resources = find(sc::kChunkResources);
    const ContainerChunkIn* inputs = find(sc::kChunkInputs);
    const ContainerChunkIn* outputs = find(sc::kChunkOutputs);
    const ContainerChunkIn* streamOutputs = find(sc::kChunkOutputsWithStream);
    const ContainerChunkIn* program = find(sc::kChunkProgram);
    // Either output signature will do; the other three chunks are required.
    if (!resources || !inputs || !(outputs || streamOutputs) || !program) return ShaderContainerError::kMissingChunk;

    std::uint16_t resourceProgramType = 0;
    if (!ReadResourceChunk(*resources, out, resourceProgramType)) return ShaderContainerError::kBadResources;
    if (!ReadSignatureChunk(*inputs, false, out.inputs)) return ShaderContainerError::kBadSignature;
    // The plain output signature wins if both are present. The second argument is true only when
    // the stream form is used, since its records are longer.
    if (!ReadSignatureChunk(outputs ? *outputs : *streamOutputs, outputs == nullptr, out.outputs))
        return ShaderContainerError::kBadSignature;
    if (const ContainerChunkIn* patch = find(sc::kChunkPatchConstants))
        if (!ReadSignatureChunk(*patch, false, out.patchConstants)) return ShaderContainerError::kBadSignature;
    std::uint32_t programType = 0;
    if (!ReadProgramChunk(*program, programType)) return ShaderContainerError::kBadProgram;
    int stage = -1;
    // Both codes must match at the same index of the two tables. Program type 5 sits at index 5,
    // so the resource chunk must say 0x4353; any other value leaves stage at -1. No code repeats
    // within a table, so at most one stage fits.
    for (int s = 0; s < kShaderStageCount; ++s)
        if (sc::kProgramType[s] == programType && sc::kRdefProgramType[s] == resourceProgramType) stage = s;
    if (stage < 0) return ShaderContainerError::kStageMismatch;
    out.stage = static_cast<ShaderStage>(stage);
    if (const ContainerChunkIn* stat = find(sc::kChunkStatistics))
        if (!ReadStatisticsChunk(*stat, out)) return ShaderContainerError::kBadStatistics;

    const ContainerChunkIn* spirv = find(sc::kChunkSpirv);
    const ContainerChunkIn* glsl = find(sc::kChunkGlsl);
    const ContainerChunkIn* pairs = find(sc::kChunkSamplerPairs);
    const ContainerChunkIn* names = find(sc::kChunkOutputNames);
    const ContainerChunkIn* storage = find(sc::kChunkStoragePairs);
    // Each of these chunks may be absent, which leaves its part of out empty; one that is present
    // must read cleanly. The order of the reads doesn't matter, as each fills its own field.
    if ((spirv && !ReadSpirvChunk(*spirv, out)) || (glsl && !ReadGlslChunk(*glsl, out)) ||
        (pairs && !ReadSamplerPairChunk(*pairs, out)) || (names && !ReadOutputNameChunk(*names, out)) ||
        (storage && !ReadStoragePairChunk(*storage, out)))
        return ShaderContainerError::kBadPrivateChunk;
    return ShaderContainerError::kOk;
}

}  // namespace plat
