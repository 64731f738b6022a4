/*
 * Drives a shader loaded from a shader file: it picks one record from each variant table plus a
 * parameter set, maps that choice to pass records, and binds the programs those passes name
 * through a state manager. Selections only copy keys and raise flags; the lookup, program creation
 * and sampler mapping wait until RebuildShaderIfDirty, ApplyPass or PrepareDrawInputs finds the
 * flags set. A draw runs Begin, BeginPass, Apply, EndPass and End in that order, with
 * InitializeFromFile before all of them. A second, direct form at the end takes ready-made vertex
 * and pixel shaders and records straight into a context, using neither file nor state manager.
 */
#include "engine/shader/Shader.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

// Writes the bindings of one constant set into the record from index first onward and reports the
// next free index through next, so MakeProgramRecord can chain calls for several sets.
bool FillProgramBindings(S_SHADER_PROGRAM_RECORD* record, std::uint32_t stage, std::uint32_t first,
                         const CShaderConstantSet* set, std::uint32_t* next);

namespace {

constexpr S_ALLOC_INFO kShaderBlockInfo{6, 0, 0};
// Length in 32-bit words of one record in each variant table. The order must match the destination
// array in CopyRecord, and each length must fit the member it fills.
constexpr std::uint32_t kVariantWords[6] = {12, 1, 4, 2, 10, 1};

// Records the program where the context's cache names another.
template <class T>
void ShaderBindProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op, T* program, T*& cached) {
    // A null program is ignored rather than unbound, so whatever the context had before stays
    // bound.
    if (!program || cached == program) return;
    // One word for the operation and two for the 64-bit pointer.
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = op;
    GfxPutPointer(p + 1, program);
    context->Commit(p + 3);
    // Updated only once the command is committed. If Reserve fails, the cache keeps the old
    // program and the next call tries again.
    cached = program;
}

void DropProgramObject(CDX11ShaderConstTable* program) {
    // The replay mirror holds the programs it names on the dispatcher thread.
    if (program) ReleaseRefLocked(program);
}

// Passes the file's creation reference on to the caller, who must store or drop it. Stage numbers
// without a case of their own fall through to compute.
CDX11ShaderConstTable* FileProgram(CShaderFile* file, CDX11GraphicsDevice* device, std::uint32_t stage,
                                   std::uint32_t index) {
    switch (stage) {
    case kShaderStageVertex: return file->CreateVertexProgram(device, index);
    case kShaderStagePixel: return file->CreatePixelProgram(device, index);
    case kShaderStageHull: return file->CreateHullProgram(device, index);
    case kShaderStageDomain: return file->CreateDomainProgram(device, index);
    case kShaderStageGeometry: return file->CreateGeometryProgram(device, index);
    default: return file->CreateComputeProgram(device, index);
    }
}

} // namespace

CShader::CShader() {
    m_flags = (m_flags & ~0x2407u) | 0x3C0u;
    // The marker differs from null on purpose: PrepareDrawInputs skips marked slots but still
    // passes a null entry on to the context.
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    ResetSamplerBlock(&m_samplerBlock);
}

CShader::~CShader() {
    if (m_shaderFile) {
        // Must run while the file is still held, because the number of records in each stage array
        // is read from the file.
        ReleasePrograms();
        m_shaderFile->Release();
        m_shaderFile = nullptr;
    }
    if (m_stateManager && m_constantSet && m_stateManager->GetCurrentShader() == this) {
        m_stateManager->SetCurrentShader(nullptr);
    }
    for (CShaderConstantSet*& set : m_extraConstantSets) {
        if (set) set->Release();
        set = nullptr;
    }
    if (m_materialTextures) m_materialTextures->Release();
    m_materialTextures = nullptr;
    if (m_stateManager) {
        // A state manager can be shared and outlive this shader, so its current-shader pointer is
        // cleared before the reference is given up.
        if (m_stateManager->GetCurrentShader() == this) m_stateManager->SetCurrentShader(nullptr);
        m_stateManager->Release();
    }
    m_stateManager = nullptr;
    if (m_context) ReleaseRefLocked(m_context);
    m_context = nullptr;
}

// Copies the block and allocator first, since the members may not be read once the destructor has
// run. With a null block only the destructor runs and the memory stays with whoever supplied it.
void CShader::Destroy() {
    void* block = m_block;
    IMemoryAllocator* allocator = m_allocator;
    this->~CShader();
    if (block && allocator) allocator->Free(block);
}

// Frees the records and their program references but not the arrays, which came from the storage
// given to InitializeFromFile. Slots are set to null, so calling it twice does no harm.
void CShader::ReleasePrograms() {
    if (!m_shaderFile) return;
    for (std::uint32_t s = 0; s < 6; ++s) {
        S_SHADER_PROGRAM_RECORD** array = m_programs[s];
        if (!array) continue;
        const std::uint32_t n = m_shaderFile->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!array[i]) continue;
            // Unhook the record from the state manager before it is freed, or the manager would go
            // on pointing at released memory.
            if (m_stateManager && m_stateManager->GetProgram(s) == array[i]) m_stateManager->SetProgram(s, nullptr);
            DropProgramObject(array[i]->program);
            m_allocator->Free(array[i]);
            array[i] = nullptr;
        }
    }
}

// ---- selections ---------------------------------------------------------------------

std::uint32_t CShader::ParameterSetCount() const { return m_shaderFile ? m_shaderFile->GetParameterSetCount() : 0; }

// Copies one variant record from the file into the member that mirrors its table. It checks
// neither the file nor the index, so callers must do so first.
void CShader::CopyRecord(std::uint32_t table, std::uint32_t index) {
    // Byte offset of the record. For table 2 with 4 words per record, index 3 starts 4 * 4 * 3 =
    // 48 bytes after the table's start.
    const std::uint32_t at = m_shaderFile->GetVariantTable(static_cast<E_SHADER_VARIANT_TABLE>(table)) + 4 * kVariantWords[table] * index;
    std::uint32_t* into[6] = {m_technique, &m_variant1Key, m_skinningVariant, m_colorSourceVariant, m_textureStageVariant,
                              &m_variant5Key};
    for (std::uint32_t w = 0; w < kVariantWords[table]; ++w) into[table][w] = m_shaderFile->U32(at + 4 * w);
}

// Shared body of the six setters. It stores the index and the key words at once but leaves the
// pass lookup to RebuildShaderIfDirty, so several selections in a row cost a single lookup.
bool CShader::SelectRecord(std::uint32_t table, std::uint32_t index) {
    // An index past the table would read records that are not there: refused, as is
    // any selection without a file.
    if (!m_shaderFile || index >= m_shaderFile->GetVariantCount(static_cast<E_SHADER_VARIANT_TABLE>(table))) return false;
    m_selection[table] = index;
    CopyRecord(table, index);
    // Sampler names are rebuilt right after CopyRecord, so the builder sees the new key words and
    // not those of the previous record.
    if (table == kShaderTechniques || table == kShaderTextureStageVariants) BuildShaderSamplerNames();
    m_flags |= kShaderFlagRebindPrograms | kShaderFlagLookUpPasses;
    return true;
}

bool CShader::SetTechnique(std::uint32_t i) { return SelectRecord(kShaderTechniques, i); }
bool CShader::SetVariant1(std::uint32_t i) { return SelectRecord(kShaderVariant1, i); }
bool CShader::SetSkinningVariant(std::uint32_t i) { return SelectRecord(kShaderSkinningVariants, i); }
bool CShader::SetColorSourceVariant(std::uint32_t i) { return SelectRecord(kShaderColorSourceVariants, i); }
bool CShader::SetTextureStageVariant(std::uint32_t i) { return SelectRecord(kShaderTextureStageVariants, i); }
bool CShader::SetVariant5(std::uint32_t i) { return SelectRecord(kShaderVariant5, i); }

// Applies the result of a key search. The return value says whether the key matched exactly, not
// whether the selection changed: finding the already selected record exactly gives true and raises
// no flags. The sign is tested first because a negative index would turn into a huge unsigned one.
bool CShader::SelectFound(std::uint32_t table, std::int32_t index, bool exact) {
    // The setter only for another record that exists.
    if (index < 0 || static_cast<std::uint32_t>(index) == m_selection[table] ||
        static_cast<std::uint32_t>(index) >= m_shaderFile->GetVariantCount(static_cast<E_SHADER_VARIANT_TABLE>(table))) {
        return exact;
    }
    const std::uint32_t i = static_cast<std::uint32_t>(index);
    switch (table) {
    case kShaderTechniques: SetTechnique(i); break;
    case kShaderVariant1: SetVariant1(i); break;
    case kShaderSkinningVariants: SetSkinningVariant(i); break;
    case kShaderColorSourceVariants: SetColorSourceVariant(i); break;
    case kShaderTextureStageVariants: SetTextureStageVariant(i); break;
    default: SetVariant5(i); break;
    }
    return exact;
}

// The six ByKey methods share this shape. The file is checked here because SelectFound uses it
// without a test of its own; without a file the answer is false and the selection stays.
bool CShader::SelectTechniqueByKey(const std::uint32_t key[12]) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindTechnique(key, &exact);
    return SelectFound(kShaderTechniques, index, exact);
}
bool CShader::SelectVariant1ByKey(std::uint32_t key) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindVariant1(key, &exact);
    return SelectFound(kShaderVariant1, index, exact);
}
bool CShader::SelectSkinningVariantByKey(const std::uint32_t key[4]) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindSkinningVariant(key, &exact);
    return SelectFound(kShaderSkinningVariants, index, exact);
}
bool CShader::SelectColorSourceVariantByKey(const std::uint32_t key[2]) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindColorSourceVariant(key, &exact);
    return SelectFound(kShaderColorSourceVariants, index, exact);
}
bool CShader::SelectTextureStageVariantByKey(const std::uint32_t key[10]) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindTextureStageVariant(key, &exact);
    return SelectFound(kShaderTextureStageVariants, index, exact);
}
bool CShader::SelectVariant5ByKey(const std::int8_t key[3]) {
    if (!m_shaderFile) return false;
    bool exact = false;
    const std::int32_t index = m_shaderFile->FindVariant5(key, &exact);
    return SelectFound(kShaderVariant5, index, exact);
}

// Selects a parameter set by index and overwrites both the current and the desired block with its
// bytes, so any edits waiting in the desired block are lost.
bool CShader::SetParameterSet(std::uint32_t index) {
    if (!m_shaderFile || index >= ParameterSetCount()) return false;
    m_selection[6] = index;
    const std::uint32_t size = m_shaderFile->GetParameterSetSize();
    if (m_parameterBlock && size) {
        std::memcpy(m_parameterBlock, m_shaderFile->GetParameterSet(index), size);
        std::memcpy(m_desiredParameters, m_parameterBlock, size);
    }
    // With both blocks now equal there is nothing left to resolve, so a pending request is
    // withdrawn.
    m_flags &= ~kShaderFlagResolveParameters;
    m_flags |= kShaderFlagRebindPrograms | kShaderFlagLookUpPasses;
    // Shaders with this flag get their pass records and sampler table updated now instead of at
    // the next draw.
    if (m_flags & kShaderFlagResolveAtOnce) RebuildShaderIfDirty();
    return true;
}

// Finds the parameter set that fits the desired block. The current set is tried first, to avoid a
// needless switch, then the file's sets in order, and the first match wins.
bool CShader::ResolveParameterSet() {
    m_flags &= ~kShaderFlagResolveParameters;
    const std::uint32_t count = ParameterSetCount();
    if (m_selection[6] < count && MatchesParameterSet(m_parameterBlock, m_desiredParameters)) return true;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!MatchesParameterSet(m_shaderFile->GetParameterSet(i), m_desiredParameters)) continue;
        if (i != m_selection[6]) SetParameterSet(i);
        return true;
    }
    // Reached when no set matches, and also when the file has none. After the hook has run, the
    // desired block falls back to the current one, so the same failed request is not carried into
    // the next resolve.
    OnParameterSetMiss();
    if (m_parameterBlock && m_desiredParameters && m_shaderFile) {
        std::memcpy(m_desiredParameters, m_parameterBlock, m_shaderFile->GetParameterSetSize());
    }
    return false;
}

// ---- building ---------------------------------------------------------------------

bool CShader::InitializeFromFile(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                                 CShaderFile* file, const S_SHADER_STORAGE& storage, CShaderStateManager* stateManager) {
    // Takes a reference on the context, file, state manager and extra constant sets as it goes. On
    // a failed return these stay in the members, and the destructor releases them.
    if (context) AddRefLocked(context);
    m_context = context;
    m_allocator = allocator;
    m_shaderFile = file;
    if (file) file->AddRef();
    if (stateManager) {
        stateManager->AddRef();
        m_stateManager = stateManager;
    } else {
        // Without a manager from the caller the shader creates its own; the destructor releases
        // either kind in the same way.
        m_stateManager = CShaderStateManager::Create(context, allocator);
    }
    if (!m_stateManager) return false;
    m_constantSet = storage.table && storage.constantSet ? CShaderConstantSet::Attach(storage.constantSet, storage.table) : nullptr;
    if (storage.extraSetCount > 4) return false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_extraConstantSets[i] = i < storage.extraSetCount ? storage.extraSets[i] : nullptr;
        if (m_extraConstantSets[i]) m_extraConstantSets[i]->AddRef();
    }
    // The arrays remain the caller's memory and must have room for as many pointers as the file
    // has programs in that stage.
    for (std::uint32_t s = 0; s < 6; ++s) m_programs[s] = storage.programArrays[s];
    if (file) {
        std::uint32_t type[6] = {};
        for (std::uint32_t s = 0; s < 6; ++s) {
            const std::uint32_t n = file->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
            if (m_programs[s]) {
                for (std::uint32_t i = 0; i < n; ++i) m_programs[s][i] = nullptr;
            } else if (n) {
                return false; // no array for the stage's programs
            }
            static constexpr std::uint32_t kTypeField[6] = {shader_file::kVertexType, shader_file::kPixelType,
                                                            shader_file::kHullType,   shader_file::kDomainType,
                                                            shader_file::kGeometryType, shader_file::kComputeType};
            // Zero stands for a stage without programs, which is why the checks below let zero
            // through for most stages.
            type[s] = n ? file->U32(kTypeField[s]) : 0;
        }
        if (type[0] != 0 && type[0] != 0x41) return false;
        // The pixel type is tested only when hull programs exist; a file without them is accepted
        // whatever its pixel type.
        if (file->GetProgramCount(kShaderStageHull) && (type[1] != 0x10041 || type[2] != 0x20041)) return false;
        if (type[3] != 0 && type[3] != 0x40041) return false;
        if (type[4] != 0 && type[4] != 0x80041) return false;
        if (type[5] != 0 && type[5] != 0x100041) return false;
        // A file must offer at least a vertex or a compute program to be usable.
        if (type[0] == 0 && type[5] == 0) return false;
    }
    for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i) {
        m_pendingTextures[i] = kNoPendingTexture;
        m_samplerNames[i] = nullptr;
    }
    m_featureBits = 0;
    m_parameterBlock = m_desiredParameters = nullptr;
    if (file) {
        for (std::uint32_t t = 0; t < kShaderVariantTableCount; ++t) {
            const std::uint32_t n = file->GetVariantCount(static_cast<E_SHADER_VARIANT_TABLE>(t));
            if (!n) continue;
            CopyRecord(t, 0);
            // Two bits per table: the lower says the table has records, the upper that there is
            // more than one to choose from. Table 2 with three records sets 1 << 4 and 2 << 4,
            // together 0x30. Parameter sets use bits 12 and 13 in the same way.
            m_featureBits |= 1u << (2 * t);
            if (n > 1) m_featureBits |= 2u << (2 * t);
        }
        const std::uint32_t sets = file->GetParameterSetCount();
        const std::uint32_t size = file->GetParameterSetSize();
        if (sets) {
            m_featureBits |= 1u << 12;
            if (sets > 1) m_featureBits |= 2u << 12;
            if (size && storage.parameterStorage) {
                // The storage holds two blocks back to back, current then desired, so it must be
                // at least twice the parameter set size.
                m_parameterBlock = storage.parameterStorage;
                m_desiredParameters = storage.parameterStorage + size;
                std::memcpy(m_parameterBlock, file->GetParameterSet(0), size);
                std::memcpy(m_desiredParameters, m_parameterBlock, size);
            }
        }
        // All seven indices are zero to agree with the first records copied above and with the
        // selections cleared below.
        m_passRecords = file->GetPassRecordIndex(0, 0, 0, 0, 0, 0, 0);
        // Only an entry with pass records has a sampler table.
        m_passSamplerTable = m_passRecords < file->GetPassRecordCount() && file->GetPassCount()
                                 ? static_cast<std::int64_t>(file->GetPassRecord(m_passRecords).samplerTable)
                                 : -1;
        BuildShaderSamplerNames();
    } else {
        m_samplerCounts[1] = -1;
        m_samplerCounts[3] = 16;
    }
    // Raised so that the first ApplyPass creates the programs it needs and looks up the pass
    // records.
    m_flags |= kShaderFlagRebindPrograms | kShaderFlagLookUpPasses;
    for (std::uint32_t& s : m_selection) s = 0;
    m_currentPass = -1;
    std::memset(m_materialRecord, 0, sizeof m_materialRecord);
    m_materialRecord[4] = m_materialRecord[5] = 0xFF; // no sphere-map entry
    m_materialTextures = nullptr;
    // Runs after keys, parameters and names are in place and before the sampler block is filled,
    // so SetupSamplers can build on what it leaves behind.
    if (!Setup()) return false;
    ResetSamplerBlock(&m_samplerBlock);
    SetupSamplers(&m_samplerBlock);
    m_flags |= kShaderFlagMapSamplers;
    return true;
}

// Builds the record that ties a program to its constant registers, in one block with the bindings
// behind the header. On failure it frees the record only; the program reference is still the
// caller's to drop.
S_SHADER_PROGRAM_RECORD* CShader::MakeProgramRecord(std::uint32_t stage, CDX11ShaderConstTable* program) {
    std::uint32_t n = m_stateManager->GetGlobalRegisterCount(stage, this);
    if (m_constantSet) n += m_constantSet->GetStageCount(stage);
    // The total covers global sets, the own set and the extra sets, and the fills below follow the
    // same order. With 3 global, 5 own and 2 extra registers, n is 10 and the write position moves
    // from 3 to 8 to 10.
    for (CShaderConstantSet* set : m_extraConstantSets) n += set ? set->GetStageCount(stage) : 0;
    // Room for one binding is kept even when n is zero.
    const std::uint64_t bytes = sizeof(S_SHADER_PROGRAM_RECORD) + sizeof(S_SHADER_REGISTER_BINDING) * std::max<std::uint32_t>(n, 1);
    auto* record = static_cast<S_SHADER_PROGRAM_RECORD*>(m_allocator->AllocZeroed(bytes, kShaderBlockInfo));
    if (!record) return nullptr;
    record->program = program;
    record->bindingCount = n;
    bool ok = m_stateManager->BindGlobalSets(stage, record, this);
    std::uint32_t at = m_stateManager->GetGlobalRegisterCount(stage, this);
    ok = ok && FillProgramBindings(record, stage, at, m_constantSet, &at);
    for (CShaderConstantSet* set : m_extraConstantSets) ok = ok && FillProgramBindings(record, stage, at, set, &at);
    if (!ok) {
        m_allocator->Free(record);
        return nullptr;
    }
    return record;
}

// Creates one program and stores its record. The slot must be empty, because an older record would
// be overwritten without being freed; both callers test for that. A file must be present.
bool CShader::CreateProgram(std::uint32_t stage, std::uint32_t index) {
    CDX11GraphicsDevice* device = m_context ? m_context->m_device : nullptr;
    CDX11ShaderConstTable* program = FileProgram(m_shaderFile, device, stage, index);
    if (!program) return false;
    // The record takes over the reference the file handed out.
    S_SHADER_PROGRAM_RECORD* record = MakeProgramRecord(stage, program);
    if (!record) {
        DropProgramObject(program);
        return false;
    }
    m_programs[stage][index] = record;
    return true;
}

// Creates all programs up front, where EnsurePassPrograms makes only those the selected passes
// name. It carries on after a failure so that as many slots as possible are filled.
bool CShader::CreatePrograms() {
    if (!m_shaderFile) return true;
    bool ok = true;
    for (std::uint32_t s = 0; s < 6; ++s) {
        const std::uint32_t n = m_shaderFile->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
        for (std::uint32_t i = 0; i < n; ++i) {
            if (m_programs[s][i]) continue;
            if (!CreateProgram(s, i)) ok = false;
        }
    }
    // The bytecode is given up only when every program exists; after a partial failure it is kept
    // so a later call can make the missing ones.
    if (ok) m_shaderFile->ReleaseBytecode();
    return ok;
}

bool CShader::EnsurePassPrograms() {
    m_flags &= ~kShaderFlagRebindPrograms;
    // Must come before the loop, since it may move m_passRecords to the entry for the latest
    // selection.
    RebuildShaderIfDirty();
    if (!m_shaderFile) return true;
    const std::uint32_t passes = m_shaderFile->GetPassCount();
    const std::uint64_t records = m_shaderFile->GetPassRecordCount();
    for (std::uint32_t p = 0; p < passes && m_passRecords + p < records; ++p) {
        const S_SHADER_PASS_RECORD pass = m_shaderFile->GetPassRecord(m_passRecords + p);
        for (std::uint32_t s = 0; s < 6; ++s) {
            const std::int32_t i = pass.program[s];
            // A negative index means the pass does not use that stage.
            if (i < 0 || static_cast<std::uint32_t>(i) >= m_shaderFile->GetProgramCount(static_cast<E_SHADER_STAGE>(s))) continue;
            if (m_programs[s][i]) continue;
            if (!CreateProgram(s, static_cast<std::uint32_t>(i))) return false;
        }
    }
    return true;
}

bool CShader::ApplyPass(std::uint32_t n) {
    // Programs are created here on first use after a selection change, which also brings
    // m_passRecords up to date before it is read below.
    if ((m_flags & kShaderFlagRebindPrograms) && !EnsurePassPrograms()) return false;
    if (!m_shaderFile) return true;
    // Fur and occlusion pick passes by number: one past the entry's passes is refused.
    if (n >= m_shaderFile->GetPassCount() || m_passRecords + n >= m_shaderFile->GetPassRecordCount()) return false;
    const S_SHADER_PASS_RECORD pass = m_shaderFile->GetPassRecord(m_passRecords + n);
    // Stages the pass does not name stay null and are still sent to the state manager, so a hull
    // or geometry program from an earlier pass does not linger.
    S_SHADER_PROGRAM_RECORD* programs[6] = {};
    for (std::uint32_t s = 0; s < 6; ++s) {
        const std::int32_t i = pass.program[s];
        if (i >= 0 && static_cast<std::uint32_t>(i) < m_shaderFile->GetProgramCount(static_cast<E_SHADER_STAGE>(s))) {
            programs[s] = m_programs[s][i];
        }
    }
    static constexpr std::uint32_t kOrder[6] = {kShaderStageVertex, kShaderStageHull, kShaderStageDomain,
                                                kShaderStageGeometry, kShaderStageCompute, kShaderStagePixel};
    for (std::uint32_t s : kOrder) m_stateManager->SetProgram(s, programs[s]);
    return true;
}

// Switches the sampler setup to the table of pass n. An index out of range leaves the present
// setup alone.
void CShader::SelectPassSamplers(std::uint32_t n) {
    if (!m_shaderFile) return;
    if (n >= m_shaderFile->GetPassCount() || m_passRecords + n >= m_shaderFile->GetPassRecordCount()) return;
    const std::int64_t table = m_shaderFile->GetPassRecord(m_passRecords + n).samplerTable;
    // Passes that share a table skip the rebuild, so stepping between them costs only this
    // comparison.
    if (table == m_passSamplerTable) return;
    // The table has to be stored before the names are built, and the names come before
    // SetupSamplers, which fills a freshly reset block. The flag then makes PrepareDrawInputs map
    // the material's samplers again.
    m_passSamplerTable = table;
    BuildShaderSamplerNames();
    ResetSamplerBlock(&m_samplerBlock);
    SetupSamplers(&m_samplerBlock);
    m_flags |= kShaderFlagMapSamplers;
}

void CShader::RebuildShaderIfDirty() {
    if (!(m_flags & kShaderFlagLookUpPasses)) return;
    if (m_shaderFile) {
        // The seven selections together pick one entry, and its passes follow one another from
        // this index.
        m_passRecords = m_shaderFile->GetPassRecordIndex(m_selection[0], m_selection[1], m_selection[2], m_selection[3],
                                                         m_selection[4], m_selection[5], m_selection[6]);
        // Outside a pass m_currentPass is -1, which is taken as pass 0 here.
        SelectPassSamplers(static_cast<std::uint32_t>(std::max(m_currentPass, 0)));
    }
    m_flags &= ~kShaderFlagLookUpPasses;
}

// ---- drawing ------------------------------------------------------------------------

bool CShader::Begin() {
    CShaderStateManager* state = m_stateManager;
    // The manager must know the shader before the shadow, fog and program steps below, which work
    // through it.
    state->SetCurrentShader(this);
    state->SetLightTypeMode(m_technique[5]);
    S_SCENE_VIEW_BLOCK* scene = state->GetSceneContext();
    if (m_technique[8] != 0 && scene && scene->m_shadowMapper) {
        scene->m_shadowMapper->ApplyToReceiver(this);
        // Makes PrepareDrawInputs call CopyShadowTextures before the draw.
        m_flags |= kShaderFlagShadowTextures;
    }
    // The manager remembers the fog settings of the previous shader. Only when they differ are
    // they replaced and the stored view set again, so that view data is brought in line with the
    // new fog.
    if (state->m_fogFormula != m_technique[6] || state->m_fogKind != m_technique[7]) {
        state->m_fogFormula = m_technique[6];
        state->m_fogKind = m_technique[7];
        state->SetViewParameters(state->m_view);
    }
    if (!ApplyPass(0)) {
        state->m_shaderSets[0] = nullptr;
        return false;
    }
    return true;
}

std::uint32_t CShader::GetPassCount() {
    // A waiting parameter change is resolved before the caller starts its pass loop. The count
    // comes from the file as a whole and does not depend on the selection.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    return m_shaderFile ? m_shaderFile->GetPassCount() : 0;
}

bool CShader::BeginPass(std::uint32_t n) {
    // Samplers are chosen before the programs are bound. m_currentPass changes only after
    // ApplyPass succeeds, so a refused pass number leaves the old one in force.
    SelectPassSamplers(n);
    if (!ApplyPass(n)) return false;
    m_currentPass = static_cast<std::int32_t>(n);
    CDX11SynergisticGraphicsContext* context = m_context;
    if (!context) return true;
    const bool compute = m_stateManager->GetProgram(kShaderStageCompute) != nullptr;
    // The one-word command is recorded only when the mode changes between compute and drawing. The
    // context's copy changes only if the word could be written, so a failed Reserve is tried again
    // at the next pass.
    if (compute != (context->m_passFlag != 0)) {
        if (std::uint32_t* p = context->Reserve(1)) {
            p[0] = compute ? kGfxSetPassFlag : kGfxClearPassFlag;
            context->Commit(p + 1);
            context->m_passFlag = compute ? 1 : 0;
        }
    }
    return true;
}

// From here on Apply and RebuildShaderIfDirty fall back to pass 0.
void CShader::ResetPass() { m_currentPass = -1; }

void CShader::EndPass() {
    CDX11SynergisticGraphicsContext* context = m_context;
    // Nothing to undo unless a compute pass set the flag.
    if (!context || !context->m_passFlag) return;
    if (std::uint32_t* p = context->Reserve(1)) {
        p[0] = kGfxClearPassFlag;
        context->Commit(p + 1);
        context->m_passFlag = 0;
    }
}

void CShader::End() {
    if (m_materialTextures) m_materialTextures->Release();
    m_materialTextures = nullptr;
    // Forces the stage table and the sampler mapping to be worked out again for the next use,
    // since material and textures may differ by then.
    m_flags |= kShaderFlagBuildStages | kShaderFlagMaterialChanged | kShaderFlagMapSamplers;
    CShaderStateManager* state = m_stateManager;
    // Vertex and pixel programs are set again to their present values, while the other four stages
    // are emptied so that they do not affect later draws.
    state->SetVertexProgram(state->GetProgram(kShaderStageVertex));
    state->SetHullProgram(nullptr);
    state->SetDomainProgram(nullptr);
    state->SetGeometryProgram(nullptr);
    state->SetComputeProgram(nullptr);
    state->SetPixelProgram(state->GetProgram(kShaderStagePixel));
}

void CShader::Apply() {
    // The order matters: resolving parameters can raise the rebind and lookup flags, which the
    // steps below act on. Constants are committed last, once programs and lights are settled.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    PrepareDrawInputs();
    if (m_flags & kShaderFlagRebindPrograms) ApplyPass(static_cast<std::uint32_t>(std::max(m_currentPass, 0)));
    CShaderStateManager* state = m_stateManager;
    if (state->LightsDirty()) state->BuildLightConstants(m_technique + 1);
    state->Commit();
}

void CShader::PrepareDrawInputs() {
    if (m_flags & kShaderFlagBuildStages) {
        // The stage table has two builders, one for shadow map rendering and one for normal
        // drawing. A rebuilt table always needs uploading, so one flag is exchanged for the other.
        m_textureStageCount = (m_flags & kShaderFlagShadowMap) ? BuildShadowMapStageTable() : BuildTextureStageTable();
        m_flags = (m_flags & ~kShaderFlagBuildStages) | kShaderFlagUploadStages;
    }
    // Comes before the sampler test because a changed sampler table raises the flag tested next.
    RebuildShaderIfDirty();
    if (m_flags & kShaderFlagMapSamplers) MapMaterialSamplers();
    if (m_flags & kShaderFlagShadowTextures) CopyShadowTextures();
    if (m_flags & kShaderFlagUploadStages) UploadTextureStageValues();
    if (m_context) {
        for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i) {
            // Entries are not reset here, so each draw offers them to the context again and relies
            // on its cache to drop repeats.
            if (m_pendingTextures[i] != kNoPendingTexture) m_context->BindTextureCached(kGfxPixelStage, i, m_pendingTextures[i]);
        }
    }
}

// ---- plain answers ------------------------------------------------------------------

bool CShader::GetComputeDispatch(std::uint32_t*, std::uint32_t*, std::uint32_t*) { return false; }
bool CShader::ReservedQuery() { return false; }
bool CShader::TestFlag13() { return (m_flags & kShaderFlag13) != 0; }
bool CShader::IsFurShader() { return false; }
CShaderAccessory* CShader::FindAccessory(const char*) { return nullptr; }

// Counts the entries of a semicolon-separated list. A trailing semicolon does not open another
// entry: "a;b;" starts at 1, gains 2 and loses 1, giving 2. A null list has none.
std::uint32_t CShader::CountParameterChoices(const char*, const char* choices) {
    if (!choices) return 0;
    std::uint32_t n = 1;
    std::size_t length = 0;
    for (; choices[length]; ++length) n += choices[length] == ';';
    if (length && choices[length - 1] == ';') --n;
    return n;
}

// Copies the entry at index and returns its length without the terminator. In "red;green" index 1
// returns 5 and needs a capacity of at least 6; if the buffer is too small it is left empty, but
// the length is still returned so the caller can size another.
std::uint32_t CShader::GetParameterChoice(char* buffer, std::uint32_t capacity, const char*, const char* choices,
                                          std::uint32_t index) {
    if (buffer && capacity) buffer[0] = 0;
    if (!choices) return 0;
    const char* start = choices;
    for (std::uint32_t k = 0; k < index; ++k) {
        const char* semicolon = std::strchr(start, ';');
        if (!semicolon) return 0;
        start = semicolon + 1;
    }
    const char* end = std::strchr(start, ';');
    const std::uint32_t length = static_cast<std::uint32_t>(end ? end - start : std::strlen(start));
    // Past a trailing semicolon there is no further entry.
    if (!end && length == 0 && index > 0) return 0;
    if (buffer && length < capacity) {
        std::memcpy(buffer, start, length);
        buffer[length] = 0;
    }
    return length;
}

const char* CShader::GetName() { return m_shaderFile ? m_shaderFile->GetName() : ""; }

// Rewrites each id in the list so that it leads to the set holding the parameter. The own set has
// priority over the extra ones, and without an own set the list is left untouched.
void CShader::ResolveParameterIds(S_PARAMETER_BINDING_LIST* list) {
    if (!m_constantSet || !list) return;
    for (std::uint32_t k = 0; k < list->count; ++k) {
        S_PARAMETER_BINDING& e = list->entries[k];
        const std::int32_t own = FindShaderParameterByName(m_constantSet, e.id, e.name);
        if (own >= 0) {
            e.id = static_cast<std::uint16_t>(CShaderConstantTable::FindId(m_constantSet->m_table, e.name) & 0x3FFF);
            continue;
        }
        // Stays in place when no set knows the name.
        e.id = 0xFFFF;
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            CShaderConstantSet* set = m_extraConstantSets[slot];
            if (!set) continue;
            const std::int32_t index = FindShaderParameterByName(set, -1, e.name);
            if (index < 0) continue;
            // The slot number plus one goes above bit 13 and the index into the low 14 bits: index
            // 5 in slot 1 becomes (2 << 14) | 5 = 0x8005. SetConstantById reads this form back.
            e.id = static_cast<std::uint16_t>(((slot + 1) << 14) | (static_cast<std::uint32_t>(index) & 0x3FFF));
            break;
        }
    }
}

void CShader::SetResource(std::uint32_t, const S_TEXTURE_BINDING*, CResource*) {}
// Forwards to SetResource and drops the last argument.
void CShader::SetResourceEx(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, std::uint32_t) {
    SetResource(id, texture, owner);
}
// The outputs are zeroed so a caller that ignores the return value still reads defined numbers.
std::uint32_t CShader::TessellationQuery(const void*, std::uint32_t* a, std::uint32_t* b) {
    if (a) *a = 0;
    if (b) *b = 0;
    return 0;
}
bool CShader::BeginTessellation() { return false; }
void CShader::EndTessellation() {}
bool CShader::BeginTessellationPass(std::uint32_t) { return false; }
void CShader::EndTessellationPass() {}
bool CShader::BeginTessellationSubPass(std::uint32_t) { return false; }
void CShader::EndTessellationSubPass() {}
void CShader::DrawTessellationPatch(const void*) {}
bool CShader::Setup() { return true; }
void CShader::OnParameterSetMiss() {}
// Accepts any pair, so with this version ResolveParameterSet keeps a valid current selection and
// does not search.
bool CShader::MatchesParameterSet(const std::uint8_t*, const std::uint8_t*) { return true; }

// ---- constant sets ------------------------------------------------------------------

bool CShader::AttachParameterPage(CShaderConstantSet* set) {
    // Takes the first free slot and a reference that the destructor releases. With all four slots
    // taken it returns false and the set is not held.
    for (CShaderConstantSet*& slot : m_extraConstantSets) {
        if (slot) continue;
        slot = set;
        if (set) set->AddRef();
        return true;
    }
    return false;
}

// Follows each set's chain of base tables, so a set is also found through a table its own one
// extends. No reference is added for the caller.
CShaderConstantSet* CShader::FindParameterPage(const CShaderConstantTable* table) const {
    for (CShaderConstantSet* set : m_extraConstantSets) {
        if (!set) continue;
        for (const CShaderConstantTable* node = set->m_table; node; node = node->base) {
            if (node == table) return set;
        }
    }
    return nullptr;
}

namespace {
void ShaderWriteByName(CShaderConstantSet* set, std::uint32_t index, std::int32_t type, std::uint32_t count,
                       const void* values) {
    // A descriptor with a count of zero is a single value, and the caller's count is then ignored.
    if (set->GetDescriptor(index)->count) {
        set->SetArray(index, type, 0, count, values);
    } else {
        set->SetValue(index, type, values);
    }
}
} // namespace

// Searches the own set first and then the extra slots in order, and writes only to the first set
// that knows the name. True means the name was found.
bool CShader::SetConstantByName(const char* name, std::int32_t valueType, std::uint32_t count, const void* values) {
    CShaderConstantSet* sets[5] = {m_constantSet, m_extraConstantSets[0], m_extraConstantSets[1], m_extraConstantSets[2],
                                   m_extraConstantSets[3]};
    for (CShaderConstantSet* set : sets) {
        if (!set) continue;
        const std::int32_t index = FindShaderParameterByName(set, -1, name);
        if (index < 0) continue;
        ShaderWriteByName(set, static_cast<std::uint32_t>(index), valueType, count, values);
        return true;
    }
    return false;
}

bool CShader::SetConstantById(std::uint32_t id, std::int32_t valueType, std::uint32_t count, const void* values,
                              const char* name) {
    // Undoes the coding of ResolveParameterIds. For id 0x8005 the code is 2 and the search starts
    // at slot 1, then wraps through 2, 3 and 0, so a set that moved to another slot is still found
    // by name. The own set is not searched here.
    const std::uint32_t code = (id >> 14) & 3u;
    const std::uint32_t start = code >= 1 ? code - 1 : 0;
    for (std::uint32_t k = 0; k < 4; ++k) {
        CShaderConstantSet* set = m_extraConstantSets[(start + k) % 4];
        if (!set) continue;
        const std::int32_t index = FindShaderParameterByName(set, static_cast<std::int32_t>(id & 0x3FFF), name);
        if (index < 0) continue;
        ShaderWriteByName(set, static_cast<std::uint32_t>(index), valueType, count, values);
        return true;
    }
    return false;
}

// ---- the direct form ----------------------------------------------------------------

void CShader::Setup(CDX11SynergisticGraphicsContext* context, CDX11HLVertexShader* vertexShader,
                    CDX11HLPixelShader* pixelShader, std::uint32_t paletteLocation, std::uint32_t parameterLocation) {
    // The table describes a single array of four-float vectors, 16 bytes each, for the bone
    // palette. It is static because the attached set refers to it after this call returns.
    static constexpr S_SHADER_CONSTANT_DESC kPalette[1] = {{"vBones", 1, kShaderFloat4, kBonePaletteBytes / 16, 0}};
    static constexpr CShaderConstantTable kPaletteTable{nullptr, 0, 1, kPalette};
    m_directVertex = vertexShader;
    m_directPixel = pixelShader;
    m_parameterLocation = parameterLocation;
    m_directConstants = CShaderConstantSet::Attach(m_directStorage, &kPaletteTable);
    // The vertex program holds the palette at its location; a location that names no
    // count holds all of it.
    S_SHADER_CONSTANT_SLOT* slot = m_directConstants->Slot(0);
    slot->code[0] = paletteLocation;
    const std::uint32_t count = ConstantHandleCount(paletteLocation);
    slot->registerCount[0] = static_cast<std::uint16_t>(count ? count : kBonePaletteBytes / 16);
    // Only slot 0 exists, so only bit 0 is marked as used; Apply masks the dirty bits with it.
    m_directConstants->m_usedMask = 1;
    m_palette.constants = m_directConstants;
    // The direct form records into the context without holding it.
    m_block = nullptr;
    // No reference is taken, so the caller must keep the context alive for as long as Apply may
    // run.
    m_directContext = context;
}

void CShader::SetVertexFormat(std::uint32_t format, const Vector4 block[4]) {
    m_vertexFormat = format;
    for (int i = 0; i < 4; ++i) {
        // Bits 0, 4, 8 and 12 each select one vector. Format 0x0101 copies block[0] and block[2],
        // while parameters 1 and 3 keep their earlier values.
        if (format & (1u << (4 * i))) m_parameters[i] = block[i];
    }
}

// Records the direct form's state: both programs if they changed, the dirty palette constants,
// then the parameters. The palette argument is not read; the bones come from the attached constant
// set.
void CShader::Apply(const S_BONE_PALETTE_BLOCK*) {
    CDX11SynergisticGraphicsContext* context = m_directContext;
    if (!context) return;
    ShaderBindProgram(context, kGfxSetVertexShader, m_directVertex, context->m_vertexShader);
    ShaderBindProgram(context, kGfxSetPixelShader, m_directPixel, context->m_pixelShader);
    if (m_directConstants) {
        CommitFull(m_directConstants, context, m_directConstants->m_dirtyMask & m_directConstants->m_usedMask);
        // Cleared after the commit so an unchanged palette is not sent again by the next call.
        m_directConstants->m_dirtyMask = 0;
    }
    // One header word, one location word and 16 floats for the four vectors make 18. The
    // parameters have no dirty test and are sent on each call.
    if (std::uint32_t* p = context->Reserve(18)) {
        p[0] = GfxWord(kGfxSetVsConstants, 16);
        p[1] = m_parameterLocation;
        std::memcpy(p + 2, m_parameters, sizeof m_parameters);
        context->Commit(p + 18);
    }
}

} // namespace fzgl
