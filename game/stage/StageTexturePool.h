#pragma once
// Textures made once for every stage: 4,800 square two-channel block-compressed slots of
// five sizes (512 down to 32), into which each placed model's own image is uploaded at
// a stage load, largest models first. An image that finds no free slot of its size goes
// with its first levels skipped into a smaller one; a model whose image cannot be placed
// shows the default texture context, which the resource manager points at the stage
// texture.
//
// The slots are sampled textures, not unordered-access ones: the device refuses
// unordered access on block-compressed formats, which would leave every slot empty.
#include <cstdint>

namespace fzgl {
class CDX11TexContext;
class CDX11Texture;
struct S_TEXTURE_BINDING;
} // namespace fzgl

struct StageTextureSlot {
    fzgl::CDX11Texture* texture = nullptr;
    fzgl::S_TEXTURE_BINDING* descriptor = nullptr; // the copy the context points at
    fzgl::CDX11TexContext* context = nullptr;
    std::uint32_t size = 0;
    std::uint8_t inUse = 0;
};

// What the pool reads and writes of a stage model slot: the image number in the pool
// package (negative: none), the model's bounding-box diagonal and the context it binds.
struct StageTexturePoolUser {
    std::int32_t poolTextureIndex = -1;
    float diagonal = 0.0f;
    fzgl::CDX11TexContext* poolTexture = nullptr;
};

class CStageTexturePool {
public:
    static constexpr std::uint32_t kSlots = 4800;
    static constexpr std::uint32_t kFormat = 93; // BC5
    // Where each size's slots begin, from the largest: {512, 256, 128, 64, 32}.
    static constexpr std::uint32_t kRangeEnds[6] = {4800, 2752, 1728, 704, 192, 0};

    CStageTexturePool() = default;
    ~CStageTexturePool();
    CStageTexturePool(const CStageTexturePool&) = delete;
    CStageTexturePool& operator=(const CStageTexturePool&) = delete;

    void CreateSlots();
    void ReleaseAll();
    // The package (566 + s) read from the archive, then LoadBytes.
    bool Load(std::uint32_t stageId, StageTexturePoolUser* users, std::uint32_t userCount);
    // The package's images given to the users, largest diagonal first (ties: the larger
    // image number first). The bytes must stay until it returns.
    bool LoadBytes(std::uint8_t* package, std::uint64_t size, StageTexturePoolUser* users, std::uint32_t userCount);
    fzgl::CDX11TexContext* SetDefaultTexture(fzgl::S_TEXTURE_BINDING* view);
    fzgl::CDX11TexContext* GetDefaultTexture() const { return m_default; }
    StageTextureSlot* FindFreeSlot(std::uint32_t size);
    void CreateSlot(StageTextureSlot& slot, std::uint32_t size);
    void DestroySlot(StageTextureSlot& slot);
    // Level `skip` of texture `index` of the file into the slot (its one level).
    bool UploadImage(StageTextureSlot& slot, const std::uint8_t* file, std::uint64_t fileSize, std::uint32_t skip,
                     std::uint32_t index);
    void ReleaseSlotImage(StageTextureSlot& slot) { slot.inUse = 0; }
    fzgl::CDX11TexContext* LoadSlotImage(const std::uint8_t* file, std::uint64_t fileSize);

    const StageTextureSlot& GetSlot(std::uint32_t i) const { return m_slots[i]; }
    StageTextureSlot& GetSlot(std::uint32_t i) { return m_slots[i]; }
    std::uint32_t CountSlotsInUse() const;
    std::uint32_t CountCreatedSlots() const;

private:
    StageTextureSlot m_slots[kSlots];
    fzgl::CDX11TexContext* m_default = nullptr;
};
