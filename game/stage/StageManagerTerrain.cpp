// The stage manager's terrain: its arena and shader slots, the terrain package of a
// stage (base textures, the terrain with its heightfield, the environment map, the
// pattern, the terrain shaders, the grass), the heightfield as the ground of every query
// and of the collision world, and the terrain's per-view selection and draw.
#include "game/stage/StageManager.h"

#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Resource.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StagePatternMap.h"
#include "game/stage/StageShaderSlots.h"
#include "game/stage/StageAccessors.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cfloat>
#include <new>

namespace {

// Package items.
enum : std::uint32_t {
    kItemBaseTextureA = 0, kItemTerrain = 1, kItemEnvMap = 2, kItemPattern = 3, kItemBaseTextureB = 4,
    kItemShaders = 5, kItemGrass = 8,
};
constexpr std::uint32_t kTerrainShaderId = 138;
// The collision world's group of the ground.
constexpr std::uint32_t kGroundGroup = 2;

fzgl::CDX11TexContext* TextureOfItem(const CPackedContainer& package, std::uint32_t item) {
    if (item >= package.GetCountHeld() || package.GetItemSize(item) == 0) return nullptr;
    return CreateTexContextFromMemory(package.GetItem(item), package.GetItemSize(item));
}

void ReleaseTexture(fzgl::CDX11TexContext** texture) {
    if (*texture != nullptr) fzgl::ReleaseRefLocked(*texture);
    *texture = nullptr;
}

// Both grids the ground queries may read: the area data's and the manager's own.
void PublishHeightField(StageAreaGrids* own, const fzgl::CHeightField* field) {
    own->heightField = field;
    if (CStageAreaData* area = GetStageAreaData()) area->GetGrids()->heightField = field;
}

} // namespace

std::int32_t CStageManager::TerrainPackageId(std::int32_t stageId) {
    // Compared unsigned, so a negative stage reads stage 0's package too.
    const auto stage = static_cast<std::uint32_t>(stageId);
    return kTerrainPackageBase + static_cast<std::int32_t>(stage < kTerrainPackageStages ? stage : 0u);
}

void CStageManager::ResetTerrainFields() {
    m_terrain = nullptr;
    m_shaderSlots = nullptr;
    m_grass = nullptr;
    m_arenaBlock = nullptr;
    m_lock = nullptr;
    m_arena = nullptr;
    m_baseTextureA = m_baseTextureB = nullptr;
    for (fzgl::CTerrainDisplayList*& list : m_viewLists) list = nullptr;
    m_collisionId = kBattleCollisionNone;
    m_farDistance = kTerrainFarDistance;
    Matrix44Identity(&m_worldMatrix);
}

bool CStageManager::Setup() {
    Term();
    // A terrain stream that carries a heightfield builds it through the collision
    // library's reader.
    fzgl::SetHeightfieldLoaderHook(static_cast<fzgl::HeightfieldLoader>(&fzgl::CreateHeightFieldFromStream));
    if (CreateStageEnvMapSet()) ReleaseStageEnvMaps(GetStageEnvMapSet());
    if (CreateStagePatternMap()) GetStagePatternMap()->ReleaseTextures();
    fzgl::CDX11System* system = fzgl::GetSystem();
    m_lock = system != nullptr ? system->CreateCriticalSection() : nullptr;
    void* allocator = SystemHeapAllocAligned(16, sizeof(fzgl::CExclusiveSafeMemoryAllocator));
    m_arenaBlock = SystemHeapAllocAligned(16, kArenaBytes);
    if (m_lock == nullptr || allocator == nullptr || m_arenaBlock == nullptr) {
        if (allocator != nullptr) SystemHeapFree(allocator);
        Term();
        return false;
    }
    m_arena = new (allocator) fzgl::CExclusiveSafeMemoryAllocator(m_lock);
    m_arena->Initialize(m_arenaBlock, kArenaBytes, 4, 4, 16);
    void* slots = m_arena->AllocAligned(sizeof(StageShaderSlot) * kTerrainSlots, 16, {});
    if (slots == nullptr) {
        Term();
        return false;
    }
    m_shaderSlots = static_cast<StageShaderSlot*>(slots);
    for (std::uint32_t i = 0; i < kTerrainSlots; ++i) new (&m_shaderSlots[i]) StageShaderSlot;
    return true;
}

void CStageManager::Term() {
    Unload();
    if (m_shaderSlots != nullptr) {
        for (std::uint32_t i = kTerrainSlots; i-- > 0;) {
            m_shaderSlots[i].Release();
            m_shaderSlots[i].~StageShaderSlot();
        }
        m_arena->Free(m_shaderSlots);
    }
    if (m_arena != nullptr) {
        m_arena->Terminate();
        m_arena->~CExclusiveSafeMemoryAllocator();
        SystemHeapFree(m_arena);
    }
    if (m_arenaBlock != nullptr) SystemHeapFree(m_arenaBlock);
    if (m_lock != nullptr) fzgl::ReleaseRefLocked(m_lock);
    // The pattern map goes with the stage's resources; the next Setup makes it again.
    DestroyStagePatternMap();
    ResetTerrainFields();
}

void CStageManager::Unload() {
    if (m_collisionId != kBattleCollisionNone) {
        if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->QueueObject(m_collisionId);
        m_collisionId = kBattleCollisionNone;
    }
    ReleaseGrass();
    m_readGrass = false;
    ReleaseStageEnvMaps(GetStageEnvMapSet());
    if (StagePatternMap* pattern = GetStagePatternMap()) pattern->ReleaseTextures();
    if (m_heightfieldPublished) {
        PublishHeightField(m_areaData.get(), nullptr);
        m_heightfieldPublished = false;
    }
    if (m_terrain != nullptr) (void)m_terrain->SetShader(nullptr);
    for (fzgl::CTerrainDisplayList*& list : m_viewLists) {
        if (list != nullptr) list->Release();
        list = nullptr;
    }
    if (m_shaderSlots != nullptr)
        for (std::uint32_t i = kTerrainSlots; i-- > 0;) m_shaderSlots[i].Release();
    if (m_terrain != nullptr) m_terrain->Release();
    m_terrain = nullptr;
    ReleaseTexture(&m_baseTextureA);
    ReleaseTexture(&m_baseTextureB);
}

namespace {

bool RefuseTerrainPackage(std::int32_t fileId, const char* what) {
    LogPrintf(GetLog(), "Stage : terrain package %d refused: %s\n", fileId, what);
    return false;
}

} // namespace

bool CStageManager::Load(std::int32_t stageId) {
    Unload();
    const std::int32_t fileId = TerrainPackageId(stageId);
    CPackedContainer package;
    if (!package.LoadFile(0, static_cast<std::uint32_t>(fileId)))
        return RefuseTerrainPackage(fileId, "not in the archive");

    // Without a graphics device (a program or test that draws nothing) no texture and no
    // terrain can be made: the package is read for what needs no device.
    const bool drawable = fzgl::CDX11GraphicsDevice::GetInstance() != nullptr;
    m_baseTextureA = TextureOfItem(package, kItemBaseTextureA);
    if (m_baseTextureA == nullptr && drawable) return RefuseTerrainPackage(fileId, "no base texture A");
    m_baseTextureB = TextureOfItem(package, kItemBaseTextureB);
    if (m_baseTextureB == nullptr && drawable) return RefuseTerrainPackage(fileId, "no base texture B");

    // Without an attachable stream the stage has no terrain, and its queries answer 0.
    if (kItemTerrain < package.GetCountHeld() && package.GetItemSize(kItemTerrain) != 0) {
        fzgl::CByteArrayInputStream stream;
        if (stream.Attach(package.GetItem(kItemTerrain), 0, package.GetItemSize(kItemTerrain))) {
            // From the system allocator, not the arena: the collision world keeps its own
            // reference on the heightfield until its next update, which may come after
            // the arena is gone.
            LockGraphics();
            m_terrain =
                fzgl::CBlendMapTerrain::Load(&stream, fzgl::CDX11GraphicsDevice::GetInstance(), nullptr, nullptr);
            UnlockGraphics();
        }
    }
    if (m_shaderSlots != nullptr) {
        for (std::uint32_t i = 0; i < kTerrainSlots; ++i) {
            const std::uint32_t item = kItemShaders + i;
            const bool held = item < package.GetCountHeld();
            LockGraphics();
            (void)m_shaderSlots[i].Create(held ? package.GetItem(item) : nullptr, held ? package.GetItemSize(item) : 0,
                                          kStageShaderPbTerrain, kTerrainShaderId);
            UnlockGraphics();
        }
    }
    if (m_terrain != nullptr) {
        for (fzgl::CTerrainDisplayList*& list : m_viewLists) {
            list = fzgl::CTerrainDisplayList::Create(m_terrain->GetLeafCount(), m_arena);
            if (list != nullptr) list->SetMorphRatio(1.0f);
        }
        auto* shader = m_shaderSlots != nullptr ? static_cast<fzgl::CTerrainShaderBase*>(m_shaderSlots[0].shader)
                                                : nullptr;
        if (shader != nullptr && !m_terrain->SetShader(shader))
            LogPrintf(GetLog(), "Stage : stage %d's terrain refused its shader\n", stageId);
        m_terrain->SetShadowShader(nullptr);
    }
    if (CStageEnvMapSet* maps = GetStageEnvMapSet();
        maps != nullptr && kItemEnvMap < package.GetCountHeld() && package.GetItemSize(kItemEnvMap) != 0)
        (void)SetStageEnvMap(maps, package.GetItem(kItemEnvMap), package.GetItemSize(kItemEnvMap), 0);
    if (StagePatternMap* pattern = GetStagePatternMap()) {
        const bool held = kItemPattern < package.GetCountHeld();
        if (!pattern->Load(held ? package.GetItem(kItemPattern) : nullptr, held ? package.GetItemSize(kItemPattern) : 0))
            return RefuseTerrainPackage(fileId, "no pattern");
    }
    // The ground queries read the heightfield from here on: the grass takes its cells'
    // heights from them as it loads.
    if (m_terrain != nullptr && m_terrain->m_heightField != nullptr) {
        PublishHeightField(m_areaData.get(), m_terrain->m_heightField);
        m_heightfieldPublished = true;
    }
    if ((m_environmentFlags & kGrassFlag) != 0) {
        m_readGrass = true;
        const bool held = kItemGrass < package.GetCountHeld();
        if (!LoadGrass(held ? package.GetItem(kItemGrass) : nullptr, held ? package.GetItemSize(kItemGrass) : 0, drawable))
            return RefuseTerrainPackage(fileId, "the grass cannot be read");
    }
    if (m_terrain != nullptr && m_terrain->m_heightField != nullptr) {
        m_collisionId = RegisterHeightfield(m_terrain->m_heightField, kGroundGroup, kBattleCollisionOnly);
        if (m_collisionId != kBattleCollisionNone) {
            if (CBattleCollisionWorld* world = GetBattleCollisionWorld())
                world->SetObjectMask(m_collisionId, GetStageObjectMask(static_cast<std::int32_t>(kGroundGroup)));
        }
    }
    if (m_terrain != nullptr) {
        const fzgl::CHeightField* field = m_terrain->m_heightField;
        LogPrintf(GetLog(), "Stage : stage %d terrain: %u patches, heightfield %u x %u\n", stageId,
                  m_terrain->m_counts.patchCount, field != nullptr ? field->GetWidth() + 1 : 0,
                  field != nullptr ? field->GetHeight() + 1 : 0);
    }
    return true;
}

// The grass item: a nested list, its layout first. Without a device nothing can be drawn
// and no grass is made, but a layout that cannot be read still fails the load.
bool CStageManager::LoadGrass(const std::uint8_t* item, std::uint32_t size, bool drawable) {
    if (item == nullptr || size == 0) return false;
    if (!drawable) {
        CPackedContainer grass;
        (void)grass.Attach(0, const_cast<std::uint8_t*>(item), size);
        SGrassLayout layout;
        return grass.GetCountHeld() >= 2 && ReadGrassLayout(grass.GetItem(0), grass.GetItemSize(0), &layout);
    }
    void* memory = m_arena != nullptr ? m_arena->AllocAligned(sizeof(CStageGrass), alignof(CStageGrass), {}) : nullptr;
    if (memory == nullptr) return false;
    m_grass = new (memory) CStageGrass;
    LockGraphics();
    const bool loaded = m_grass->Load(item, size, fzgl::CDX11GraphicsDevice::GetInstance());
    UnlockGraphics();
    return loaded;
}

void CStageManager::ReleaseGrass() {
    if (m_grass == nullptr) return;
    LockGraphics();
    m_grass->~CStageGrass();
    UnlockGraphics();
    m_arena->Free(m_grass);
    m_grass = nullptr;
}

float CStageManager::GetHeightfieldHeight(float x, float z) const {
    if (m_terrain == nullptr || m_terrain->m_heightField == nullptr) return 0.0f;
    return m_terrain->m_heightField->GetHeight(x, z);
}

void CStageManager::GetHeightfieldNormal(Vector4* out, float x, float z) const {
    if (out == nullptr || m_terrain == nullptr || m_terrain->m_heightField == nullptr) return;
    (void)SampleStageHeightField(*m_terrain->m_heightField, x, z, out);
    out->w = 0.0f;
}

void CStageManager::UpdateTerrainView(std::uint32_t view, const fzgl::CCamera& viewCamera) {
    if (m_terrain == nullptr || view >= kViews || m_viewLists[view] == nullptr) return;
    fzgl::CCamera camera(viewCamera);
    // The alternate lighting shows the field out to twice the distance.
    camera.SetNearFar(camera.nearDistance, IsStageAlternateLighting() ? m_farDistance * 2.0f : m_farDistance);
    camera.Update(true, true);
    fzgl::CTerrainDisplayList* list = m_viewLists[view];
    m_terrain->SelectPatches(list, camera, m_worldMatrix, m_terrain->GetLodParameter(*list, camera.fieldOfView));
    if (const CStageAreaData* area = GetStageAreaData())
        if (const fzgl::COccluder* occluders = area->GetOccluders(view)) {
            std::lock_guard<std::mutex> lock(area->GetOccluderLock());
            (void)list->CullOccluded(occluders);
        }
}

StageShaderSlot* CStageManager::GetTerrainShaderSlot(std::uint32_t slot) const {
    return m_shaderSlots != nullptr && slot < kTerrainSlots ? &m_shaderSlots[slot] : nullptr;
}

std::uint32_t CStageManager::GetTerrainViewPatches(std::uint32_t view) const {
    return view < kViews && m_viewLists[view] != nullptr ? m_viewLists[view]->m_count : 0;
}

void CStageManager::DrawTerrain(std::uint32_t view, fzgl::CTerrainShaderBase* shader, std::uint32_t /*mode*/) {
    if (m_terrain == nullptr || shader == nullptr || view >= kViews || m_viewLists[view] == nullptr) return;
    fzgl::CDX11SynergisticGraphicsContext* context = fzgl::CDX11GraphicsDevice::GetInstance();
    if (context == nullptr) return;
    // Both modes draw the selected patches straight into the bound target until the
    // view's clip scope and the shader-only record come with the render manager's
    // frame buffers.
    if (m_terrain->GetShader() != shader && !m_terrain->SetShader(shader)) return;
    m_terrain->Draw(context, *m_viewLists[view], nullptr, nullptr);
}

void CStageManager::BindMaps() {
    if (m_shaderSlots == nullptr) return;
    const StagePatternMap* pattern = GetStagePatternMap();
    for (std::uint32_t i = 0; i < kTerrainSlots; ++i) {
        StageShaderSlot& slot = m_shaderSlots[i];
        if (pattern != nullptr && slot.shader != nullptr && slot.shader->FindAccessory("PatternMap") != nullptr)
            pattern->Bind(slot.shader, 1.0f, nullptr, 0);
        slot.BindEnvMap(0, 0);
    }
}

void CStageManager::UnbindMaps() {
    if (m_shaderSlots == nullptr) return;
    for (std::uint32_t i = 0; i < kTerrainSlots; ++i) m_shaderSlots[i].UnbindMaps();
}
