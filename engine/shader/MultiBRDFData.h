#pragma once
// The reflectance table a multi-BRDF shader file carries as its embedded data ("BCLS"):
// named rows, each placing one BRDF in a lookup texture stored behind them, with its
// scale and ambient colour. The block is file data: every count and offset is checked
// against the bytes there are before anything is read into memory.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11TexContext;
class IInputStream;
class IMemoryAllocator;

struct S_BRDF_ROW {
    std::uint32_t unread0;
    float scale[3];
    float offset[4];
    float size[4];
    std::uint8_t unread48[12];
    std::uint32_t nameOffset; // within the names block
    std::uint8_t unread64[16];
    float ambient[4];
};
static_assert(sizeof(S_BRDF_ROW) == 96);

class CMultiBRDFData final : public CResource {
public:
    static constexpr std::uint32_t kHeaderBytes = 32;

    // The block of `size` bytes from the stream; null (nothing kept) for another magic or
    // version, no rows, more rows than the bytes hold, names not right behind the rows,
    // a texture that starts inside them or past the block, a short read or a lookup
    // texture that cannot be made. A null allocator means the system's.
    static CMultiBRDFData* CreateFromStream(IInputStream* stream, std::uint64_t size, CDX11GraphicsDevice* device,
                                            IMemoryAllocator* allocator, bool loadNames);
    // Drops one reference; the last frees the data.
    void Release();
    void AddRef() { ++m_refCount; }
    void Destroy() override;

    std::uint32_t GetRowCount() const { return m_rowCount; }
    const S_BRDF_ROW* GetRow(std::uint32_t i) const { return m_rows && i < m_rowCount ? m_rows + i : nullptr; }
    const S_BRDF_ROW* FindRow(const char* name) const;
    std::int32_t FindRowIndex(const char* name) const;
    const char* GetName(std::uint32_t i) const;
    std::uint32_t GetNameLength(std::uint32_t i) const;
    bool HasNames() const { return m_names != nullptr; }
    CDX11TexContext* GetTexture() const { return m_texture; }

    IMemoryAllocator* m_allocator = nullptr;
    CDX11TexContext* m_texture = nullptr;
    std::uint32_t m_rowCount = 0;
    const char* m_names = nullptr; // null: names not loaded; always zero-terminated
    std::uint32_t m_namesSize = 0;
    S_BRDF_ROW* m_rows = nullptr;

private:
    void Clear();
};

} // namespace fzgl
