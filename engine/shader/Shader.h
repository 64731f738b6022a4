#pragma once
// The base class of every shader: one entry of a shader library, its technique and five
// variant selections and parameter set, the programs of each pass bound through the one
// shader-state manager, its own and extra constant sets, and the material inputs of the
// mesh being drawn. Selections and inputs only set flags; Apply does the work once.
//
// A shader made without a library entry can also draw two given programs directly
// (Setup with programs, SetVertexFormat, the palette form of Apply): the debug drawing
// uses it that way.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/BonePalette.h"
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11HLVertexShader;
class CDX11HLPixelShader;
class CShaderFile;
class CShaderStateManager;
class CShaderAccessory;
class MaterialTextureList;
struct MeshMaterialRecord;
struct S_TEXTURE_BINDING;

// m_flags bits.
enum E_SHADER_FLAG : std::uint32_t {
    kShaderFlagShadowMap = 0x2,
    kShaderFlagResolveAtOnce = 0x4,
    kShaderFlagRebindPrograms = 0x8,
    kShaderFlagLookUpPasses = 0x10,
    kShaderFlagResolveParameters = 0x20,
    kShaderFlagBuildStages = 0x40,
    kShaderFlagMaterialChanged = 0x80,
    kShaderFlagMapSamplers = 0x100,
    kShaderFlagUploadStages = 0x200,
    kShaderFlagShadowTextures = 0x400,
    kShaderFlagInApply = 0x800,
    kShaderFlagContextBit = 0x1000,
    kShaderFlag13 = 0x2000,
};

constexpr std::uint32_t kShaderTextureSlots = 16;
constexpr std::uint32_t kMaterialRecordBytes = 200;
constexpr std::uint32_t kSamplerBankEntries = 64;
// A pending texture slot holding this binds nothing.
inline const S_TEXTURE_BINDING* const kNoPendingTexture = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{1});

struct S_SAMPLER_BLOCK_ENTRY {
    std::uint32_t textureSlot; // 16 none
    std::uint32_t samplerSlot; // 8 none
    std::uint32_t materialEntry;
    const char* name;
};

struct S_SAMPLER_BLOCK {
    S_SAMPLER_BLOCK_ENTRY banks[2][kSamplerBankEntries];
    std::uint16_t samplerCount;
    std::uint16_t empty;
};

// Place of a sampler code in a bank; a place past the bank is no slot.
constexpr std::uint32_t SamplerPlace(std::uint32_t code) { return (code >> 7) * 56 + (code & 0x7F); }

// A shader's resolvable binding list: count, then 32-byte entries from byte 8.
struct S_PARAMETER_BINDING {
    std::uint16_t id;
    std::uint16_t reserved[3];
    const char* name;
    std::uint32_t valueCount; // elements, or bytes of a text value
    std::uint32_t reserved2;
    void* values;
};
struct S_PARAMETER_BINDING_LIST {
    std::uint32_t count;
    std::uint32_t reserved;
    S_PARAMETER_BINDING entries[1];
};
static_assert(sizeof(S_PARAMETER_BINDING) == 32);

// Storage InitializeFromFile receives, laid out by the shader factories.
struct S_SHADER_STORAGE {
    void* constantSet;                  // for the constant table, or null
    const CShaderConstantTable* table;  // null: no own constant set
    std::uint32_t extraSetCount;
    CShaderConstantSet* const* extraSets;
    S_SHADER_PROGRAM_RECORD** programArrays[6];
    std::uint8_t* parameterStorage;     // two blocks of the file's parameter size
};

class CShader : public CResource {
public:
    CShader();
    ~CShader() override;

    // --- the virtual operations, in slot order after the resource's ---
    // Runs the destructor and frees the block through m_allocator (a shader not made
    // by a factory only runs the destructor).
    void Destroy() override;
    virtual void ReleasePrograms();
    virtual bool SelectTechniqueByKey(const std::uint32_t key[12]);
    virtual bool SelectVariant1ByKey(std::uint32_t key);
    virtual bool SelectSkinningVariantByKey(const std::uint32_t key[4]);
    virtual bool SelectColorSourceVariantByKey(const std::uint32_t key[2]);
    virtual bool SelectTextureStageVariantByKey(const std::uint32_t key[10]);
    virtual bool SelectVariant5ByKey(const std::int8_t key[3]);
    virtual bool Begin();
    virtual void End();
    virtual std::uint32_t GetPassCount();
    virtual void EndPass();
    virtual bool BeginPass(std::uint32_t pass);
    virtual void ResetPass();
    virtual void Apply();
    virtual bool GetComputeDispatch(std::uint32_t* x, std::uint32_t* y, std::uint32_t* z);
    virtual bool ReservedQuery();
    virtual bool TestFlag13();
    virtual bool IsFurShader();
    virtual CShaderAccessory* FindAccessory(const char* name);
    // Over a parameter record: its name and its choice string (null: the record has none).
    virtual std::uint32_t CountParameterChoices(const char* name, const char* choices);
    virtual std::uint32_t GetParameterChoice(char* buffer, std::uint32_t capacity, const char* name, const char* choices,
                                             std::uint32_t index);
    virtual const char* GetName();
    virtual void ResolveParameterIds(S_PARAMETER_BINDING_LIST* list);
    virtual void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner);
    virtual std::uint32_t TessellationQuery(const void* draw, std::uint32_t* countA, std::uint32_t* countB);
    virtual bool BeginTessellation();
    virtual void EndTessellation();
    virtual bool BeginTessellationPass(std::uint32_t index);
    virtual void EndTessellationPass();
    virtual bool BeginTessellationSubPass(std::uint32_t index);
    virtual void EndTessellationSubPass();
    virtual void DrawTessellationPatch(const void* draw);
    virtual void SetResourceEx(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, std::uint32_t extra);
    virtual bool Setup();
    virtual void SetupSamplers(S_SAMPLER_BLOCK* block);
    virtual void OnParameterSetMiss();
    virtual bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired);
    virtual bool SetTechnique(std::uint32_t index);
    virtual bool SetVariant1(std::uint32_t index);
    virtual bool SetSkinningVariant(std::uint32_t index);
    virtual bool SetColorSourceVariant(std::uint32_t index);
    virtual bool SetTextureStageVariant(std::uint32_t index);
    virtual bool SetVariant5(std::uint32_t index);
    virtual bool SetParameterSet(std::uint32_t index);

    // --- building ---
    bool InitializeFromFile(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator, CShaderFile* file,
                            const S_SHADER_STORAGE& storage, CShaderStateManager* stateManager);
    bool CreatePrograms();
    bool EnsurePassPrograms();
    bool ApplyPass(std::uint32_t pass);
    void SelectPassSamplers(std::uint32_t pass);
    void RebuildShaderIfDirty();
    // Apply's draw inputs: texture-stage tables, sampler mapping, shadow textures, the
    // stage values and the pending textures bound.
    void PrepareDrawInputs();
    bool ResolveParameterSet();
    bool AttachParameterPage(CShaderConstantSet* set);
    CShaderConstantSet* FindParameterPage(const CShaderConstantTable* table) const;
    bool SetConstantByName(const char* name, std::int32_t valueType, std::uint32_t count, const void* values);
    bool SetConstantById(std::uint32_t id, std::int32_t valueType, std::uint32_t count, const void* values,
                         const char* name);
    // The allocator's block the factory made this shader in; Destroy returns it.
    void SetBlock(void* block) { m_block = block; }
    void AddRef() { ++m_refCount; }
    // Drops a reference; the last one destroys the shader.
    void Release() {
        if (m_refCount && --m_refCount == 0) Destroy();
    }

    // --- draw inputs ---
    bool SetMaterial(const MeshMaterialRecord* record, MaterialTextureList* textures, std::uint32_t indexOffset);
    bool SelectTextureStageVariantForMaterial();
    std::uint32_t BuildTextureStageTable();
    std::uint32_t BuildShadowMapStageTable();
    void MapMaterialSamplers();
    // Whether bank A's entry for `code` names an entry of the current material that carries
    // `code` as its code A (the entry index may be left from another material).
    bool MaterialEntryHasCode(std::uint32_t code) const;
    void UploadTextureStageValues();
    void CopyShadowTextures();
    // For the shaders whose libraries name only their own textures (the terrain and the
    // grass): the scene's shadow mapper writes its receiver constants for this shader, and
    // its first map is the answer (null without a scene or a mapper); `second` gets its
    // second map (the sun's second cascade, null when it has none).
    const S_TEXTURE_BINDING* ReceiveSceneShadow(const S_TEXTURE_BINDING** second = nullptr);
    void BuildShaderSamplerNames();
    static void ResetSamplerBlock(S_SAMPLER_BLOCK* block);
    static void SetSamplerEntryA(S_SAMPLER_BLOCK* block, std::uint32_t code, std::int32_t textureSlot,
                                 std::int32_t samplerSlot, const char* name);
    static void SetSamplerEntryB(S_SAMPLER_BLOCK* block, std::uint32_t code, std::int32_t textureSlot,
                                 std::int32_t samplerSlot, const char* name);
    bool SetSkinningMatrixCount(std::uint32_t mode, std::uint32_t boneCount, std::uint32_t flags, std::uint32_t limit);
    bool SetMaterialColors(std::uint32_t sourceWord, const Vector4 colors[4]);
    // Shadow-map count of a technique's shadow mode (word 9).
    static std::uint32_t ShadowMapCount(std::uint32_t mode);

    // --- the direct form (no library entry) ---
    // The programs and the context they record into; the palette goes to the vertex
    // constant `paletteLocation`, the parameter block to `parameterLocation`.
    void Setup(CDX11SynergisticGraphicsContext* context, CDX11HLVertexShader* vertexShader,
               CDX11HLPixelShader* pixelShader, std::uint32_t paletteLocation, std::uint32_t parameterLocation);
    // Bits 0, 4, 8 and 12 of the word take the block's first, second, third and fourth
    // float4; the rest keep their values.
    void SetVertexFormat(std::uint32_t format, const Vector4 block[4]);
    // Records the programs where they are not bound, the palette registers marked
    // dirty since the last apply and the parameter block.
    void Apply(const S_BONE_PALETTE_BLOCK* paletteBlock);
    S_SKINNING_PALETTE& GetSkinningPalette() { return m_palette; }
    std::uint32_t GetVertexFormat() const { return m_vertexFormat; }
    const Vector4* GetParameters() const { return m_parameters; }

    // --- fields ---
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CShaderFile* m_shaderFile = nullptr;
    CShaderStateManager* m_stateManager = nullptr;
    CShaderConstantSet* m_constantSet = nullptr;
    CShaderConstantSet* m_extraConstantSets[4] = {};
    S_SHADER_PROGRAM_RECORD** m_programs[6] = {};
    const S_TEXTURE_BINDING* m_pendingTextures[kShaderTextureSlots] = {};
    const char* m_samplerNames[kShaderTextureSlots] = {};
    S_SAMPLER_BLOCK m_samplerBlock{};
    alignas(8) std::uint8_t m_materialRecord[kMaterialRecordBytes] = {};
    float m_textureStageScale[kShaderTextureSlots] = {};
    std::uint32_t m_textureStageCount = 0;
    std::int64_t m_passSamplerTable = -1; // image offset; -1 none
    MaterialTextureList* m_materialTextures = nullptr;
    std::uint32_t m_featureBits = 0;
    std::uint32_t m_technique[12] = {};
    std::uint32_t m_variant1Key = 0;
    std::uint32_t m_skinningVariant[4] = {};
    std::uint32_t m_colorSourceVariant[2] = {};
    std::uint32_t m_textureStageVariant[10] = {};
    std::uint32_t m_variant5Key = 0;
    std::uint8_t* m_parameterBlock = nullptr;
    std::uint8_t* m_desiredParameters = nullptr;
    std::int32_t m_samplerCounts[4] = {0, -1, 0, 16};
    std::uint32_t m_selection[7] = {}; // technique .. variant 5, parameter set
    std::uint64_t m_passRecords = 0;   // pass record index of pass 0
    std::int32_t m_currentPass = -1;
    std::uint32_t m_flags = 0;

protected:
    // Record of one program with the bindings of every set this shader binds.
    S_SHADER_PROGRAM_RECORD* MakeProgramRecord(std::uint32_t stage, CDX11ShaderConstTable* program);
    bool CreateProgram(std::uint32_t stage, std::uint32_t index);
    bool SelectRecord(std::uint32_t table, std::uint32_t index);
    // The selection by key's answer; the table's setter for another existing record.
    bool SelectFound(std::uint32_t table, std::int32_t index, bool exact);
    void CopyRecord(std::uint32_t table, std::uint32_t index);
    std::uint32_t ParameterSetCount() const;

private:
    void* m_block = nullptr;
    // The direct form's state.
    CDX11SynergisticGraphicsContext* m_directContext = nullptr;
    CDX11HLVertexShader* m_directVertex = nullptr;
    CDX11HLPixelShader* m_directPixel = nullptr;
    std::uint32_t m_parameterLocation = 0;
    std::uint32_t m_vertexFormat = 0;
    Vector4 m_parameters[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    alignas(16) std::uint8_t m_directStorage[ShaderConstantSetBytes(1)] = {};
    CShaderConstantSet* m_directConstants = nullptr;
    S_BONE_PALETTE_BLOCK m_paletteBlock{};
    S_SKINNING_PALETTE m_palette{nullptr, &m_paletteBlock};
};

// The same class under a name of its own.
class CStandardShader : public CShader {
public:
    ~CStandardShader() override = default;
};

} // namespace fzgl
