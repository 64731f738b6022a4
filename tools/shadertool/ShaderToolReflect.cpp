/*
 * Translates a parsed SPIR-V module into D3D-style reflection: bound resources, constant buffers
 * with their types, signatures and statistics. On the way it rewrites bindings and varying
 * locations in the module's own words, so a caller has to take the words after ReflectSpirv
 * returns. Resources come first, then signatures, then statistics, which count the resources
 * found. What the GLSL rewrites need later, such as sampler names, block bindings and output
 * locations, goes into ReflectExtras in an order that matches the reflection's lists.
 */
#include "tools/shadertool/ShaderToolReflect.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace shadertool {
namespace {

using plat::ShaderReflection;

// Varying locations by semantic, shared by every stage so that an output meets the
// input of the same semantic whatever order each program declares them in. Arrays and
// matrices take the following indices, as their semantics do.
struct SemanticBase {
    // Upper case, because SplitSemantic hands over user semantics in that form.
    const char* name;
    std::uint32_t first;
    // Indices from 0 up to, but not including, this count have a location; a higher one is
    // refused.
    std::uint32_t count;
};
// The ranges fill locations 0 to 31 without a gap or an overlap, so one row can grow only at the
// cost of another. TEXCOORD3 is at 3, COLOR1 at 17, and COLOR4 has no place. Programs that are
// used together must be built with the same table, since their varyings meet by these numbers
// alone.
constexpr SemanticBase kSemanticLocations[] = {
    {"TEXCOORD", 0, 16}, {"COLOR", 16, 4},  {"NORMAL", 20, 2}, {"TANGENT", 22, 1},      {"BINORMAL", 23, 1},
    {"POSITION", 24, 4}, {"PSIZE", 28, 1},  {"FOG", 29, 1},    {"BLENDWEIGHT", 30, 1},  {"BLENDINDICES", 31, 1},
};

// Pairs the upper-case form used for matching with the spelling that goes into the signature.
struct SystemValueName {
    const char* upper;
    const char* name;
    std::uint32_t value;
};
constexpr SystemValueName kSystemValues[] = {
    {"SV_POSITION", "SV_Position", plat::kShaderSvPosition},
    {"SV_CLIPDISTANCE", "SV_ClipDistance", plat::kShaderSvClipDistance},
    {"SV_CULLDISTANCE", "SV_CullDistance", plat::kShaderSvCullDistance},
    {"SV_RENDERTARGETARRAYINDEX", "SV_RenderTargetArrayIndex", plat::kShaderSvRenderTargetArrayIndex},
    {"SV_VIEWPORTARRAYINDEX", "SV_ViewportArrayIndex", plat::kShaderSvViewportArrayIndex},
    {"SV_VERTEXID", "SV_VertexID", plat::kShaderSvVertexId},
    {"SV_PRIMITIVEID", "SV_PrimitiveID", plat::kShaderSvPrimitiveId},
    {"SV_INSTANCEID", "SV_InstanceID", plat::kShaderSvInstanceId},
    {"SV_ISFRONTFACE", "SV_IsFrontFace", plat::kShaderSvIsFrontFace},
    {"SV_SAMPLEINDEX", "SV_SampleIndex", plat::kShaderSvSampleIndex},
    {"SV_TESSFACTOR", "SV_TessFactor", 0},
    {"SV_INSIDETESSFACTOR", "SV_InsideTessFactor", 0},
    {"SV_TARGET", "SV_Target", plat::kShaderSvTarget},
    {"SV_DEPTH", "SV_Depth", plat::kShaderSvDepth},
    {"SV_COVERAGE", "SV_Coverage", plat::kShaderSvCoverage},
};

// Expects text already in upper case and returns null for a semantic that is not a system value.
const SystemValueName* ReflectSystemValue(const std::string& upper) {
    for (const SystemValueName& sv : kSystemValues)
        if (upper == sv.upper) return &sv;
    return nullptr;
}

std::string ReflectUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Type descriptions and HLSL sizes of constant-buffer members.
class ReflectTypeBuilder {
public:
    // Keeps references only: the module and the reflection must outlive the builder.
    ReflectTypeBuilder(const SpirvModule& m, ShaderReflection& out) : m_module(m), m_out(out) {}

    // SPIR-V puts matrix order and stride on the structure member, not on the matrix type, so they
    // travel beside the type id, also down through arrays of matrices.
    struct Layout {
        bool rowMajor = false;  // SPIR-V row-major: HLSL's column_major default
        std::uint32_t matrixStride = 16;
    };

    // Appends the type to the reflection's list, nested types first, and returns its index there
    // together with its size in bytes. A type met again in the same layout is answered from
    // m_done, so it is listed once.
    bool Describe(std::uint32_t typeId, Layout layout, std::uint32_t& typeIndex, std::uint32_t& size, std::string& error) {
        // The layout is part of the key because one matrix type can be stored by rows in one
        // member and by columns in another, which changes both its class and its size.
        const auto key = std::make_tuple(typeId, layout.rowMajor, layout.matrixStride);
        if (auto found = m_done.find(key); found != m_done.end()) {
            typeIndex = found->second.first;
            size = found->second.second;
            return true;
        }
        const SpirvType* t = m_module.Type(typeId);
        if (!t) {
            error = "constant of an unknown type";
            return false;
        }
        plat::ShaderType d;
        switch (t->op) {
            case spv::kOpTypeBool:
            case spv::kOpTypeInt:
            case spv::kOpTypeFloat:
                Scalar(*t, d);
                d.varClass = plat::kShaderClassScalar;
                size = t->op == spv::kOpTypeFloat && t->operands[0] == 64 ? 8 : 4;
                break;
            case spv::kOpTypeVector: {
                const SpirvType* c = m_module.Type(t->operands[0]);
                if (!c) break;
                Scalar(*c, d);
                d.varClass = plat::kShaderClassVector;
                d.columns = static_cast<std::uint16_t>(t->operands[1]);
                d.name += std::to_string(d.columns);
                size = 4 * t->operands[1];
                break;
            }
            case spv::kOpTypeMatrix: {
                const SpirvType* v = m_module.Type(t->operands[0]);
                const SpirvType* c = v ? m_module.Type(v->operands[0]) : nullptr;
                if (!c) break;
                Scalar(*c, d);
                // glslang turns an HLSL RxC matrix into R SPIR-V columns of C components.
                const std::uint32_t columns = t->operands[1], vectorSize = v->operands[1];
                // A float4x3 arrives as 4 columns of 3 components and is recorded as 4 rows and 3
                // columns under the name float4x3, as the HLSL source has it.
                d.rows = static_cast<std::uint16_t>(columns);
                d.columns = static_cast<std::uint16_t>(vectorSize);
                d.varClass = layout.rowMajor ? plat::kShaderClassMatrixColumns : plat::kShaderClassMatrixRows;
                d.name += std::to_string(columns) + "x" + std::to_string(vectorSize);
                // The last register counts only with the bytes in use. For a float4x3 with stride
                // 16, the row-major flag gives 2 x 16 + 16 = 48 bytes, and the other order gives 3
                // x 16 + 12 = 60.
                size = layout.rowMajor ? (vectorSize - 1) * layout.matrixStride + 4 * columns
                                       : (columns - 1) * layout.matrixStride + 4 * vectorSize;
                break;
            }
            case spv::kOpTypeArray: {
                const std::optional<std::uint32_t> length = m_module.Constant(t->operands[1]);
                const SpirvDecoration* stride = m_module.Decoration(typeId, spv::kArrayStride);
                std::uint32_t element = 0, elementSize = 0;
                if (!length || !stride || !Describe(t->operands[0], layout, element, elementSize, error)) {
                    // Describe may have failed further down with a message of its own, which is
                    // kept.
                    if (error.empty()) error = "constant array without a length or stride";
                    return false;
                }
                // An array is its element's description with a count, copied into an entry of its
                // own so that the plain element type stays as it was.
                d = m_out.types[element];
                // Nested arrays fold into one count: for float a[2][3] the inner type has 3
                // elements and the outer one gets 2 x 3 = 6. A count of 0 marks a type that is no
                // array and is taken as 1.
                d.elements = static_cast<std::uint16_t>(*length * (d.elements ? d.elements : 1));
                // The last element adds no padding: three floats with stride 16 take 2 x 16 + 4 =
                // 36 bytes.
                size = (*length - 1) * stride->value + elementSize;
                break;
            }
            case spv::kOpTypeStruct: {
                d.varClass = plat::kShaderClassStruct;
                d.varType = plat::kShaderTypeVoid;
                d.name = m_module.Name(typeId);
                std::uint32_t end = 0;
                for (std::uint32_t i = 0; i < t->operands.size(); ++i) {
                    plat::ShaderVariable member;
                    if (!Member(typeId, i, member, error)) return false;
                    // The maximum is taken because members need not be declared in the order of
                    // their offsets.
                    end = std::max(end, member.startOffset + member.size);
                    d.members.push_back({std::move(member.name), member.startOffset, member.type});
                }
                // A structure's width is given in units of four bytes, rounded up: 28 bytes make 7
                // columns. Its size stays unpadded.
                d.columns = static_cast<std::uint16_t>((end + 3) / 4);
                size = end;
                break;
            }
            default: error = "constant of a type a constant buffer cannot hold"; return false;
        }
        // The index can be taken only now, since describing nested types has added entries to the
        // same list.
        typeIndex = static_cast<std::uint32_t>(m_out.types.size());
        m_out.types.push_back(std::move(d));
        m_done[key] = {typeIndex, size};
        return true;
    }

    // Member i of a structure (or a constant of a buffer): name, offset, type and size.
    bool Member(std::uint32_t structId, std::uint32_t i, plat::ShaderVariable& member, std::string& error) {
        // The caller must pass a structure's id and an index within its operands; neither is
        // checked here.
        const SpirvType* t = m_module.Type(structId);
        member.name = m_module.MemberName(structId, i);
        const SpirvDecoration* offset = m_module.MemberDecoration(structId, i, spv::kOffset);
        // A member without an offset decoration is placed at 0.
        member.startOffset = offset ? offset->value : 0;
        return Describe(t->operands[i], MemberLayout(structId, i), member.type, member.size, error);
    }

    Layout MemberLayout(std::uint32_t structId, std::uint32_t member) const {
        Layout layout;
        layout.rowMajor = m_module.MemberDecoration(structId, member, spv::kRowMajor) != nullptr;
        if (const SpirvDecoration* stride = m_module.MemberDecoration(structId, member, spv::kMatrixStride))
            layout.matrixStride = stride->value;
        return layout;
    }

private:
    // For a float, operand 0 is the width; for an integer, operand 1 tells signed from unsigned. A
    // float of any width other than 64 is described as float.
    void Scalar(const SpirvType& t, plat::ShaderType& d) const {
        if (t.op == spv::kOpTypeFloat) {
            d.varType = t.operands[0] == 64 ? plat::kShaderTypeDouble : plat::kShaderTypeFloat;
            d.name = t.operands[0] == 64 ? "double" : "float";
        } else if (t.op == spv::kOpTypeInt) {
            d.varType = t.operands[1] ? plat::kShaderTypeInt : plat::kShaderTypeUint;
            d.name = t.operands[1] ? "int" : "uint";
        } else {
            d.varType = plat::kShaderTypeBool;
            d.name = "bool";
        }
    }

    const SpirvModule& m_module;
    ShaderReflection& m_out;
    // Maps type id and layout to list index and size. Indices are stored instead of pointers
    // because the type list moves when it grows.
    std::map<std::tuple<std::uint32_t, bool, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>> m_done;
};

// Replaces every character outside letters, digits and underscore by an underscore, so that the
// name can be compared with the one in the GLSL text when a flattened block is wrapped.
std::string ReflectGlslName(const std::string& name) {
    std::string glsl;
    for (char c : name) glsl += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    return glsl;
}

struct ReflectBinding {
    plat::ShaderResourceBinding binding;
    int order = 0;  // samplers, textures, UAVs, constant buffers
};

// Which members of each variable the program's functions reach: an access chain with a
// constant first index reaches that member; a dynamic index or any other use of the
// variable (a whole-block load, a copy, a call) reaches all of them.
struct MemberUse {
    // Keyed by variable id, with the indices of the members reached.
    std::map<std::uint32_t, std::set<std::uint32_t>> members;
    // Variables used in a way that reaches every member; an entry here overrides the one in
    // members.
    std::set<std::uint32_t> whole;

    bool Reached(std::uint32_t variable, std::uint32_t member) const {
        if (whole.count(variable)) return true;
        const auto found = members.find(variable);
        return found != members.end() && found->second.count(member) != 0;
    }
};

// Walks the raw instruction stream once and notes how functions touch the variables of the Uniform
// storage class. The answer leans towards too much: a member is left out only when nothing could
// reach it.
MemberUse FindMemberUse(const SpirvModule& m) {
    constexpr std::uint32_t kOpAccessChain = 65, kOpInBoundsAccessChain = 66;
    MemberUse use;
    std::set<std::uint32_t> blocks;
    for (const SpirvVariable& v : m.Variables()) {
        if (v.storageClass == spv::kUniform) blocks.insert(v.id);
    }
    const std::vector<std::uint32_t>& w = m.Words();
    bool inFunction = false;
    // A SPIR-V module starts with a header of five words; the instructions follow.
    for (std::size_t at = 5; at < w.size();) {
        // The first word of an instruction holds the opcode in its low half and the length in
        // words in its high half: 0x00050041 is opcode 65 with 5 words.
        const std::uint32_t op = w[at] & 0xFFFF, count = w[at] >> 16;
        // A length of zero would keep the loop on the spot, and one past the end would read
        // outside the words.
        if (count == 0 || at + count > w.size()) break;
        // Names, decorations and declarations before the first function mention the same ids
        // without using the variable, so they must not count.
        if (op == spv::kOpFunction) inFunction = true;
        if (inFunction) {
            std::size_t first = at + 1;
            // In an access chain word 3 is the base variable and word 4 the first index. A chain
            // without any index, just 4 words long, stands for the whole variable.
            if ((op == kOpAccessChain || op == kOpInBoundsAccessChain) && count >= 4 && blocks.count(w[at + 3])) {
                const std::optional<std::uint32_t> member = count >= 5 ? m.Constant(w[at + 4]) : std::nullopt;
                if (member) use.members[w[at + 3]].insert(*member);
                else use.whole.insert(w[at + 3]);
                // Skips the words already judged, as the base variable itself would otherwise mark
                // the whole block as used.
                first = at + 5;
            }
            // Any other mention counts as a use of the whole block; a literal that happens
            // to equal an id only lists more.
            for (std::size_t k = first; k < at + count; ++k) {
                if (blocks.count(w[k])) use.whole.insert(w[k]);
            }
        }
        at += count;
    }
    return use;
}

// A t slot from the unordered bindings on would share a binding with a u slot (or lie
// past a context's last binding): such a block gets the lowest binding this program's
// other blocks leave free, below the unordered ones first, and the pair says so.
template <typename Storage>
bool PlaceStorageBlocks(SpirvModule& m, std::vector<Storage>& storage, ShaderReflection& out, std::string& error) {
    // Sorting by slot makes the result independent of the order in which the module declares its
    // buffers.
    std::sort(storage.begin(), storage.end(), [](const Storage& a, const Storage& b) { return a.slot < b.slot; });
    // A binding is taken by a block that keeps its own slot or by one that was moved earlier in
    // the loop. Textures do not count, because GL numbers storage blocks apart from texture units.
    auto taken = [&](std::uint32_t binding) {
        for (const Storage& s : storage)
            if (s.slot < kUavBindingBase && s.slot == binding) return true;
        for (const plat::ShaderStoragePair& p : out.storagePairs)
            if (p.binding == binding) return true;
        return false;
    };
    for (const Storage& s : storage) {
        if (s.slot < kUavBindingBase) continue;
        // When t0 and t1 keep their bindings, the first block that has to move gets binding 2 and
        // the next one 3.
        std::uint32_t binding = 0;
        while (binding < kUavBindingBase && taken(binding)) ++binding;
        // Jumps over the whole range of the unordered bindings, whether or not this program uses
        // them.
        if (binding == kUavBindingBase) binding = kUavBindingBase + kUavSlots;
        while (taken(binding)) ++binding;
        if (binding >= kMaxStorageBinding) {
            error = "no storage binding left for the buffer in slot t" + std::to_string(s.slot);
            return false;
        }
        // Patching the word makes the GLSL translated from this module carry the new binding. The
        // resource entry keeps the t slot, and the pair links the two.
        m.MutableWords()[s.bindingWord] = binding;
        out.storagePairs.push_back({s.slot, binding});
    }
    return true;
}

// Sorts the module's variables into resources and buffers, then settles the bindings that
// glslang's numbering leaves in conflict, and lists everything by kind and slot at the end.
// Placement waits until all variables have been seen, since it has to know every slot in use.
bool ReflectResources(SpirvModule& m, plat::ShaderStage stage, ShaderReflection& out, ReflectExtras& extras,
                      std::string& error) {
    const std::uint32_t uboBase = static_cast<std::uint32_t>(stage) * kUboBindingsPerStage;
    std::vector<ReflectBinding> bindings;
    struct Buffer {
        plat::ShaderConstantBuffer buffer;
        std::uint32_t slot;
        // Leads to the word that holds the binding, so that the global buffer can be moved later.
        const SpirvDecoration* bindingWord;
        bool global;
    };
    std::vector<Buffer> buffers;
    // Read-only storage blocks: their t slot and where the module holds their binding.
    struct Storage {
        std::uint32_t slot;
        std::size_t bindingWord;
    };
    std::vector<Storage> storage;
    ReflectTypeBuilder types(m, out);
    const MemberUse use = FindMemberUse(m);

    for (const SpirvVariable& v : m.Variables()) {
        if (v.storageClass != spv::kUniformConstant && v.storageClass != spv::kUniform &&
            v.storageClass != spv::kStorageBuffer)
            continue;
        std::uint32_t typeId = m.Pointee(v.pointerType);
        std::uint32_t count = 1;
        // An array of resources is one entry with a bind count, described by its element type. A
        // length that is no known constant counts as 1.
        if (const SpirvType* t = m.Type(typeId); t && t->op == spv::kOpTypeArray) {
            count = m.Constant(t->operands[1]).value_or(1);
            typeId = t->operands[0];
        }
        const SpirvType* t = m.Type(typeId);
        const SpirvDecoration* binding = m.Decoration(v.id, spv::kBinding);
        // Without a binding decoration there is no slot to report, so the variable is passed over.
        if (!t || !binding) continue;
        ReflectBinding b;
        b.binding.bindCount = count;
        b.binding.name = m.Name(v.id);
        if (t->op == spv::kOpTypeSampler) {
            b.binding.type = plat::kShaderInputSampler;
            b.binding.bindPoint = binding->value;
            b.order = 0;
            extras.samplerNames.push_back(b.binding.name);
        } else if (t->op == spv::kOpTypeImage) {
            // Operands of an image type in SPIR-V: 0 sampled type, 1 dimension, 3 arrayed, 4
            // multisampled, 5 whether it is used with a sampler or as storage.
            const std::uint32_t dim = t->operands[1], arrayed = t->operands[3], ms = t->operands[4];
            const SpirvType* sampled = m.Type(t->operands[0]);
            b.binding.returnType = !sampled || sampled->op == spv::kOpTypeFloat ? plat::kShaderReturnFloat
                                   : sampled->operands[1]                       ? plat::kShaderReturnSint
                                                                                : plat::kShaderReturnUint;
            switch (dim) {
                case 0: b.binding.dimension = arrayed ? plat::kShaderDimensionTexture1DArray : plat::kShaderDimensionTexture1D; break;
                case 1:
                    b.binding.dimension = ms ? (arrayed ? plat::kShaderDimensionTexture2DMSArray : plat::kShaderDimensionTexture2DMS)
                                             : (arrayed ? plat::kShaderDimensionTexture2DArray : plat::kShaderDimensionTexture2D);
                    break;
                case 2: b.binding.dimension = plat::kShaderDimensionTexture3D; break;
                case 3: b.binding.dimension = arrayed ? plat::kShaderDimensionTextureCubeArray : plat::kShaderDimensionTextureCube; break;
                case 5: b.binding.dimension = plat::kShaderDimensionBuffer; break;
                default: break;
            }
            // The value 2 marks a storage image, the SPIR-V form of a RWTexture or RWBuffer.
            if (t->operands[5] == 2) {
                b.binding.type = plat::kShaderInputUavRwTyped;
                // Takes off the shift given to glslang: a binding of kUavBindingBase + 1 is slot
                // u1.
                b.binding.bindPoint = binding->value - kUavBindingBase;
                b.order = 2;
            } else {
                b.binding.type = plat::kShaderInputTexture;
                b.binding.bindPoint = binding->value;
                b.binding.numSamples = ms ? 0 : 0xFFFFFFFFu;
                b.binding.flags = 0x0C;  // four components
                b.order = 1;
                // Only sampled textures are noted, as AssignSamplerUnits looks for these names in
                // the combined samplers.
                extras.textureNames.push_back(b.binding.name);
            }
        } else if (t->op == spv::kOpTypeStruct && m.Decoration(typeId, spv::kBlock) && v.storageClass == spv::kUniform) {
            Buffer buffer;
            // glslang calls the block of loose constants $Global, whereas D3D reflection calls it
            // $Globals; the latter is what gets reported.
            buffer.global = m.Name(typeId) == "$Global";
            buffer.buffer.name = buffer.global ? "$Globals" : m.Name(typeId);
            buffer.bindingWord = binding;
            // The subtraction is unsigned and wraps when the binding lies below the stage's range,
            // hence the separate comparison in the check that follows. For the global buffer the
            // value means nothing until a slot is chosen.
            buffer.slot = binding->value - uboBase;
            // The global buffer's binding ignores the shift; it is placed below.
            if (!buffer.global && (binding->value < uboBase || buffer.slot >= kUboBindingsPerStage)) {
                error = "constant buffer " + buffer.buffer.name + " is outside slots b0-b13";
                return false;
            }
            std::uint32_t end = 0;
            for (std::uint32_t i = 0; i < t->operands.size(); ++i) {
                plat::ShaderVariable var;
                if (!types.Member(typeId, i, var, error)) return false;
                // Every member counts towards the size, read or not, so this has to come before
                // the filter that may move var away.
                end = std::max(end, var.startOffset + var.size);
                // Only what the program reads is listed; the block keeps its full size.
                if (use.Reached(v.id, i)) buffer.buffer.variables.push_back(std::move(var));
            }
            // Rounds up to whole registers of 16 bytes: an end of 36 gives 48.
            buffer.buffer.size = (end + 15) / 16 * 16;
            // Added in step with buffers, so both share an index. The 0 is a placeholder that is
            // filled in once the slots are final.
            extras.blocks.push_back({ReflectGlslName(m.Name(typeId)), 0});
            buffers.push_back(std::move(buffer));
            continue;
        } else if (t->op == spv::kOpTypeStruct) {
            const std::string name = m.Name(typeId);
            // Blocks whose type name ends in @count are left out of the resource list.
            if (name.size() >= 6 && name.compare(name.size() - 6, 6, "@count") == 0) continue;
            // A structured or byte-address buffer is one runtime array; glslang writes a
            // tbuffer as a buffer block of plain members.
            const SpirvType* last = t->operands.empty() ? nullptr : m.Type(t->operands.back());
            if (!last || last->op != spv::kOpTypeRuntimeArray) {
                error = "tbuffer " + name + " is not supported; use a cbuffer or a StructuredBuffer";
                return false;
            }
            b.binding.name = name;
            b.binding.dimension = plat::kShaderDimensionBuffer;
            b.binding.returnType = plat::kShaderReturnMixed;
            const SpirvType* data = t->operands.empty() ? nullptr : m.Type(t->operands[0]);
            const SpirvDecoration* stride = data && !t->operands.empty() ? m.Decoration(t->operands[0], spv::kArrayStride) : nullptr;
            // The array stride is the size of one element: a structure of 24 bytes reports 24.
            b.binding.numSamples = stride ? stride->value : 0;
            // A first member that cannot be written marks a buffer from a t slot; otherwise it is
            // a u slot, whose binding carries the shift.
            if (m.MemberDecoration(typeId, 0, spv::kNonWritable)) {
                b.binding.type = plat::kShaderInputStructured;
                b.binding.bindPoint = binding->value;
                b.order = 1;
                // Remembers where the binding is stored, because PlaceStorageBlocks may have to
                // change it.
                storage.push_back({binding->value, binding->valueWord});
            } else {
                b.binding.type = plat::kShaderInputUavRwStructured;
                b.binding.bindPoint = binding->value - kUavBindingBase;
                b.order = 2;
            }
        } else {
            continue;
        }
        bindings.push_back(std::move(b));
    }

    if (!PlaceStorageBlocks(m, storage, out, error)) return false;

    // glslang puts the global buffer at binding 0, unshifted, even when a named buffer
    // holds b0; D3D gives it the first free slot, and so does this.
    for (Buffer& buffer : buffers) {
        if (!buffer.global) continue;
        // Lowest slot that no named buffer holds: with b0 and b1 in use the globals go to 2.
        std::uint32_t slot = 0;
        auto taken = [&](std::uint32_t s) {
            for (const Buffer& other : buffers)
                if (!other.global && other.slot == s) return true;
            return false;
        };
        while (slot < kUboBindingsPerStage && taken(slot)) ++slot;
        if (slot == kUboBindingsPerStage) {
            error = "no constant buffer slot left for the globals";
            return false;
        }
        buffer.slot = slot;
        // The module gets the shifted binding, while the reflection keeps the plain slot.
        m.MutableWords()[buffer.bindingWord->valueWord] = uboBase + slot;
    }
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        // Two buffers on one slot would end up on the same uniform block binding, where GL can
        // hold only one of them, so the program is refused.
        for (std::size_t j = 0; j < i; ++j)
            if (buffers[i].slot == buffers[j].slot) {
                error = "constant buffers " + buffers[j].buffer.name + " and " + buffers[i].buffer.name + " share a slot";
                return false;
            }
        // Relies on the shared index and so must run before buffers is sorted.
        extras.blocks[i].binding = uboBase + buffers[i].slot;
    }
    // Gives constantBuffers the same slot order that the buffer entries have in the resource list.
    std::stable_sort(buffers.begin(), buffers.end(), [](const Buffer& a, const Buffer& b) { return a.slot < b.slot; });
    for (Buffer& buffer : buffers) {
        ReflectBinding b;
        b.binding.name = buffer.buffer.name;
        b.binding.type = plat::kShaderInputCBuffer;
        b.binding.bindPoint = buffer.slot;
        b.order = 3;
        bindings.push_back(std::move(b));
        out.constantBuffers.push_back(std::move(buffer.buffer));
    }
    // Orders by kind, then by slot; the stable sort keeps entries that tie in the order of
    // declaration.
    std::stable_sort(bindings.begin(), bindings.end(), [](const ReflectBinding& a, const ReflectBinding& b) {
        return a.order != b.order ? a.order < b.order : a.binding.bindPoint < b.binding.bindPoint;
    });
    for (ReflectBinding& b : bindings) out.resources.push_back(std::move(b.binding));
    return true;
}

// Components, registers taken and component type of one interface value.
struct ReflectShape {
    std::uint32_t components = 4;
    std::uint32_t rows = 1;  // registers a matrix or an array takes
    std::uint32_t componentType = plat::kShaderComponentFloat32;
};

// Peels a type from the outside in: arrays, then a matrix, then a vector, down to the scalar. A
// float4 a[3] gives 3 registers of 4 components, and an array of two float4x3 gives 2 x 4 = 8
// registers of 3.
ReflectShape ReflectShapeOf(const SpirvModule& m, std::uint32_t typeId) {
    ReflectShape s;
    const SpirvType* t = m.Type(typeId);
    std::uint32_t rows = 1;
    while (t && t->op == spv::kOpTypeArray) {
        rows *= m.Constant(t->operands[1]).value_or(1);
        t = m.Type(t->operands[0]);
    }
    if (t && t->op == spv::kOpTypeMatrix) {
        rows *= t->operands[1];
        t = m.Type(t->operands[0]);
    }
    s.components = 1;
    if (t && t->op == spv::kOpTypeVector) {
        s.components = t->operands[1];
        t = m.Type(t->operands[0]);
    }
    // Any scalar that is neither integer nor bool stays at the float default; a bool is passed as
    // an unsigned integer.
    if (t && t->op == spv::kOpTypeInt)
        s.componentType = t->operands[1] ? plat::kShaderComponentSint32 : plat::kShaderComponentUint32;
    else if (t && t->op == spv::kOpTypeBool)
        s.componentType = plat::kShaderComponentUint32;
    s.rows = rows;
    return s;
}

// Per-vertex interface values of these stages are arrays over the patch or primitive.
bool ReflectIsPerVertexArray(plat::ShaderStage stage, bool input, bool patch) {
    // Patch constants exist once per patch, so an array there is a real array of the semantic and
    // must not be peeled.
    if (patch) return false;
    switch (stage) {
        // A hull program sees both its inputs and its outputs per control point; the two stages
        // below have the extra dimension on inputs only.
        case plat::ShaderStage::kHull: return true;
        case plat::ShaderStage::kDomain: return input;
        case plat::ShaderStage::kGeometry: return input;
        default: return false;
    }
}

struct ReflectElement {
    plat::ShaderSignatureElement element;
    // Stays kNoLocation for built-ins, which is how the register numbering and NameOutputs tell
    // them from varyings.
    std::uint32_t location = kNoLocation;
    // The GLSL variable for a built-in that a later stage or stream output can take; empty for the
    // rest.
    std::string builtIn;
};

// Returns the system value and sets count to the number of factors: a quad has 4 edges and 2
// inside factors, a triangle 3 and 1. A module without a domain mode is treated like triangles.
std::uint32_t ReflectTessFactorValue(std::uint32_t domainMode, bool inside, std::uint32_t& count) {
    if (domainMode == spv::kModeQuads) {
        count = inside ? 2 : 4;
        return inside ? plat::kShaderSvFinalQuadInsideTessFactor : plat::kShaderSvFinalQuadEdgeTessFactor;
    }
    if (domainMode == spv::kModeIsolines) {
        count = 1;
        return inside ? plat::kShaderSvFinalLineDensityTessFactor : plat::kShaderSvFinalLineDetailTessFactor;
    }
    count = inside ? 1 : 3;
    return inside ? plat::kShaderSvFinalTriInsideTessFactor : plat::kShaderSvFinalTriEdgeTessFactor;
}

// Returns the first domain mode the module declares, or 0 if it declares none.
std::uint32_t ReflectDomainMode(const SpirvModule& m) {
    for (std::uint32_t mode : {spv::kModeTriangles, spv::kModeQuads, spv::kModeIsolines})
        if (m.Mode(mode)) return mode;
    return 0;
}

// Builds the input, output and patch signatures with one element per register and moves varyings
// to the locations their semantics prescribe. Elements are collected with their location and GLSL
// name first, then numbered and sorted, and only then split between the reflection and extras.
bool ReflectSignatures(SpirvModule& m, plat::ShaderStage stage, ShaderReflection& out, ReflectExtras& extras,
                       std::string& error) {
    std::vector<ReflectElement> inputs, outputs, patch;
    std::uint32_t patchSize = 0;
    for (std::uint32_t id : m.Interface()) {
        const SpirvVariable* v = m.Variable(id);
        if (!v || (v->storageClass != spv::kInput && v->storageClass != spv::kOutput)) continue;
        const bool input = v->storageClass == spv::kInput;
        const bool isPatch = m.Decoration(id, spv::kPatch) != nullptr;
        std::uint32_t typeId = m.Pointee(v->pointerType);
        if (ReflectIsPerVertexArray(stage, input, isPatch)) {
            const SpirvType* t = m.Type(typeId);
            if (t && t->op == spv::kOpTypeArray) {
                // The length of the outer array is the number of control points. A geometry
                // program's array covers a primitive instead, so it is left out.
                if (input && stage != plat::ShaderStage::kGeometry) patchSize = m.Constant(t->operands[1]).value_or(0);
                typeId = t->operands[0];
            }
        }
        const SpirvDecoration* semanticDecoration = m.Decoration(id, spv::kUserSemantic);
        std::string name;
        std::uint32_t index = 0;
        // Without a decoration the name is empty and the index 0, which built-ins may have but
        // other values may not.
        SplitSemantic(semanticDecoration ? semanticDecoration->text : std::string(), name, index);
        const ReflectShape shape = ReflectShapeOf(m, typeId);
        const SpirvDecoration* builtIn = m.Decoration(id, spv::kBuiltIn);
        const SpirvDecoration* stream = m.Decoration(id, spv::kStream);

        ReflectElement e;
        e.element.semanticName = name;
        e.element.semanticIndex = index;
        e.element.componentType = shape.componentType;
        // One bit per component: three components give (1 << 3) - 1 = 7.
        e.element.mask = static_cast<std::uint8_t>((1u << shape.components) - 1);
        e.element.readWriteMask = input ? e.element.mask : 0;
        e.element.stream = stream ? stream->value : 0;
        // The patch decoration decides before the direction does, so hull outputs and domain
        // inputs of this kind share one list.
        std::vector<ReflectElement>* list = isPatch ? &patch : input ? &inputs : &outputs;
        if (builtIn) {
            std::uint32_t sv = plat::kShaderSvUndefined;
            switch (builtIn->value) {
                case spv::kBuiltInPosition:
                case spv::kBuiltInFragCoord: sv = plat::kShaderSvPosition; e.builtIn = "gl_Position"; break;
                case spv::kBuiltInClipDistance: sv = plat::kShaderSvClipDistance; e.builtIn = "gl_ClipDistance"; break;
                case spv::kBuiltInCullDistance: sv = plat::kShaderSvCullDistance; e.builtIn = "gl_CullDistance"; break;
                case spv::kBuiltInVertexId:
                case spv::kBuiltInVertexIndex: sv = plat::kShaderSvVertexId; break;
                case spv::kBuiltInInstanceId:
                case spv::kBuiltInInstanceIndex: sv = plat::kShaderSvInstanceId; break;
                case spv::kBuiltInPrimitiveId: sv = plat::kShaderSvPrimitiveId; e.builtIn = "gl_PrimitiveID"; break;
                case spv::kBuiltInLayer: sv = plat::kShaderSvRenderTargetArrayIndex; e.builtIn = "gl_Layer"; break;
                case spv::kBuiltInViewportIndex: sv = plat::kShaderSvViewportArrayIndex; e.builtIn = "gl_ViewportIndex"; break;
                case spv::kBuiltInFrontFacing: sv = plat::kShaderSvIsFrontFace; break;
                case spv::kBuiltInSampleId: sv = plat::kShaderSvSampleIndex; break;
                case spv::kBuiltInSampleMask: sv = plat::kShaderSvCoverage; break;
                case spv::kBuiltInFragDepth: sv = plat::kShaderSvDepth; break;
                case spv::kBuiltInTessLevelOuter:
                case spv::kBuiltInTessLevelInner: {
                    // One single-component element per factor, as the tessellator reads them.
                    const bool inside = builtIn->value == spv::kBuiltInTessLevelInner;
                    std::uint32_t count = 0;
                    const std::uint32_t value = ReflectTessFactorValue(ReflectDomainMode(m), inside, count);
                    for (std::uint32_t i = 0; i < count; ++i) {
                        ReflectElement f = e;
                        f.element.semanticName = inside ? "SV_InsideTessFactor" : "SV_TessFactor";
                        f.element.semanticIndex = i;
                        f.element.systemValue = value;
                        f.element.mask = 1;
                        f.element.readWriteMask = input ? 1 : 0xE;
                        patch.push_back(std::move(f));
                    }
                    // Continues with the next interface variable: the factors are already in the
                    // patch list, and the code after the switch would add them a second time.
                    continue;
                }
                default: continue;  // thread, invocation and domain ids are no signature elements
            }
            e.element.systemValue = sv;
            if (e.element.semanticName.empty()) e.element.semanticName = "SV_Position";
            // An array such as two clip distances becomes one element per entry, with rising
            // semantic indices.
            for (std::uint32_t r = 0; r < shape.rows; ++r) {
                ReflectElement f = e;
                f.element.semanticIndex = index + r;
                list->push_back(std::move(f));
            }
            continue;
        }
        const SpirvDecoration* location = m.Decoration(id, spv::kLocation);
        if (!location || !semanticDecoration) {
            error = "interface value " + m.Name(id) + " has no semantic";
            return false;
        }
        // Vertex inputs keep glslang's numbering (their registers feed the input layout);
        // pixel outputs are their render targets; every other varying is placed by
        // semantic.
        const bool vertexInput = stage == plat::ShaderStage::kVertex && input;
        const bool pixelOutput = stage == plat::ShaderStage::kPixel && !input;
        std::uint32_t at = location->value;
        if (pixelOutput) {
            e.element.systemValue = plat::kShaderSvTarget;
        } else if (!vertexInput) {
            at = SemanticLocation(name, index);
            // The last register must fit as well as the first: TEXCOORD14 over three registers
            // would reach index 16, one past the end, and is refused.
            if (at == kNoLocation || SemanticLocation(name, index + shape.rows - 1) == kNoLocation) {
                error = "semantic " + semanticDecoration->text + " has no varying location";
                return false;
            }
            // Only the first location is stored in the module; the further registers of an array
            // or matrix follow from it. The stage on the other side computes the same number from
            // the same semantic.
            m.MutableWords()[location->valueWord] = at;
        }
        for (std::uint32_t r = 0; r < shape.rows; ++r) {
            ReflectElement f = e;
            f.element.semanticIndex = index + r;
            f.element.reg = at + r;
            f.location = at + r;
            list->push_back(std::move(f));
        }
    }
    // glslang drops the factors a domain program does not read; the tessellator still
    // hands them over, so the signature keeps them.
    if (stage == plat::ShaderStage::kDomain) {
        for (bool inside : {false, true}) {
            const char* name = inside ? "SV_InsideTessFactor" : "SV_TessFactor";
            // Factors that the module did declare are already in the list and must not be doubled.
            if (std::any_of(patch.begin(), patch.end(), [&](const ReflectElement& e) { return e.element.semanticName == name; }))
                continue;
            std::uint32_t count = 0;
            const std::uint32_t value = ReflectTessFactorValue(ReflectDomainMode(m), inside, count);
            for (std::uint32_t i = 0; i < count; ++i) {
                ReflectElement f;
                f.element.semanticName = name;
                f.element.semanticIndex = i;
                f.element.systemValue = value;
                f.element.mask = 1;
                patch.push_back(std::move(f));
            }
        }
    }
    // Built-ins take the registers after the located values.
    auto finish = [](std::vector<ReflectElement>& list) {
        // First register behind the highest location in use: with varyings at 0 and 17 the
        // built-ins start at 18. A list of built-ins only starts at 0.
        std::uint32_t next = 0;
        for (const ReflectElement& e : list)
            if (e.location != kNoLocation) next = std::max(next, e.location + 1);
        for (ReflectElement& e : list)
            if (e.location == kNoLocation) e.element.reg = next++;
        // Sorting by register puts the varyings in location order, with the built-ins behind them.
        std::stable_sort(list.begin(), list.end(),
                         [](const ReflectElement& a, const ReflectElement& b) { return a.element.reg < b.element.reg; });
    };
    finish(inputs);
    finish(outputs);
    finish(patch);
    for (ReflectElement& e : inputs) out.inputs.push_back(std::move(e.element));
    for (ReflectElement& e : outputs) {
        // Filled after the sort and together with out.outputs, as NameOutputs reads all three by
        // one index.
        extras.outputLocations.push_back(e.location);
        extras.outputBuiltIns.push_back(e.builtIn);
        out.outputs.push_back(std::move(e.element));
    }
    for (ReflectElement& e : patch) out.patchConstants.push_back(std::move(e.element));
    if (stage == plat::ShaderStage::kHull || stage == plat::ShaderStage::kDomain)
        out.statistics[plat::kShaderStatControlPoints] = patchSize;
    return true;
}

// Needs the finished resource list for the declaration count. Modes the module does not declare
// are reported as 0, apart from the geometry instance count.
void ReflectStatistics(const SpirvModule& m, plat::ShaderStage stage, ShaderReflection& out) {
    out.statistics[plat::kShaderStatInstructionCount] = static_cast<std::uint32_t>(m.FunctionInstructionCount());
    out.statistics[plat::kShaderStatDeclarationCount] = static_cast<std::uint32_t>(out.resources.size());
    // First literal of an execution mode, or 0 when the mode is absent or has no literals.
    auto first = [&](std::uint32_t mode) -> std::uint32_t {
        auto v = m.Mode(mode);
        return v && !v->empty() ? (*v)[0] : 0;
    };
    if (stage == plat::ShaderStage::kHull || stage == plat::ShaderStage::kDomain) {
        const std::uint32_t domain = ReflectDomainMode(m);
        // The numbers in this function follow D3D's enumerations: here 1 is isoline, 2 triangle
        // and 3 quad.
        out.statistics[plat::kShaderStatTessellatorDomain] = domain == spv::kModeTriangles ? 2 : domain == spv::kModeQuads ? 3 : domain == spv::kModeIsolines ? 1 : 0;
    }
    if (stage == plat::ShaderStage::kHull) {
        out.statistics[plat::kShaderStatHsPartitioning] = m.Mode(spv::kModeSpacingEqual) ? 1
                                                          : m.Mode(spv::kModeSpacingFractionalOdd) ? 3
                                                          : m.Mode(spv::kModeSpacingFractionalEven) ? 4 : 0;
        // The order of the tests matters: a hull program in point mode may declare a winding too,
        // and then it still produces points.
        out.statistics[plat::kShaderStatHsOutputPrimitive] = m.Mode(spv::kModePointMode) ? 1
                                                             : m.Mode(spv::kModeIsolines) ? 2
                                                             : m.Mode(spv::kModeVertexOrderCw) ? 3
                                                             : m.Mode(spv::kModeVertexOrderCcw) ? 4 : 0;
    }
    if (stage == plat::ShaderStage::kGeometry) {
        out.statistics[plat::kShaderStatInputPrimitive] = m.Mode(spv::kModeInputPoints) ? 1
                                                          : m.Mode(spv::kModeInputLines) ? 2
                                                          : m.Mode(spv::kModeTriangles) ? 3
                                                          : m.Mode(spv::kModeInputLinesAdjacency) ? 6
                                                          : m.Mode(spv::kModeInputTrianglesAdjacency) ? 7 : 0;
        out.statistics[plat::kShaderStatGsOutputTopology] = m.Mode(spv::kModeOutputPoints) ? 1
                                                            : m.Mode(spv::kModeOutputLineStrip) ? 3
                                                            : m.Mode(spv::kModeOutputTriangleStrip) ? 5 : 0;
        out.statistics[plat::kShaderStatGsMaxOutputVertexCount] = first(spv::kModeOutputVertices);
        // Without an invocations mode the program runs once per primitive, so the count is at
        // least 1.
        out.statistics[plat::kShaderStatGsInstanceCount] = std::max<std::uint32_t>(1, first(spv::kModeInvocations));
    }
}

}  // namespace

// An unknown semantic and an index past the row's count give the same kNoLocation, so callers need
// only one test. The name must be in upper case.
std::uint32_t SemanticLocation(const std::string& name, std::uint32_t index) {
    for (const SemanticBase& base : kSemanticLocations)
        if (name == base.name) return index < base.count ? base.first + index : kNoLocation;
    return kNoLocation;
}

// Splits the trailing digits off and settles the spelling: texcoord3 becomes TEXCOORD and 3,
// sv_target1 becomes SV_Target and 1, and a name without digits gets index 0. Programs that differ
// only in case therefore still meet at one location.
void SplitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index) {
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
    name = semantic.substr(0, digits);
    index = 0;
    // The bound keeps a long run of digits from wrapping round: the largest possible result is
    // 65535 x 10 + 9, and the digits after that are ignored.
    for (std::size_t i = digits; i < semantic.size() && index < 0x10000; ++i)
        index = index * 10 + static_cast<std::uint32_t>(semantic[i] - '0');
    const std::string upper = ReflectUpper(name);
    if (const SystemValueName* sv = ReflectSystemValue(upper)) name = sv->name;
    else name = upper;
}

bool ReflectSpirv(SpirvModule& module, plat::ShaderStage stage, ShaderReflection& out, ReflectExtras& extras,
                  std::string& error) {
    // Compares plain numbers, so the values of ShaderStage have to match what the module returns
    // as its execution model. A wrong stage would also pick the wrong binding ranges further on.
    if (module.ExecutionModel() != static_cast<std::uint32_t>(stage)) {
        error = "the program's stage is not the one asked for";
        return false;
    }
    out.stage = stage;
    out.creator = "ovt_shadertool";
    if (!ReflectResources(module, stage, out, extras, error)) return false;
    if (!ReflectSignatures(module, stage, out, extras, error)) return false;
    ReflectStatistics(module, stage, out);
    return true;
}

}  // namespace shadertool
