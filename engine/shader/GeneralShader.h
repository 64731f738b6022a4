#pragma once
// A shader whose extra constants and texture bindings come from its library entry's
// initial-value block rather than from its programs' class: named constants with types,
// stages and defaults chained after its own table, and named resources bound by key.
// The block is file data: Setup checks every table, entry, name and default against the
// image before it trusts one of them.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CTextureArray;

class CGeneralShader : public CShader {
public:
    CGeneralShader() = default;
    ~CGeneralShader() override;

    bool Setup() override;
    void Apply() override;
    void SetResource(std::uint32_t key, const S_TEXTURE_BINDING* data, CResource* object) override;
    // The first resource named `name`; false without one.
    bool SetResourceByName(const char* name, CDX11Texture* texture);
    // Element `index` of the array (nothing outside it); the array is what is held.
    bool SetResourceByName(const char* name, CTextureArray* textures, std::int32_t index);

    // Resource entries of the block, 0 without a used block.
    std::uint32_t GetResourceCount() const { return m_resourceCount; }
    const S_TEXTURE_BINDING* GetResourceData(std::uint32_t i) const { return i < m_resourceCount ? m_resourceData[i] : nullptr; }
    CResource* GetResourceObject(std::uint32_t i) const { return i < m_resourceCount ? m_resourceObjects[i] : nullptr; }
    std::uint32_t GetHighestFixedSlot() const { return m_highestFixedSlot; }
    // Index of the first constant the block added, and how many.
    std::uint32_t GetAddedBase() const { return m_generalLink.node.first; }
    std::uint32_t GetAddedCount() const { return m_generalBlock ? m_generalLink.node.count : 0; }

    S_ACCESSORY_CONSTANTS m_generalLink;
    void* m_generalBlock = nullptr;
    CResource** m_resourceObjects = nullptr;
    const S_TEXTURE_BINDING** m_resourceData = nullptr;
    std::uint32_t m_highestFixedSlot = 0;

private:
    // Image offset of resource entry i (0 for a null entry).
    std::uint32_t ResourceEntry(std::uint32_t i) const;
    void Hold(std::uint32_t i, const S_TEXTURE_BINDING* data, CResource* object);
    std::int32_t FindResource(const char* name) const;

    std::uint32_t m_resourceTable = 0; // image offset of the resource offset table
    std::uint32_t m_resourceCount = 0;
};

} // namespace fzgl
