/*
 * Moves bytes between tightly packed rows and a resource's storage, and ties GL names and engine
 * objects to work on the GL thread. A region is first reduced to row bytes, row count, depth, mip
 * and layer, so sizing, packing, reading and writing agree on one layout. A backing with a GL name
 * is moved through GL, on the GL thread; one without is copied in its `cpu` vectors. Names start
 * as empty slots, and their deleter posts the GL deletion through the thread's link.
 */
#include "platform/gpu/gl/GlObjects.h"

#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlThread.h"

#include <cstring>
#include <mutex>

namespace plat {

namespace {

// A value of 0 is a slot the GL thread never filled.
void GlDeleteName(const GlName& n) {
    GLuint value = n.value;
    if (!value) return;
    switch (n.kind) {
    case GlName::Buffer: glDeleteBuffers(1, &value); break;
    case GlName::Texture: glDeleteTextures(1, &value); break;
    case GlName::Program: glDeleteProgram(value); break;
    case GlName::VertexArray: glDeleteVertexArrays(1, &value); break;
    case GlName::Sampler: glDeleteSamplers(1, &value); break;
    case GlName::Query: glDeleteQueries(1, &value); break;
    }
}

struct GlRegionGeometry {
    std::uint32_t rowBytes, rowCount, depth;
    std::uint32_t mip, layer; // GL level; first layer (2D arrays) or depth offset (3D)
};

GlRegionGeometry GlGeometryOf(const GlRegion& g) {
    const GpuResource& r = *g.resource;
    const GpuBox& b = g.box;
    GlRegionGeometry geo{};
    // Buffer boxes count bytes: left 16 and right 80 make one row of 64.
    if (r.Kind() == GpuResourceKind::Buffer) {
        geo.rowBytes = b.right - b.left;
        geo.rowCount = 1;
        geo.depth = 1;
        return geo;
    }
    geo.rowBytes = FormatRowBytes(r.Format(), b.right - b.left);
    geo.rowCount = FormatRowCount(r.Format(), b.bottom - b.top);
    geo.depth = b.back - b.front;
    if (r.Kind() == GpuResourceKind::Texture2D) {
        const std::uint32_t mips = static_cast<const GpuTexture2D&>(r).Desc().mipLevels;
        // Subresources run through the mips of one layer before the next layer: with 5 mips,
        // subresource 12 is mip 2 of layer 2.
        geo.mip = g.subresource % mips;
        geo.layer = g.subresource / mips;
    } else {
        geo.mip = g.subresource;
        geo.layer = b.front;
    }
    return geo;
}

// Byte offset of the region's first row inside the subresource's CPU bytes.
std::size_t GlCpuOffset(const GlRegion& g, std::uint32_t z, std::uint32_t row) {
    const GpuResource& r = *g.resource;
    const GpuSubresourceShape s = r.Shape(g.subresource);
    if (r.Kind() == GpuResourceKind::Buffer) return g.box.left;
    const GpuFormatInfo* info = GetFormatInfo(r.Format());
    // A compressed block covers 4x4 pixels and so takes 16 * bits / 8 = bits * 2 bytes: at 4 bits
    // per pixel, left 8 is two blocks in, 16 bytes.
    const std::uint32_t column = info->blockCompressed ? (g.box.left / 4) * info->bitsPerElement * 2
                                                       : g.box.left * info->bitsPerElement / 8;
    const std::uint32_t firstRow = info->blockCompressed ? g.box.top / 4 : g.box.top;
    return static_cast<std::size_t>(g.box.front + z) * s.depthPitch +
           static_cast<std::size_t>(firstRow + row) * s.rowPitch + column;
}

} // namespace

// Goes row by row because the subresource's pitches can be wider than the region. The `cpu` entry
// must already have its full size; nothing here grows it.
void GlWriteCpu(const GlRegion& g, const std::uint8_t* tight) {
    const GlRegionGeometry geo = GlGeometryOf(g);
    std::vector<std::uint8_t>& bytes = GlResourceOf(*g.resource)->cpu[g.subresource];
    for (std::uint32_t z = 0; z < geo.depth; ++z)
        for (std::uint32_t row = 0; row < geo.rowCount; ++row)
            std::memcpy(bytes.data() + GlCpuOffset(g, z, row),
                        tight + (static_cast<std::size_t>(z) * geo.rowCount + row) * geo.rowBytes, geo.rowBytes);
}

// The deleter shares ownership of the link, so a name can outlive the GlThread and still learn
// that it is gone.
std::shared_ptr<GlName> GlMakeName(GlThread& thread, GlName::Kind kind) {
    std::shared_ptr<GlThreadLink> link = thread.Link();
    return std::shared_ptr<GlName>(new GlName{kind, 0}, [link](GlName* n) {
        // Under the link's lock, so the thread cannot go between the look and the post.
        std::lock_guard<std::mutex> lock(link->mutex);
        GlThread* owner = link->thread;
        if (!owner) {
            delete n; // the context is gone, and the name with it
            return;
        }
        // If the last holder lets go on the GL thread, Post runs this in place with the link's
        // mutex still held, so the work must not release another GlName.
        owner->Post([owner, n] {
            // An unfilled slot is not counted, since it gives no name back for reuse.
            if (n->value) owner->NoteDeletion();
            GlDeleteName(*n);
            delete n;
        });
    });
}

// Subresource 0 serves for any box, because the sizes come from the box and format alone.
std::size_t GlTightSize(const GpuResource& r, const GpuBox& box) {
    const GlRegionGeometry geo = GlGeometryOf(GlRegion{const_cast<GpuResource*>(&r), 0, box});
    return static_cast<std::size_t>(geo.rowBytes) * geo.rowCount * geo.depth;
}

std::vector<std::uint8_t> GlPackRows(const GpuResource& r, const GpuBox& box, const std::uint8_t* from,
                                     std::uint32_t rowPitch, std::uint32_t depthPitch) {
    const GlRegionGeometry geo = GlGeometryOf(GlRegion{const_cast<GpuResource*>(&r), 0, box});
    std::vector<std::uint8_t> tight(static_cast<std::size_t>(geo.rowBytes) * geo.rowCount * geo.depth);
    // `from` is the first row of the box, not of the subresource. With 64-byte rows and a pitch of
    // 256, row 2 is read at 512 and lands at 128.
    for (std::uint32_t z = 0; z < geo.depth; ++z)
        for (std::uint32_t row = 0; row < geo.rowCount; ++row)
            std::memcpy(tight.data() + (static_cast<std::size_t>(z) * geo.rowCount + row) * geo.rowBytes,
                        from + static_cast<std::size_t>(z) * depthPitch + static_cast<std::size_t>(row) * rowPitch,
                        geo.rowBytes);
    return tight;
}

// Packed depth and stencil words: GL keeps depth in bits 8-31 and stencil in bits
// 0-7, the engine's format the other way round (depth 0-23, stencil 24-31).
bool GlPackedDepthStencil(const GlResourceBacking& b) { return b.storage.type == GL_UNSIGNED_INT_24_8; }

// Rotates each word right by 8 in place: 0xABCDEF12, depth ABCDEF and stencil 12, becomes
// 0x12ABCDEF.
void GlPackedFromGl(std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, bytes + i, 4);
        w = (w >> 8) | (w << 24);
        std::memcpy(bytes + i, &w, 4);
    }
}

// The reverse rotation, 0x12ABCDEF to 0xABCDEF12, on a copy because the caller's bytes are const.
std::vector<std::uint8_t> GlPackedToGl(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::uint8_t> out(bytes, bytes + size);
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, out.data() + i, 4);
        w = (w << 8) | (w >> 24);
        std::memcpy(out.data() + i, &w, 4);
    }
    return out;
}

void GlReadRegion(const GlRegion& g, std::uint8_t* tight) {
    GlResourceBacking* b = GlResourceOf(*g.resource);
    const GlRegionGeometry geo = GlGeometryOf(g);
    const std::size_t size = static_cast<std::size_t>(geo.rowBytes) * geo.rowCount * geo.depth;
    if (!b->name) {
        const std::vector<std::uint8_t>& bytes = b->cpu[g.subresource];
        for (std::uint32_t z = 0; z < geo.depth; ++z)
            for (std::uint32_t row = 0; row < geo.rowCount; ++row)
                std::memcpy(tight + (static_cast<std::size_t>(z) * geo.rowCount + row) * geo.rowBytes,
                            bytes.data() + GlCpuOffset(g, z, row), geo.rowBytes);
        return;
    }
    const GpuBox& x = g.box;
    if (g.resource->Kind() == GpuResourceKind::Buffer) {
        glGetNamedBufferSubData(b->name->value, x.left, static_cast<GLsizeiptr>(size), tight);
        return;
    }
    const GLsizei w = static_cast<GLsizei>(x.right - x.left), h = static_cast<GLsizei>(x.bottom - x.top);
    // GL takes the box in pixels even for compressed formats, and `size` bounds what it may write.
    // Uncompressed rows arrive unpadded because MakeContext set the pack alignment to 1.
    if (b->storage.compressed)
        glGetCompressedTextureSubImage(b->name->value, geo.mip, x.left, x.top, geo.layer, w, h, geo.depth,
                                       static_cast<GLsizei>(size), tight);
    else
        glGetTextureSubImage(b->name->value, geo.mip, x.left, x.top, geo.layer, w, h, geo.depth, b->storage.format,
                             b->storage.type, static_cast<GLsizei>(size), tight);
    if (GlPackedDepthStencil(*b)) GlPackedFromGl(tight, size);
}

void GlWriteRegion(const GlRegion& g, const std::uint8_t* tight) {
    GlResourceBacking* b = GlResourceOf(*g.resource);
    const GlRegionGeometry geo = GlGeometryOf(g);
    const std::size_t size = static_cast<std::size_t>(geo.rowBytes) * geo.rowCount * geo.depth;
    // Without a GL name the bytes live in the CPU vectors. A named resource that also keeps a CPU
    // copy has just its GL storage written here.
    if (!b->name) {
        GlWriteCpu(g, tight);
        return;
    }
    const GpuBox& x = g.box;
    if (g.resource->Kind() == GpuResourceKind::Buffer) {
        glNamedBufferSubData(b->name->value, x.left, static_cast<GLsizeiptr>(size), tight);
        return;
    }
    const GLsizei w = static_cast<GLsizei>(x.right - x.left), h = static_cast<GLsizei>(x.bottom - x.top);
    // The 3D calls serve array textures too, with the layer as z offset. The rotated copy is a
    // temporary that lasts until its call returns, when GL has taken the bytes.
    if (b->storage.compressed)
        glCompressedTextureSubImage3D(b->name->value, geo.mip, x.left, x.top, geo.layer, w, h, geo.depth,
                                      b->storage.internalFormat, static_cast<GLsizei>(size), tight);
    else if (GlPackedDepthStencil(*b))
        glTextureSubImage3D(b->name->value, geo.mip, x.left, x.top, geo.layer, w, h, geo.depth, b->storage.format,
                            b->storage.type, GlPackedToGl(tight, size).data());
    else
        glTextureSubImage3D(b->name->value, geo.mip, x.left, x.top, geo.layer, w, h, geo.depth, b->storage.format,
                            b->storage.type, tight);
}

// Null entries are skipped and an object listed twice is counted twice; the list never changes
// afterwards, so the destructor's releases match.
GlHeld::GlHeld(std::vector<GpuObject*> objects) : m_objects(std::move(objects)) {
    for (GpuObject* o : m_objects)
        if (o) o->AddRef();
}

// When queued work is the last holder, Run's pop makes these releases happen on the GL thread.
GlHeld::~GlHeld() {
    for (GpuObject* o : m_objects)
        if (o) o->Release();
}

} // namespace plat
