#pragma once
// Shader accessories: named features (a normal map, a rim light, a light list, ...)
// that a library entry lists as accessory records and registered creators build inside
// the shader's own block, chained behind it. The chain extends the shader's constant
// table, hands out shared constant sets, and runs beside the shader's Setup, Begin,
// Apply, End, samplers and resources. A decorated shader drives its chain.
#include "engine/shader/Shader.h"

#include <cstdint>
#include <new>

namespace fzgl {

class CShaderFile;
class CShaderAccessory;

// Accessory record fields (in the library image).
namespace accessory_record {
inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t Hash(const std::uint8_t* record) { return U32(record); }
inline std::uint32_t Flags(const std::uint8_t* record) { return U32(record + 4); }
inline std::uint32_t KeyCount(const std::uint8_t* record) { return U32(record + 8); }
inline const char* Name(const std::uint8_t* record) {
    return reinterpret_cast<const char*>(record + 12 + 8 * static_cast<std::uint64_t>(KeyCount(record)));
}
constexpr std::uint32_t kRequired = 2;
} // namespace accessory_record

class CShaderAccessoryCreator {
public:
    // Registers the creator: sorted by name hash, the latest first among equals.
    explicit CShaderAccessoryCreator(const char* name);
    // Unlinks the creator; nothing when it is not listed.
    virtual ~CShaderAccessoryCreator();
    CShaderAccessoryCreator(const CShaderAccessoryCreator&) = delete;
    CShaderAccessoryCreator& operator=(const CShaderAccessoryCreator&) = delete;

    virtual std::uint32_t GetConstantCount(const std::uint8_t* record) {
        (void)record;
        return 0;
    }
    virtual std::uint32_t GetAccessorySize(const std::uint8_t* record) = 0;
    virtual CShaderAccessory* Construct(void* memory, const std::uint8_t* record) = 0;

    static CShaderAccessoryCreator* First();
    // The creator of the record's kind; null when none is registered.
    static CShaderAccessoryCreator* Find(const std::uint8_t* record);
    // String comparisons the last Find made (tests watch the hash order at work).
    static std::uint32_t LastNameComparisons();

    std::uint32_t m_nameHash = 0;
    const char* m_name = nullptr;
    CShaderAccessoryCreator* m_next = nullptr;
};

class CShaderAccessory {
public:
    CShaderAccessory() = default;
    // Restores the base only: the memory belongs to the shader's block.
    virtual ~CShaderAccessory() = default;
    CShaderAccessory(const CShaderAccessory&) = delete;
    CShaderAccessory& operator=(const CShaderAccessory&) = delete;

    virtual const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) { return chain; }
    virtual CShaderConstantSet* GetSharedResource(IMemoryAllocator* allocator) {
        (void)allocator;
        return nullptr;
    }
    virtual bool Initialize(CShader* shader) {
        (void)shader;
        return true;
    }
    virtual bool OnBegin(CShader* shader) {
        (void)shader;
        return true;
    }
    virtual void OnEnd(CShader* shader) { (void)shader; }
    virtual void Apply(CShader* shader) { (void)shader; }
    virtual std::uint32_t ResolveSamplerSlots(CShader* shader) {
        (void)shader;
        return 0;
    }
    virtual std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, CShader* shader) {
        (void)id, (void)texture, (void)owner, (void)shader;
        return 0;
    }
    virtual bool MatchesRecord(const char* name, std::uint32_t hash);

    CShaderAccessory* m_next = nullptr;
    const std::uint8_t* m_record = nullptr;
};

// Every record's creator: sums of constants and aligned sizes; false (outputs left)
// when a record without a creator is required.
bool IsAccessoryRecordSupported(const CShaderFile* file, std::uint32_t* size, std::uint32_t* count);

// The accessories of one shader, linked in library-record order. Their storage is the
// shader's block, so the chain only ever destroys in place.
class CShaderAccessoryChain {
public:
    // One accessory per record (then per extra record) that has a creator, each at the
    // next 16-byte place of `area`; false when a creator refuses or nothing was built.
    bool CreateFromShaderFile(void* area, const CShaderFile* file, std::uint32_t extraCount,
                              const std::uint8_t* const* extraRecords);
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* table);
    // At most four non-null answers, in chain order.
    std::uint32_t CollectSharedResources(CShaderConstantSet* out[4], IMemoryAllocator* allocator);
    // Set-up and begin stop at the first accessory that fails.
    bool InitializeAll(CShader* shader);
    bool PrepareAll(CShader* shader);
    void ApplyAll(CShader* shader);
    void BindAll(CShader* shader);
    // Every accessory runs; the last one's answer is returned.
    std::uint32_t ResolveSamplersAll(CShader* shader);
    std::uint32_t SetResourceAll(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, CShader* shader);
    CShaderAccessory* Find(const char* name) const;
    void Destroy();

    CShaderAccessory* m_first = nullptr;
};

// A shader class that drives an accessory chain.
template <class TShader>
class CShaderDecorator final : public TShader {
public:
    CShaderAccessoryChain m_chain;

    CShaderDecorator() { this->m_flags &= ~kShaderFlagInApply; }
    ~CShaderDecorator() override { m_chain.Destroy(); }
    CShaderAccessoryChain* GetAccessoryChain() { return &m_chain; }
    bool Setup() override { return TShader::Setup() && m_chain.InitializeAll(this); }
    // The shader's other Begin and End forms (an effect shader's draw-context ones) stay
    // callable beside the chain's.
    using TShader::Begin;
    using TShader::End;
    bool Begin() override { return TShader::Begin() && m_chain.PrepareAll(this); }
    void Apply() override {
        if (this->m_flags & kShaderFlagResolveParameters) this->ResolveParameterSet();
        this->m_flags |= kShaderFlagInApply;
        this->RebuildShaderIfDirty();
        m_chain.ApplyAll(this);
        TShader::Apply();
        this->m_flags &= ~kShaderFlagInApply;
    }
    void End() override {
        m_chain.BindAll(this);
        TShader::End();
    }
    void SetupSamplers(S_SAMPLER_BLOCK* block) override {
        TShader::SetupSamplers(block);
        m_chain.ResolveSamplersAll(this);
    }
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override {
        TShader::SetResource(id, texture, owner);
        m_chain.SetResourceAll(id, texture, owner, this);
    }
    bool SetParameterSet(std::uint32_t index) override {
        const bool set = TShader::SetParameterSet(index);
        if (set && (this->m_flags & kShaderFlagInApply) && (this->m_flags & kShaderFlagResolveAtOnce)) {
            m_chain.ApplyAll(this);
        }
        return set;
    }
    CShaderAccessory* FindAccessory(const char* name) override { return m_chain.Find(name); }
};


// What a factory needs beyond the file: the shader class's constant table (null: none)
// and the caller's own extra sets.
struct S_SHADER_FACTORY_ARGS {
    CDX11SynergisticGraphicsContext* context = nullptr;
    IMemoryAllocator* allocator = nullptr; // null: the system's
    CShaderFile* file = nullptr;
    const CShaderConstantTable* table = nullptr;
    std::uint32_t extraSetCount = 0;
    CShaderConstantSet* const* extraSets = nullptr;
    CShaderStateManager* stateManager = nullptr;
    bool createPrograms = false;
};

// The factory steps for one shader class: the entry's accessories checked, one block for
// the shader, its accessories, constant-set storage, program arrays and parameter blocks,
// the decorated class when the accessories need room, then InitializeFromFile. Null
// when any step fails (the shader is released).
struct S_SHADER_BLOCK_PLAN {
    std::uint64_t accessoryArea, constantSet, programArrays, parameters, total;
    std::uint32_t accessorySize, accessoryConstants;
};
bool PlanShaderBlock(const S_SHADER_FACTORY_ARGS& args, std::uint64_t objectBytes, S_SHADER_BLOCK_PLAN* plan);
CShader* FinishShaderBlock(CShader* shader, CShaderAccessoryChain* chain, void* block, const S_SHADER_BLOCK_PLAN& plan,
                           const S_SHADER_FACTORY_ARGS& args, IMemoryAllocator* allocator);
void* AllocateShaderBlock(IMemoryAllocator** allocator, std::uint64_t bytes);

template <class TShader>
CShader* CreateShaderFromFile(const S_SHADER_FACTORY_ARGS& args) {
    S_SHADER_BLOCK_PLAN plan{};
    const std::uint64_t objectBytes = sizeof(CShaderDecorator<TShader>) > sizeof(TShader) ? sizeof(CShaderDecorator<TShader>)
                                                                                           : sizeof(TShader);
    if (!PlanShaderBlock(args, objectBytes, &plan)) return nullptr;
    IMemoryAllocator* allocator = args.allocator;
    void* block = AllocateShaderBlock(&allocator, plan.total);
    if (!block) return nullptr;
    if (plan.accessorySize) {
        auto* shader = new (block) CShaderDecorator<TShader>();
        return FinishShaderBlock(shader, &shader->m_chain, block, plan, args, allocator);
    }
    auto* shader = new (block) TShader();
    return FinishShaderBlock(shader, nullptr, block, plan, args, allocator);
}

} // namespace fzgl
