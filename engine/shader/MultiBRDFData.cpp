/*
 * Turns an embedded "BCLS" block into one allocation that holds the object, its rows and, on
 * request, their names, then makes the lookup texture from the bytes behind them. The stream is
 * only ever read forward, so the order header, rows, names, gap, texture has to stay as it is. A
 * failure after the allocation goes through Destroy, the same path the last Release takes. Name
 * lookups use the offsets written during loading, and find nothing when the names were left out.
 */
#include "engine/shader/MultiBRDFData.h"

#include "engine/core/InputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/AccessoryConstants.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters: 10 02 00
// 00 gives 0x210, or 528.
std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float F32At(const std::uint8_t* p) {
    const std::uint32_t bits = U32At(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void ReadRow(const std::uint8_t* p, S_BRDF_ROW* row) {
    row->unread0 = U32At(p);
    for (int i = 0; i < 3; ++i) row->scale[i] = F32At(p + 4 + 4 * i);
    for (int i = 0; i < 4; ++i) {
        row->offset[i] = F32At(p + 16 + 4 * i);
        row->size[i] = F32At(p + 32 + 4 * i);
        row->ambient[i] = F32At(p + 80 + 4 * i);
    }
    std::memcpy(row->unread48, p + 48, sizeof row->unread48);
    row->nameOffset = U32At(p + 60);
    std::memcpy(row->unread64, p + 64, sizeof row->unread64);
}

// Rounded up to a multiple of 16 so that the rows behind the object keep the block's alignment; an
// object of 72 bytes would take 80.
constexpr std::uint64_t kObjectBytes = (sizeof(CMultiBRDFData) + 15) & ~std::uint64_t{15};

} // namespace

CMultiBRDFData* CMultiBRDFData::CreateFromStream(IInputStream* stream, std::uint64_t size, CDX11GraphicsDevice* device,
                                                 IMemoryAllocator* allocator, bool loadNames) {
    std::uint8_t header[kHeaderBytes];
    if (!stream || !device || size < kHeaderBytes || stream->Read(header, 0, kHeaderBytes) != kHeaderBytes) return nullptr;
    if (std::memcmp(header, "BCLS", 4) != 0 || std::memcmp(header + 4, "1000", 4) != 0) return nullptr;
    const std::uint64_t count = U32At(header + 12), namesOffset = U32At(header + 16), namesSize = U32At(header + 20),
                        textureOffset = U32At(header + 24);
    // Dividing the bytes left bounds count before it is multiplied: a size of 320 leaves 288 bytes
    // behind the header, so at most 3 rows.
    if (count == 0 || count > (size - kHeaderBytes) / 96) return nullptr;
    const std::uint64_t rowsEnd = kHeaderBytes + 96 * count, namesEnd = namesOffset + namesSize;
    // With 3 rows the names must start at exactly 320; 40 bytes of names then put the texture at
    // 360 or later. The fields are 32-bit and the sums 64-bit, so none of them can wrap.
    if (namesOffset != rowsEnd || namesEnd > size || textureOffset < namesEnd || textureOffset > size) return nullptr;

    allocator = AccessoryAllocator(allocator);
    const bool names = loadNames && namesSize != 0;
    // One block: the object, the rows, and the names with a terminator of our own.
    const std::uint64_t total = kObjectBytes + 96 * count + (names ? namesSize + 1 : 0);
    void* block = allocator ? allocator->AllocAligned(total, 16, S_ALLOC_INFO{6, 0, 0}) : nullptr;
    if (!block) return nullptr;
    auto* data = new (block) CMultiBRDFData();
    data->m_allocator = allocator;
    data->m_rowCount = static_cast<std::uint32_t>(count);
    data->m_rows = reinterpret_cast<S_BRDF_ROW*>(static_cast<std::uint8_t*>(block) + kObjectBytes);
    // Destroy frees the block through m_allocator, so that member must be set before the first use
    // of this.
    const auto fail = [data] {
        data->Destroy();
        return nullptr;
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t row[96];
        if (stream->Read(row, 0, 96) != 96) return fail();
        ReadRow(row, data->m_rows + i);
    }
    if (names) {
        char* text = reinterpret_cast<char*>(data->m_rows + count);
        if (stream->Read(text, 0, namesSize) != namesSize) return fail();
        text[namesSize] = 0;
        // Row 0's name starts the block; each zero before the last byte starts the next
        // row's. Rows the block has no name for point at the terminator: an empty name.
        std::uint32_t row = 0;
        data->m_rows[row++].nameOffset = 0;
        // For the six bytes "ab", 0, "cd", 0 and three rows, the zero at 2 gives row 1 offset 3,
        // the zero at 5 is the last byte and starts nothing, and row 2 gets offset 6, the added
        // terminator.
        for (std::uint64_t p = 1; p + 1 < namesSize && row < count; ++p) {
            if (text[p] == 0) data->m_rows[row++].nameOffset = static_cast<std::uint32_t>(p + 1);
        }
        for (; row < count; ++row) data->m_rows[row].nameOffset = static_cast<std::uint32_t>(namesSize);
        data->m_names = text;
        data->m_namesSize = static_cast<std::uint32_t>(namesSize);
        // The stream stands at namesEnd here but still at namesOffset in the other branch, hence
        // the two distances; both end at textureOffset, where the texture is read from.
        if (stream->Skip(textureOffset - namesEnd) != textureOffset - namesEnd) return fail();
    } else if (stream->Skip(textureOffset - namesOffset) != textureOffset - namesOffset) {
        return fail();
    }
    data->m_texture = device->CreateTextureFromStream(stream);
    if (!data->m_texture) return fail();
    // The caller owns this one reference and gives it back with Release.
    data->m_refCount = 1;
    return data;
}

// Rows and names lie inside the object's own block, so their pointers are just dropped; the
// texture is the one thing released here.
void CMultiBRDFData::Clear() {
    if (m_texture) ReleaseRefLocked(m_texture);
    m_texture = nullptr;
    m_rowCount = 0;
    m_names = nullptr;
    m_namesSize = 0;
    m_rows = nullptr;
}

void CMultiBRDFData::Destroy() {
    Clear();
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CMultiBRDFData();
    if (allocator) allocator->Free(this);
}

void CMultiBRDFData::Release() {
    // A count already at zero is left alone, so it cannot wrap round.
    if (m_refCount && --m_refCount == 0) Destroy();
}

const char* CMultiBRDFData::GetName(std::uint32_t i) const {
    const S_BRDF_ROW* row = GetRow(i);
    // An offset equal to m_namesSize is valid: it is the terminator, and gives an empty name
    // instead of null.
    return row && m_names && row->nameOffset <= m_namesSize ? m_names + row->nameOffset : nullptr;
}

std::uint32_t CMultiBRDFData::GetNameLength(std::uint32_t i) const {
    const char* name = GetName(i);
    return name ? static_cast<std::uint32_t>(std::strlen(name)) : 0;
}

// Compares exactly, case included; of rows with the same name the lowest index wins.
std::int32_t CMultiBRDFData::FindRowIndex(const char* name) const {
    if (!name || !m_names) return -1;
    for (std::uint32_t i = 0; i < m_rowCount; ++i) {
        const char* own = GetName(i);
        if (own && std::strcmp(own, name) == 0) return static_cast<std::int32_t>(i);
    }
    return -1;
}

const S_BRDF_ROW* CMultiBRDFData::FindRow(const char* name) const {
    const std::int32_t i = FindRowIndex(name);
    return i >= 0 ? GetRow(static_cast<std::uint32_t>(i)) : nullptr;
}

} // namespace fzgl
