/*
 * Splits material lighting into shareable parameter objects, which game code creates and edits,
 * and per-shader accessories, which carry the constant positions. The glossiness and rim
 * accessories hold a reference on their parameter, while the occlusion accessory works from its
 * flags alone. For each accessory a creator reports the constant count and object size for a
 * record and builds the object in memory it is given. That count must agree with what
 * ReserveConstants links, and linking must come before Initialize or Apply, which find their
 * constants through m_constants.
 */
#pragma once
// Material-lighting constants any shader can carry: "GlossinessFader" fades glossiness
// over a distance range ("vGfPrm"), "IndexedRim" selects one of 64 rim entries whose
// tables one shared constant set holds ("rmIndex"), and "AmbientOcc" adds an occlusion
// scale and/or a diffuse occlusion pair chosen by the record.
#include "engine/core/Resource.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

// A fade range with the vector derived from it. Change it through SetRange: writing m_start or
// m_end directly leaves m_fader, the part Apply sends to the shader, out of date.
class CGlossinessFaderParameter final : public CResource {
public:
    // One reference; null when the allocation fails.
    static CGlossinessFaderParameter* Create(IMemoryAllocator* allocator);
    bool Initialize(IMemoryAllocator* allocator);
    void Destroy() override;
    // Keeps 0 <= start <= end and 0 <= strength <= 1, and the fader vector in step.
    void SetRange(float start, float end, float strength);

    IMemoryAllocator* m_allocator = nullptr;
    float m_start = 0.0f;
    float m_end = 0.0f;
    float m_strength = 1.0f;
    // x is 1 / (end - start), y is -start / (end - start), z is the strength and w is 0.
    float m_fader[4] = {0.0f, -0.0f, 1.0f, 0.0f};
};

// Four tables for the rim entries, together with the constant set that exposes them. Edit through
// the setters, because a direct write to an array does not mark the set dirty.
class CIndexedRimLightingParameter final : public CResource {
public:
    // The table descriptions in the source file repeat this size as the literals 64 and 128, so
    // they must change together with it.
    static constexpr std::uint32_t kEntries = 64;
    // These values index both the constant table and the set's slots, so their order must stay
    // that of kRimTableNames.
    enum : std::uint32_t { kRimColors = 0, kRimExt, kEmissionPairs, kReflectionPairs };

    // One reference with its own constant set; null when either allocation fails.
    static CIndexedRimLightingParameter* Create(IMemoryAllocator* allocator);
    bool Initialize(IMemoryAllocator* allocator);
    ~CIndexedRimLightingParameter() override;
    void Destroy() override;

    // Entries past 63 are refused (false); an unchanged value changes nothing.
    bool SetRimColor(std::uint32_t entry, const float color[4]);
    // X, Y and Z are words 0 to 2 of the entry. The fourth word has no setter and keeps the 0 that
    // Initialize gives it.
    bool SetRimExtX(std::uint32_t entry, std::uint32_t value) { return SetRimExt(entry, 0, value); }
    bool SetRimExtY(std::uint32_t entry, std::uint32_t value) { return SetRimExt(entry, 1, value); }
    bool SetRimExtZ(std::uint32_t entry, std::uint32_t value) { return SetRimExt(entry, 2, value); }
    // The eight floats fill two neighbouring vectors, 2 * entry and 2 * entry + 1.
    bool SetEmissionPair(std::uint32_t entry, const float values[8]);
    bool SetReflectionPair(std::uint32_t entry, const float values[8]);

    IMemoryAllocator* m_allocator = nullptr;
    CShaderConstantSet* m_set = nullptr;
    // The four arrays have no initialisers, so their contents are undefined until Initialize fills
    // them. Each row is one float4 element of its constant.
    alignas(16) float m_rimColors[kEntries][4];
    alignas(16) std::uint32_t m_rimExt[kEntries][4];
    alignas(16) float m_emission[2 * kEntries][4];
    alignas(16) float m_reflection[2 * kEntries][4];

private:
    bool SetRimExt(std::uint32_t entry, std::uint32_t word, std::uint32_t value);
    bool Store(std::uint32_t constant, void* at, const void* value, std::uint32_t bytes, std::uint32_t firstElement,
               std::uint32_t elements);
};

// Sends one fader vector to its shader. An own parameter wins over the default, and the default is
// looked up in each Apply, so shaders without their own parameter follow when it is replaced.
class CGlossinessFaderAccessory final : public CShaderAccessory {
public:
    ~CGlossinessFaderAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    void Apply(CShader* shader) override;

    static void SetDefaultParameter(CGlossinessFaderParameter* parameter);
    static CGlossinessFaderParameter* GetDefaultParameter();
    void SetParameter(CGlossinessFaderParameter* parameter);
    // Returns the own parameter only, so it is null while the shader runs on the default. No
    // reference is added for the caller.
    CGlossinessFaderParameter* GetParameter() const { return m_parameter; }
    // False (null) when the shader carries no "GlossinessFader".
    static bool SetShaderParameter(CShader* shader, CGlossinessFaderParameter* parameter);
    static CGlossinessFaderParameter* GetShaderParameter(CShader* shader);

    S_ACCESSORY_CONSTANTS m_constants;
    CGlossinessFaderParameter* m_parameter = nullptr;
};

// Takes its parameter at construction, unlike the glossiness accessory: a new default reaches only
// accessories built after it was set.
class CIndexedRimLightingAccessory final : public CShaderAccessory {
public:
    explicit CIndexedRimLightingAccessory(CIndexedRimLightingParameter* parameter);
    ~CIndexedRimLightingAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    // The rim parameter's set; none without a parameter (a shader then shares no null set).
    CShaderConstantSet* GetSharedResource(IMemoryAllocator* allocator) override;
    bool Initialize(CShader* shader) override;

    static void SetDefaultParameter(CIndexedRimLightingParameter* parameter);
    static CIndexedRimLightingParameter* GetDefaultParameter();

    S_ACCESSORY_CONSTANTS m_constants;
    CIndexedRimLightingParameter* m_parameter = nullptr;
};

// The flags given at construction fix the layout: one flag uses one constant, both use two with
// the scale first, and none uses no constant at all.
class CAmbientOcclusionAccessory final : public CShaderAccessory {
public:
    static constexpr std::uint16_t kScale = 1, kDiffuse = 2;
    CAmbientOcclusionAccessory(std::uint16_t pack, std::uint16_t flags) : m_pack(pack), m_flags(flags) {}
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;

    static std::uint16_t FlagsOfRecord(const std::uint8_t* record);
    static std::uint32_t ConstantCount(std::uint16_t flags) { return (flags & kScale ? 1u : 0u) + (flags & kDiffuse ? 1u : 0u); }

    S_ACCESSORY_CONSTANTS m_constants;
    std::uint16_t m_pack = 5;
    std::uint16_t m_flags = 0;
};

class CGlossinessFaderAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGlossinessFaderAccessoryCreator() : CShaderAccessoryCreator("GlossinessFader") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 1; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CGlossinessFaderAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

class CIndexedRimLightingAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CIndexedRimLightingAccessoryCreator() : CShaderAccessoryCreator("IndexedRim") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 1; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CIndexedRimLightingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

class CAmbientOcclusionAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CAmbientOcclusionAccessoryCreator() : CShaderAccessoryCreator("AmbientOcc") {}
    std::uint32_t GetConstantCount(const std::uint8_t* record) override {
        // Uses the same FlagsOfRecord as Construct, so the count reported for a record equals the
        // number linked later.
        return CAmbientOcclusionAccessory::ConstantCount(CAmbientOcclusionAccessory::FlagsOfRecord(record));
    }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CAmbientOcclusionAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterGlossinessFaderCreator();
void RegisterIndexedRimCreator();
void RegisterAmbientOcclusionCreator();

} // namespace fzgl
