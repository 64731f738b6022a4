#pragma once
// A batch of stage models read into GPU buffers that exist before the read: the model
// reader places every mesh's vertices and indices straight into one shared vertex
// buffer and one shared index buffer (this container is the reader's callback), and the
// batch's textures come from one texture file. A batch is released and another read
// into the same buffers without making or freeing GPU objects; the set holds two such
// containers and hands a free one out. One thread loads and releases them.
#include "engine/model/ModelData.h"
#include "game/stage/StageResourceManager.h"

#include <cstdint>

namespace fzgl {
class CDX11IndexStream;
class CDX11TexContext;
class CDX11VertexStream;
class IMemoryAllocator;
} // namespace fzgl

class CStageDynamicModel final : public fzgl::ICreateModelDataCallBack {
public:
    CStageDynamicModel() = default;
    ~CStageDynamicModel() override;
    CStageDynamicModel(const CStageDynamicModel&) = delete;
    CStageDynamicModel& operator=(const CStageDynamicModel&) = delete;

    // Clears, then records the capacities and makes what the batches are read into: the
    // shared buffers (vertex capacity bytes, index capacity bytes of 16-bit indices) and
    // the model array. A null allocator is the engine system's.
    void Setup(std::int32_t id, std::uint32_t arenaSize, std::uint32_t vertexCapacity, std::uint32_t indexCapacity,
               std::uint32_t textureCapacity, std::uint32_t modelCapacity, fzgl::IMemoryAllocator* allocator);
    // Everything released, back to the constructed state (nothing without an allocator).
    void Clear();
    // The batch's models emptied, counts 0, in use and ready cleared; the GPU objects stay.
    void ReleaseModels();
    // `count` models read one after the other from the stream into the shared buffers;
    // false for 0, more than the model capacity (before anything is read) or a model
    // the reader refused (what was read stays).
    bool LoadModels(fzgl::IInputStream* stream, std::uint32_t count);
    // The batch's textures from a texture file of fewer textures than the capacity.
    bool LoadTextures(const std::uint8_t* file, std::uint64_t size);
    // Every model of the batch bound to its shaders; ready when none is missing.
    void BindShaders();

    StageModelEntry* GetModel(std::uint32_t index) const;
    fzgl::CDX11TexContext* GetTextureSet() const { return m_ready ? m_textureSet : nullptr; }
    std::uint32_t GetModelCount() const { return m_ready ? m_modelCount : 0; }
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }
    std::int32_t GetId() const { return m_id; }
    std::uint32_t GetVertexBytesUsed() const { return m_vertexBytesUsed; }
    std::uint32_t GetIndicesUsed() const { return m_indicesUsed; }

    // The reader's callbacks: each mesh's data goes behind the previous mesh's in the
    // shared buffer, refused when it would pass the capacity.
    bool CreateVertexBuffer(fzgl::S_MODEL_VERTEX_BUFFER* record, std::uint32_t* bytesRead,
                            const fzgl::S_MODEL_VERTEX_BUFFER_HEADER& header, fzgl::IInputStream* stream,
                            fzgl::CDX11GraphicsDevice* device) override;
    bool CreateIndexBuffer(fzgl::S_MODEL_INDEX_BUFFER* record, std::uint32_t* bytesRead,
                           const fzgl::S_MODEL_INDEX_BUFFER_HEADER& header, fzgl::IInputStream* stream,
                           fzgl::CDX11GraphicsDevice* device) override;

private:
    // The shared index buffer of the given width (16 or 32 bits), made anew only while
    // the batch holds no index yet: a batch's meshes share one width.
    bool MakeIndexBuffer(std::uint32_t width);

    std::int32_t m_id = -1;
    std::uint32_t m_vertexBytesUsed = 0;
    std::uint32_t m_indicesUsed = 0;
    std::uint32_t m_modelCount = 0;
    std::uint32_t m_arenaSize = 0;
    std::uint32_t m_vertexCapacity = 0;
    std::uint32_t m_indexCapacity = 0;
    std::uint32_t m_textureCapacity = 0;
    std::uint32_t m_modelCapacity = 0;
    std::uint32_t m_indexWidth = 0;
    StageModelEntry* m_models = nullptr;
    fzgl::CDX11TexContext* m_textureSet = nullptr;
    fzgl::CDX11VertexStream* m_vertexBuffer = nullptr;
    fzgl::CDX11IndexStream* m_indexBuffer = nullptr;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    bool m_inUse = false;
    bool m_ready = false;
};

// Two containers, numbered 0 and 1.
class CStageDynamicModelSet {
public:
    static constexpr std::uint32_t kContainers = 2;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kArenaSize = 0x780000;
    static constexpr std::uint32_t kVertexCapacity = 0x240000;
    static constexpr std::uint32_t kIndexCapacity = 0x40000;
    static constexpr std::uint32_t kTextureCapacity = 128;
    static constexpr std::uint32_t kModelCapacity = 256;

    ~CStageDynamicModelSet() { ClearAll(); }
    // Both containers cleared and set up with the set's capacities.
    void Setup(fzgl::IMemoryAllocator* allocator);
    void ClearAll();
    // The first container not in use, marked in use; false (kNone) when both are.
    bool Acquire(std::uint32_t* number);
    // A valid number's batch released; the number becomes kNone.
    void Release(std::uint32_t* number);
    StageModelEntry* GetModel(std::uint32_t number, std::uint32_t index) const;
    fzgl::CDX11TexContext* GetTextureSet(std::uint32_t number) const;
    std::uint32_t GetModelCount(std::uint32_t number) const;
    std::uint32_t FirstFree() const;
    CStageDynamicModel& Container(std::uint32_t number) { return m_containers[number]; }

private:
    CStageDynamicModel m_containers[kContainers];
};
