/*
 * Loads batches of models into one vertex and one index buffer that are filled from the front.
 * LoadModels hands this object to the model reader, which calls back into CreateVertexBuffer and
 * CreateIndexBuffer; each appends at a running count. The order is Setup, LoadModels and
 * LoadTextures, then BindShaders, which sets the ready flag that the getters require.
 * ReleaseModels rewinds the counts for the next batch, and the set at the end hands containers out
 * by number.
 */
#include "game/stage/StageDynamicModel.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/Scene.h"
#include "game/action/model/ModelRscManagers.h"
#include "source/system/GraphicsLock.h"
#include "source/system/TexturePackView.h"

#include <new>

namespace {

constexpr std::uint16_t kDynamicModelTag = 44;

} // namespace

CStageDynamicModel::~CStageDynamicModel() { Clear(); }

void CStageDynamicModel::Setup(std::int32_t id, std::uint32_t arenaSize, std::uint32_t vertexCapacity,
                               std::uint32_t indexCapacity, std::uint32_t textureCapacity, std::uint32_t modelCapacity,
                               fzgl::IMemoryAllocator* allocator) {
    Clear();
    if (allocator == nullptr) {
        fzgl::CDX11System* system = fzgl::GetSystem();
        allocator = system != nullptr ? system->m_allocator : nullptr;
    }
    // Without an allocator the container stays in its cleared state, and LoadModels and
    // LoadTextures then refuse.
    if (allocator == nullptr) return;
    m_id = id;
    m_arenaSize = arenaSize;
    m_vertexCapacity = vertexCapacity;
    m_indexCapacity = indexCapacity;
    m_textureCapacity = textureCapacity;
    m_modelCapacity = modelCapacity;
    m_allocator = allocator;
    // Nothing here reports failure: a refused allocation or a missing device leaves the pointer
    // null, and the loads check for it later.
    if (modelCapacity != 0) {
        void* block = allocator->AllocAlignedZeroed(std::uint64_t{modelCapacity} * sizeof(StageModelEntry), 16,
                                                    fzgl::S_ALLOC_INFO{kDynamicModelTag, 0, 0});
        if (block != nullptr) {
            m_models = static_cast<StageModelEntry*>(block);
            for (std::uint32_t i = 0; i < modelCapacity; ++i) new (&m_models[i]) StageModelEntry();
        }
    }
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device != nullptr && vertexCapacity != 0) m_vertexBuffer = device->CreateVertexStream(nullptr, vertexCapacity, 1);
    (void)MakeIndexBuffer(16);
}

bool CStageDynamicModel::MakeIndexBuffer(std::uint32_t width) {
    if (m_indexBuffer != nullptr && m_indexWidth == width) return true;
    // Indices already placed have the old width, so the buffer can't be swapped under them. After
    // ReleaseModels the count is 0 and the width may change again.
    if (m_indicesUsed != 0) return false;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_indexBuffer != nullptr) fzgl::ReleaseRefLocked(m_indexBuffer);
    m_indexBuffer = nullptr;
    m_indexWidth = 0;
    if (device == nullptr || m_indexCapacity < width / 8) return false;
    // The capacity is in bytes and is rounded down to whole indices: 1001 bytes at 32 bits make
    // 1000. The third argument is 1 for 16-bit and 2 for 32-bit indices.
    m_indexBuffer = device->CreateIndexStream(nullptr, m_indexCapacity / (width / 8) * (width / 8), width / 16, 1);
    if (m_indexBuffer != nullptr) m_indexWidth = width;
    return m_indexBuffer != nullptr;
}

void CStageDynamicModel::Clear() {
    // The allocator doubles as the "set up" mark, so a second Clear, such as the destructor's
    // after ClearAll, does nothing.
    if (m_allocator == nullptr) return;
    if (m_models != nullptr) {
        // Freeing the raw block runs no destructors, so each entry is emptied first. This needs
        // m_modelCapacity, which is zeroed only further down.
        for (std::uint32_t i = 0; i < m_modelCapacity; ++i) m_models[i].Empty();
        m_allocator->Free(m_models);
    }
    if (m_indexBuffer != nullptr) fzgl::ReleaseRefLocked(m_indexBuffer);
    if (m_vertexBuffer != nullptr) fzgl::ReleaseRefLocked(m_vertexBuffer);
    if (m_textureSet != nullptr) fzgl::ReleaseRefLocked(m_textureSet);
    m_models = nullptr;
    m_indexBuffer = nullptr;
    m_vertexBuffer = nullptr;
    m_textureSet = nullptr;
    m_allocator = nullptr;
    m_id = -1;
    m_vertexBytesUsed = m_indicesUsed = m_modelCount = 0;
    m_arenaSize = m_vertexCapacity = m_indexCapacity = m_textureCapacity = m_modelCapacity = m_indexWidth = 0;
    m_inUse = m_ready = false;
}

void CStageDynamicModel::ReleaseModels() {
    // Empties the full capacity, not just m_modelCount entries. The texture set stays held until
    // LoadTextures or Clear drops it, but GetTextureSet returns null while the batch is not ready.
    for (std::uint32_t i = 0; m_models != nullptr && i < m_modelCapacity; ++i) m_models[i].Empty();
    m_vertexBytesUsed = m_indicesUsed = m_modelCount = 0;
    m_inUse = m_ready = false;
}

bool CStageDynamicModel::LoadModels(fzgl::IInputStream* stream, std::uint32_t count) {
    if (count == 0 || m_models == nullptr || count > m_modelCapacity || stream == nullptr) return false;
    // Set before the reads, so after a refused model BindShaders still walks the whole batch and
    // leaves it not ready on meeting an entry without a model.
    m_modelCount = count;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Held for one model at a time, and let go between models. The buffer callbacks run inside
        // CreateModelData and so under this lock.
        LockGraphics();
        fzgl::CModelData* model = fzgl::CModelData::CreateModelData(stream, device, m_allocator, this);
        UnlockGraphics();
        if (model == nullptr) return false;
        m_models[i].Set(model, static_cast<std::uint16_t>(i));
        // Drops the reference this function got from creating the model, now that the entry has
        // it.
        fzgl::ReleaseRefLocked(model);
    }
    return true;
}

bool CStageDynamicModel::LoadTextures(const std::uint8_t* file, std::uint64_t size) {
    if (m_allocator == nullptr || m_textureCapacity == 0 || file == nullptr) return false;
    // At most capacity - 1 textures: the file's count must lie below the capacity.
    const TexturePackView view(file, size);
    if (!view.IsValid() || view.GetTextureCount() >= m_textureCapacity) return false;
    fzgl::CDX11TexContext* textures = CreateTexContextFromMemory(file, size);
    if (textures == nullptr) return false;
    // The old set is released only once the new one exists, so a file that fails to load leaves
    // the previous textures in place.
    if (m_textureSet != nullptr) fzgl::ReleaseRefLocked(m_textureSet);
    m_textureSet = textures;
    return true;
}

void CStageDynamicModel::BindShaders() {
    fzgl::CScene* scene = GetModelShaderScene();
    // Cleared first, so the early return at a missing model leaves the batch not ready. Readiness
    // depends on the models alone: a missing shader scene does not prevent it, and an empty batch
    // counts as ready once the model array exists.
    m_ready = false;
    for (std::uint32_t i = 0; i < m_modelCount; ++i) {
        fzgl::CModelData* model = m_models[i].model;
        if (model == nullptr) return;
        if (scene != nullptr) (void)scene->ResolveModelShaders(model);
    }
    m_ready = m_models != nullptr;
}

StageModelEntry* CStageDynamicModel::GetModel(std::uint32_t index) const {
    return m_ready && index < m_modelCount ? &m_models[index] : nullptr;
}

bool CStageDynamicModel::CreateVertexBuffer(fzgl::S_MODEL_VERTEX_BUFFER* record, std::uint32_t* bytesRead,
                                            const fzgl::S_MODEL_VERTEX_BUFFER_HEADER& header,
                                            fzgl::IInputStream* stream, fzgl::CDX11GraphicsDevice* /*device*/) {
    *bytesRead = 0;
    // Multiplied in 64 bits so that the capacity check sees the true size: 0x8000000 vertices of
    // 32 bytes are 2^32 bytes, which 32 bits would turn into 0. Past the check, the size fits the
    // 32-bit casts below.
    const std::uint64_t size = std::uint64_t{header.vertexCount} * header.stride;
    if (m_vertexBuffer == nullptr || size == 0 || m_vertexBytesUsed + size > m_vertexCapacity) return false;
    void* data = nullptr;
    m_vertexBuffer->Lock(&data, 1, m_vertexBytesUsed, static_cast<std::uint32_t>(size));
    if (data == nullptr) return false;
    const std::uint64_t read = stream->Read(data, 0, size);
    // Unlocked before the read is judged, so a short read does not leave the buffer locked. The
    // used count has not moved then, and the next mesh writes over the partial data.
    m_vertexBuffer->Unlock();
    // A short read would leave the mesh vertices the file never held.
    if (read != size) return false;
    // Each record gets a reference of its own to the shared buffer, on top of the container's.
    fzgl::AddRefLocked(m_vertexBuffer);
    record->stride = header.stride;
    record->offset = m_vertexBytesUsed;
    record->stream = m_vertexBuffer;
    *bytesRead = static_cast<std::uint32_t>(size);
    // Advanced only after the record has taken the old value as its offset.
    m_vertexBytesUsed += static_cast<std::uint32_t>(size);
    return true;
}

bool CStageDynamicModel::CreateIndexBuffer(fzgl::S_MODEL_INDEX_BUFFER* record, std::uint32_t* bytesRead,
                                           const fzgl::S_MODEL_INDEX_BUFFER_HEADER& header, fzgl::IInputStream* stream,
                                           fzgl::CDX11GraphicsDevice* /*device*/) {
    *bytesRead = 0;
    // The width is checked first because MakeIndexBuffer derives its sizes from it. When it
    // returns true, the shared buffer exists and has this mesh's width.
    if ((header.width != 16 && header.width != 32) || header.indexCount == 0 || !MakeIndexBuffer(header.width))
        return false;
    const std::uint32_t bytesPerIndex = header.width / 8;
    const std::uint64_t size = std::uint64_t{header.indexCount} * bytesPerIndex;
    // m_indicesUsed counts indices, while the lock and the capacity work in bytes. With 300 used
    // at 32 bits, the next mesh is written at byte 1200 and its firstIndex is 300.
    const std::uint64_t offset = std::uint64_t{m_indicesUsed} * bytesPerIndex;
    if (offset + size > m_indexCapacity) return false;
    void* data = nullptr;
    m_indexBuffer->Lock(&data, 1, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size));
    if (data == nullptr) return false;
    const std::uint64_t read = stream->Read(data, 0, size);
    m_indexBuffer->Unlock();
    if (read != size) return false;
    fzgl::AddRefLocked(m_indexBuffer);
    record->firstIndex = m_indicesUsed;
    record->stream = m_indexBuffer;
    *bytesRead = static_cast<std::uint32_t>(size);
    m_indicesUsed += header.indexCount;
    return true;
}

void CStageDynamicModelSet::Setup(fzgl::IMemoryAllocator* allocator) {
    ClearAll();
    for (std::uint32_t k = 0; k < kContainers; ++k)
        m_containers[k].Setup(static_cast<std::int32_t>(k), kArenaSize, kVertexCapacity, kIndexCapacity,
                              kTextureCapacity, kModelCapacity, allocator);
}

void CStageDynamicModelSet::ClearAll() {
    for (CStageDynamicModel& container : m_containers) container.Clear();
}

bool CStageDynamicModelSet::Acquire(std::uint32_t* number) {
    *number = FirstFree();
    if (*number == kNone) return false;
    // Marked here, before anything is loaded, so a second Acquire gets the other container.
    m_containers[*number].SetInUse(true);
    return true;
}

void CStageDynamicModelSet::Release(std::uint32_t* number) {
    // ReleaseModels also clears the in-use mark, which makes the container available to FirstFree
    // again. The caller's number then becomes kNone, which is out of range, so releasing it twice
    // does nothing.
    if (*number < kContainers) m_containers[*number].ReleaseModels();
    *number = kNone;
}

StageModelEntry* CStageDynamicModelSet::GetModel(std::uint32_t number, std::uint32_t index) const {
    // Covers kNone as well as bad numbers, so a holder without a container gets null, as it does
    // while the batch is not ready.
    return number < kContainers ? m_containers[number].GetModel(index) : nullptr;
}

fzgl::CDX11TexContext* CStageDynamicModelSet::GetTextureSet(std::uint32_t number) const {
    return number < kContainers ? m_containers[number].GetTextureSet() : nullptr;
}

std::uint32_t CStageDynamicModelSet::GetModelCount(std::uint32_t number) const {
    return number < kContainers ? m_containers[number].GetModelCount() : 0;
}

std::uint32_t CStageDynamicModelSet::FirstFree() const {
    // The lowest number wins, so container 1 is handed out only while 0 is in use.
    for (std::uint32_t k = 0; k < kContainers; ++k)
        if (!m_containers[k].IsInUse()) return k;
    return kNone;
}
