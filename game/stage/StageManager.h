#pragma once
// The stage as the actors read it so far: whether it is ready, the terrain of the
// field (a flat plane or a small height grid), the stage's area data (the 256 x 256
// grid of 250-unit cells with heights, kinds and links and the bit layers,
// game/battle/ai/navigation/StageAreaGrids.h) and the shown state of the
// stage models. While it exists it answers the actor layer's stage queries and its
// area data is the one the battle and its AI read.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActionStage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fzgl {
class CModelData;
class CBlendMapTerrain;
class CCamera;
class CDX11CriticalSection;
class CDX11TexContext;
class CExclusiveSafeMemoryAllocator;
class CTerrainDisplayList;
class CTerrainShaderBase;
} // namespace fzgl
class CStageGrass;
struct StageAreaGrids;
struct StageShaderSlot;

class CStageManager final : public IActionStage {
public:
    static constexpr float kFieldSize = 64000.0f;
    static constexpr float kMaxHeight = 30000.0f;
    static constexpr std::uint32_t kAreaCells = 256;
    static constexpr float kAreaCellSize = 250.0f;
    static constexpr std::uint32_t kMaxStageModels = 64;
    static constexpr std::uint8_t kAreaKindOutside = 14;

    CStageManager();
    ~CStageManager() override;
    CStageManager(const CStageManager&) = delete;
    CStageManager& operator=(const CStageManager&) = delete;
    static CStageManager* GetInstance();

    static constexpr std::uint32_t kViews = 2;

    void SetReady(bool ready) { m_ready = ready; }
    // The stage step's gimmick part: each gimmick takes up the state it was asked for.
    void UpdateGimmicks(float dt);
    bool IsReady() const { return m_ready; }
    void SetPlane(float height);
    // countX x countZ heights, row by row along x, cellSize apart from the origin.
    // False (and nothing kept) for fewer than 2 x 2 heights or a cell size not above 0.
    bool SetHeightGrid(const float* heights, std::uint32_t countX, std::uint32_t countZ, float cellSize);
    void SetAreaCellKind(std::uint32_t cellX, std::uint32_t cellZ, std::uint8_t kind);
    // The area package of the stage into the area data; false (the data as it was) when
    // the package is absent or refused.
    bool LoadAreaData(std::uint32_t stageId);
    const StageAreaGrids& GetAreaData() const { return *m_areaData; }
    void SetStageModelShown(std::uint32_t model, std::int8_t shown);
    void SetStageModelCount(std::uint32_t count) { m_modelCount = count < kMaxStageModels ? count : kMaxStageModels; }

    // The terrain height at (x, z); 0 outside the stage.
    float GetTerrainHeight(const Vector4& position, Vector4* normal) const;
    float GetTerrainHeight(const Vector4& position) const override { return GetTerrainHeight(position, nullptr); }
    // The height grid's value at the position (30000 and above: no ground); 0 outside it.
    float GetAreaCellValue(const Vector4& position) const override;
    // The gimmick slot at rest, as its kind's state says.
    bool IsGimmickIdle(std::int32_t gimmick) const override;
    // The area kind of the 250-unit cell at the position; 0 outside the field.
    std::uint8_t GetAreaCellKind(const Vector4& position) const;

    // The walls and the ceilings the actors meet are the stage's area walls and model
    // rays (StageActionAdapter.h): the manager answers the ground alone.
    float GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* surfaceKind) const override;
    bool IsAreaKind14(const Vector4& position) const override;
    std::uint32_t GetStageModelCount() const override { return m_modelCount; }
    bool IsStageModelShown(std::uint32_t model) const override {
        return model < m_modelCount && m_modelShown[model] > 0;
    }

    // The stage's environment-map set (made with the manager) bound for the actors.
    void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const override;
    void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const override;
    const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t view) const override;
    void BindStageProjectedTexture(fzgl::CShader* shader) const override;
    fzgl::CDX11TexContext* GetStageProjectedTextures() const override;

    // The stage environment of a view: its mode (0 normal) and the mode it left for the
    // world map (5), restored when the world map switches it back. The flag says
    // whether the environment's own settings follow the mode too.
    static constexpr std::uint32_t kWorldMapEnvironmentMode = 5;
    void SetWorldMapEnvironment(std::uint32_t view, bool on, bool alsoEnvironment);
    std::uint32_t GetEnvironmentMode(std::uint32_t view) const { return view < kViews ? m_environmentMode[view] : 0; }
    bool IsEnvironmentFollowingMode(std::uint32_t view) const { return view < kViews && m_environmentFollows[view]; }

    // --- the terrain package ---
    // Archive entry 446 + stage for stages 0..149, 446 for any other (negative ones too).
    static constexpr std::int32_t kTerrainPackageBase = 446;
    static constexpr std::uint32_t kTerrainPackageStages = 150;
    static std::int32_t TerrainPackageId(std::int32_t stageId);
    static constexpr std::uint32_t kTerrainSlots = 3;
    static constexpr std::uint64_t kArenaBytes = 0x140000;
    static constexpr float kTerrainFarDistance = 40000.0f;
    // The environment flag of a stage with grass.
    static constexpr std::uint32_t kGrassFlag = 0x80;

    // The arena, its lock and the three terrain shader slots; the env-map set and the
    // pattern map made. A repeated set-up starts clean. False when the arena cannot be made.
    bool Setup();
    // Everything Setup and Load made goes.
    void Term();
    // The stage's terrain package: base textures, terrain (with its heightfield, which
    // every ground query then reads), environment map, pattern, terrain shaders and
    // grass; the heightfield joins the battle's collision world. False when something
    // required is missing (what was built stays until Unload).
    bool Load(std::int32_t stageId);
    void Unload();
    // The heightfield's height at (x, z); 0 without a terrain or a heightfield.
    float GetHeightfieldHeight(float x, float z) const;
    // Its surface vector there (w 0); nothing written without a terrain.
    void GetHeightfieldNormal(Vector4* out, float x, float z) const;
    // View 0 or 1's patches for the camera, at most the far distance away (doubled
    // under the alternate lighting); the occluders of the area data cull them.
    void UpdateTerrainView(std::uint32_t view, const fzgl::CCamera& camera);
    // The view's selected patches with the shader (mode 0 the main pass, 1 the
    // shader-only pass); the scene's camera must be the one the view was selected with.
    void DrawTerrain(std::uint32_t view, fzgl::CTerrainShaderBase* shader, std::uint32_t mode);
    // The env-map set's and the pattern map's binds to the three terrain shaders (view 0).
    void BindMaps();
    void UnbindMaps();
    fzgl::CBlendMapTerrain* GetTerrain() const { return m_terrain; }
    StageShaderSlot* GetTerrainShaderSlot(std::uint32_t slot) const;
    std::uint32_t GetTerrainViewPatches(std::uint32_t view) const;
    std::uint32_t GetCollisionId() const { return m_collisionId; }
    // The environment flags the load reads the grass flag from (the stage's header).
    void SetEnvironmentFlags(std::uint32_t flags) { m_environmentFlags = flags; }
    // Whether the last load read item 8 (the grass).
    bool ReadGrassItem() const { return m_readGrass; }
    // The stage's grass, loaded with the terrain package when the environment flags have
    // the grass flag and a device draws; null otherwise. Kept until the next Unload.
    CStageGrass* GetGrass() const { return m_grass; }

private:
    void ResetTerrainFields();
    bool LoadGrass(const std::uint8_t* item, std::uint32_t size, bool drawable);
    void ReleaseGrass();
    fzgl::CBlendMapTerrain* m_terrain = nullptr;
    StageShaderSlot* m_shaderSlots = nullptr;
    CStageGrass* m_grass = nullptr;
    void* m_arenaBlock = nullptr;
    fzgl::CDX11CriticalSection* m_lock = nullptr;
    fzgl::CExclusiveSafeMemoryAllocator* m_arena = nullptr;
    fzgl::CDX11TexContext* m_baseTextureA = nullptr;
    fzgl::CDX11TexContext* m_baseTextureB = nullptr;
    // One visibility record per view until the render manager keeps them per frame:
    // selection and draw both run under the battle's stage lock.
    fzgl::CTerrainDisplayList* m_viewLists[kViews] = {};
    std::uint32_t m_collisionId = 0xFFFFFFFFu;
    float m_farDistance = kTerrainFarDistance;
    Matrix44 m_worldMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    std::uint32_t m_environmentFlags = 0;
    bool m_readGrass = false;
    bool m_heightfieldPublished = false;

    static bool IsInsideField(const Vector4& position);
    bool m_ready = false;
    std::uint32_t m_environmentMode[kViews] = {};
    std::uint32_t m_previousEnvironmentMode[kViews] = {};
    bool m_environmentFollows[kViews] = {};
    float m_planeHeight = 0.0f;
    std::vector<float> m_heights;
    std::uint32_t m_countX = 0;
    std::uint32_t m_countZ = 0;
    float m_cellSize = 0.0f;
    std::unique_ptr<StageAreaGrids> m_areaData;
    void PublishTerrain();
    std::uint32_t m_modelCount = 0;
    std::int8_t m_modelShown[kMaxStageModels] = {};
};
