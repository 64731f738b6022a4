#pragma once
// The stage as the actors read it so far: whether it is ready, the terrain of the
// field (a flat plane or a small height grid), the stage's area data (the 256 x 256
// grid of 250-unit cells with heights, kinds and links, the bit layers and the
// connections, game/battle/ai/navigation/StageAreaGrids.h) and the shown state of the
// stage models. While it exists it answers the actor layer's stage queries and its
// area data is the one the battle and its AI read.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActionStage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fzgl {
class CModelData;
} // namespace fzgl
struct StageAreaGrids;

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

    // The ground and rock models through the graphics device; the rock is set up for
    // kRockInstances copies over one instance stream (slot 31, three world rows).
    // False, nothing kept, without a device or when a file is absent or refused.
    static constexpr std::uint32_t kRockInstances = 64;
    bool LoadStageModels(std::int32_t groundId, std::int32_t rockId);
    fzgl::CModelData* GetGroundModel() const { return m_ground; }
    fzgl::CModelData* GetRockModel() const { return m_rock; }

    void SetReady(bool ready) { m_ready = ready; }
    // The stage step's gimmick part: each gimmick takes up the state it was asked for.
    void UpdateGimmicks();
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
    // The area kind of the 250-unit cell at the position; 0 outside the field.
    std::uint8_t GetAreaCellKind(const Vector4& position) const;

    // Walls: upright boxes over [minX, maxX] x [minZ, maxZ] that bar horizontal moves.
    // False (nothing kept) when all kMaxWalls are used or the box is empty.
    static constexpr std::uint32_t kMaxWalls = 32;
    bool AddWall(float minX, float minZ, float maxX, float maxZ);
    void ClearWalls() { m_wallCount = 0; }

    float GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* surfaceKind) const override;
    bool StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* hit,
                             Vector4* normal) const override;
    bool ResolveStageObjects(Vector4* first, Vector4* second, const Vector4& position, const Vector4& displacement,
                             std::int32_t area) const override;
    bool ResolveStageObjectsAt(Vector4* first, Vector4* second, const Vector4& position,
                               const Vector4& displacement) const override;
    bool IsAreaKind14(const Vector4& position) const override;
    std::uint32_t GetStageModelCount() const override { return m_modelCount; }
    bool IsStageModelShown(std::uint32_t model) const override {
        return model < m_modelCount && m_modelShown[model] > 0;
    }

    // Ceilings: the undersides of stage models over [minX, maxX] x [minZ, maxZ] at a
    // height, met by actors that rise under them. False (nothing kept) when all
    // kMaxCeilings are used, the box is empty or the height is outside (0, 30000).
    static constexpr std::uint32_t kMaxCeilings = 16;
    bool AddCeiling(float minX, float minZ, float maxX, float maxZ, float height);
    void ClearCeilings() { m_ceilingCount = 0; }
    float GetGroundHeightWithModels(const Vector4& position) const override;
    // The stage's environment-map set (made with the manager) bound for the actors.
    void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const override;
    void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const override;

    // The stage environment of a view: its mode (0 normal) and the mode it left for the
    // world map (5), restored when the world map switches it back. The flag says
    // whether the environment's own settings follow the mode too.
    static constexpr std::uint32_t kWorldMapEnvironmentMode = 5;
    void SetWorldMapEnvironment(std::uint32_t view, bool on, bool alsoEnvironment);
    std::uint32_t GetEnvironmentMode(std::uint32_t view) const { return view < kViews ? m_environmentMode[view] : 0; }
    bool IsEnvironmentFollowingMode(std::uint32_t view) const { return view < kViews && m_environmentFollows[view]; }

private:
    static bool IsInsideField(const Vector4& position);
    struct SCeiling {
        float minX, minZ, maxX, maxZ, height;
    };
    SCeiling m_ceilings[kMaxCeilings] = {};
    std::uint32_t m_ceilingCount = 0;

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
    struct SWall {
        float minX, minZ, maxX, maxZ;
    };
    SWall m_walls[kMaxWalls] = {};
    std::uint32_t m_wallCount = 0;
    fzgl::CModelData* m_ground = nullptr;
    fzgl::CModelData* m_rock = nullptr;
    void ReleaseStageModels();
};
