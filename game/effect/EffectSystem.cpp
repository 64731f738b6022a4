#include "game/effect/EffectSystem.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/effect/NormalEffectObject.h"
#include "game/effect/ParticleBlocks.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Effect {

namespace {

// Without and with GPU particles.
constexpr std::int32_t kEffectDataFileIds[2] = {4369, 4370};
constexpr std::int32_t kEffectMeshFileIds[2] = {4386, 4387};
constexpr std::int32_t kTextureUseFileIds[2] = {139, 138};
// The eight texture containers in index order (the seventh is the text language's;
// one language here).
constexpr std::int32_t kEffectTextureFileIds[8] = {4372, 4373, 4374, 4375, 4376, 4377, 4378, 4385};

std::unique_ptr<CEffectSystem> g_effectSystem;
constexpr std::uint32_t kSlotBytesKiB = CEffectSystem::kSlotBytes / 1024;


// The bursts a play fires, at the effect's position.
void FireBursts(fzgl::CEffectObject* object, const float position[4]) {
    std::uint8_t burst[24] = {};
    burst[0] = 1;
    burst[4] = 1; // a point, no direction
    const float* at = position;
    std::memcpy(burst + 8, &at, sizeof(at));
    ForEachParticleBlock(*object, [&](std::uint8_t* block) { fzgl::BlockEmitAt(block, reinterpret_cast<std::uintptr_t>(burst)); });
}

} // namespace

CEffectSystem::~CEffectSystem() { Destroy(); }

bool CEffectSystem::MakeArenas() {
    m_generalBlock = SystemHeapAllocAligned(16, kGeneralArenaBytes);
    m_slotBlock = SystemHeapAllocAligned(16, kSlotArenaBytes);
    if (m_generalBlock == nullptr || m_slotBlock == nullptr) {
        FreeArenas();
        return false;
    }
    m_general.Initialize(m_generalBlock, kGeneralArenaBytes, 4, 4, 16);
    m_slotAllocator.SetSlotSize(kSlotBytes);
    m_slotAllocator.Initialize(m_slotBlock, kSlotArenaBytes);
    return true;
}

void CEffectSystem::FreeArenas() {
    if (m_general.IsInitialized()) m_general.Terminate();
    m_slotAllocator.Detach();
    m_slotAllocator.ResetToConstructed();
    if (m_generalBlock != nullptr) SystemHeapFree(m_generalBlock);
    if (m_slotBlock != nullptr) SystemHeapFree(m_slotBlock);
    m_generalBlock = m_slotBlock = nullptr;
}

bool CEffectSystem::Create(fzgl::CDX11GraphicsDevice* device) {
    if (m_engine != nullptr) return true;
    if (!MakeArenas()) return false;
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    // GPU particles stay off until their shader manager exists.
    const fzgl::S_EFFECT_SYSTEM_SETTINGS settings{};
    m_engine = fzgl::CEffectSystem::Create(device, &settings, &m_general);
    if (m_engine == nullptr) {
        FreeArenas();
        return false;
    }
    m_list = m_engine->CreateDisplayList(kBuckets, kEntries, kFrames, nullptr, 0, nullptr);
    m_textures = device->CreateTexContext(kTextureCount);
    fzgl::InitEffectPrimitiveRecorder(&m_recorder);
    m_generalBaseline = m_general.GetUsedBytes();
    return m_list != nullptr && m_textures != nullptr;
}

void CEffectSystem::Destroy() {
    ReleaseEffects(true);
    if (m_list != nullptr) fzgl::ReleaseRefLocked(m_list);
    m_list = nullptr;
    if (m_textures != nullptr) fzgl::ReleaseRefLocked(m_textures);
    m_textures = nullptr;
    if (m_engine != nullptr) fzgl::ReleaseRefLocked(m_engine);
    m_engine = nullptr;
    FreeArenas();
}

std::uint32_t CEffectSystem::LoadBattleEffects() {
    if (m_engine == nullptr) return 0;
    ReleaseEffects(true);
    fzgl::IMemoryAllocator* allocator = m_engine->m_allocator;
    const std::uint32_t variant = GetGpuParticleFlag() ? 1u : 0u;
    CPackedContainer container;
    std::uint32_t loaded = 0;
    if (container.LoadFile(0, static_cast<std::uint32_t>(kEffectDataFileIds[variant]))) {
        const std::uint32_t count = container.GetCountHeld() < kEffectIdCount ? container.GetCountHeld() : kEffectIdCount;
        for (std::uint32_t id = 0; id < count; ++id) {
            const std::uint32_t size = container.GetItemSize(id);
            const std::uint8_t* item = container.GetItem(id);
            if (size == 0 || item == nullptr) continue;
            CChunkedZlibBlob blob;
            blob.Attach(item, size);
            const std::uint32_t plain = blob.GetSize();
            if (plain == 0) continue;
            void* bytes = allocator->AllocAligned(plain, 16, fzgl::S_ALLOC_INFO{fzgl::kEffectAllocTag, 0, 0});
            if (bytes == nullptr) continue;
            const bool kept = blob.DecodeInto(bytes) && Keep(static_cast<std::int32_t>(id), bytes, plain);
            if (!kept) {
                allocator->Free(bytes);
                LogPrintf(GetLog(), "Effect Data Refused : %u\n", id);
                continue;
            }
            ++loaded;
        }
    }
    const std::int32_t meshFile = kEffectMeshFileIds[variant];
    if (const std::uint32_t size = GetArchiveFileSize(meshFile); size != 0) {
        if (void* bytes = ReadArchiveFile(meshFile, nullptr, 0, 0, allocator)) {
            fzgl::CByteArrayInputStream stream;
            stream.Attach(bytes, 0, size);
            m_meshes = fzgl::CEffectMeshContainer::CreateEffectMeshContainer(m_engine->m_drawContext.Device(), &stream,
                                                                             allocator, nullptr);
            allocator->Free(bytes);
        }
    }
    m_counts.loadedIds = loaded;
    const std::uint32_t textures = LoadTextures();
    LogPrintf(GetLog(), "Effect Textures : %u of %u textures read\n", textures, kTextureCount);
    return loaded;
}

std::uint32_t CEffectSystem::LoadTextures() {
    if (m_engine == nullptr || m_textures == nullptr) return 0;
    fzgl::IMemoryAllocator* allocator = m_engine->m_allocator;
    // Needed: the textures of the ids that have data.
    std::uint8_t needed[kTextureCount] = {};
    const std::int32_t pairsFile = kTextureUseFileIds[GetGpuParticleFlag() ? 1 : 0];
    if (const std::uint32_t size = GetArchiveFileSize(pairsFile); size >= 4) {
        if (auto* pairs = static_cast<std::uint8_t*>(ReadArchiveFile(pairsFile, nullptr, 0, 0, allocator))) {
            for (std::uint32_t i = 0; i + 4 <= size; i += 4) {
                const auto texture = static_cast<std::int16_t>(pairs[i] | pairs[i + 1] << 8);
                const auto id = static_cast<std::int16_t>(pairs[i + 2] | pairs[i + 3] << 8);
                if (texture >= 0 && static_cast<std::uint32_t>(texture) < kTextureCount && HasData(id))
                    needed[texture] = 1;
            }
            allocator->Free(pairs);
        }
    }
    fzgl::CDX11GraphicsDevice* device = m_engine->m_drawContext.Device();
    std::uint32_t start = 0, held = 0;
    for (const std::int32_t file : kEffectTextureFileIds) {
        CPackedContainer container;
        if (!container.LoadFile(0, static_cast<std::uint32_t>(file))) break;
        const std::uint32_t count = container.GetCountHeld();
        if (std::uint64_t{start} + count > kTextureCount) break;
        bool ended = false;
        for (std::uint32_t k = 0; k < count && !ended; ++k) {
            const std::uint32_t index = start + k;
            if (needed[index] == 0 || m_textureSets[index] != nullptr) continue;
            const std::uint32_t size = container.GetItemSize(k);
            std::uint8_t* item = container.GetItem(k);
            if (size == 0 || item == nullptr) {
                ended = true;
                break;
            }
            fzgl::CByteArrayInputStream stream;
            stream.Attach(item, 0, size);
            LockGraphics();
            fzgl::CDX11TexContext* texture = device->CreateTextureFromStream(&stream);
            UnlockGraphics();
            if (texture == nullptr) {
                ended = true;
                break;
            }
            SetTexture(index, texture);
            ++held;
        }
        if (ended) break;
        start += count;
    }
    return held;
}

void CEffectSystem::SetTexture(std::uint32_t index, fzgl::CDX11TexContext* texture) {
    if (index >= kTextureCount || m_textures == nullptr) return;
    if (m_textureSets[index] != nullptr) fzgl::ReleaseRefLocked(m_textureSets[index]);
    m_textureSets[index] = texture;
    m_textures->m_slots[index] = texture != nullptr ? texture->Slot(0) : nullptr;
}

void CEffectSystem::ReleaseTextures() {
    for (std::uint32_t i = 0; i < kTextureCount; ++i)
        if (m_textureSets[i] != nullptr) SetTexture(i, nullptr);
}

void CEffectSystem::ReleaseEffects(bool data) {
    for (std::int32_t id = 0; id < kEffectIdCount; ++id) DestroyInstancesOfId(id);
    for (SSlot& s : m_slots) s = SSlot{};
    for (EffectHandle*& o : m_loose) o = nullptr;
    m_counts.liveObjects = 0;
    if (!data) return;
    fzgl::IMemoryAllocator* allocator = m_engine != nullptr ? m_engine->m_allocator : nullptr;
    for (std::uint32_t id = 0; id < kEffectIdCount; ++id) {
        if (m_data[id] != nullptr) m_data[id]->Destroy();
        if (m_dataBytes[id] != nullptr && allocator != nullptr) allocator->Free(m_dataBytes[id]);
        m_data[id] = nullptr;
        m_dataBytes[id] = nullptr;
    }
    if (m_meshes != nullptr) fzgl::ReleaseRefLocked(m_meshes);
    m_meshes = nullptr;
    ReleaseTextures();
    m_counts.loadedIds = 0;
}

bool CEffectSystem::Keep(std::int32_t id, void* bytes, std::uint32_t size) {
    if (id < 0 || id >= kEffectIdCount || m_data[id] != nullptr) return false;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes, 0, size);
    fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, m_engine->m_allocator);
    if (data == nullptr) return false;
    m_data[id] = data;
    m_dataBytes[id] = bytes;
    return true;
}

bool CEffectSystem::SetEffectData(std::int32_t id, const void* plain, std::uint32_t size) {
    if (m_engine == nullptr || size == 0) return false;
    fzgl::IMemoryAllocator* allocator = m_engine->m_allocator;
    void* bytes = allocator->AllocAligned(size, 16, fzgl::S_ALLOC_INFO{fzgl::kEffectAllocTag, 0, 0});
    if (bytes == nullptr) return false;
    std::memcpy(bytes, plain, size);
    if (Keep(id, bytes, size)) return true;
    allocator->Free(bytes);
    return false;
}

bool CEffectSystem::HasData(std::int32_t id) const { return id >= 0 && id < kEffectIdCount && m_data[id] != nullptr; }

void CEffectSystem::Place(fzgl::CEffectObject* object, const Matrix44& world) {
    // The particles live in their emitters' tracker frames, which the culls and the
    // recorder read as the world: the containers stay at the origin and the emitters'
    // shapes are put where the effect plays, so that particles are born there and stay
    // where they were born when the effect moves on.
    const float at[4] = {world.m[3][0] * kEffectWorldScale, world.m[3][1] * kEffectWorldScale,
                         world.m[3][2] * kEffectWorldScale, 1.0f};
    ForEachParticleBlock(*object, [&](std::uint8_t* block) {
        for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kEmitterTable); ++i) {
            std::uint8_t* shape = fzgl::GetEmitterShape(fzgl::BlockItem(block, fzgl::kEmitterTable, i));
            if (shape != nullptr) std::memcpy(shape + fzgl::shape::kTranslation, at, sizeof(at));
        }
    });
}

Matrix44 CEffectSystem::WorldOf(const SActionEffectRecord& record) {
    // Hung under the model's joint, the placement is the joint's local offset: taken in
    // the joint's frame first, then carried by the joint into the world. The other order
    // would turn the joint's world place by the placement's rotation (the actor's turn).
    const auto* model = static_cast<const CVeskModuleModelBase*>(record.attachObject);
    const Matrix44* joint = model != nullptr && record.joint >= 0 ? model->GetJointMatrix(record.joint) : nullptr;
    if (joint == nullptr) return record.placement;
    Matrix44 world;
    Matrix44Product(&world, &record.placement, joint);
    return world;
}

CNormalEffectObject* CEffectSystem::Make(std::int32_t id, const Matrix44& world) {
    if (!HasData(id)) {
        ++m_counts.refused;
        bool named = false;
        for (std::uint32_t i = 0; i < m_refusedIdCount; ++i) named = named || m_refusedIds[i] == id;
        if (!named && m_refusedIdCount < 8) m_refusedIds[m_refusedIdCount++] = id;
        return nullptr;
    }
    CNormalEffectObject* instance = NewInstance(id);
    if (instance == nullptr) {
        ++m_counts.refused;
        return nullptr;
    }
    fzgl::CEffectObject* object = instance->GetEngineEffect();
    instance->SetPlaying(true);
    if (m_meshes != nullptr) object->SetMeshContainer(m_meshes);
    object->SetVisible(true);
    Place(object, world);
    const float at[4] = {world.m[3][0] * kEffectWorldScale, world.m[3][1] * kEffectWorldScale,
                         world.m[3][2] * kEffectWorldScale, 1.0f};
    FireBursts(object, at);
    ++m_counts.plays;
    const std::uint32_t bit = 1u << (id % 8);
    if ((m_playedIds[id / 8] & bit) == 0) {
        m_playedIds[id / 8] |= static_cast<std::uint8_t>(bit);
        ++m_counts.playedIds;
    }
    return instance;
}

void CEffectSystem::KeepLoose(CNormalEffectObject* instance) {
    for (EffectHandle*& o : m_loose) {
        if (InstanceOf(o) != nullptr) continue;
        o = instance->GetHandlePointer();
        return;
    }
    // Full: the oldest kept gives way.
    EffectHandle*& oldest = m_loose[m_looseNext];
    m_looseNext = (m_looseNext + 1) % kLoose;
    DestroyInstanceByHandle(*oldest);
    oldest = instance->GetHandlePointer();
    ++m_counts.looseDropped;
}

void CEffectSystem::Retire(CNormalEffectObject* instance, bool immediate) {
    if (instance == nullptr) return;
    if (immediate) {
        DestroyInstanceByHandle(instance->GetHandle());
        return;
    }
    fzgl::CEffectObject* object = instance->GetEngineEffect();
    for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) object->Container(c).BeginFadeOut();
    instance->SetFlag(1, true);
    KeepLoose(instance);
}

CNormalEffectObject* CEffectSystem::InstanceOf(const EffectHandle* handle) const {
    if (handle == nullptr || handle->id >= kEffectIdCount) return nullptr;
    CNormalEffectObject* instance = FindInstance(handle->id, handle->instance);
    return instance != nullptr && instance->GetNumber() == handle->instance ? instance : nullptr;
}

// Instances: numbered per id, listed by number, built at once (the slice binds every
// instance on the step thread inside its update, so none waits for a later bind).

CNormalEffectObject* CEffectSystem::NewInstance(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount || m_engine == nullptr) return nullptr;
    if (m_general.GetLargestFreeBlock() < sizeof(CNormalEffectObject)) return nullptr;
    void* block = m_general.Alloc(sizeof(CNormalEffectObject), fzgl::S_ALLOC_INFO{kInstanceAllocTag, 0, 0});
    if (block == nullptr) return nullptr;
    auto* instance = new (block) CNormalEffectObject;
    if (!BindInstance(id, instance)) {
        DeleteInstance(instance);
        return nullptr;
    }
    if (InsertInstance(id, instance)) return instance;
    DestroyInstance(instance);
    return nullptr;
}

bool CEffectSystem::BindInstance(std::int32_t id, CNormalEffectObject* instance) {
    // Below 5 free slots a stage effect would give way first: no stage effects yet.
    if (!instance->Create(static_cast<std::uint32_t>(id), HasData(id) ? m_data[id] : nullptr, m_textures, m_engine,
                          &m_slotAllocator))
        return false;
    if (m_meshes != nullptr) instance->GetEngineEffect()->SetMeshContainer(m_meshes);
    return true;
}

bool CEffectSystem::InsertInstance(std::int32_t id, CNormalEffectObject* instance) {
    CNormalEffectObject*& head = m_instanceHeads[id];
    std::uint32_t number = 0;
    if (head == nullptr || head->GetNumber() != 0) {
        instance->SetLink(1, head);
        head = instance;
    } else {
        // After the unbroken run 0, 1, 2, ... from the head, with the first missing number.
        CNormalEffectObject* at = head;
        number = 1;
        while (at->GetLink(1) != nullptr && at->GetLink(1)->GetNumber() == number) {
            at = at->GetLink(1);
            ++number;
        }
        if (number >= kInstancesPerId) return false;
        instance->SetLink(1, at->GetLink(1));
        at->SetLink(1, instance);
    }
    EffectHandle* cell = &m_handleCells[id][number];
    *cell = EffectHandle{static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(number)};
    instance->SetHandleCell(cell);
    instance->SetEffectId(id);
    return true;
}

bool CEffectSystem::UnlinkInstance(std::int32_t id, CNormalEffectObject* instance) {
    if (id < 0 || id >= kEffectIdCount) return false;
    CNormalEffectObject** at = &m_instanceHeads[id];
    while (*at != nullptr && *at != instance) at = (*at)->NextOfIdSlot();
    if (*at == nullptr) return false;
    *at = instance->GetLink(1);
    instance->SetLink(1, nullptr);
    return true;
}

CNormalEffectObject* CEffectSystem::FindInstance(std::int32_t id, std::uint32_t number) const {
    if (id < 0 || id >= kEffectIdCount) return nullptr;
    CNormalEffectObject* at = m_instanceHeads[id];
    if (number == 0) return at;
    for (; at != nullptr && at->GetNumber() <= number; at = at->GetLink(1))
        if (at->GetNumber() == number) return at;
    return nullptr;
}

void CEffectSystem::DeleteInstance(CNormalEffectObject* instance) {
    instance->~CNormalEffectObject();
    m_general.Free(instance);
}

void CEffectSystem::DestroyInstance(CNormalEffectObject* instance) {
    // Out of its id's list already. The cell reads "none" from here on.
    instance->ClearHandle();
    instance->SetEffectId(-1);
    if (instance->HasEngineEffect()) {
        instance->StopAndReset();
        instance->ReleaseEngineEffect();
    }
    DeleteInstance(instance);
}

void CEffectSystem::DestroyInstanceByHandle(EffectHandle handle) {
    if (handle.id >= kEffectIdCount) return;
    CNormalEffectObject* at = m_instanceHeads[handle.id];
    while (at != nullptr && at->GetNumber() != handle.instance) at = at->GetLink(1);
    if (at == nullptr) return;
    UnlinkInstance(handle.id, at);
    DestroyInstance(at);
}

void CEffectSystem::DestroyInstancesOfId(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return;
    while (CNormalEffectObject* head = m_instanceHeads[id]) {
        m_instanceHeads[id] = head->GetLink(1);
        head->SetLink(1, nullptr);
        DestroyInstance(head);
    }
}

bool CEffectSystem::IsInstanceAlive(EffectHandle handle) const {
    const CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    return instance != nullptr && instance->IsAnyElementAlive();
}

std::uint32_t CEffectSystem::CountInstances() const {
    std::uint32_t n = 0;
    for (const CNormalEffectObject* head : m_instanceHeads)
        for (const CNormalEffectObject* at = head; at != nullptr; at = at->GetLink(1)) ++n;
    return n;
}

void CEffectSystem::UpdateEffects(CActionEffectManager* manager) {
    if (m_engine == nullptr) return;
    if (manager != nullptr) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            const SActionEffectRecord& r = manager->GetRecord(s);
            SSlot& slot = m_slots[s];
            const bool live = r.used != 0;
            CNormalEffectObject* instance = InstanceOf(slot.handle);
            if (slot.handle != nullptr && (!live || slot.request != r.handle.instance)) {
                // Ended, or the slot serves another request since.
                Retire(instance, !live && r.stopImmediate != 0);
                slot = SSlot{};
                instance = nullptr;
            }
            if (!live) continue;
            const Matrix44 world = WorldOf(r);
            if (slot.handle == nullptr && slot.request != r.handle.instance) {
                // Tried once per request: an id that cannot play stays silent.
                slot.request = r.handle.instance;
                if (CNormalEffectObject* made = Make(r.id, world)) slot.handle = made->GetHandlePointer();
            } else if (instance != nullptr) {
                Place(instance->GetEngineEffect(), world);
            }
        }
        SPooledEffectPlay plays[CActionEffectManager::kPooledRing];
        const std::uint32_t n = manager->TakePooledPlays(plays, CActionEffectManager::kPooledRing);
        for (std::uint32_t i = 0; i < n; ++i) {
            Matrix44 world;
            Matrix44Identity(&world);
            world.m[3][0] = plays[i].position.x, world.m[3][1] = plays[i].position.y, world.m[3][2] = plays[i].position.z;
            if (CNormalEffectObject* instance = Make(plays[i].id, world)) {
                ++m_counts.pooledPlays;
                KeepLoose(instance);
            }
        }
    }
    std::uint32_t live = 0;
    for (CNormalEffectObject* head : m_instanceHeads)
        for (CNormalEffectObject* at = head; at != nullptr; at = at->GetLink(1)) {
            at->SetStepped(false);
            at->Step(kStep, 1);
            ++live;
        }
    // Nothing holds a loose effect: it goes once it has played out.
    for (EffectHandle*& o : m_loose) {
        CNormalEffectObject* instance = InstanceOf(o);
        if (instance == nullptr) {
            o = nullptr;
            continue;
        }
        if (!instance->IsAnyElementAlive()) {
            DestroyInstanceByHandle(*o);
            o = nullptr;
            --live;
        }
    }
    m_counts.liveObjects = live;
}

void CEffectSystem::RecordEffectPasses(std::uint32_t view) {
    if (m_list == nullptr || view != 0) return;
    CViewManager* views = CViewManager::Get();
    const CView* v = views != nullptr ? views->GetView(0) : nullptr;
    if (v == nullptr) return;
    const Vector4 eye{v->eye.x * kEffectWorldScale, v->eye.y * kEffectWorldScale, v->eye.z * kEffectWorldScale, 1.0f};
    const Vector4 target{v->target.x * kEffectWorldScale, v->target.y * kEffectWorldScale,
                         v->target.z * kEffectWorldScale, 1.0f};
    m_camera.Set(eye, target, v->up, v->roll, v->fieldOfView, v->nearDistance * kEffectWorldScale,
                 v->farDistance * kEffectWorldScale, v->aspect, v->extra);
    m_camera.flags = v->flags;
    m_camera.Update(true, true);
    // Registered and recorded in one go, so that the draw on the main thread waits for
    // the record as briefly as can be.
    if (m_engine->BeginDisplayListFrame(1, m_list, &m_camera, nullptr, nullptr) == nullptr) return;
    for (CNormalEffectObject* head : m_instanceHeads)
        for (CNormalEffectObject* at = head; at != nullptr; at = at->GetLink(1)) at->RegisterDraw(m_list, 0);
    m_list->EndFrame(&m_recorder);
}

void CEffectSystem::DrawEffectsWithoutScreenEffect(std::uint32_t view) {
    if (m_list == nullptr || view != 0) return;
    if (m_engine->DrawDisplayList(m_list, nullptr, nullptr, nullptr, nullptr))
        m_drawnFrames.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t CEffectSystem::GetDrawnEntries() const {
    return m_list != nullptr ? m_list->m_drawnEntries.load(std::memory_order_relaxed) - m_reportedEntries : 0;
}

std::uint32_t CEffectSystem::CountLoose() const {
    std::uint32_t n = 0;
    for (const EffectHandle* o : m_loose) n += InstanceOf(o) != nullptr ? 1u : 0u;
    return n;
}

fzgl::CEffectObject* CEffectSystem::GetSlotObject(std::uint32_t slot) const {
    const CNormalEffectObject* instance = slot < kSlots ? InstanceOf(m_slots[slot].handle) : nullptr;
    return instance != nullptr ? instance->GetEngineEffect() : nullptr;
}

std::uint32_t CEffectSystem::GetRefusedIds(std::int32_t* out, std::uint32_t capacity) const {
    const std::uint32_t n = m_refusedIdCount < capacity ? m_refusedIdCount : capacity;
    for (std::uint32_t i = 0; i < n; ++i) out[i] = m_refusedIds[i];
    return n;
}

void CEffectSystem::LogReport() {
    // The ids played without data, named after the count.
    char ids[8 * 12 + 8] = {};
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < m_refusedIdCount; ++i)
        at += static_cast<std::size_t>(std::snprintf(ids + at, sizeof(ids) - at, "%s%d", i ? " " : " (ids ", m_refusedIds[i]));
    if (m_refusedIdCount) std::snprintf(ids + at, sizeof(ids) - at, ")");
    LogPrintf(GetLog(), "Effects : played %u ids, drew %llu entries, %u refused%s\n", m_counts.playedIds,
              static_cast<unsigned long long>(GetDrawnEntries()), m_counts.refused, ids);
    LogPrintf(GetLog(), "Effects : %u made (%u pooled), %u given way, %llu frames drawn\n", m_counts.plays,
              m_counts.pooledPlays, m_counts.looseDropped,
              static_cast<unsigned long long>(m_drawnFrames.load(std::memory_order_relaxed)));
    std::memset(m_playedIds, 0, sizeof(m_playedIds));
    m_refusedIdCount = 0;
    const std::uint32_t loaded = m_counts.loadedIds;
    m_counts = SEffectSystemCounts{};
    m_counts.loadedIds = loaded;
    m_reportedEntries = m_list != nullptr ? m_list->m_drawnEntries.load(std::memory_order_relaxed) : 0;
    m_drawnFrames.store(0, std::memory_order_relaxed);
}

void CreateEffectSystem() {
    if (g_effectSystem != nullptr) return;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    auto system = std::make_unique<CEffectSystem>();
    if (!system->Create(device)) {
        LogPrintf(GetLog(), "Effect Memory : refused (the system heap has no room for the arenas)\n");
        return;
    }
    LogPrintf(GetLog(), "Effect Memory : %u slots of %u KiB, general arena %llu bytes, %llu in use\n",
              system->GetSlotAllocator().GetSlotCount(), kSlotBytesKiB,
              static_cast<unsigned long long>(CEffectSystem::kGeneralArenaBytes),
              static_cast<unsigned long long>(system->GetGeneralAllocator().GetUsedBytes()));
    const std::uint32_t loaded = system->LoadBattleEffects();
    LogPrintf(GetLog(), "Effect System : %u effect ids loaded\n", loaded);
    g_effectSystem = std::move(system);
}

void DestroyEffectSystem() {
    if (g_effectSystem == nullptr) return;
    // Every effect and the loaded data go first: what the arenas still hold then is
    // what the system itself stood on.
    g_effectSystem->ReleaseEffects(true);
    LogPrintf(GetLog(), "Effect Memory : %u of %u slots open, general arena %llu bytes in use (%llu at start-up)\n",
              g_effectSystem->GetSlotAllocator().GetOpenSlots(), g_effectSystem->GetSlotAllocator().GetSlotCount(),
              static_cast<unsigned long long>(g_effectSystem->GetGeneralAllocator().GetUsedBytes()),
              static_cast<unsigned long long>(g_effectSystem->GetGeneralBaseline()));
    g_effectSystem.reset();
}

CEffectSystem* GetEffectSystem() { return g_effectSystem.get(); }

void UpdateEffects() {
    if (g_effectSystem != nullptr) g_effectSystem->UpdateEffects(GetActionEffectManager());
}

void RecordEffectPasses(std::uint32_t view) {
    if (g_effectSystem != nullptr) g_effectSystem->RecordEffectPasses(view);
}

void DrawEffectsWithoutScreenEffect(std::uint32_t view) {
    if (g_effectSystem != nullptr) g_effectSystem->DrawEffectsWithoutScreenEffect(view);
}

} // namespace Effect
