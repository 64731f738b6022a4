#pragma once
// The one object through which every shader reaches the graphics context: the global
// constants (transforms, material, lights, eye, 44 miscellaneous globals, light lists),
// the scene context of the current view, the current shader and the program of each
// stage. Every change becomes command words only when something really changed.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CShader;
class CShaderRegisterTable;
class IMemoryAllocator;
struct S_SLOT_USAGE_TABLE;

class CShaderStateManager final : public CSafeResource {
public:
    // The single instance with one more reference, made on first use under the system
    // resource lock; null when it cannot be allocated.
    static CShaderStateManager* Create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator);
    static CShaderStateManager* GetInstance();
    void AddRef();
    // Drops a reference; the last one clears the instance pointer in the same hold of
    // the resource lock and frees the object.
    void Release();
    void Destroy() override;

    void SetSceneContext(S_SCENE_VIEW_BLOCK* scene);
    void SetSceneContextWithOcclusion(S_SCENE_VIEW_BLOCK* scene);
    void SetCurrentShader(CShader* shader);
    void SetLightTypeMode(std::uint32_t mode);
    void SetVertexProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(0, record); }
    void SetPixelProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(1, record); }
    void SetHullProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(2, record); }
    void SetDomainProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(3, record); }
    void SetGeometryProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(4, record); }
    void SetComputeProgram(S_SHADER_PROGRAM_RECORD* record) { SetProgram(5, record); }
    void SetProgram(std::uint32_t stage, S_SHADER_PROGRAM_RECORD* record);
    bool SetRegisterTable(CShaderRegisterTable* table);
    void SetViewParameters(const S_VIEW_RECORD& view);
    void SetExtraDirectionalLights(std::uint32_t count, const S_DIRECTIONAL_LIGHT* lights) { SetExtraLights(0, count, lights); }
    void SetExtraPointLights(std::uint32_t count, const S_POINT_LIGHT* lights) { SetExtraLights(1, count, lights); }
    void SetExtraSpotLights(std::uint32_t count, const S_SPOT_LIGHT* lights) { SetExtraLights(2, count, lights); }
    void SetExtraHemisphereLights(std::uint32_t count, const S_HEMISPHERE_LIGHT* lights) { SetExtraLights(3, count, lights); }
    void SetSkinningMode(std::uint32_t mode);
    void SetSampleModeConstants();
    void ComputeShadowFadePlane();
    void BuildLightConstants(const std::uint32_t limits[4]);
    void BuildTerrainLightConstants(const std::uint32_t limits[4], const Matrix44& local, bool normalize);
    void Commit();
    std::uint32_t GetGlobalRegisterCount(std::uint32_t stage, const CShader* shader) const;
    bool BindGlobalSets(std::uint32_t stage, S_SHADER_PROGRAM_RECORD* record, const CShader* shader) const;
    void SetGlobalConstant(std::uint32_t set, std::uint32_t index, const std::int32_t values[4]);
    // The material colour scale: cDiff and cAmb are rewritten from the stored colours.
    void SetMaterialColor(const Vector4& color);
    // Colour-source word and the four colours of SetMaterialColors.
    void ApplyColorSources(std::uint32_t word, const Vector4 colors[4]);
    // The light set or the light list changed since the last light build.
    bool LightsDirty() const;

    CShaderConstantSet* Set(std::uint32_t set) const { return m_sets[set]; }
    CShader* GetCurrentShader() const { return m_currentShader; }
    S_SCENE_VIEW_BLOCK* GetSceneContext() const { return m_sceneContext; }
    S_SHADER_PROGRAM_RECORD* GetProgram(std::uint32_t stage) const { return m_programs[stage]; }
    Vector4* PaletteRows() { return m_data->palette; }

    // --- fields ---
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CShader* m_currentShader = nullptr;
    S_SHADER_PROGRAM_RECORD* m_programs[6] = {};
    S_SCENE_VIEW_BLOCK* m_sceneContext = nullptr;
    S_SCENE_VIEW_BLOCK* m_lightOcclusionSource = nullptr;
    CShaderConstantSet* m_sets[kStateSetCount] = {};
    CShaderConstantSet* m_shaderSets[5] = {};
    CShaderRegisterTable* m_registerTable = nullptr;
    std::uint32_t m_lightTypeMode = 0;
    std::uint32_t m_shadowSampleMode = 0;
    float m_shadowFadeStart = 0.0f;
    float m_shadowFadeEnd = 0.0f;
    std::uint32_t m_extraLightCounts[4] = {};
    const void* m_extraLights[4] = {};
    std::uint8_t m_fogEnabled = 1;
    std::uint8_t m_scatteringPending = 0;
    std::uint8_t m_scatteringSource = 1;
    std::uint8_t m_stageDirty[6] = {1, 1, 1, 1, 1, 1};
    std::uint32_t m_fogFormula = 0;
    std::uint32_t m_fogKind = 1;
    S_VIEW_RECORD m_view{};
    std::uint8_t m_usedLightCounts[4] = {};
    bool m_lightListChanged = true;
    std::uint32_t m_colorSourceWord = 0xFFFFFFFFu;
    Vector4 m_materialScale{1, 1, 1, 1};
    Vector4 m_storedDiffuse{1, 1, 1, 1};
    Vector4 m_storedAmbient{1, 1, 1, 1};
    S_CAMERA m_defaultCamera{};
    // The slots the current pass reads (ApplySlotUsageTable); null when no pass says.
    const S_SLOT_USAGE_TABLE* m_slotUsage = nullptr;

    // Memory of the constants bound to fixed storage.
    struct S_GLOBAL_DATA {
        Vector4 palette[kPaletteRegisters];
        Matrix44 w2p;
        Matrix44 w2s[4];
        Matrix44 p2s[4];
        Matrix44 l2p;
        Matrix44 l2wt;
        Matrix44 wv;
        Vector4 texIdx[2];
        Vector4 texBlend[21];
        Vector4 scat[4];
        Vector4 wmask[2];
    };
    S_GLOBAL_DATA* m_data = nullptr;

private:
    CShaderStateManager() = default;
    ~CShaderStateManager() override;
    void Construct();
    void RefreshFromSceneContext();
    void SetExtraLights(std::uint32_t type, std::uint32_t count, const void* lights);
    std::uint32_t TotalLights(std::uint32_t type) const;
    void WriteCountConstant(std::uint32_t type);
    void BindSets(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record, bool rebind, bool onlyShaderSets);
    void RunScattering();
    void WriteLightArray(std::uint32_t constant, const Vector4* vectors, std::uint32_t count);
    void BuildLights(const std::uint32_t limits[4], const Matrix44* local, bool normalize);
};

// Constant-array command words of one constant straight into the stream, for every
// stage whose program holds it, cut to the stage's register count.
void WriteConstantArrayDirect(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot,
                              const Vector4* vectors, std::uint32_t count);

} // namespace fzgl
