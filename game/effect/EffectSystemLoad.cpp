// The effect system's resources from the archive: the start-up tables, the needed ids,
// and at each battle the shaders, the mesh container, the needed ids' effect data and
// the textures those effects use.
#include "game/effect/EffectSystem.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderFile.h"
#include "game/data/EffectResourceNeeds.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/GlobalTextureTable.h"
#include "game/stage/StageEnvMapSet.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

#include <cstring>

namespace Effect {

namespace {

// Without and with GPU particles: 4369, 4386 and 138 are the variants of machines that
// run GPU particles.
constexpr std::int32_t kEffectDataFileIds[2] = {4370, 4369};
// LoadShadersFrom accepts this container only with exactly three items: items 0 and 1 become the
// two effect shaders, item 2 the offscreen pixel program.
constexpr std::uint32_t kEffectShaderFile = 4371;
constexpr std::int32_t kEffectMeshFileIds[2] = {4387, 4386};
// The eight texture containers in index order (the seventh is the text language's;
// one language here).
constexpr std::int32_t kEffectTextureFileIds[8] = {4372, 4373, 4374, 4375, 4376, 4377, 4378, 4385};

// Index into the two-entry file id tables above, so the effect data and the meshes are picked by
// the same flag that LoadTables hands to the tables.
std::uint32_t Variant() { return GetGpuParticleFlag() ? 1u : 0u; }

// What the stage gives an effect shader before the battle draws with it: view 0's
// environment map in resource slot 6, and the constant-usage tracking that uploads only
// what a pass reads. The stage environment's own settings (at weight 1.0) and its shared
// constants wait for the environment's shader preparation (issue 160).
void PrepareForStage(fzgl::CFZGLEffectShader* shader) {
    BindStageEnvMap(0, shader);
    shader->SetConstantUsageTracking(true);
}

} // namespace

// The log line names each part of the tables by itself, because a part can be absent on its own:
// without the need bits, for example, MarkNeededByBit marks nothing and returns false.
bool CEffectSystem::LoadTables() {
    const bool loaded = m_tables.Load(GetGpuParticleFlag());
    LogPrintf(GetLog(), "Effect Tables : %s (attributes %s, needs %s, %u texture uses, stage effects %s)\n",
              loaded ? "loaded" : "refused", m_tables.HasAttributes() ? "yes" : "no", m_tables.HasNeeds() ? "yes" : "no",
              m_tables.GetTextureUseCount(), m_tables.HasStageEffects() ? "yes" : "no");
    return loaded;
}

void CEffectSystem::ReleaseTables() { m_tables.Release(); }

// Negative ids are dropped before the cast, which would otherwise turn -1 into 4294967295. The
// marks are kept outside the object, so this works without an effect system.
void CEffectSystem::MarkNeeded(std::int32_t id) {
    if (id >= 0) MarkEffectResourceNeeded(static_cast<std::uint32_t>(id));
}

void CEffectSystem::ClearNeeded() { ClearEffectResourcesNeeded(); }

bool CEffectSystem::IsNeeded(std::int32_t id) {
    return id >= 0 && IsEffectResourceNeeded(static_cast<std::uint32_t>(id));
}

// Adds to the marks already set and clears none, so several bits can be applied one after another.
// True means only that the bit could be looked up; it may have marked no id at all.
bool CEffectSystem::MarkNeededByBit(std::uint32_t bit) {
    if (bit >= CEffectTables::kNeedBits || !m_tables.HasNeeds()) return false;
    for (std::int32_t id = 0; id < kEffectIdCount; ++id)
        if (m_tables.HasNeedBit(id, bit)) MarkNeeded(id);
    return true;
}

// The stage bits start at 1024, well past bits 0 and 1, which BeginBattle uses for combat and
// non-combat scenes. Stage 7 reads bit 1031; as BeginBattle passes 0 to 149, the bits read are
// 1024 to 1173.
void CEffectSystem::MarkStageEffectsNeeded(std::uint32_t stageIndex, const std::uint16_t* numbers, std::uint32_t count) {
    (void)MarkNeededByBit(1024 + stageIndex);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The offset is signed: an id below 0 or past 2859 names nothing.
        const std::int32_t id = m_tables.GetStageEffectId(numbers[i]);
        if (id >= 0 && id < kEffectIdCount) MarkNeeded(id);
    }
}

// The old shaders go before the file is read, so a failure leaves none rather than those of an
// earlier battle. BeginBattle stops on false: no meshes are loaded, no ids are marked by it and
// the resources-ready flag stays unset.
bool CEffectSystem::LoadShaders(CGlobalTextureTable& table) {
    ReleaseShaders();
    CPackedContainer file;
    if (!file.LoadFile(0, kEffectShaderFile) || file.GetCountHeld() != 3) {
        LogPrintf(GetLog(), "Effect Shaders : none (archive file %u); effects draw with the default shader\n",
                  kEffectShaderFile);
        return false;
    }
    return LoadShadersFrom(file, table);
}

// All or nothing: either both effect shaders and the offscreen program are held at the end, or
// ReleaseShaders has taken back whatever was made. Expects the container's items in the order pass
// shader 0, pass shader 1, offscreen program.
bool CEffectSystem::LoadShadersFrom(const CPackedContainer& file, CGlobalTextureTable& table) {
    ReleaseShaders();
    if (file.GetCountHeld() != 3) return false;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    bool ok = device != nullptr;
    // Set before the loop because ReleaseShaders needs it to unregister a first shader when the
    // second one fails. The pointer is kept, so the table has to live until ReleaseShaders has
    // run.
    m_shaderTable = &table;
    {
        // Failures up to the unlock set ok and break instead of returning, since a return in
        // between would leave the graphics lock held.
        LockGraphics();
        for (std::uint32_t i = 0; ok && i < 2; ++i) {
            fzgl::CFZGLEffectShader* shader = fzgl::CreateEffectShaderFromMemory(file.GetItem(i), file.GetItemSize(i));
            if (shader == nullptr) {
                ok = false;
                break;
            }
            PrepareForStage(shader);
            const std::uint32_t entry = table.Register(kPassShaderSlots[i], shader);
            if (entry >= CGlobalTextureTable::kEntries) {
                // A full table keeps no reference: the shader is ours to drop.
                shader->Release();
                ok = false;
                break;
            }
            // Stored only once the table has taken the shader. From here the table's entry is what
            // gets released, and m_shaders is a plain pointer for drawing.
            m_shaders[i] = shader;
            m_passShaderEntries[i] = entry;
        }
        // Reached with ok still true only when both shaders are registered; a missing device or a
        // failed shader skips the program too.
        if (ok) {
            m_offscreenProgram = device->CreatePixelShader(file.GetItem(2), file.GetItemSize(2));
            ok = m_offscreenProgram != nullptr;
        }
        UnlockGraphics();
    }
    if (!ok) {
        LogPrintf(GetLog(), "Effect Shaders : refused (archive file %u); effects draw with the default shader\n",
                  kEffectShaderFile);
        ReleaseShaders();
        return false;
    }
    LogPrintf(GetLog(),
              "Effect Shaders : 2 effect shaders of %u passes and the offscreen program loaded, in shader slots %u "
              "and %u\n",
              m_shaders[0]->m_shaderFile ? m_shaders[0]->m_shaderFile->GetPassCount() : 0u, kPassShaderSlots[0],
              kPassShaderSlots[1]);
    return true;
}

// Undoes LoadShadersFrom from any point it reached and resets each field, so a repeated call finds
// nothing left to do. The shader pointers are just cleared, because unregistering the entries is
// what gives the shaders up.
void CEffectSystem::ReleaseShaders() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (m_shaderTable != nullptr && m_passShaderEntries[i] < CGlobalTextureTable::kEntries)
            m_shaderTable->Unregister(m_passShaderEntries[i], true);
        m_passShaderEntries[i] = kNoPassShader;
        m_shaders[i] = nullptr;
    }
    m_shaderTable = nullptr;
    if (m_offscreenProgram != nullptr) fzgl::ReleaseRefLocked(m_offscreenProgram);
    m_offscreenProgram = nullptr;
}

// The file's bytes serve only while the container is built and are freed whether or not that
// worked. Effect data differs: Keep holds on to its bytes for as long as the data lives.
bool CEffectSystem::LoadMeshContainer() {
    if (m_engine == nullptr) return false;
    ReleaseMeshContainer();
    fzgl::IMemoryAllocator* allocator = m_engine->m_allocator;
    const std::int32_t meshFile = kEffectMeshFileIds[Variant()];
    // The stream needs the length, which the read returning only a pointer does not give; a size
    // of 0 counts as no mesh file.
    const std::uint32_t size = GetArchiveFileSize(meshFile);
    if (size == 0) return false;
    void* bytes = ReadArchiveFile(meshFile, nullptr, 0, 0, allocator);
    if (bytes == nullptr) return false;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes, 0, size);
    m_meshes = fzgl::CEffectMeshContainer::CreateEffectMeshContainer(m_engine->m_drawContext.Device(), &stream, allocator,
                                                                     nullptr);
    allocator->Free(bytes);
    return m_meshes != nullptr;
}

void CEffectSystem::ReleaseMeshContainer() {
    if (m_meshes != nullptr) fzgl::ReleaseRefLocked(m_meshes);
    m_meshes = nullptr;
}

// The ground variant of each needed id for each ground kind of the stage: the stage keeps
// no ground kinds yet and the scene director no variant lookup by kind (issues 190, 195).
void CEffectSystem::MarkGroundVariantsNeeded() {}

// The four effects of each unit's effect set: the units carry no effect-set key yet and
// the scene director no resolvers (issue 190).
void CEffectSystem::MarkUnitEffectSetsNeeded() {}

// Runs after BeginBattle, which makes the texture context that LoadTextures needs and marks ids by
// scene and stage. Returns only the ids newly loaded by this call: ids that already have data are
// skipped, so a second call with the same marks can return 0 and still try the missing textures.
std::uint32_t CEffectSystem::LoadBattleEffects() {
    if (m_engine == nullptr) return 0;
    MarkGroundVariantsNeeded();
    MarkUnitEffectSetsNeeded();
    fzgl::IMemoryAllocator* allocator = m_engine->m_allocator;
    CPackedContainer container;
    if (!container.LoadFile(0, static_cast<std::uint32_t>(kEffectDataFileIds[Variant()]))) return 0;
    std::uint32_t loaded = 0;
    // An item's position in the container is its effect id. The count is cut to the size of
    // m_data: of 3000 items only ids 0 to 2859 would be read, while a shorter container leaves the
    // later ids without data.
    const std::uint32_t count = container.GetCountHeld() < kEffectIdCount ? container.GetCountHeld() : kEffectIdCount;
    for (std::uint32_t id = 0; id < count; ++id) {
        if (!IsNeeded(static_cast<std::int32_t>(id)) || m_data[id] != nullptr) continue;
        const std::uint32_t size = container.GetItemSize(id);
        const std::uint8_t* item = container.GetItem(id);
        if (size == 0 || item == nullptr) continue;
        CChunkedZlibBlob blob;
        blob.Attach(item, size);
        // The item is stored compressed; this is its unpacked size, which the buffer below has to
        // hold.
        const std::uint32_t plain = blob.GetSize();
        if (plain == 0) continue;
        void* bytes = allocator->AllocAligned(plain, 16, fzgl::S_ALLOC_INFO{fzgl::kEffectAllocTag, 0, 0});
        if (bytes == nullptr) continue;
        // A failed decode never reaches Keep. Keep takes over the bytes only when it returns true,
        // so on either failure they are still this loop's to free. One refused id does not stop
        // the others.
        if (!blob.DecodeInto(bytes) || !Keep(static_cast<std::int32_t>(id), bytes, plain)) {
            allocator->Free(bytes);
            LogPrintf(GetLog(), "Effect Data Refused : %u\n", id);
            continue;
        }
        ++loaded;
    }
    // A running total across calls, which ReleaseEffectData lowers again as ids are released.
    m_counts.loadedIds += loaded;
    const bool textures = LoadTextures();
    LogPrintf(GetLog(), "Effects : %u effect ids loaded (%u in all), %u of %u textures held%s\n", loaded,
              m_counts.loadedIds, CountTextures(), kTextureCount, textures ? "" : " (texture containers refused)");
    return loaded;
}

bool CEffectSystem::LoadTextures() {
    if (m_engine == nullptr || m_textures == nullptr) return false;
    // Needed: the textures of the needed ids. The pairs index 511- and 2860-entry
    // tables: a pair outside them is skipped.
    std::uint8_t needed[kTextureCount] = {};
    for (std::uint32_t i = 0; i < m_tables.GetTextureUseCount(); ++i) {
        // Both start at -1, so a pair that is not filled in fails the range test below, and the
        // call's result can be ignored.
        std::int16_t texture = -1, id = -1;
        (void)m_tables.GetTextureUse(i, &texture, &id);
        // One needed id is enough to mark a texture that several effects share.
        if (texture >= 0 && static_cast<std::uint32_t>(texture) < kTextureCount && IsNeeded(id)) needed[texture] = 1;
    }
    fzgl::CDX11GraphicsDevice* device = m_engine->m_drawContext.Device();
    // Texture index of the current container's first item, since the eight containers form one
    // continuous numbering. If the first held 64 items, item 3 of the second would be texture 67.
    std::uint32_t start = 0;
    for (const std::int32_t file : kEffectTextureFileIds) {
        CPackedContainer container;
        // Without this container's item count the indices of all later ones would be unknown, so
        // loading ends here. Textures already set stay.
        if (!container.LoadFile(0, static_cast<std::uint32_t>(file))) return false;
        const std::uint32_t count = container.GetCountHeld();
        // Added in 64 bits so that a huge count cannot wrap past the test. It comes before the
        // item loop because index goes into needed and m_textureSets unchecked.
        if (std::uint64_t{start} + count > kTextureCount) return false;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t index = start + k;
            if (needed[index] == 0 || m_textureSets[index] != nullptr) continue;
            const std::uint32_t size = container.GetItemSize(k);
            std::uint8_t* item = container.GetItem(k);
            // An empty item or a texture that cannot be made ends the whole loading: what
            // was read stays, the rest of the textures stay absent.
            if (size == 0 || item == nullptr) return true;
            fzgl::CByteArrayInputStream stream;
            stream.Attach(item, 0, size);
            LockGraphics();
            fzgl::CDX11TexContext* texture = device->CreateTextureFromStream(&stream);
            UnlockGraphics();
            if (texture == nullptr) return true;
            SetTexture(index, texture);
        }
        // Advances by the full count, including items skipped as not needed or already held, to
        // keep the numbering.
        start += count;
    }
    return true;
}

std::uint32_t CEffectSystem::CountTextures() const {
    std::uint32_t held = 0;
    for (const fzgl::CDX11TexContext* texture : m_textureSets) held += texture != nullptr;
    return held;
}

// Keeps two arrays in step: m_textureSets holds the reference, taken over from the caller, and the
// context's slot points to the texture's slot 0. Passing null releases the held texture and
// empties the slot.
void CEffectSystem::SetTexture(std::uint32_t index, fzgl::CDX11TexContext* texture) {
    if (index >= kTextureCount || m_textures == nullptr) return;
    if (m_textureSets[index] != nullptr) fzgl::ReleaseRefLocked(m_textureSets[index]);
    m_textureSets[index] = texture;
    m_textures->m_slots[index] = texture != nullptr ? texture->Slot(0) : nullptr;
}

// Goes through SetTexture so the context's slots are emptied with the references. The context
// itself stays, and BeginBattle uses it again.
void CEffectSystem::ReleaseTextures() {
    for (std::uint32_t i = 0; i < kTextureCount; ++i)
        if (m_textureSets[i] != nullptr) SetTexture(i, nullptr);
}

// Never replaces: an id that already has data is refused, and ReleaseEffectData has to run first.
// On success the bytes belong to the system; on false they remain the caller's to free.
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

// Takes data that is already unpacked and copies it, so the caller's buffer may go afterwards. An
// id out of range or already holding data is refused by Keep, and the copy is freed.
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

void CEffectSystem::ReleaseEffectData(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return;
    fzgl::IMemoryAllocator* allocator = m_engine != nullptr ? m_engine->m_allocator : nullptr;
    // The data goes before the bytes it was parsed from, the reverse of the order in which Keep
    // received them.
    if (m_data[id] != nullptr) m_data[id]->Destroy();
    if (m_dataBytes[id] != nullptr && allocator != nullptr) allocator->Free(m_dataBytes[id]);
    if (m_data[id] != nullptr && m_counts.loadedIds > 0) --m_counts.loadedIds;
    m_data[id] = nullptr;
    m_dataBytes[id] = nullptr;
}

// Unregistering comes first: it waits on the render lock and clears the channel holds, and it does
// so before m_requestLock is taken here, so the render lock is not waited for with the request
// lock held.
void CEffectSystem::ReleaseBattleEffects() {
    UnregisterFromRenderManager();
    ReleaseListedGpuObjects();
    const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
    for (std::int32_t id = 0; id < kEffectIdCount; ++id) {
        // The marks decide what is released, so they must still stand from the loading; clearing
        // them earlier would leave the effect data in place.
        if (!IsNeeded(id)) continue;
        // Instances go before the data of their id, so none of them outlives it.
        DestroyInstancesOfId(id);
        ReleaseEffectData(id);
    }
}

} // namespace Effect
