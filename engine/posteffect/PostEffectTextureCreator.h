#pragma once
// Where every texture a post-effect package asks for comes from: the application's
// fixed textures (kinds 0-2), a pool of intermediate targets that post effects rendered
// one after another share (kind 3), and private targets made afresh (kind 4).
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class IMemoryAllocator;

class IPostEffectTextureCreator : public CResource {
public:
    // Opens one post effect's creation: every pool texture is free to be handed out.
    virtual void BeginCreate() {}
    virtual void EndCreate() {}
    // A texture with one reference for the caller, or null.
    virtual CDX11Texture* CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                        std::uint32_t flag, std::uint8_t renderTexture, std::uint8_t cpuWritable,
                                        std::uint32_t kind) = 0;
    virtual CDX11Texture* FindTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                      std::uint32_t flag) = 0;
};

class CPostEffectTextureCreator final : public IPostEffectTextureCreator {
public:
    static constexpr std::uint32_t kFixedSlots = 3;

    // `poolSize` (at least 1) pool slots; a null allocator is the system's.
    static CPostEffectTextureCreator* Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                             std::uint32_t poolSize);
    void Destroy() override;

    // Kinds 0-2 replace a fixed slot; kind 3 takes the first empty pool slot (or
    // replaces pool slot 0's texture when none is empty) and marks it in use.
    void SetTexture(CDX11Texture* texture, std::uint32_t kind);
    void BeginCreate() override;
    CDX11Texture* CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format, std::uint32_t flag,
                                std::uint8_t renderTexture, std::uint8_t cpuWritable, std::uint32_t kind) override;
    CDX11Texture* FindTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                              std::uint32_t flag) override;
    void ReleaseAll();

    std::uint32_t SlotCount() const { return m_poolSize + kFixedSlots; }
    // Kinds 0-2: that slot; kind 3 with pool index i: i + 3; others 0xFFFFFFFF.
    std::uint32_t SlotOfKind(std::uint32_t kind, std::uint32_t poolIndex) const;
    CDX11Texture* SlotTexture(std::uint32_t slot) const { return slot < SlotCount() ? m_slots[slot].texture : nullptr; }

    struct S_SLOT {
        CDX11Texture* texture;
        std::uint32_t flags; // bit 0: handed out in the current creation
        // The creation flag the texture was made with: the device keeps none on it.
        std::uint32_t creationFlag;
    };

private:
    CPostEffectTextureCreator() = default;
    ~CPostEffectTextureCreator() override = default;
    bool Matches(const S_SLOT& slot, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                 std::uint32_t flag) const;
    void PutInPool(CDX11Texture* texture, std::uint32_t flag);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    std::uint32_t m_poolSize = 0;
    S_SLOT* m_slots = nullptr;
};

} // namespace fzgl
