#pragma once
// Shader constants: static tables naming them (name, stages, value type, element
// count) and sets keeping their values, with dirty bits and element ranges, and per
// stage where the bound program expects each one. The commit turns every dirty, used
// constant into constant command words of a graphics context.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class CDX11ShaderConstTable;
class CDX11SynergisticGraphicsContext;

// Value types: 1 float, 2 two floats, 3 three floats, 4 four floats, 5 integer,
// 6 boolean, 7 4 x 4 matrix.
enum E_SHADER_VALUE_TYPE : std::uint8_t {
    kShaderFloat = 1,
    kShaderFloat2,
    kShaderFloat3,
    kShaderFloat4,
    kShaderInt,
    kShaderBool,
    kShaderMatrix,
};
// Element size in bytes by type, type 0 and unknown types 0.
std::uint32_t ShaderElementSize(std::int32_t type);

enum E_SHADER_STORAGE : std::uint16_t {
    kStorageUnbound = 0,
    kStorageSlot = 1,
    kStorageStatic = 2,
    kStorageRing = 3,
    kStorageExternal = 4,
    kStorageLightList = 5,
};

struct S_SHADER_CONSTANT_DESC {
    const char* name;
    std::uint8_t stageMask; // bit 0 vertex, 1 pixel, 2 hull, 3 domain, 4 geometry, 5 compute
    std::uint8_t type;
    std::uint16_t count; // 0 = a single value
    std::uint32_t reserved;
};

// A node of a chain of tables; constants are numbered from the root.
struct CShaderConstantTable {
    const CShaderConstantTable* base;
    std::uint32_t first;
    std::uint32_t count;
    const S_SHADER_CONSTANT_DESC* descriptors;

    // Index of a name, searched from the head towards the root; all ones when absent.
    static std::uint32_t FindIndex(const CShaderConstantTable* head, const char* name);
    // (index) OR (position in its node << 8); all ones when absent.
    static std::uint32_t FindId(const CShaderConstantTable* head, const char* name);
    std::uint32_t Total() const { return first + count; }
};

// One register binding of a program record: where the program holds a constant.
struct S_SHADER_REGISTER_BINDING {
    std::uint32_t code;    // bits 28-31 buffer, 16-27 elements, 0-15 byte offset; 0 unused
    std::uint32_t address; // (buffer << 28) | byte offset, stepped 16 per register
    std::uint16_t count;
    std::uint16_t reserved;
};

// A program of one stage with its bindings, laid out behind this header.
struct S_SHADER_PROGRAM_RECORD {
    CDX11ShaderConstTable* program;
    std::uint32_t bindingCount;
    std::uint32_t reserved;
    const S_SHADER_REGISTER_BINDING* Bindings() const {
        return reinterpret_cast<const S_SHADER_REGISTER_BINDING*>(reinterpret_cast<const std::uint8_t*>(this) +
                                                                  sizeof(S_SHADER_PROGRAM_RECORD));
    }
};
static_assert(sizeof(S_SHADER_PROGRAM_RECORD) == 16 && sizeof(S_SHADER_REGISTER_BINDING) == 12);

// Header in front of a set embedded by the state manager: the constants that take part.
struct S_EMBEDDED_CONSTANT_HEADER {
    static constexpr std::uint32_t kMaxActive = 52;
    std::uint64_t activeMask;
    std::uint32_t activeCount;
    std::uint8_t active[kMaxActive]; // indices in ascending order
};

class CShaderRegisterTable;

struct S_SHADER_CONSTANT_SLOT {
    std::uint32_t code[6];          // per stage in stage order
    std::uint32_t address[6];
    std::int16_t type;
    std::uint16_t storage;          // E_SHADER_STORAGE
    std::uint16_t count;            // descriptor count; while bound, bytes / element size
    std::uint16_t dirtyFirst;
    std::uint16_t dirtyCount;
    std::uint16_t registerCount[6];
    std::int16_t stageIndex[6];     // position among the set's constants of the stage; -1 unused
    std::uint16_t extendedFlags;    // bit 0 hull .. bit 3 compute: a program of that stage uses it
    union {
        std::uint8_t bytes[16];
        struct {
            void* pointer;
            std::uint32_t size;
        } bound;
    } value;
};

// 2048 registers of 16 bytes, one bit each: register (address >> 4) AND 0xFFF.
struct S_REGISTER_MAP {
    std::uint64_t words[32];
};
void ClearRegisterMap(S_REGISTER_MAP* map);
bool TestRegisterRange(const S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count);
void MarkRegisterRange(S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count);
void UnmarkRegisterRange(S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count);

class CShaderConstantSet {
public:
    // Bytes a set of the table's constants needs, for Attach.
    static std::uint64_t StorageSize(const CShaderConstantTable* table);
    // Lays a set over caller storage of StorageSize bytes.
    static CShaderConstantSet* Attach(void* storage, const CShaderConstantTable* table);
    // A set laid behind an embedding header (its storage: EmbeddedBytes); the header's
    // active mask and count start cleared.
    static CShaderConstantSet* AttachEmbedded(void* embedding, const CShaderConstantTable* table);
    // A set with `extraBytes` behind its slots, from the allocator (the system's when
    // null); null when the allocation fails.
    static CShaderConstantSet* Create(IMemoryAllocator* allocator, const CShaderConstantTable* table,
                                      std::uint32_t extraBytes);
    static std::uint32_t MakeId(std::uint32_t index, std::uint32_t position) { return index | (position << 8); }
    // Registers per element (4 for a matrix, else 1) and the total for `count` elements.
    static std::uint32_t RegistersNeeded(std::int32_t type, std::uint32_t count, std::uint32_t* total);

    void AddRef() { ++m_refCount; }
    // Frees a created set at zero; an attached set only counts.
    void Release();

    const S_SHADER_CONSTANT_DESC* GetDescriptor(std::uint32_t index) const;
    S_SHADER_CONSTANT_SLOT* Slot(std::uint32_t index) { return m_slots + index; }
    const S_SHADER_CONSTANT_SLOT* Slot(std::uint32_t index) const { return m_slots + index; }
    std::uint32_t GetConstantCount() const { return m_constantCount; }
    std::uint32_t GetStageCount(std::uint32_t stage) const { return m_stageCounts[stage]; }
    bool IsDirty(std::uint32_t index) const { return (m_dirtyMask >> (index & 63)) & 1u; }
    void MarkDirty(std::uint32_t index) { m_dirtyMask |= std::uint64_t{1} << (index & 63); }
    // Widens the constant's dirty range to cover [first, first + count).
    void WidenDirty(std::uint32_t index, std::uint32_t first, std::uint32_t count);

    // Binds a constant to memory (storage modes 4, 2) or to the current block of a ring
    // (3). Null or 0 bytes unbinds. Refused (false) for a constant held in its slot.
    bool BindExternal(std::uint32_t index, const void* memory, std::uint32_t bytes);
    bool BindExternalStatic(std::uint32_t index, const void* memory, std::uint32_t bytes);
    bool BindRingBlock(std::uint32_t index, const void* block);

    // Dispatch on the type to the array and single-value writers below.
    void SetArray(std::uint32_t index, std::int32_t type, std::uint32_t first, std::uint32_t count, const void* values);
    void SetValue(std::uint32_t index, std::int32_t type, const void* values);
    void MarkAllDirty();

    // Binds one stage to a program record (or none): per constant of the stage, its
    // register code, address and count from binding first + its stage index.
    void BindVertexRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindPixelRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindHullRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindDomainRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindGeometryRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindComputeRegisters(const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding, bool rebind);
    void BindStageRegisters(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding,
                            bool rebind);

    // Places the stage's constants at the bindings' addresses without overlap; -1 when
    // all fit, else the index of the first conflict.
    std::int32_t PlaceStageRegisters(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                     std::uint32_t firstBinding, S_REGISTER_MAP* map);

    // Listed forms of an embedded set: only the active constants take part.
    void SetActiveMask(std::uint64_t mask);
    void BindStageRegistersListed(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                  std::uint32_t firstBinding, bool rebind);
    std::int32_t PlaceStageRegistersListed(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                           std::uint32_t firstBinding, S_REGISTER_MAP* map);
    // Binds every stage the table fixes from its entries, stage s starting at entry
    // firstEntry[s] of that stage.
    void BindRegisterTable(const CShaderRegisterTable* table, const std::uint32_t firstEntry[6], const bool rebind[6]);
    S_EMBEDDED_CONSTANT_HEADER* Embedded() const { return m_embedded; }

    std::uint64_t m_dirtyMask = 0;
    std::uint64_t m_usedMask = 0;
    CDX11ShaderConstTable* m_boundPrograms[6] = {};
    const CShaderConstantTable* m_table = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_refCount = 0;
    std::uint32_t m_constantCount = 0;
    std::uint32_t m_stageCounts[6] = {};
    S_SHADER_CONSTANT_SLOT* m_slots = nullptr;
    S_EMBEDDED_CONSTANT_HEADER* m_embedded = nullptr;

private:
    void Initialize(const CShaderConstantTable* table, S_SHADER_CONSTANT_SLOT* slots);
    bool Bind(std::uint32_t index, void* pointer, std::uint32_t bytes, std::uint16_t storage);
    void RecomputeUsed(std::uint32_t index);
    // Visits every constant, or (listed) the active ones in list order.
    template <class F> void Visit(bool listed, F&& visit);
    void BindStage(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding,
                   bool rebind, bool listed);
    std::int32_t PlaceStage(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record, std::uint32_t firstBinding,
                            S_REGISTER_MAP* map, bool listed);
    // Rules for a binding at the same or a new address (shared by records and tables).
    void TakeAddress(std::uint32_t index, std::uint32_t stage, std::uint32_t address, std::uint32_t n, bool rebind);
};

// Bytes of a set of `constants` slots laid over caller storage (Attach).
constexpr std::uint64_t ShaderConstantSetBytes(std::uint32_t constants) {
    return ((sizeof(CShaderConstantSet) + 15) & ~std::uint64_t{15}) + sizeof(S_SHADER_CONSTANT_SLOT) * constants;
}

// Bytes of an embedding header and a set of `constants` slots (AttachEmbedded).
constexpr std::uint64_t EmbeddedConstantSetBytes(std::uint32_t constants) {
    return ((sizeof(S_EMBEDDED_CONSTANT_HEADER) + 15) & ~std::uint64_t{15}) + ShaderConstantSetBytes(constants);
}

// Whether a constant keeps its value in its slot: not a matrix, and a single value or
// an integer or boolean array of at most 4 elements.
bool ShaderValueInSlot(std::int32_t type, std::uint32_t count);

// Single-value writers: nothing when the slot already holds the value; otherwise the
// dirty bit, the value in the slot and storage mode 1.
void SetShaderParamFloat(CShaderConstantSet* set, std::uint32_t index, float value);
void SetShaderParamFloat2(CShaderConstantSet* set, std::uint32_t index, const float value[2]);
void SetShaderParamFloat3(CShaderConstantSet* set, std::uint32_t index, const float value[3]);
void SetShaderParamBool(CShaderConstantSet* set, std::uint32_t index, std::uint32_t value);
void SetConstantVectorCached(CShaderConstantSet* set, std::uint32_t index, const float value[4]);
void SetShaderParamInt(CShaderConstantSet* set, std::uint32_t index, std::int32_t value);
// Into the bound storage; 1 when it already held the matrix.
std::uint32_t SetShaderParamMatrix(CShaderConstantSet* set, std::uint32_t index, const Matrix44& matrix);
void SetConstantMatrixIfChanged(CShaderConstantSet* set, std::uint32_t index, const Matrix44& matrix);
bool MatrixEquals(const Matrix44& a, const Matrix44& b);

// Array writers into the bound storage, widening the dirty range; clamped to the bound
// count, dropped (with a debug line) for an unbound constant. Integer and boolean
// arrays of at most 4 elements live in the slot and mark only real changes.
void SetShaderParamFloatArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                              const float* values);
void SetShaderParamFloat2Array(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                               const float* values);
void SetShaderParamFloat3Array(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                               const float* values);
void SetShaderParamVectorArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                               const float* values);
void SetShaderParamMatrixArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                               const Matrix44* values);
void SetShaderParamIntArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                            const std::int32_t* values);
void SetShaderParamBoolArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                             const std::uint32_t* values);

// `count` 32-bit words at element `first`. A parameter of more than four elements is
// copied into its bound storage unconditionally (cut at its end; nothing when unbound);
// a shorter one lives in its slot, takes state 1 even for an empty write, and is flagged
// only when a word differs. Either way the dirty range grows to cover the write.
void SetShaderParamDwords(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                          const std::uint32_t* values);

// Index of a named constant, trying the hint first; the hint when no name is given;
// -1 when absent.
std::int32_t FindShaderParameterByName(const CShaderConstantSet* set, std::int32_t hint, const char* name);

// Constant commands of one stage for one slot: path A by register code, path B by
// register address.
void WriteVertexConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WritePixelConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteHullConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteDomainConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteGeometryConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteComputeConstantByCode(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteVertexConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WritePixelConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteHullConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteDomainConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteGeometryConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
void WriteComputeConstantByAddress(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot);
// Every constant whose bit (index mod 64) is in the mask, on every stage that holds it;
// each written range becomes (0, 0). The caller clears the dirty mask.
void CommitFull(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
// The same over an embedded set's active constants in list order.
void CommitListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
// One stage by register code only, by mask bit or (Listed) over an embedded set's active
// constants in list order.
void CommitVertexConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitPixelConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitHullConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitDomainConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitGeometryConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitComputeConstants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask);
void CommitVertexConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                                 std::uint64_t mask);
void CommitPixelConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                                std::uint64_t mask);
void CommitHullConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                               std::uint64_t mask);
void CommitDomainConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                                 std::uint64_t mask);
void CommitGeometryConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                                   std::uint64_t mask);
void CommitComputeConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,
                                  std::uint64_t mask);

} // namespace fzgl
