/*
 * Turns a shader file's accessory records into a chain of accessory objects and lays out the one
 * block that holds a shader, its accessories and its tables. Creators link themselves into a list
 * ordered by name hash, where a record finds its creator by hash and then by name. PlanShaderBlock
 * sizes the areas, AllocateShaderBlock supplies zeroed memory, and FinishShaderBlock fills the
 * areas once the shader object stands in the block. The chain methods pass the shader's calls on
 * to the accessories in record order.
 */
#include "engine/shader/ShaderAccessory.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/shader/ShaderFile.h"

#include <cstring>

namespace fzgl {

namespace {

// Filled on the main thread at start-up, read afterwards by any thread that builds shaders.
CShaderAccessoryCreator* g_accessoryCreators = nullptr;
// Number of strcmp calls made by the latest creator lookup; it stays 0 when no creator has the
// record's hash.
std::uint32_t g_lastNameComparisons = 0;

constexpr S_ALLOC_INFO kAccessoryBlockInfo{6, 0, 0};

std::uint64_t AccessoryAlign16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Reads the next link before calling f, so f may destroy the accessory it is given.
template <class F>
void ForEachAccessory(CShaderAccessory* chain, F&& f) {
    for (CShaderAccessory* a = chain; a;) {
        CShaderAccessory* next = a->m_next;
        f(a);
        a = next;
    }
}

} // namespace

// Inserts in ascending hash order, which lets Find stop early. Among equal hashes the newest
// creator goes in front, so for a repeated name Find returns the one registered last.
CShaderAccessoryCreator::CShaderAccessoryCreator(const char* name) : m_nameHash(ShaderNameHash(name)), m_name(name) {
    CShaderAccessoryCreator** at = &g_accessoryCreators;
    while (*at && (*at)->m_nameHash < m_nameHash) at = &(*at)->m_next;
    m_next = *at;
    *at = this;
}

CShaderAccessoryCreator::~CShaderAccessoryCreator() {
    for (CShaderAccessoryCreator** at = &g_accessoryCreators; *at; at = &(*at)->m_next) {
        if (*at != this) continue;
        *at = m_next;
        return;
    }
}

CShaderAccessoryCreator* CShaderAccessoryCreator::First() { return g_accessoryCreators; }

// Stops at the first creator whose hash is above the record's. Equal hashes are not trusted alone:
// the names must match too, so two names sharing a hash stay distinct. A null record gives null.
CShaderAccessoryCreator* CShaderAccessoryCreator::Find(const std::uint8_t* record) {
    g_lastNameComparisons = 0;
    if (!record) return nullptr;
    const std::uint32_t hash = accessory_record::Hash(record);
    const char* name = accessory_record::Name(record);
    for (CShaderAccessoryCreator* c = g_accessoryCreators; c && c->m_nameHash <= hash; c = c->m_next) {
        if (c->m_nameHash != hash) continue;
        ++g_lastNameComparisons;
        if (std::strcmp(c->m_name, name) == 0) return c;
    }
    return nullptr;
}

std::uint32_t CShaderAccessoryCreator::LastNameComparisons() { return g_lastNameComparisons; }

bool CShaderAccessory::MatchesRecord(const char* name, std::uint32_t hash) {
    return m_record && accessory_record::Hash(m_record) == hash && std::strcmp(accessory_record::Name(m_record), name) == 0;
}

// Sums the room and constants the file's accessories need. A record without a creator is skipped
// unless it is flagged required, which makes the whole file unsupported. Both outputs are written
// only on success; a null file succeeds with zeros.
bool IsAccessoryRecordSupported(const CShaderFile* file, std::uint32_t* size, std::uint32_t* count) {
    std::uint64_t sizeSum = 0;
    std::uint32_t countSum = 0;
    const std::uint32_t records = file ? file->GetAccessoryCount() : 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint8_t* record = file->GetAccessoryRecord(i);
        CShaderAccessoryCreator* creator = CShaderAccessoryCreator::Find(record);
        if (!creator) {
            if (record && (accessory_record::Flags(record) & accessory_record::kRequired)) return false;
            continue;
        }
        countSum += creator->GetConstantCount(record);
        // Each size is rounded up by itself, as placement does: sizes 20 and 40 take 32 + 48 = 80
        // bytes.
        sizeSum += AccessoryAlign16(creator->GetAccessorySize(record));
    }
    if (sizeSum > 0xFFFFFFFFu) return false;
    *size = static_cast<std::uint32_t>(sizeSum);
    *count = countSum;
    return true;
}

// Constructs the accessories one after another in area, which must hold at least the size
// IsAccessoryRecordSupported reported. On failure the accessories already made stay linked in
// m_first, so Destroy still reaches them.
bool CShaderAccessoryChain::CreateFromShaderFile(void* area, const CShaderFile* file, std::uint32_t extraCount,
                                                 const std::uint8_t* const* extraRecords) {
    CShaderAccessory** first = &m_first;
    auto* place = static_cast<std::uint8_t*>(area);
    CShaderAccessory* last = nullptr;
    *first = nullptr;
    auto make = [&](const std::uint8_t* record, bool skipUnknown) {
        CShaderAccessoryCreator* creator = CShaderAccessoryCreator::Find(record);
        // An unknown record from the file is passed over, taking no room; an unknown extra record
        // fails the call.
        if (!creator) return skipUnknown;
        CShaderAccessory* a = creator->Construct(place, record);
        if (!a) return false;
        a->m_next = nullptr;
        a->m_record = record;
        if (last) last->m_next = a;
        else *first = a;
        last = a;
        place += AccessoryAlign16(creator->GetAccessorySize(record));
        return true;
    };
    const std::uint32_t records = file ? file->GetAccessoryCount() : 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        if (!make(file->GetAccessoryRecord(i), true)) return false;
    }
    for (std::uint32_t i = 0; i < extraCount; ++i) {
        if (!make(extraRecords[i], false)) return false;
    }
    // An empty chain counts as failure, even when every record was merely skipped.
    return *first != nullptr;
}

// Each accessory receives the table the one before it returned, so the last result covers the
// whole chain.
const CShaderConstantTable* CShaderAccessoryChain::ReserveConstants(const CShaderConstantTable* table) {
    ForEachAccessory(m_first, [&](CShaderAccessory* a) { table = a->ReserveConstants(table); });
    return table;
}

// Accessories without a shared set leave no gap in out; entries past the returned count are not
// written.
std::uint32_t CShaderAccessoryChain::CollectSharedResources(CShaderConstantSet* out[4], IMemoryAllocator* allocator) {
    std::uint32_t n = 0;
    for (CShaderAccessory* a = m_first; a; a = a->m_next) {
        CShaderConstantSet* set = a->GetSharedResource(allocator);
        if (!set) continue;
        // A fifth set is not taken, and the walk ends with it.
        if (n == 4) break;
        out[n++] = set;
    }
    return n;
}

bool CShaderAccessoryChain::InitializeAll(CShader* shader) {
    for (CShaderAccessory* a = m_first; a; a = a->m_next) {
        if (!a->Initialize(shader)) return false;
    }
    return true;
}

bool CShaderAccessoryChain::PrepareAll(CShader* shader) {
    for (CShaderAccessory* a = m_first; a; a = a->m_next) {
        if (!a->OnBegin(shader)) return false;
    }
    return true;
}

void CShaderAccessoryChain::ApplyAll(CShader* shader) {
    ForEachAccessory(m_first, [&](CShaderAccessory* a) { a->Apply(shader); });
}

void CShaderAccessoryChain::BindAll(CShader* shader) {
    ForEachAccessory(m_first, [&](CShaderAccessory* a) { a->OnEnd(shader); });
}

// The answer is that of the last accessory in the chain, or 0 when the chain is empty.
std::uint32_t CShaderAccessoryChain::ResolveSamplersAll(CShader* shader) {
    std::uint32_t result = 0;
    ForEachAccessory(m_first, [&](CShaderAccessory* a) { result = a->ResolveSamplerSlots(shader); });
    return result;
}

std::uint32_t CShaderAccessoryChain::SetResourceAll(std::uint32_t id, const S_TEXTURE_BINDING* texture,
                                                    CResource* owner, CShader* shader) {
    std::uint32_t result = 0;
    ForEachAccessory(m_first, [&](CShaderAccessory* a) { result = a->SetResource(id, texture, owner, shader); });
    return result;
}

CShaderAccessory* CShaderAccessoryChain::Find(const char* name) const {
    if (!name) return nullptr;
    const std::uint32_t hash = ShaderNameHash(name);
    for (CShaderAccessory* a = m_first; a; a = a->m_next) {
        if (a->MatchesRecord(name, hash)) return a;
    }
    return nullptr;
}

// Runs the destructors only, because the accessories were constructed inside a larger block that
// is freed as a whole. Clearing m_first makes a second call harmless.
void CShaderAccessoryChain::Destroy() {
    ForEachAccessory(m_first, [](CShaderAccessory* a) { a->~CShaderAccessory(); });
    m_first = nullptr;
}

// ---- the factory's block --------------------------------------------------------------

bool PlanShaderBlock(const S_SHADER_FACTORY_ARGS& args, std::uint64_t objectBytes, S_SHADER_BLOCK_PLAN* plan) {
    std::uint32_t size = 0, count = 0;
    if (!IsAccessoryRecordSupported(args.file, &size, &count)) return false;
    plan->accessorySize = size;
    plan->accessoryConstants = count;
    // Offsets run object, accessories, constant set, program arrays, parameters, each on a 16-byte
    // boundary. With a 1000-byte object, 80 accessory bytes, no constants, 3 programs and a
    // parameter size of 20, they are 0, 1008, 1088, 1088 and 1120, and the total is 1168.
    std::uint64_t at = AccessoryAlign16(objectBytes);
    plan->accessoryArea = at;
    at += size;
    plan->constantSet = at;
    const std::uint32_t own = args.table ? args.table->Total() : 0;
    // Accessory constants need a set even when the shader brings no table of its own.
    if (args.table || count) at += AccessoryAlign16(ShaderConstantSetBytes(own + count));
    plan->programArrays = at;
    std::uint64_t programs = 0;
    for (std::uint32_t s = 0; s < 6 && args.file; ++s) programs += args.file->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
    at += AccessoryAlign16(8 * programs);
    plan->parameters = at;
    if (args.file && args.file->GetParameterSetCount()) at += AccessoryAlign16(2 * std::uint64_t{args.file->GetParameterSetSize()});
    plan->total = at;
    return true;
}

// A null allocator is replaced by the system's and written back, so the caller can hand the same
// one to FinishShaderBlock. Returns null when there is no allocator or the allocation fails.
void* AllocateShaderBlock(IMemoryAllocator** allocator, std::uint64_t bytes) {
    if (!*allocator) {
        CDX11System* system = GetSystem();
        *allocator = system ? system->m_allocator : nullptr;
    }
    if (!*allocator) return nullptr;
    void* block = (*allocator)->AllocAligned(bytes, 16, kAccessoryBlockInfo);
    if (block) std::memset(block, 0, bytes);
    return block;
}

CShader* FinishShaderBlock(CShader* shader, CShaderAccessoryChain* chain, void* block, const S_SHADER_BLOCK_PLAN& plan,
                           const S_SHADER_FACTORY_ARGS& args, IMemoryAllocator* allocator) {
    auto* base = static_cast<std::uint8_t*>(block);
    // Count, allocator and block must be set before the first step that can fail: Release does
    // nothing at a count of 0, and Destroy frees the block through m_allocator.
    shader->m_refCount = 1;
    shader->m_allocator = allocator;
    shader->SetBlock(block);
    const CShaderConstantTable* table = args.table;
    CShaderConstantSet* extras[8] = {};
    std::uint32_t extraCount = 0;
    if (chain) {
        if (!chain->CreateFromShaderFile(base + plan.accessoryArea, args.file, 0, nullptr)) {
            shader->Release();
            return nullptr;
        }
        // From here the table may include accessory constants, so the storage below uses it
        // instead of args.table.
        table = chain->ReserveConstants(table);
        extraCount = chain->CollectSharedResources(extras, allocator);
    }
    // The shader has four extra set slots, shared by both sources: 3 accessory sets and 2 from the
    // caller are refused. Accessory sets take the first places.
    if (extraCount + args.extraSetCount > 4) {
        shader->Release();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < args.extraSetCount; ++i) extras[extraCount++] = args.extraSets[i];
    S_SHADER_STORAGE storage{};
    storage.constantSet = table ? base + plan.constantSet : nullptr;
    storage.table = table;
    storage.extraSetCount = extraCount;
    // This array lives only until the function returns, so the pointers have to be copied out
    // during InitializeFromFile.
    storage.extraSets = extras;
    auto** arrays = reinterpret_cast<S_SHADER_PROGRAM_RECORD**>(base + plan.programArrays);
    for (std::uint32_t s = 0; s < 6; ++s) {
        // The six arrays lie end to end: with 2 programs in stage 0 and 1 in stage 1, stages 0, 1
        // and 2 start at entries 0, 2 and 3.
        storage.programArrays[s] = arrays;
        if (args.file) arrays += args.file->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
    }
    storage.parameterStorage = base + plan.parameters;
    // Programs are created only after initialization succeeds and only if asked for. Either
    // failure releases the sole reference, so the caller must not touch the shader or its block
    // after a null result.
    if (!shader->InitializeFromFile(args.context, allocator, args.file, storage, args.stateManager) ||
        (args.createPrograms && !shader->CreatePrograms())) {
        shader->Release();
        return nullptr;
    }
    return shader;
}

} // namespace fzgl
