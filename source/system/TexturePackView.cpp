/*
 * Finds a texture's entry in a pack held in memory and turns it into the size, format, mip count,
 * sampler state and pixels of an engine texture. EntryAt does the bounds checks that the entry
 * getters build on, and PlanFill works out the final shape before anything is written. FillTexture
 * stores that plan in the binding; the upload reads mip count and dropped levels back from there,
 * so filling must come first. The view keeps a pointer and no copy, so the pack must outlive it.
 */
#include "source/system/TexturePackView.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/BufferLock.h"
#include "engine/graphics/G1tFile.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureFormats.h"
#include "platform/gpu/GpuContext.h"

#include <cstdint>
#include <cstring>

namespace {

// The word is read low byte first, so the bytes in the pack are 30 36 30 30.
constexpr std::uint32_t kPackVersion = 0x30303630u; // "0600"
// The last header word read is at offset 24 and ends at byte 28, so IsValid's size check covers
// all the header reads.
constexpr std::uint32_t kPackHeaderBytes = 28;
constexpr std::uint32_t kPackEntryHeaderBytes = 8;
// Reaches through byte 11, the last one CreateTexture takes from the block, and covers the word at
// offset 8 that PackLayers reads.
constexpr std::uint32_t kPackExtensionMinBytes = 12;
// Flag bits of the texture that filling keeps: its kind (the creation bits) and its
// colour-space variant.
constexpr std::uint16_t kPackKeptFlags = 0x8380;
// The kept flags without bit 15. CreateTexture uploads pixels only when all three of these bits
// are clear.
constexpr std::uint16_t kPackCreationBits = 0x0380;

// Built from single bytes because an entry may start at any offset, where a direct word load could
// be misaligned. Bytes 10 00 00 02 give 0x02000010.
std::uint32_t PackLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The largest exponent the size cap looks at: the larger side of a 2D texture, the
// edge of a cube, the largest of a volume's three; none for other kinds.
bool PackLargestExponent(const fzgl::S_G1T_SHAPE& s, std::uint32_t* largest) {
    switch (s.kind) {
    case 0: *largest = s.log2Width > s.log2Height ? s.log2Width : s.log2Height; return true;
    case 1: *largest = s.log2Width; return true;
    case 2: {
        const std::uint32_t wh = s.log2Width > s.log2Height ? s.log2Width : s.log2Height;
        *largest = wh > s.log2Depth ? wh : s.log2Depth;
        return true;
    }
    // With false, ReduceMipLevels leaves out the size cap, so these kinds lose only the levels
    // that skip asks for.
    default: return false;
    }
}

// Kinds 3 and 4 keep their layer count in bits 4 to 15 of the extension's third word: 0x60 there
// means 6 layers. A stored zero counts as one, so that the byte sums do not collapse to nothing.
// The entry must have passed EntryAt, or that word may lie outside the pack.
std::uint32_t PackLayers(const std::uint8_t* entry) {
    const fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(PackLe32(entry));
    if (s.kind != 3 && s.kind != 4) return 1;
    const std::uint32_t layers = (PackLe32(entry + kPackEntryHeaderBytes + 8) >> 4) & 0xFFFu;
    return layers ? layers : 1u;
}

// A side after the given number of halvings, at least 1: 256 after 3 is 32, and 4 after 5 is 1.
// Shifting a 32-bit value by 32 or more is undefined, so such counts skip the shift.
std::uint32_t PackHalf(std::uint32_t size, std::uint32_t levels) {
    const std::uint32_t h = levels < 32 ? size >> levels : 0;
    return h ? h : 1u;
}

// Bytes of the entry's pixel data that levels [0, dropped + kept) take.
std::uint64_t PackLevelBytes(const std::uint8_t* entry, std::uint32_t levels) {
    const fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(PackLe32(entry));
    const fzgl::S_TEXTURE_FORMAT& format = fzgl::GetTextureFormat(s.code);
    const std::uint32_t layers = PackLayers(entry);
    std::uint64_t total = 0;
    // The data holds whole levels one after another, the full-size one first, so the sum up to a
    // level is also that level's offset. UploadTextureLevels uses it that way.
    for (std::uint32_t level = 0; level < levels; ++level) {
        const fzgl::S_G1T_IMAGE image = fzgl::G1tImageSize(PackHalf(1u << s.log2Width, level),
                                                           PackHalf(1u << s.log2Height, level), format.bits, format.block);
        // Counts the size stored in the pack, which for small block-compressed levels can be less
        // than the device size. The image count is asked for at each level because a volume loses
        // slices as it shrinks.
        total += image.fileBytes * fzgl::G1tImagesAtLevel(s.kind, layers, s.log2Depth, level);
    }
    return total;
}

// Raises padBytes to the largest padded write it meets and does not reset it, so callers pass in
// 0.
bool PackUploadFits(const plat::GpuResource* resource, const std::uint8_t* entry, std::uint32_t dropped,
                    std::uint32_t mips, std::uint64_t pixelBytes, std::uint64_t* padBytes);

} // namespace

// Take exponents 10 and 9 with 11 levels, skip 1 and maxExponent 7. The skip leaves 9 and 8 with
// 10 levels, the cap removes 9 - 7 = 2 more, and the answer is 3 with a 128 by 64 shape of 8
// levels.
std::uint32_t ReduceMipLevels(std::uint32_t* word, std::uint32_t skip, std::uint32_t maxExponent) {
    fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(*word);
    // With no levels, s.mips - 1 below would wrap round to a huge count.
    if (s.mips == 0) return 0;
    const std::uint32_t first = skip < s.mips ? skip : s.mips - 1;
    fzgl::G1tDropLevels(s, first);
    *word = fzgl::G1tWordOf(s);
    std::uint32_t largest = 0;
    // The cap looks at the shape left after the skip, so the two removals add up instead of
    // overlapping.
    if (s.mips < 2 || !PackLargestExponent(s, &largest) || maxExponent >= largest) return first;
    std::uint32_t more = largest - maxExponent;
    // An entry short of levels stays above the cap: exponent 12 with 2 levels and a cap of 8 would
    // need 4 removed but loses just 1.
    if (more > s.mips - 1) more = s.mips - 1;
    fzgl::G1tDropLevels(s, more);
    *word = fzgl::G1tWordOf(s);
    return first + more;
}

// A null pack gets size 0 whatever the caller passed, so U32 reads nothing through the null
// pointer.
TexturePackView::TexturePackView(const void* pack, std::uint64_t size)
    : m_pack(static_cast<const std::uint8_t*>(pack)), m_size(pack ? size : 0) {}

// Answers 0 for a word that does not fit, so callers that must tell a stored zero from a missing
// word check the bounds themselves. Offsets are 64 bits wide to keep sums of 32-bit pack values
// from wrapping past the check.
std::uint32_t TexturePackView::U32(std::uint64_t at) const {
    return at + 4 <= m_size ? PackLe32(m_pack + at) : 0u;
}

bool TexturePackView::IsValid() const {
    return m_pack && m_size >= kPackHeaderBytes && U32(4) == kPackVersion;
}

std::uint32_t TexturePackView::GetTextureCount() const { return IsValid() ? U32(16) : 0u; }

std::uint32_t TexturePackView::GetExtraCount() const { return IsValid() ? U32(24) : 0u; }

const void* TexturePackView::GetExtraWords() const {
    // The offset table has one word per texture and the extra data follows it: a table at 28 with
    // 3 textures puts the data at 40.
    const std::uint64_t at = std::uint64_t{U32(12)} + std::uint64_t{GetTextureCount()} * 4;
    const std::uint32_t bytes = GetExtraCount();
    if (bytes == 0 || at + bytes > m_size) return nullptr;
    // The chunks are handed out and read as 32-bit words: the file's table offset need
    // not be a multiple of 4, and a misaligned word read is not allowed.
    if (reinterpret_cast<std::uintptr_t>(m_pack + at) % alignof(std::uint32_t) != 0) return nullptr;
    return m_pack + at;
}

bool TexturePackView::EntryAt(std::uint32_t index, std::uint64_t* at, std::uint32_t* extensionBytes) const {
    if (!IsValid() || index >= GetTextureCount()) return false;
    const std::uint64_t table = U32(12);
    const std::uint64_t slot = table + std::uint64_t{index} * 4;
    // Needed although U32 checks too: its 0 for a slot outside the pack would pass as an offset to
    // the table's own start.
    if (slot + 4 > m_size) return false;
    // Offsets count from the start of the table, not of the pack: a table at 28 and a slot value
    // of 12 put the entry at 40.
    const std::uint64_t entry = table + U32(slot);
    if (entry + kPackEntryHeaderBytes > m_size) return false;
    // Every entry of a "0600" pack has its extension block; one without is refused.
    if ((U32(entry + 4) >> 28) == 0) return false;
    const std::uint64_t extension = entry + kPackEntryHeaderBytes;
    if (extension + kPackExtensionMinBytes > m_size) return false;
    const std::uint32_t bytes = U32(extension);
    // The block states its own length and the pixels start right behind it. An entry with no pixel
    // bytes left still passes here; PlanFill compares the amount.
    if (bytes < kPackExtensionMinBytes || extension + bytes > m_size) return false;
    *at = entry;
    *extensionBytes = bytes;
    return true;
}

const std::uint8_t* TexturePackView::GetEntry(std::uint32_t index) const {
    std::uint64_t at = 0;
    std::uint32_t bytes = 0;
    return EntryAt(index, &at, &bytes) ? m_pack + at : nullptr;
}

const std::uint8_t* TexturePackView::GetEntryExtension(std::uint32_t index) const {
    const std::uint8_t* entry = GetEntry(index);
    return entry ? entry + kPackEntryHeaderBytes : nullptr;
}

// No end is given for the pixel data. The callers take everything up to the end of the pack as
// available and check the needed levels against that.
const std::uint8_t* TexturePackView::GetEntryPixels(std::uint32_t index) const {
    std::uint64_t at = 0;
    std::uint32_t bytes = 0;
    return EntryAt(index, &at, &bytes) ? m_pack + at + kPackEntryHeaderBytes + bytes : nullptr;
}

// The count is the top four bits of the first header word and says how many chunks TakeExtensions
// takes from the extra data. It is separate from the extension block behind the header, which the
// second word's top bits announce.
std::uint32_t TexturePackView::GetEntryExtensionCount(std::uint32_t index) const {
    const std::uint8_t* entry = GetEntry(index);
    return entry ? PackLe32(entry) >> 28 : 0u;
}

bool TexturePackView::PlanFill(std::uint32_t index, std::uint32_t skip, std::uint32_t maxExponent,
                               std::uint32_t mipOverride, Fill* out) const {
    const std::uint8_t* entry = GetEntry(index);
    const std::uint8_t* pixels = GetEntryPixels(index);
    if (!entry || !pixels) return false;
    const std::uint32_t full = PackLe32(entry);
    std::uint32_t word = full;
    const std::uint32_t removed = ReduceMipLevels(&word, skip, maxExponent);
    const fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(word);
    // An override is cut to five bits to fit the binding's mip field, so 0x20 becomes 0 and is
    // refused below.
    const std::uint32_t mips = mipOverride == 0xFFFFFFFFu ? s.mips : (mipOverride & 0x1Fu);
    // Past the sizes a texture can have, or levels the pack does not hold: refused
    // before the texture changes.
    if (!fzgl::G1tShapeIsSound(fzgl::G1tShapeOf(full), PackLayers(entry)) || mips == 0) return false;
    // Levels are counted from the full-size one, dropped ones included, because the kept data lies
    // behind them. An override that asks for more levels than the remaining bytes can hold fails
    // here.
    if (PackLevelBytes(entry, removed + mips) > static_cast<std::uint64_t>(m_pack + m_size - pixels)) return false;
    *out = {1u << s.log2Width, 1u << s.log2Height, s.kind == 2 ? 1u << s.log2Depth : PackLayers(entry), s.code, mips,
            removed};
    return true;
}

bool TexturePackView::FillTexture(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint32_t skip,
                                  std::uint32_t maxExponent, std::uint32_t mipOverride) const {
    Fill fill{};
    if (!PlanFill(index, skip, maxExponent, mipOverride, &fill)) return false;
    fzgl::S_TEXTURE_BINDING& b = texture.m_binding;
    b.m_width = static_cast<std::uint16_t>(fill.width);
    b.m_height = static_cast<std::uint16_t>(fill.height);
    // The remaining slices for a volume, the layer count for kinds 3 and 4, otherwise 1.
    b.m_depth = static_cast<std::uint16_t>(fill.depth);
    // Format code in bits 0 to 6, mip count in bits 10 to 14, and the kept flags in the bits
    // between and above. Code 0x5B with 8 levels and no flags gives 0x205B.
    b.m_packed = static_cast<std::uint16_t>((b.m_packed & kPackKeptFlags) | (fill.code & 0x7Fu) | fill.mips << 10);
    // UploadTextureLevels needs this to find where the first kept level starts in the entry's
    // data.
    texture.m_binding.m_droppedMips = static_cast<std::uint8_t>(fill.removed);
    return true;
}

bool TexturePackView::CreateTexture(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint32_t skip,
                                    std::uint32_t maxExponent, std::uint32_t mipOverride) const {
    Fill fill{};
    if (!PlanFill(index, skip, maxExponent, mipOverride, &fill)) return false;
    const bool upload = (texture.m_binding.m_packed & kPackCreationBits) == 0;
    const std::uint8_t* entry = GetEntry(index);
    const std::uint8_t* pixels = GetEntryPixels(index);
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(m_pack + m_size - pixels);
    std::uint64_t padBytes = 0;
    // Tested before the binding changes, so a device texture of another shape is refused while the
    // texture is still as the caller left it. The upload repeats the test, but only after the
    // fields are written.
    if (upload && (!texture.m_binding.m_resource ||
                   !PackUploadFits(texture.m_binding.m_resource, entry, fill.removed, fill.mips, pixelBytes, &padBytes))) {
        return false;
    }
    // The header's second word and the extension block carry the sampler fields.
    const std::uint32_t word1 = PackLe32(entry + 4);
    const std::uint8_t* extension = entry + kPackEntryHeaderBytes;
    const std::uint64_t old = texture.m_binding.m_samplerWord;
    // Bits 8 to 11 stay from the old sampler word, the low byte comes from the header and the top
    // four bits from the extension. Old bits 0x0200, header byte 0x11 and extension byte 3 give
    // 0x3211.
    const std::uint32_t address = (static_cast<std::uint32_t>(old) & 0x0F00u) | (word1 & 0xFFu) |
                                  (extension[8] & 0xFu) << 12;
    // Closes the gaps between the header's fields: bits 12-15, 16-19, 20-22 and 24-27 move to 0-3,
    // 4-7, 8-10 and 11-14, and bit 15 stays from the old word. A header word of 0x12345000 with
    // that bit clear gives 0x1345.
    const std::uint32_t filter = (static_cast<std::uint32_t>(old >> 16) & 0x8000u) | ((word1 >> 12) & 0xFu) |
                                 ((word1 >> 16) & 0xFu) << 4 | ((word1 >> 20) & 0x7u) << 8 |
                                 ((word1 >> 24) & 0xFu) << 11;
    fzgl::CDX11Texture& t = texture;
    // Plans again from the same arguments and an unchanged pack, so it succeeds as the call above
    // did.
    FillTexture(t, index, skip, maxExponent, mipOverride);
    t.m_binding.m_samplerWord = std::uint64_t{address} | std::uint64_t{filter} << 16 |
                                std::uint64_t{PackLe32(extension + 4)} << 32;
    t.SelectColorSpaceView(extension[11] & 1u);
    if (!upload) return true;
    return UploadTextureLevels(t, entry, pixels, pixelBytes);
}

// A chunk is one leading word plus as many words as its byte 2 says, so a 3 there makes 16 bytes.
// The caller passes the same cursor for one texture after another, and each call starts where the
// last one ended.
bool TexturePackView::TakeExtensions(fzgl::CDX11Texture& texture, std::uint32_t index, std::uint8_t** cursor) const {
    const std::uint32_t n = GetEntryExtensionCount(index);
    // Nothing to take counts as success and leaves the cursor and the texture's chunk pointer
    // alone.
    if (n == 0 || !cursor || !*cursor) return true;
    const auto* extra = static_cast<const std::uint8_t*>(GetExtraWords());
    if (!extra || *cursor < extra) return false;
    const std::uint64_t end = GetExtraCount();
    std::uint64_t at = static_cast<std::uint64_t>(*cursor - extra);
    // The same address as extra, but reached through the caller's writable pointer, since the
    // flags below are changed in place.
    std::uint8_t* base = *cursor - at;
    const std::uint64_t first = at;
    // Walks all the chunks before any flag is written, so a chunk that runs past the extra data
    // leaves the pack unmodified. The leading word is checked first because the length byte is
    // inside it.
    for (std::uint32_t c = 0; c < n; ++c) {
        if (at + 4 > end || at + (std::uint64_t{base[at + 2]} + 1) * 4 > end) return false;
        at += (std::uint64_t{base[at + 2]} + 1) * 4;
    }
    at = first;
    for (std::uint32_t c = 0; c < n; ++c) {
        // Byte 3 marks the end of this texture's run: 1 on its last chunk and 0 on those before.
        base[at + 3] = c + 1 == n ? 1 : 0;
        at += (std::uint64_t{base[at + 2]} + 1) * 4;
    }
    // The texture points into the pack itself, so the pack must stay in memory as long as the
    // chunks are used.
    texture.m_binding.m_userChunks = reinterpret_cast<const std::uint32_t*>(base + first);
    *cursor = base + at;
    return true;
}

namespace {

// Whether the entry's levels [dropped, dropped + mips) lie in its pixel data and each
// is the shape of the texture's own subresource (the texture was made by the caller,
// the entry comes from outside); and the largest zero-padded block level, for levels
// below one block are handed over as whole blocks.
bool PackUploadFits(const plat::GpuResource* resource, const std::uint8_t* entry, std::uint32_t dropped,
                    std::uint32_t mips, std::uint64_t pixelBytes, std::uint64_t* padBytes) {
    if (PackLevelBytes(entry, dropped + mips) > pixelBytes) return false;
    const fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(PackLe32(entry));
    const fzgl::S_TEXTURE_FORMAT& format = fzgl::GetTextureFormat(s.code);
    const std::uint32_t layers = PackLayers(entry);
    // A volume level is a single subresource whatever its slice count; the other kinds have one
    // for each image.
    const std::uint32_t perLevel = s.kind == 2 ? 1u : fzgl::G1tImagesAtLevel(s.kind, layers, 0, 0);
    // Six images a level and 8 levels need 48 subresources. With one image a level, a texture with
    // more levels than are written is accepted, because the indices do not depend on its mip
    // count.
    const std::uint64_t subresources = std::uint64_t{perLevel} * mips;
    // Slices and faces are found at slice x mips + level: the texture's mip count must be the one written.
    if (subresources > resource->SubresourceCount() || (perLevel > 1 && subresources != resource->SubresourceCount())) {
        return false;
    }
    for (std::uint32_t m = 0; m < mips; ++m) {
        const std::uint32_t level = dropped + m;
        const fzgl::S_G1T_IMAGE image = fzgl::G1tImageSize(PackHalf(1u << s.log2Width, level),
                                                           PackHalf(1u << s.log2Height, level), format.bits, format.block);
        const std::uint32_t perWrite = s.kind == 2 ? fzgl::G1tImagesAtLevel(2, 1, s.log2Depth, level) : 1u;
        // Indices below mips are the levels of the first slice or face, and the others of the same
        // texture share those shapes.
        const plat::GpuSubresourceShape shape = resource->Shape(m);
        // UpdateSubresource is given pitches but no source length. A device level larger than the
        // entry's would make it read past the pixel data.
        if (shape.rowPitch != image.rowPitch ||
            std::uint64_t{shape.depthPitch} * shape.depth != image.deviceBytes * perWrite) {
            return false;
        }
        // Keeps the maximum, so one buffer serves all the padded levels in turn.
        if (image.fileBytes < image.deviceBytes && image.deviceBytes * perWrite > *padBytes) {
            *padBytes = image.deviceBytes * perWrite;
        }
    }
    return true;
}

} // namespace

bool UploadTextureLevels(fzgl::CDX11Texture& texture, const std::uint8_t* entry, const std::uint8_t* pixels,
                         std::uint64_t pixelBytes) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    plat::GpuResource* resource = texture.m_binding.m_resource;
    if (!entry || !pixels || !device || !resource) return false;
    const std::uint32_t mips = texture.m_binding.MipCount();
    const std::uint32_t dropped = texture.m_binding.m_droppedMips;
    std::uint64_t padBytes = 0;
    if (!PackUploadFits(resource, entry, dropped, mips, pixelBytes, &padBytes)) return false;
    const fzgl::S_G1T_SHAPE s = fzgl::G1tShapeOf(PackLe32(entry));
    const fzgl::S_TEXTURE_FORMAT& format = fzgl::GetTextureFormat(s.code);
    const std::uint32_t layers = PackLayers(entry);
    std::uint8_t* padded = nullptr;
    // Allocated before the first write, so running out of memory leaves the device texture's
    // contents alone.
    if (padBytes) {
        padded = static_cast<std::uint8_t*>(device->m_allocator->AllocAligned(padBytes, 16,
                                                                             {fzgl::kGraphicsObjectTag, 0, 0}));
        if (!padded) return false;
    }
    // Steps over the dropped levels; from here the pointer moves on by exactly what each write
    // consumed.
    const std::uint8_t* at = pixels + PackLevelBytes(entry, dropped);
    for (std::uint32_t m = 0; m < mips; ++m) {
        const std::uint32_t level = dropped + m;
        const fzgl::S_G1T_IMAGE image = fzgl::G1tImageSize(PackHalf(1u << s.log2Width, level),
                                                           PackHalf(1u << s.log2Height, level), format.bits, format.block);
        const std::uint32_t images = fzgl::G1tImagesAtLevel(s.kind, layers, s.log2Depth, level);
        const bool pad = image.fileBytes < image.deviceBytes;
        // A volume level is one subresource of all its slices; other kinds one per image.
        const std::uint32_t perWrite = s.kind == 2 ? images : 1u;
        for (std::uint32_t slice = 0; slice < images; slice += perWrite) {
            const std::uint8_t* source = at;
            if (pad) {
                // Zeroes the whole write first, then sets each image at its device-sized place, so
                // the bytes the pack does not store reach the device as zero.
                std::memset(padded, 0, image.deviceBytes * perWrite);
                for (std::uint32_t k = 0; k < perWrite; ++k) {
                    std::memcpy(padded + image.deviceBytes * k, at + image.fileBytes * k, image.fileBytes);
                }
                source = padded;
            }
            // The pack orders images by level and then slice, but subresources are numbered by
            // slice and then level. With 8 levels, level 3 of face 2 is 2 x 8 + 3 = 19.
            const std::uint32_t sub = s.kind == 2 ? m : slice * mips + m;
            {
                // Held for one write at a time, so other users of the context can get in between
                // the levels.
                fzgl::CDeviceContextLock lock(device);
                device->m_deviceContext->UpdateSubresource(resource, sub, nullptr, source, image.rowPitch,
                                                           static_cast<std::uint32_t>(image.deviceBytes));
            }
            // Advances by the stored size even after a padded write, since the padding is not in
            // the pack.
            at += image.fileBytes * perWrite;
        }
    }
    // UpdateSubresource has taken its copy of the source when it returns, which is why the buffer
    // can be reused for each write and freed here.
    if (padded) device->m_allocator->Free(padded);
    return true;
}
