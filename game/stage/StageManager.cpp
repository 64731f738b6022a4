/*
 * Owns the stage's area grids and terrain heights, and sets up and tears down the gimmick and
 * environment systems that live beside them. The loaders and setters fill m_areaData, which is
 * also published globally, and the height and cell queries read from it. Queries accept positions
 * outside the field and answer with fixed defaults.
 */
#include "game/stage/StageManager.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/main/DataArchive.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StagePatternMap.h"

#include <algorithm>
#include <cmath>

namespace {
CStageManager* g_stageManager = nullptr;
constexpr Vector4 kStageDefaultNormal = {0.0f, 1.0f, 0.0f, 0.0f};
} // namespace

// A newly built manager takes over the global pointer, the action stage and the published grids,
// even if an older one still exists; the destructor's checks allow for that.
CStageManager::CStageManager() : m_areaData(std::make_unique<StageAreaGrids>()) {
    ResetStageAreaGrids(m_areaData.get());
    g_stageManager = this;
    SetActionStage(this);
    SetStageAreaGrids(m_areaData.get());
    (void)CreateStageEnvMapSet();
    // The stage's gimmicks and environment live as long as it does.
    RegisterStageGimmickKinds();
    RegisterGateAndDeviceGimmicks();
    RegisterShipGimmicks();
    if (CGimmickManager::Create()) (void)CGimmickManager::Instance()->Initialize();
    (void)CreateStageEnvSystem();
}

// The leading :: picks the free function of the same name; without it the method would call
// itself.
bool CStageManager::IsGimmickIdle(std::int32_t gimmick) const { return ::IsGimmickIdle(gimmick); }

void CStageManager::UpdateGimmicks(float dt) {
    if (CGimmickManager* gimmicks = CGimmickManager::Instance()) gimmicks->Update(dt);
}

CStageManager::~CStageManager() {
    Term();
    // The grids die with this object, so the global pointer to them is dropped first, unless
    // another manager has published its own since.
    if (GetStageAreaGrids() == m_areaData.get()) SetStageAreaGrids(nullptr);
    // The shared systems go only with the manager that is still the current one; an older one
    // leaves them to its successor.
    if (g_stageManager == this) {
        g_stageManager = nullptr;
        SetActionStage(nullptr);
        ReleaseStageEnvMaps(GetStageEnvMapSet());
        DestroyStageEnvMapSet();
        DestroyStageEnvSystem();
        CGimmickManager::Destroy();
    }
}

void CStageManager::BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const { ::BindStageEnvMap(view, shader); }
void CStageManager::BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const {
    ::BindEnvironmentMap(view, shader);
}
const fzgl::CDX11TexContext* CStageManager::GetStageEnvMapEntry(std::uint32_t view) const {
    return ::GetStageEnvMapEntry(view);
}
void CStageManager::BindStageProjectedTexture(fzgl::CShader* shader) const { ::BindStagePattern(shader); }
fzgl::CDX11TexContext* CStageManager::GetStageProjectedTextures() const {
    const StagePatternMap* pattern = GetStagePatternMap();
    return pattern != nullptr ? pattern->textures : nullptr;
}

CStageManager* CStageManager::GetInstance() { return g_stageManager; }

void CStageManager::SetWorldMapEnvironment(std::uint32_t view, bool on, bool alsoEnvironment) {
    if (view >= kViews) return;
    const bool inMap = m_environmentMode[view] == kWorldMapEnvironmentMode;
    // Switching on twice must not lose the mode the view had before the map.
    if (on && !inMap) {
        m_previousEnvironmentMode[view] = m_environmentMode[view];
        m_environmentMode[view] = kWorldMapEnvironmentMode;
    } else if (!on && inMap) {
        m_environmentMode[view] = m_previousEnvironmentMode[view];
    }
    // Stored on every call for a valid view, even when the mode itself does not change.
    m_environmentFollows[view] = alsoEnvironment;
}

// Emptying the heights makes PublishTerrain hand out a null terrain pointer, which leaves the
// plane height to describe the ground.
void CStageManager::SetPlane(float height) {
    m_heights.clear();
    m_countX = m_countZ = 0;
    m_planeHeight = height;
    PublishTerrain();
}

// The grids get a raw pointer into m_heights, not a copy, so this must run after every change to
// the vector: an assign may move its storage.
void CStageManager::PublishTerrain() {
    m_areaData->planeHeight = m_planeHeight;
    m_areaData->terrain = m_heights.empty() ? nullptr : m_heights.data();
    m_areaData->terrainX = m_countX;
    m_areaData->terrainZ = m_countZ;
    m_areaData->terrainCell = m_cellSize;
}

bool CStageManager::LoadAreaData(std::uint32_t stageId) {
    // A stage id past the last package falls back to the package of stage 0.
    const std::uint32_t fileId = kStageAreaPackageBase + (stageId <= kStageAreaPackageLast ? stageId : 0);
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    if (size == 0) return false;
    std::vector<std::uint8_t> bytes(size);
    if (!ReadArchiveFile(static_cast<std::int32_t>(fileId), bytes.data(), 0, size, nullptr)) return false;
    return LoadStageAreaPackage(m_areaData.get(), bytes.data(), bytes.size());
}

bool CStageManager::SetHeightGrid(const float* heights, std::uint32_t countX, std::uint32_t countZ, float cellSize) {
    // Two points each way are the least that enclose a cell. The negated test also turns away a
    // NaN cell size. A refused call leaves the old terrain in place.
    if (heights == nullptr || countX < 2 || countZ < 2 || !(cellSize > 0.0f)) return false;
    // One count is widened before the multiplication, so a large product does not wrap at 32 bits.
    m_heights.assign(heights, heights + static_cast<std::size_t>(countX) * countZ);
    m_countX = countX;
    m_countZ = countZ;
    m_cellSize = cellSize;
    PublishTerrain();
    return true;
}

void CStageManager::SetAreaCellKind(std::uint32_t cellX, std::uint32_t cellZ, std::uint8_t kind) {
    // Cells are stored row by row along x: cell (3, 2) is at 2 * kAreaCells + 3. Cells outside the
    // grid are ignored.
    if (cellX < kAreaCells && cellZ < kAreaCells) m_areaData->kinds[cellZ * kAreaCells + cellX] = kind;
}

void CStageManager::SetStageModelShown(std::uint32_t model, std::int8_t shown) {
    if (model < kMaxStageModels) m_modelShown[model] = shown;
}

bool CStageManager::IsInsideField(const Vector4& position) {
    // Written so that NaN coordinates count as outside.
    return position.x >= 0.0f && position.x < kFieldSize && position.z >= 0.0f && position.z < kFieldSize;
}

std::uint8_t CStageManager::GetAreaCellKind(const Vector4& position) const {
    // This test must come before the casts, since converting a negative or NaN float to unsigned
    // is undefined. The 0 returned here looks the same as a cell of kind 0.
    if (!IsInsideField(position)) return 0;
    const auto x = static_cast<std::uint32_t>(position.x / kAreaCellSize);
    const auto z = static_cast<std::uint32_t>(position.z / kAreaCellSize);
    return m_areaData->kinds[z * kAreaCells + x];
}

float CStageManager::GetAreaCellValue(const Vector4& position) const {
    if (!IsInsideField(position)) return 0.0f;
    const auto x = static_cast<std::uint32_t>(position.x / kAreaCellSize);
    const auto z = static_cast<std::uint32_t>(position.z / kAreaCellSize);
    return static_cast<float>(m_areaData->heights[z * kAreaCells + x]);
}

bool CStageManager::IsAreaKind14(const Vector4& position) const {
    // The field is tested separately because GetAreaCellKind gives 0 outside it, which would not
    // by itself count as the outside kind.
    return !IsInsideField(position) || GetAreaCellKind(position) == kAreaKindOutside;
}

float CStageManager::GetTerrainHeight(const Vector4& position, Vector4* normal) const {
    // Written before the field test, so a position outside still gives the caller a usable upward
    // normal.
    if (normal != nullptr) *normal = kStageDefaultNormal;
    if (!IsInsideField(position)) return 0.0f;
    return SampleStageTerrain(*m_areaData, position.x, position.z, normal);
}

float CStageManager::GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* surfaceKind) const {
    if (normal != nullptr) *normal = kStageDefaultNormal;
    // The surface kind is always reported as -1 here; no later line sets another.
    if (surfaceKind != nullptr) *surfaceKind = -1;
    if (!m_ready || IsAreaKind14(position)) return 0.0f;
    const float height = GetTerrainHeight(position, normal);
    // Heights of zero or below, and NaN, become 0, and higher ones are capped at kMaxHeight. The
    // normal stays the one GetTerrainHeight gave, even when the height is replaced.
    if (!(height > 0.0f)) return 0.0f;
    return height < kMaxHeight ? height : kMaxHeight;
}
