#pragma once
// Deferred, clustered lighting for material shaders: "GBuffer" marks a shader as a
// G-buffer writer and records the layout its shader type uses in the process-wide
// options table; "ClusterLightList" and "ClusterDecalList" bind the process-wide light
// and decal lists per cluster between a shader's Begin and End and write the cluster
// grid constants.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CDX11Buffer;

// One options entry: 24 bytes, the key first.
struct S_GBUFFER_OPTIONS_ENTRY {
    std::uint32_t shaderType;
    std::uint32_t unused[3];
    std::uint32_t depthInMrt;
    std::uint32_t mrtCount;
};
static_assert(sizeof(S_GBUFFER_OPTIONS_ENTRY) == 24);

// The G-buffer options per shader type. Used entries are the first `count` ones.
class CGBufferAccOptions final : public CResource {
public:
    // The process-wide table outlives the engine's heap: its entries are freed by Clear
    // (ResetGBufferOptions), never at exit.
    ~CGBufferAccOptions() override = default;
    void Destroy() override { Clear(); }
    // False when entries exist already or the allocation fails.
    bool Init(std::uint32_t capacity, IMemoryAllocator* allocator);
    // The new entry, null for a key already present, a full table or key 0 (which marks
    // a free entry: an entry of type 0 would stay free and be handed out again).
    S_GBUFFER_OPTIONS_ENTRY* Add(std::uint32_t shaderType);
    S_GBUFFER_OPTIONS_ENTRY* Find(std::uint32_t shaderType) const;
    S_GBUFFER_OPTIONS_ENTRY* GetByIndex(std::uint32_t index) const { return index < m_count ? m_entries + index : nullptr; }
    void Clear();
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Count() const { return m_count; }

private:
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
    S_GBUFFER_OPTIONS_ENTRY* m_entries = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
};

class CGBufferAccessory final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
    // The inverse-transposed view, and the memory "mITW2V" is bound to.
    Matrix44 m_matrix = IdentityMatrix();
    Matrix44 m_bound = IdentityMatrix();

    static Matrix44 IdentityMatrix() {
        Matrix44 m{};
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
        return m;
    }
};

class CGBufferAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGBufferAccessoryCreator() : CShaderAccessoryCreator("GBuffer") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CGBufferAccessory); }
    // Refused for a negative "ShaderType" or when the options table has no room.
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

enum E_CLUSTER_LIGHT_BUFFER : std::uint32_t {
    kClusterIndices = 0, kClusterPositions, kClusterAttributes, kClusterExAttributes, kClusterSpotAttributes,
    kClusterSpotExAttributes, kClusterLightBufferCount
};
enum E_CLUSTER_DECAL_BUFFER : std::uint32_t {
    kDecalIndices = 0, kDecalPositions, kDecalAttributes, kClusterDecalBufferCount
};

class CClusterLightListAccessory final : public CShaderAccessory {
public:
    ~CClusterLightListAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool OnBegin(CShader* shader) override;
    void OnEnd(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;
    void SetComputeMode(std::uint8_t on) { m_computeMode = on; }

    S_ACCESSORY_CONSTANTS m_constants;
    std::int32_t m_slots[kClusterLightBufferCount] = {-1, -1, -1, -1, -1, -1};
    std::uint32_t m_clusterSize = 0;
    std::uint32_t m_clusterZCount = 0;
    std::uint8_t m_fadeOut = 0;
    std::uint8_t m_computeMode = 0;
    const S_TEXTURE_BINDING* m_texture = nullptr;
    CResource* m_textureOwner = nullptr;

private:
    void Bind(CShader* shader, bool on);
};

class CClusterLightListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CClusterLightListAccessoryCreator() : CShaderAccessoryCreator("ClusterLightList") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 3; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CClusterLightListAccessory); }
    // Refused without a required key, for a cluster size or Z count of 0 and for a slot
    // outside 0-127.
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

class CClusterDecalListAccessory final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool OnBegin(CShader* shader) override;
    void OnEnd(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
    std::int32_t m_slots[kClusterDecalBufferCount] = {-1, -1, -1};
    std::uint32_t m_clusterSize = 0;
    std::uint32_t m_clusterZCount = 0;

private:
    void Bind(CShader* shader, bool on);
};

class CClusterDecalListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CClusterDecalListAccessoryCreator() : CShaderAccessoryCreator("ClusterDecalList") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CClusterDecalListAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterGBufferCreator();
void RegisterClusterLightListCreator();
void RegisterClusterDecalListCreator();

// Process-wide lists; each setter takes a reference on the new buffer and drops the old.
void SetClusterLightBuffer(E_CLUSTER_LIGHT_BUFFER which, CDX11Buffer* buffer);
void SetClusterDecalBuffer(E_CLUSTER_DECAL_BUFFER which, CDX11Buffer* buffer);
void SetClusterDistances(float z1, float z2);
void GetClusterDistances(float* z1, float* z2);
void SetClusterFadeStart(float start);
float GetClusterFadeStart();
void SetDecalClusterDistances(float z1, float z2);
void GetDecalClusterDistances(float* z1, float* z2);
// Empties the options table, then gives it room for `count` entries (none for 0).
bool ResetGBufferOptions(std::uint32_t count);
CGBufferAccOptions* GetGBufferOptions();

// The cluster grid across a viewport and along the view's depth.
struct S_CLUSTER_GRID {
    std::int32_t pitch[2];
    float zParameters[4];
};
S_CLUSTER_GRID ComputeClusterGrid(std::uint32_t width, std::uint32_t height, std::uint32_t clusterSize,
                                  std::uint32_t zCount, float nearDistance, float farDistance, bool reversedDepth,
                                  float z1, float z2);

} // namespace fzgl
