// Texture files read from a stream into a texture set: one pass (headers and data),
// or two (headers, then the data from the whole file again). Every count, offset and
// size comes from outside bytes and is checked before it sizes a read or a block.
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/G1tFile.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuDevice.h"

#include <cstring>

namespace fzgl {

namespace {

// Images up to this size are read into a block of their own size; larger ones grow as
// their bytes arrive, so a lying header costs no more memory than the data it has.
constexpr std::uint64_t kG1tDirectBytes = 16u << 20;
// An extended header may be longer than the fields read (the rest is passed over).
constexpr std::uint32_t kG1tMaxExtendedBytes = 1u << 20;

std::uint32_t G1tU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool G1tRead(IInputStream* stream, void* to, std::uint64_t size) {
    return size == 0 || stream->Read(to, 0, size) == size;
}

bool G1tSkip(IInputStream* stream, std::uint64_t size) { return size == 0 || stream->Skip(size) == size; }

std::uint64_t G1tAlign16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Where the reader keeps the file's tables in the master's free area: the extra-data
// block, then the offset table, then both header words of every texture (the second
// pass must find the same headers the first one read).
struct G1tFreeLayout {
    std::uint64_t offsetsAt, wordsAt, total;
};

G1tFreeLayout G1tLayoutOf(const S_G1T_HEADER& h) {
    const std::uint64_t offsetsAt = G1tAlign16(h.extraBytes);
    const std::uint64_t wordsAt = offsetsAt + std::uint64_t{h.count} * 4;
    return {offsetsAt, wordsAt, wordsAt + std::uint64_t{h.count} * 8};
}

struct G1tPass {
    CDX11GraphicsDevice& device;
    IInputStream* stream;
    S_G1T_HEADER header;
    CDX11TexContextMaster* master;
    bool create;
    bool read;
    bool useOffsets;
    std::uint32_t dropMips;
    std::uint32_t maxLog2Size;

    std::uint8_t* Extra() const { return static_cast<std::uint8_t*>(master->GetRecordAreaEnd()); }
    std::uint32_t* Offsets() const { return reinterpret_cast<std::uint32_t*>(Extra() + G1tLayoutOf(header).offsetsAt); }
    std::uint32_t* Words(std::uint32_t i) const {
        return reinterpret_cast<std::uint32_t*>(Extra() + G1tLayoutOf(header).wordsAt) + 2 * i;
    }
};

// The header of one texture as the file gives it.
struct G1tTextureHeader {
    std::uint32_t word0, word1;
    std::uint32_t bytes;     // 8, or the extended header's size + 8
    std::uint32_t lodBias;   // float bits
    std::uint32_t lodWord;   // bits 0-3 minimum LOD, 4-15 layers, 24 sRGB
};

bool G1tReadTextureHeader(const G1tPass& pass, G1tTextureHeader& out) {
    std::uint8_t bytes[kG1tExtendedHeaderBytes];
    if (!G1tRead(pass.stream, bytes, 8)) return false;
    out = {G1tU32(bytes), G1tU32(bytes + 4), 8, 0, 0};
    if ((out.word1 >> 28) == 0 || pass.header.version < kG1tVersionExtended) return true;
    if (!G1tRead(pass.stream, bytes, kG1tExtendedHeaderBytes)) return false;
    const std::uint32_t size = G1tU32(bytes);
    if (size < kG1tExtendedHeaderBytes || size > kG1tMaxExtendedBytes) return false;
    out.bytes = size + 8;
    out.lodBias = G1tU32(bytes + 4);
    out.lodWord = G1tU32(bytes + 8);
    return G1tSkip(pass.stream, size - kG1tExtendedHeaderBytes);
}

std::uint32_t G1tLayersOf(std::uint32_t kind, std::uint32_t lodWord) {
    if (kind != 3 && kind != 4) return 1;
    const std::uint32_t layers = (lodWord >> 4) & 0xFFFu;
    return layers ? layers : 1u;
}

// Drops `dropMips` top levels (one always stays), then as many more as bring the
// larger side down to 2^maxLog2Size where the levels allow. Answers the total.
std::uint32_t G1tApplyMipLimits(S_G1T_SHAPE& shape, std::uint32_t dropMips, std::uint32_t maxLog2Size) {
    const std::uint32_t first = dropMips < shape.mips ? dropMips : shape.mips - 1;
    G1tDropLevels(shape, first);
    const std::uint32_t larger = shape.log2Width > shape.log2Height ? shape.log2Width : shape.log2Height;
    std::uint32_t more = 0;
    if (larger > maxLog2Size) {
        more = larger - maxLog2Size;
        if (more > shape.mips - 1) more = shape.mips - 1;
        G1tDropLevels(shape, more);
    }
    return first + more;
}

std::uint64_t G1tSamplerWord(const S_G1T_SHAPE& shape, std::uint32_t mips, const G1tTextureHeader& h) {
    const std::uint32_t w1 = h.word1;
    const std::uint32_t addressW = (shape.kind == 2 || shape.kind == 3) ? (w1 >> 8) & 0xFu : 1u;
    const std::uint32_t address = (w1 & 0xFFu) | addressW << 8 | (h.lodWord & 0xFu) << 12;
    const std::uint32_t mipFilter = mips >= 2 ? (w1 >> 20) & 0x7u : 0u;
    const std::uint32_t filter = ((w1 >> 12) & 0xFu) | ((w1 >> 16) & 0xFu) << 4 | mipFilter << 8 |
                                 ((w1 >> 24) & 0xFu) << 11;
    return std::uint64_t{address} | std::uint64_t{filter} << 16 | std::uint64_t{h.lodBias} << 32;
}

void G1tFillRecord(S_TEXTURE_BINDING& record, const S_G1T_SHAPE& kept, std::uint32_t layers,
                   const G1tTextureHeader& h) {
    record = S_TEXTURE_BINDING{};
    record.m_width = static_cast<std::uint16_t>(1u << kept.log2Width);
    record.m_height = static_cast<std::uint16_t>(1u << kept.log2Height);
    record.m_depth = static_cast<std::uint16_t>(kept.kind == 2 ? 1u << kept.log2Depth : layers);
    const std::uint32_t srgb = (h.lodWord >> 24) & 1u;
    record.m_packed = static_cast<std::uint16_t>(kept.code | kept.kind << 7 | kept.mips << 10 | srgb << 15);
    record.m_samplerWord = G1tSamplerWord(kept, kept.mips, h);
}

// The image buffers of one texture and the device's initial-data entries over them.
class G1tImages {
public:
    explicit G1tImages(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~G1tImages() {
        for (std::uint32_t i = 0; i < m_count; ++i) m_allocator->Free(m_blocks[i]);
        if (m_blocks) m_allocator->Free(m_blocks);
        if (m_entries) m_allocator->Free(m_entries);
    }
    G1tImages(const G1tImages&) = delete;
    G1tImages& operator=(const G1tImages&) = delete;

    bool Prepare(std::uint32_t subresources) {
        m_entries = static_cast<plat::GpuSubresourceData*>(m_allocator->AllocAlignedZeroed(
            sizeof(plat::GpuSubresourceData) * std::uint64_t{subresources}, 16, {kGraphicsObjectTag, 0, 0}));
        m_blocks = static_cast<std::uint8_t**>(m_allocator->AllocAlignedZeroed(
            sizeof(std::uint8_t*) * std::uint64_t{subresources}, 16, {kGraphicsObjectTag, 0, 0}));
        return m_entries && m_blocks;
    }

    // Reads `images` images of `fileBytes` each into one subresource, each placed at a
    // stride of `deviceBytes` and zero-padded to it.
    bool ReadSubresource(IInputStream* stream, std::uint32_t sub, std::uint32_t images, const S_G1T_IMAGE& image) {
        const std::uint64_t total = image.deviceBytes * images;
        std::uint64_t capacity = total < kG1tDirectBytes ? total : kG1tDirectBytes;
        std::uint8_t* block = Allocate(capacity);
        if (!block) return false;
        for (std::uint32_t k = 0; k < images; ++k) {
            std::uint64_t at = image.deviceBytes * k;
            std::uint64_t left = image.fileBytes;
            while (left) {
                const std::uint64_t piece = left < kG1tDirectBytes ? left : kG1tDirectBytes;
                if (at + piece > capacity && !Grow(block, capacity, at + piece, total, at)) return false;
                if (!G1tRead(stream, block + at, piece)) {
                    m_allocator->Free(block);
                    return false;
                }
                at += piece;
                left -= piece;
            }
            const std::uint64_t padEnd = image.deviceBytes * (k + 1);
            if (padEnd > capacity && !Grow(block, capacity, padEnd, total, at)) return false;
            std::memset(block + at, 0, padEnd - at);
        }
        m_blocks[m_count++] = block;
        m_entries[sub] = {block, image.rowPitch, static_cast<std::uint32_t>(image.deviceBytes)};
        return true;
    }

    const plat::GpuSubresourceData* Entries() const { return m_entries; }

private:
    std::uint8_t* Allocate(std::uint64_t size) {
        return static_cast<std::uint8_t*>(m_allocator->AllocAligned(size ? size : 1, 16, {kGraphicsObjectTag, 0, 0}));
    }
    // Doubles the block (at least to `needed`, at most to `total`), keeping `used` bytes.
    bool Grow(std::uint8_t*& block, std::uint64_t& capacity, std::uint64_t needed, std::uint64_t total,
              std::uint64_t used) {
        std::uint64_t next = capacity * 2 > needed ? capacity * 2 : needed;
        if (next > total) next = total;
        std::uint8_t* bigger = Allocate(next);
        if (bigger) std::memcpy(bigger, block, used);
        m_allocator->Free(block);
        block = bigger;
        capacity = next;
        return bigger != nullptr;
    }

    IMemoryAllocator* m_allocator;
    plat::GpuSubresourceData* m_entries = nullptr;
    std::uint8_t** m_blocks = nullptr;
    std::uint32_t m_count = 0;
};

plat::GpuViewDesc G1tViewDesc(plat::GpuFormat format, std::uint32_t kind, std::uint32_t mips, std::uint32_t layers) {
    using D = plat::GpuShaderViewDim;
    const D dims[] = {D::Texture2D, D::TextureCube, D::Texture3D, D::Texture2DArray, D::TextureCubeArray};
    plat::GpuViewDesc desc{};
    desc.format = format;
    desc.dimension = static_cast<std::uint32_t>(dims[kind]);
    desc.mostDetailedMip = 0;
    desc.mipLevels = mips;
    desc.firstSlice = 0;
    desc.arraySize = kind == 1 ? 1u : layers;
    return desc;
}

bool G1tCreateResource(CDX11GraphicsDevice& device, S_TEXTURE_BINDING& record, const S_TEXTURE_FORMAT& format,
                       const plat::GpuSubresourceData* entries) {
    const std::uint32_t kind = (record.m_packed >> 7) & 7u;
    const std::uint32_t mips = record.MipCount();
    plat::GpuDevice* gpu = device.m_gpu;
    if (kind == 2) {
        const plat::GpuTexture3DDesc desc{record.m_width, record.m_height, record.m_depth, mips, format.resource,
                                          plat::kUsageImmutable, plat::kBindShaderResource, 0, 0};
        plat::GpuTexture3D* texture = nullptr;
        if (plat::GpuFailed(gpu->CreateTexture3D(desc, entries, &texture))) return false;
        record.m_resource = texture;
        return true;
    }
    const bool cube = kind == 1 || kind == 4;
    const std::uint32_t slices = cube ? 6u * record.m_depth : record.m_depth;
    const plat::GpuTexture2DDesc desc{record.m_width, record.m_height, mips, slices, format.resource, {1, 0},
                                      plat::kUsageImmutable, plat::kBindShaderResource, 0,
                                      cube ? std::uint32_t{plat::kMiscTextureCube} : 0u};
    plat::GpuTexture2D* texture = nullptr;
    if (plat::GpuFailed(gpu->CreateTexture2D(desc, entries, &texture))) return false;
    record.m_resource = texture;
    return true;
}

// The linear view when both are wanted or the texture is linear, the sRGB one when
// both are wanted or the texture is sRGB; the texture's own variant must exist.
bool G1tCreateViews(CDX11GraphicsDevice& device, S_TEXTURE_BINDING& record, const S_TEXTURE_FORMAT& format) {
    const std::uint32_t kind = (record.m_packed >> 7) & 7u;
    const std::uint32_t srgb = record.Variant();
    const bool both = (device.m_creationOptions & 1u) != 0;
    for (std::uint32_t v = 0; v < 2; ++v) {
        if (!both && v != srgb) continue;
        if (format.view[v] == plat::GpuFormat::Unknown) {
            if (v == 0 || srgb) return false;
            continue;
        }
        const plat::GpuViewDesc desc = G1tViewDesc(format.view[v], kind, record.MipCount(), record.m_depth);
        if (plat::GpuFailed(device.m_gpu->CreateShaderView(record.m_resource, &desc, &record.m_views[v]))) {
            return false;
        }
    }
    return true;
}

// Skips the dropped levels' data, reads the kept levels and makes the texture and its
// views. The record holds the kept shape; `asRead` is word 0 as the file gives it.
bool G1tReadTexture(const G1tPass& pass, S_TEXTURE_BINDING& record, const S_G1T_SHAPE& asRead,
                    std::uint32_t layers, std::uint32_t dropped) {
    const S_TEXTURE_FORMAT& format = GetTextureFormat(asRead.code);
    if (record.m_resource) ReleaseBindingRecord(record); // the data read again
    for (std::uint32_t level = 0; level < dropped; ++level) {
        const std::uint32_t w = (1u << asRead.log2Width) >> level, h = (1u << asRead.log2Height) >> level;
        const S_G1T_IMAGE image = G1tImageSize(w ? w : 1, h ? h : 1, format.bits, format.block);
        const std::uint32_t images = G1tImagesAtLevel(asRead.kind, layers, asRead.log2Depth, level);
        if (!G1tSkip(pass.stream, image.fileBytes * images)) return false;
    }
    const std::uint32_t kind = asRead.kind;
    const std::uint32_t mips = record.MipCount();
    const std::uint32_t perLevel = kind == 2 ? 1u : G1tImagesAtLevel(kind, layers, 0, 0);
    std::uint32_t log2Depth = 0;
    while (kind == 2 && (1u << log2Depth) < record.m_depth) ++log2Depth;
    // A sheet's pixels run to tens of megabytes: held a moment, and never from the device
    // arena, where the device's long-lived objects would leave no room for them in one piece.
    G1tImages images(pass.device.m_resourceAllocator ? pass.device.m_resourceAllocator : pass.device.m_allocator);
    if (!images.Prepare(mips * perLevel)) return false;
    for (std::uint32_t level = 0; level < mips; ++level) {
        const std::uint32_t w = record.m_width >> level, h = record.m_height >> level;
        const S_G1T_IMAGE image = G1tImageSize(w ? w : 1, h ? h : 1, format.bits, format.block);
        if (kind == 2) {
            const std::uint32_t slices = G1tImagesAtLevel(2, 1, log2Depth, level);
            if (!images.ReadSubresource(pass.stream, level, slices, image)) return false;
            continue;
        }
        for (std::uint32_t slice = 0; slice < perLevel; ++slice) {
            if (!images.ReadSubresource(pass.stream, slice * mips + level, 1, image)) return false;
        }
    }
    if (!G1tCreateResource(pass.device, record, format, images.Entries()) ||
        !G1tCreateViews(pass.device, record, format)) {
        ReleaseBindingRecord(record);
        return false;
    }
    return true;
}

// Hands texture `chunks` chunks from the cursor on: the last one's flag set, the others'
// cleared. False when a chunk would reach past the block.
bool G1tTakeChunks(const G1tPass& pass, S_TEXTURE_BINDING* record, std::uint32_t chunks, std::uint64_t& cursor) {
    if (chunks == 0) return true;
    std::uint8_t* extra = pass.Extra();
    const std::uint64_t end = pass.header.extraBytes;
    if (record) record->m_userChunks = reinterpret_cast<const std::uint32_t*>(extra + cursor);
    for (std::uint32_t c = 0; c < chunks; ++c) {
        if (cursor + 4 > end) return false;
        const std::uint64_t bytes = (std::uint64_t{extra[cursor + 2]} + 1) * 4;
        if (cursor + bytes > end) return false;
        extra[cursor + 3] = c + 1 == chunks ? 1 : 0;
        cursor += bytes;
    }
    return true;
}

bool G1tTextureLoop(G1tPass& pass) {
    const S_G1T_HEADER& header = pass.header;
    if (pass.read ? !G1tRead(pass.stream, pass.Extra(), header.extraBytes)
                  : !G1tSkip(pass.stream, header.extraBytes)) {
        return false;
    }
    std::uint64_t cursor = 0;
    for (std::uint32_t i = 0; i < header.count; ++i) {
        G1tTextureHeader h{};
        if (!G1tReadTextureHeader(pass, h)) return false;
        if (pass.useOffsets && i + 1 < header.count) {
            const std::uint32_t* offsets = pass.Offsets();
            const std::uint64_t next = offsets[i + 1], here = offsets[i];
            if (next < here + h.bytes || !G1tSkip(pass.stream, next - here - h.bytes)) return false;
        }
        const S_G1T_SHAPE asRead = G1tShapeOf(h.word0);
        S_TEXTURE_BINDING& record = pass.master->m_records[i];
        std::uint32_t* words = pass.Words(i);
        if (pass.create) {
            words[0] = h.word0;
            words[1] = h.word1;
        } else if (words[0] != h.word0 || words[1] != h.word1) {
            return false;
        }
        if (asRead.kind > 4) {
            // Makes nothing and holds no pixel data; its chunks are still its own.
            if (pass.read && !G1tTakeChunks(pass, nullptr, asRead.chunks, cursor)) return false;
            continue;
        }
        const std::uint32_t layers = G1tLayersOf(asRead.kind, h.lodWord);
        const S_TEXTURE_FORMAT& format = GetTextureFormat(asRead.code);
        if (!G1tShapeIsSound(asRead, layers) || format.resource == plat::GpuFormat::Unknown || format.bits == 0) {
            return false;
        }
        // The layer count lies outside words 0 and 1: the data pass may meet another
        // extended header than the headers pass kept, and the texture is made with the
        // kept record's slices, so its entries must be as many.
        if (!pass.create && asRead.kind != 2 && layers != record.m_depth) return false;
        if (pass.create) {
            S_G1T_SHAPE kept = asRead;
            const std::uint32_t dropped = G1tApplyMipLimits(kept, pass.dropMips, pass.maxLog2Size);
            G1tFillRecord(record, kept, layers, h);
            record.m_droppedMips = static_cast<std::uint8_t>(dropped);
        }
        if (pass.read) {
            if (!G1tReadTexture(pass, record, asRead, layers, record.m_droppedMips)) return false;
            if (!G1tTakeChunks(pass, &record, asRead.chunks, cursor)) return false;
        }
    }
    return true;
}

// The master whose records a context's slots point at: its owner, when that is one of
// the device's masters (a context may be owned by something else).
CDX11TexContextMaster* G1tMasterOf(CDX11GraphicsDevice& device, const CDX11TexContext& context) {
    plat::Lock lock(device.m_declarationLock);
    for (CDX11TexContextMaster* master = device.m_texMasters; master; master = master->m_next) {
        if (master == context.m_owner) return master;
    }
    return nullptr;
}

} // namespace

bool CDX11GraphicsDevice::CheckTextureFileHeader(IInputStream* stream, S_G1T_HEADER* header) {
    std::uint8_t bytes[kG1tLongHeaderBytes];
    if (!stream || !header || !G1tRead(stream, bytes, kG1tShortHeaderBytes)) return false;
    S_G1T_HEADER h;
    h.version = G1tU32(bytes + 4);
    h.tableOffset = G1tU32(bytes + 12);
    h.count = G1tU32(bytes + 16);
    if (G1tU32(bytes) != kG1tMagic || !IsG1tVersion(h.version)) return false;
    std::uint32_t headerBytes = kG1tShortHeaderBytes;
    if (h.version >= kG1tVersionExtended) {
        if (!G1tRead(stream, bytes + kG1tShortHeaderBytes, kG1tLongHeaderBytes - kG1tShortHeaderBytes)) return false;
        h.platform = G1tU32(bytes + 20);
        h.extraBytes = G1tU32(bytes + 24);
        if (h.platform != 0 && h.platform != 10) return false;
        headerBytes = kG1tLongHeaderBytes;
    }
    if (h.tableOffset < headerBytes || h.count > kG1tMaxTextures || h.extraBytes > kG1tMaxExtraBytes) return false;
    if (!G1tSkip(stream, h.tableOffset - headerBytes)) return false;
    *header = h;
    return true;
}

CDX11TexContext* CDX11GraphicsDevice::CreateTextureFromStream(IInputStream* stream) {
    return CreateTextureFromStreamLimited(stream, 0, 0x7FFFFFFFu);
}

CDX11TexContext* CDX11GraphicsDevice::CreateTextureFromStreamLimited(IInputStream* stream, std::uint32_t dropMips,
                                                                     std::uint32_t maxLog2Size) {
    S_G1T_HEADER header;
    if (!CheckTextureFileHeader(stream, &header) || !G1tSkip(stream, std::uint64_t{header.count} * 4)) return nullptr;
    CDX11TexContext* context = CreateTexContextForFile(header.count, header.count, G1tLayoutOf(header).total);
    if (!context) return nullptr;
    if (header.count == 0) return context;
    G1tPass pass{*this, stream, header, G1tMasterOf(*this, *context), true, true, false, dropMips, maxLog2Size};
    if (!G1tTextureLoop(pass)) {
        ReleaseRefLocked(context);
        return nullptr;
    }
    return context;
}

void CDX11GraphicsDevice::CreateTextureHeadersFromStream(CDX11TexContext** out, IInputStream* stream) {
    if (!out) return;
    *out = nullptr;
    S_G1T_HEADER header;
    if (!CheckTextureFileHeader(stream, &header)) return;
    CDX11TexContext* context = CreateTexContextForFile(header.count, header.count, G1tLayoutOf(header).total);
    if (!context) return;
    G1tPass pass{*this, stream, header, G1tMasterOf(*this, *context), true, false, true, 0, 0x7FFFFFFFu};
    bool ok = true;
    if (header.count) {
        std::uint32_t* offsets = pass.Offsets();
        for (std::uint32_t i = 0; ok && i < header.count; ++i) {
            std::uint8_t word[4];
            ok = G1tRead(stream, word, 4);
            offsets[i] = G1tU32(word);
        }
        ok = ok && G1tTextureLoop(pass);
    }
    if (!ok) {
        ReleaseRefLocked(context);
        return;
    }
    *out = context;
}

CDX11TexContext* CDX11GraphicsDevice::ReadTextureData(CDX11TexContext* context, IInputStream* stream) {
    if (!context) return nullptr;
    S_G1T_HEADER header;
    CDX11TexContextMaster* master = G1tMasterOf(*this, *context);
    bool ok = CheckTextureFileHeader(stream, &header) && G1tSkip(stream, std::uint64_t{header.count} * 4);
    // The data must come from the file whose headers were read.
    ok = ok && (header.count == 0 || (master && master->m_count == header.count &&
                                      master->m_freeBytes == G1tLayoutOf(header).total));
    if (ok && header.count) {
        G1tPass pass{*this, stream, header, master, false, true, false, 0, 0x7FFFFFFFu};
        ok = G1tTextureLoop(pass);
    }
    if (!ok) {
        ReleaseRefLocked(context);
        return nullptr;
    }
    return context;
}

} // namespace fzgl
