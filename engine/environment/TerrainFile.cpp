// The terrain file reader. The file is outside input: every count is sized in 64 bits,
// every index checked against its array, every item range against the index data and
// every offset against the vertex data, and the nodes must form one tree from the root
// (one parent each, no cycle, bounded depth) so the selection walk always ends.
#include "engine/collision/HeightField.h"
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace fzgl {

namespace {

// Loads a terrain from a stream into one block of memory plus device objects, and returns null
// when a read or a check fails. The public Load methods go through LoadTerrainFile, which picks
// the kind by magic and version, and LoadTerrainOfKind, which consumes the sections strictly in
// file order. Node links are resolved through scratch arrays, and the index checks run last
// because they need the pack sizes. OnLoaded then sets the depth bias of blend map terrains. The
// loader pointer here is shared by later loads and decides whether heightfield bytes are parsed or
// skipped.
HeightfieldLoader g_terrainHeightfieldLoader = nullptr;

// The selection walk recurses once per level; no real terrain comes near this.
constexpr std::uint32_t kTerrainMaxDepth = 24;

// Builds the word from single bytes, so the result does not depend on the host's byte order and p
// needs no alignment. The bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
std::uint32_t TerrainLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t TerrainLe16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
float TerrainF32(const std::uint8_t* p) {
    const std::uint32_t bits = TerrainLe32(p);
    float f;
    // Copies the bits because reading them through a cast pointer would break the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}
Vector4 TerrainVec(const std::uint8_t* p) {
    return Vector4{TerrainF32(p), TerrainF32(p + 4), TerrainF32(p + 8), TerrainF32(p + 12)};
}

// A short read counts as a failure, so callers do not parse a partly filled buffer.
bool ReadTerrainBytes(IInputStream* s, void* out, std::uint64_t n) { return s->Read(out, 0, n) == n; }

// Null is accepted, so a terrain whose load stopped halfway can go through the same destructors as
// a complete one.
template <class T>
void ReleaseTerrainRef(T*& p) {
    if (p != nullptr) ReleaseRefLocked(p);
    p = nullptr;
}

// An absent pack counts as empty, so an index tested against it is out of range.
std::uint32_t TerrainPackCount(const CDX11TexContext* pack) { return pack ? pack->m_count : 0; }
bool TerrainIndexIn(std::int32_t index, std::uint32_t count) { return index >= 0 && std::uint32_t(index) < count; }

struct STerrainFileKind {
    bool cover;
    // Words between the version and the counts: 4 or 5 for a cover file, 6 or 7 for a blend map
    // file. A wrong number would shift each later read.
    std::uint32_t extraWords;
};

// Versions compare as little-endian words, not as text: "0500" lies outside "0420".."0620".
bool ClassifyTerrainFile(std::uint32_t magic, std::uint32_t version, STerrainFileKind* out) {
    if (magic == kBlendMapTerrainMagic) {
        // "0420" is the lowest word accepted, so the <= test below holds for that version alone;
        // the others carry a seventh word.
        if (version < TerrainVersionWord("0420") || version > TerrainVersionWord("0620")) return false;
        *out = {false, version <= TerrainVersionWord("0420") ? 6u : 7u};
        return true;
    }
    if (magic == kCoverTerrainMagic) {
        // As words, "0000" is 0x30303030, "1000" is 0x30303031 and "0200" is 0x30303230. So "0000"
        // gets 4 extra words, while "0200" already lies above "1000" and gets 5.
        if (version < TerrainVersionWord("0000") || version > TerrainVersionWord("0200")) return false;
        *out = {true, version < TerrainVersionWord("1000") ? 4u : 5u};
        return true;
    }
    return false;
}

// The extra block's pack words, named once for both kinds.
struct STerrainExtra {
    // Each flag tells that a pack is present at its place in the file. The heightfield has a byte
    // length instead, with 0 for none.
    bool basePack = false, blendMapPack = false, chunkTexturePack = false, chunkResourcePack = false;
    std::uint32_t heightFieldBytes = 0;
};

// Words 0 and 1 are not used. The last word exists only in the longer form of each kind, so the
// word count is tested first; the shorter form has no chunk resource pack.
STerrainExtra DecodeTerrainExtra(const std::uint32_t* w, const STerrainFileKind& kind) {
    STerrainExtra e;
    if (kind.cover) {
        e.basePack = w[2] != 0;
        e.heightFieldBytes = w[3];
        e.chunkResourcePack = kind.extraWords > 4 && w[4] != 0;
    } else {
        e.basePack = w[2] != 0;
        e.blendMapPack = w[3] != 0;
        e.chunkTexturePack = w[4] != 0;
        e.heightFieldBytes = w[5];
        e.chunkResourcePack = kind.extraWords > 6 && w[6] != 0;
    }
    return e;
}

// Bytes 6 and 7 of each 32-byte record are read but not kept. Negative texture indices survive the
// conversion to int16, and CheckTerrainIndices lets them pass.
bool ReadTerrainLayers(IInputStream* s, CTerrain* t) {
    for (std::uint32_t i = 0; i < t->m_counts.layerCount; ++i) {
        std::uint8_t b[32];
        if (!ReadTerrainBytes(s, b, 32)) return false;
        S_TERRAIN_LAYER& l = t->m_layers[i];
        l.texture = std::int16_t(TerrainLe16(b));
        l.secondTexture = std::int16_t(TerrainLe16(b + 2));
        l.flags = b[4];
        l.fadeRow = b[5];
        l.params[0] = TerrainF32(b + 8);
        l.params[1] = TerrainF32(b + 12);
        l.vector = TerrainVec(b + 16);
    }
    return true;
}

// Bytes 12 to 15 of each 48-byte record are read but not kept.
bool ReadTerrainChunks(IInputStream* s, CTerrain* t) {
    for (std::uint32_t i = 0; i < t->m_counts.chunkCount; ++i) {
        std::uint8_t b[48];
        if (!ReadTerrainBytes(s, b, 48)) return false;
        S_TERRAIN_CHUNK& c = t->m_chunks[i];
        c.heightScale = TerrainF32(b);
        c.heightOffset = TerrainF32(b + 4);
        c.texture = std::int16_t(TerrainLe16(b + 8));
        c.blendMapBase = std::int16_t(TerrainLe16(b + 10));
        c.vectors[0] = TerrainVec(b + 16);
        c.vectors[1] = TerrainVec(b + 32);
    }
    return true;
}

// Child indices wait in `childIndex` (four per node, -1 none) until the tree is checked.
bool ReadTerrainNodes(IInputStream* s, CTerrain* t, std::int32_t* childIndex) {
    std::uint32_t inner = 0;
    for (std::uint32_t i = 0; i < t->m_counts.nodeCount; ++i) {
        std::uint8_t b[60];
        if (!ReadTerrainBytes(s, b, 60)) return false;  // the record and five carried words
        S_TERRAIN_NODE& n = t->m_nodes[i];
        n.centre = TerrainVec(b);
        n.halfExtents = TerrainVec(b + 16);
        n.patch = std::int32_t(TerrainLe32(b + 32));
        n.carried = b[36];
        n.flags = b[37];
        for (int k = 0; k < 4; ++k) childIndex[4 * i + k] = -1;
        if (n.flags & kTerrainNodeInner) {
            // Only inner nodes are followed by these 16 bytes, so node records vary in length and
            // cannot be addressed by a fixed stride.
            std::uint8_t c[16];
            if (!ReadTerrainBytes(s, c, 16)) return false;
            for (int k = 0; k < 4; ++k) childIndex[4 * i + k] = std::int32_t(TerrainLe32(c + 4 * k));
            ++inner;
        }
    }
    // The subtraction cannot wrap, since the caller has refused a leafCount above nodeCount. With
    // 21 nodes and 16 leaves, exactly 5 must carry the inner flag.
    return inner == t->m_counts.nodeCount - t->m_counts.leafCount;
}

// Breadth first from node 0: a node met twice has two parents or closes a cycle; a node
// never met is not in the tree. `queue` holds node count entries.
bool LinkTerrainTree(CTerrain* t, const std::int32_t* childIndex, std::uint32_t* queue, std::uint8_t* depth) {
    const std::uint32_t count = t->m_counts.nodeCount;
    // Zero means not yet reached. The root starts at 1, so a link back to it is refused like any
    // second visit.
    std::memset(depth, 0, count);
    std::uint32_t head = 0, tail = 0;
    queue[tail++] = 0;
    depth[0] = 1;
    while (head < tail) {
        const std::uint32_t i = queue[head++];
        for (int k = 0; k < 4; ++k) {
            const std::int32_t c = childIndex[4 * i + k];
            t->m_nodes[i].children[k] = nullptr;
            if (c == -1) continue;
            // The range test must come first because c then indexes depth. A node at depth 24 may
            // have no children, which also keeps the depth within a byte.
            if (!TerrainIndexIn(c, count) || depth[c] != 0 || depth[i] >= kTerrainMaxDepth) return false;
            depth[c] = std::uint8_t(depth[i] + 1);
            // A node is queued only when its depth was still 0, so tail cannot pass the node
            // count.
            queue[tail++] = std::uint32_t(c);
            t->m_nodes[i].children[k] = &t->m_nodes[c];
        }
    }
    return tail == count;
}

// Reads three runs: patch records, item records, then a pair of vertex and index offsets per
// patch. The pairs lie behind the items in the file, so they cannot be read in the first loop.
bool ReadTerrainPatchesAndItems(IInputStream* s, CTerrain* t) {
    for (std::uint32_t i = 0; i < t->m_counts.patchCount; ++i) {
        std::uint8_t b[16];
        if (!ReadTerrainBytes(s, b, 16)) return false;
        S_TERRAIN_PATCH& p = t->m_patches[i];
        p.first = TerrainLe32(b);
        p.itemsEnd = TerrainLe16(b + 4);
        p.overlayEnd = TerrainLe16(b + 6);
        p.nearEnd = TerrainLe16(b + 8);
        p.morphEnd = TerrainLe16(b + 10);
        p.chunk = std::int16_t(TerrainLe16(b + 12));
        p.level = b[14];
        p.flags = b[15];
    }
    for (std::uint32_t i = 0; i < t->m_counts.itemCount; ++i) {
        std::uint8_t b[24];
        if (!ReadTerrainBytes(s, b, 24)) return false;
        S_TERRAIN_ITEM& it = t->m_items[i];
        it.program = TerrainLe16(b);
        it.flags = b[2];
        it.blendMapOffset = b[3];
        it.layerCount = b[4];
        // Fills the whole layer array whatever layerCount says; CheckTerrainIndices later limits
        // the count to 3 and tests only the entries in use.
        std::memcpy(it.layers, b + 5, sizeof it.layers);
        it.firstIndex = TerrainLe32(b + 16);
        it.indexCount = TerrainLe32(b + 20);
    }
    const std::uint32_t indexSize = t->m_header.IndexSize() == 2 ? 2u : 4u;
    for (std::uint32_t i = 0; i < t->m_counts.patchCount; ++i) {
        std::uint8_t b[8];
        if (!ReadTerrainBytes(s, b, 8)) return false;
        const std::uint32_t indexOffset = TerrainLe32(b + 4);
        // The offset is in bytes and must fall on an index boundary. With 2-byte indices, 12
        // becomes base index 6 and 13 is refused.
        if (indexOffset % indexSize != 0) return false;
        t->m_patches[i].vertexOffset = TerrainLe32(b);
        t->m_patches[i].baseIndex = indexOffset / indexSize;
    }
    return true;
}

// Everything the draw will index, checked once the packs are known.
bool CheckTerrainIndices(const CTerrain* t, const CDX11TexContext* blendMaps, const CDX11TexContext* chunkTextures) {
    const S_TERRAIN_COUNTS& n = t->m_counts;
    const std::uint64_t indexSize = t->m_header.IndexSize() == 2 ? 2u : 4u;
    // Divides without a remainder, because the loader has already refused an indexBytes that is
    // not a multiple of the index size.
    const std::uint64_t indexCount = n.indexBytes / indexSize;
    const std::uint32_t levels = t->m_header.LevelCount();
    for (std::uint32_t i = 0; i < n.nodeCount; ++i) {
        const S_TERRAIN_NODE& node = t->m_nodes[i];
        // Inner nodes are checked too when they have a patch, since the view walk may stop at them
        // and use it.
        if (!(node.flags & kTerrainNodeNoPatch) && !TerrainIndexIn(node.patch, n.patchCount)) return false;
    }
    const std::uint32_t basePack = TerrainPackCount(t->m_basePack);
    for (std::uint32_t i = 0; i < n.layerCount; ++i) {
        const S_TERRAIN_LAYER& l = t->m_layers[i];
        // Negative values pass. Without a base pack the count is 0, so an index from 0 upward
        // fails.
        if (l.texture >= 0 && std::uint32_t(l.texture) >= basePack) return false;
        if (l.secondTexture >= 0 && std::uint32_t(l.secondTexture) >= basePack) return false;
    }
    for (std::uint32_t i = 0; i < n.chunkCount; ++i) {
        const S_TERRAIN_CHUNK& c = t->m_chunks[i];
        // Unlike a layer's texture, a chunk's texture is not compared with a pack that is absent.
        // Items that depend on it are tested again below.
        if (c.texture >= 0 && t->m_chunkResourcePack && std::uint32_t(c.texture) >= TerrainPackCount(t->m_chunkResourcePack))
            return false;
        if (c.texture >= 0 && chunkTextures && std::uint32_t(c.texture) >= TerrainPackCount(chunkTextures)) return false;
    }
    for (std::uint32_t i = 0; i < n.itemCount; ++i) {
        const S_TERRAIN_ITEM& it = t->m_items[i];
        if (it.layerCount > 3) return false;
        for (std::uint32_t k = 0; k < it.layerCount; ++k)
            if (it.layers[k] >= n.layerCount) return false;
    }
    for (std::uint32_t i = 0; i < n.patchCount; ++i) {
        const S_TERRAIN_PATCH& p = t->m_patches[i];
        // The four ends count from first and may not decrease, so they split the patch's items
        // into consecutive runs. overlayEnd is at least 1, so a patch has at least one item.
        if (!(1 <= p.overlayEnd && p.overlayEnd <= p.nearEnd && p.nearEnd <= p.morphEnd && p.morphEnd <= p.itemsEnd))
            return false;
        // Added in 64 bits: first 0xFFFFFFFF with itemsEnd 2 gives 4294967297, where 32 bits would
        // wrap to 1. Once this has passed, the 32-bit sum in the item loop below cannot wrap.
        if (std::uint64_t(p.first) + p.itemsEnd > n.itemCount) return false;
        if (p.chunk != -1 && !TerrainIndexIn(p.chunk, n.chunkCount)) return false;
        if (p.level >= levels) return false;
        // Offset 0 is accepted even when there is no vertex data. A baseIndex equal to the index
        // count passes here, but then only items without indices pass the next test.
        if ((p.vertexOffset != 0 && p.vertexOffset >= n.vertexBytes) || p.baseIndex > indexCount) return false;
        for (std::uint32_t k = p.first; k < p.first + p.itemsEnd; ++k) {
            const S_TERRAIN_ITEM& it = t->m_items[k];
            // With base 600, firstIndex 30 and indexCount 96 the item ends at 726, so the index
            // data must hold at least 726 indices.
            if (std::uint64_t(p.baseIndex) + it.firstIndex + it.indexCount > indexCount) return false;
            if (it.flags & 4) {  // blend map: through the patch's chunk
                if (p.chunk < 0) return false;
                // A base of 10 and an offset of 3 ask for map 13, so the pack must hold at least
                // 14. The base is tested on its own as well, because -1 with offset 3 would
                // otherwise pass as map 2.
                const std::int32_t map = std::int32_t(t->m_chunks[p.chunk].blendMapBase) + it.blendMapOffset;
                if (t->m_chunks[p.chunk].blendMapBase < 0 || !TerrainIndexIn(map, TerrainPackCount(blendMaps)))
                    return false;
            }
            // A negative texture fails here although the chunk loop let it pass, because flag 8
            // makes the item depend on the chunk's texture.
            if ((it.flags & 8) && (p.chunk < 0 || !TerrainIndexIn(t->m_chunks[p.chunk].texture, TerrainPackCount(chunkTextures))))
                return false;
        }
    }
    return true;
}

// A run of the file into a new stream, through a passing buffer from the scratch
// allocator (the terrain's own when none is given).
template <class Create>
bool ReadTerrainStream(IInputStream* s, std::uint64_t size, IMemoryAllocator* scratch, Create create) {
    // No bytes means no stream: create is not called, the terrain's pointer stays as it was and
    // the load goes on.
    if (size == 0) return true;
    void* buffer = scratch->Alloc(size, S_ALLOC_INFO{kTerrainAllocTag, 0, 0});
    if (buffer == nullptr) return false;
    // A short read keeps create from running, and the buffer is freed on either path. Whatever
    // create builds must not point into the buffer afterwards.
    const bool ok = ReadTerrainBytes(s, buffer, size) && create(buffer);
    scratch->Free(buffer);
    return ok;
}

bool ReadTerrainPack(IInputStream* s, CDX11GraphicsDevice* device, bool present, CDX11TexContext** out) {
    // An absent pack is a success that reads nothing and leaves *out alone. A present one that
    // cannot be created fails the load.
    if (!present) return true;
    *out = device->CreateTextureFromStream(s);
    return *out != nullptr;
}

template <class T>
T* LoadTerrainOfKind(IInputStream* s, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                     IMemoryAllocator* scratch, const STerrainFileKind& kind) {
    std::uint8_t b[80];
    if (!ReadTerrainBytes(s, b, 4 * kind.extraWords)) return nullptr;
    // Words the file's form does not have stay 0, which decodes as absent.
    std::uint32_t words[7] = {};
    for (std::uint32_t i = 0; i < kind.extraWords; ++i) words[i] = TerrainLe32(b + 4 * i);
    const STerrainExtra extra = DecodeTerrainExtra(words, kind);

    S_TERRAIN_COUNTS counts;
    if (!ReadTerrainBytes(s, b, 32)) return nullptr;
    // Fills all eight counts through a pointer to the first one, so S_TERRAIN_COUNTS must keep
    // them as consecutive 32-bit words in file order, starting with layerCount.
    std::uint32_t* c = &counts.layerCount;
    for (int i = 0; i < 8; ++i) c[i] = TerrainLe32(b + 4 * i);
    // The tree check starts at node 0 without testing that it exists, so a file with no nodes has
    // to be refused here.
    if (counts.nodeCount == 0 || counts.leafCount > counts.nodeCount) return nullptr;
    S_TERRAIN_HEADER header;
    if (!ReadTerrainBytes(s, header.bytes, 80)) return nullptr;
    std::uint8_t decl[28];
    // Four leading bytes and three 8-byte elements fill the 28 bytes. A larger element count would
    // run past both decl and the elements array.
    if (!ReadTerrainBytes(s, decl, 28) || decl[1] > 3) return nullptr;
    const std::uint64_t indexSize = header.IndexSize() == 2 ? 2u : 4u;
    if (counts.indexBytes % indexSize != 0) return nullptr;

    // Rounds the object's size up to a multiple of 16 so that the arrays start aligned: a size of
    // 200 would give 208.
    constexpr std::uint64_t head = (sizeof(T) + 15u) & ~std::uint64_t(15);
    // One block holds the object and its five arrays. The constants 32, 48 and 24 must stay equal
    // to the sizes of the structs they stand for, because the arrays are indexed by type; a struct
    // that grew would run into the next array. The 64-bit sum cannot overflow with 32-bit counts.
    const std::uint64_t total = head + 32ull * counts.layerCount + 48ull * counts.chunkCount +
                                std::uint64_t(sizeof(S_TERRAIN_NODE)) * counts.nodeCount + 24ull * counts.patchCount +
                                24ull * counts.itemCount;
    void* block = allocator->AllocAlignedZeroed(total, 16, S_ALLOC_INFO{kTerrainAllocTag, 0, 0});
    if (block == nullptr) return nullptr;
    // From here on the terrain owns what gets attached to it, so failures are gathered in ok and
    // end in Destroy rather than in an early return. m_allocator is set at once because Destroy
    // frees through it.
    T* t = new (block) T();
    t->m_allocator = allocator;
    t->m_counts = counts;
    t->m_header = header;
    auto* at = static_cast<std::uint8_t*>(block) + head;
    // Layers and chunks have sizes that are multiples of 16, so the nodes behind them still start
    // on a 16-byte boundary. The order here must match the sum above.
    t->m_layers = reinterpret_cast<S_TERRAIN_LAYER*>(at);
    at += 32ull * counts.layerCount;
    t->m_chunks = reinterpret_cast<S_TERRAIN_CHUNK*>(at);
    at += 48ull * counts.chunkCount;
    t->m_nodes = reinterpret_cast<S_TERRAIN_NODE*>(at);
    at += std::uint64_t(sizeof(S_TERRAIN_NODE)) * counts.nodeCount;
    t->m_patches = reinterpret_cast<S_TERRAIN_PATCH*>(at);
    at += 24ull * counts.patchCount;
    t->m_items = reinterpret_cast<S_TERRAIN_ITEM*>(at);
    t->m_refCount = 1;
    t->m_vertexStride = decl[0];

    // The tree check's work arrays pass through the scratch allocator.
    const std::uint64_t workBytes = 16ull * counts.nodeCount + 4ull * counts.nodeCount + counts.nodeCount;
    void* work = scratch->Alloc(workBytes, S_ALLOC_INFO{kTerrainAllocTag, 0, 0});
    bool ok = work != nullptr && ReadTerrainLayers(s, t) && ReadTerrainChunks(s, t);
    if (ok) {
        // Each node takes 21 bytes: four 4-byte child indices, a 4-byte queue slot and one depth
        // byte. For 5 nodes the queue starts at byte 80 and the depths at byte 100. Going from
        // wide to narrow types keeps each array aligned.
        auto* childIndex = static_cast<std::int32_t*>(work);
        auto* queue = reinterpret_cast<std::uint32_t*>(childIndex + 4ull * counts.nodeCount);
        auto* depth = reinterpret_cast<std::uint8_t*>(queue + counts.nodeCount);
        ok = ReadTerrainNodes(s, t, childIndex) && LinkTerrainTree(t, childIndex, queue, depth);
    }
    if (work != nullptr) scratch->Free(work);
    ok = ok && ReadTerrainPatchesAndItems(s, t);
    if (ok && decl[1] > 0) {
        S_VERTEX_ELEMENT elements[3];
        for (std::uint32_t i = 0; i < decl[1]; ++i) {
            const std::uint8_t* e = decl + 4 + 8 * i;
            elements[i] = {std::int16_t(TerrainLe16(e)), std::int16_t(TerrainLe16(e + 2)), e[4], e[5], e[6], e[7]};
        }
        t->m_declaration = device->CreateVertexDeclaration(elements, decl[1]);
        ok = t->m_declaration != nullptr;
    }
    ok = ok && ReadTerrainStream(s, counts.vertexBytes, scratch, [&](const void* bytes) {
             t->m_vertices = device->CreateVertexStream(bytes, counts.vertexBytes, 0);
             return t->m_vertices != nullptr;
         });
    ok = ok && ReadTerrainStream(s, counts.indexBytes, scratch, [&](const void* bytes) {
             t->m_indices = device->CreateIndexStream(bytes, counts.indexBytes, indexSize == 2 ? 1u : 2u, 0);
             return t->m_indices != nullptr;
         });
    ok = ok && ReadTerrainPack(s, device, extra.basePack, &t->m_basePack);
    // Both stay null for a cover terrain, so their counts are 0 and CheckTerrainIndices refuses a
    // patch item that has flag 4 or 8.
    CDX11TexContext* blendMaps = nullptr;
    CDX11TexContext* chunkTextures = nullptr;
    if constexpr (std::is_same_v<T, CBlendMapTerrain>) {
        ok = ok && ReadTerrainPack(s, device, extra.blendMapPack, &t->m_blendMapPack) &&
             ReadTerrainPack(s, device, extra.chunkTexturePack, &t->m_chunkTexturePack);
        blendMaps = t->m_blendMapPack;
        chunkTextures = t->m_chunkTexturePack;
    }
    if (ok && extra.heightFieldBytes != 0) {
        if (g_terrainHeightfieldLoader != nullptr) {
            // The loader has to consume exactly heightFieldBytes, because the chunk resource pack
            // is read from wherever the stream then stands.
            t->m_heightField = g_terrainHeightfieldLoader(s, allocator, scratch, extra.heightFieldBytes);
            ok = t->m_heightField != nullptr;
        } else {
            // Without a loader the heightfield is passed over, so the next pack starts where it should.
            ok = s->Skip(extra.heightFieldBytes) == extra.heightFieldBytes;
        }
    }
    ok = ok && ReadTerrainPack(s, device, extra.chunkResourcePack, &t->m_chunkResourcePack);
    ok = ok && CheckTerrainIndices(t, blendMaps, chunkTextures);
    if (!ok) {
        // Gives back the device objects attached so far together with the block.
        t->Destroy();
        return nullptr;
    }
    return t;
}

IMemoryAllocator* TerrainAllocatorOrSystem(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

CTerrain* LoadTerrainFile(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                          IMemoryAllocator* scratch, bool blendMapOnly) {
    allocator = TerrainAllocatorOrSystem(allocator);
    if (stream == nullptr || device == nullptr || allocator == nullptr) return nullptr;
    std::uint8_t b[8];
    if (!ReadTerrainBytes(stream, b, 8)) return nullptr;
    STerrainFileKind kind;
    if (!ClassifyTerrainFile(TerrainLe32(b), TerrainLe32(b + 4), &kind)) return nullptr;
    // This refusal is what makes the static_cast in CBlendMapTerrain::Load valid.
    if (kind.cover && blendMapOnly) return nullptr;
    // After this the loading functions can use scratch without testing it for null.
    if (scratch == nullptr) scratch = allocator;
    if (kind.cover) return LoadTerrainOfKind<CCoverTerrain>(stream, device, allocator, scratch, kind);
    return LoadTerrainOfKind<CBlendMapTerrain>(stream, device, allocator, scratch, kind);
}

}  // namespace

// Passing null removes the loader, and files with a heightfield then load without one. Install it
// before loading, since terrains already loaded are not revisited.
void SetHeightfieldLoaderHook(HeightfieldLoader loader) { g_terrainHeightfieldLoader = loader; }
bool IsHeightfieldLoaderInstalled() { return g_terrainHeightfieldLoader != nullptr; }

// These accessors decode the raw header bytes at fixed offsets on each call, so the bytes must
// stay as they were read.
std::uint32_t S_TERRAIN_HEADER::VertexFormat() const { return TerrainLe32(bytes + 28); }
float S_TERRAIN_HEADER::TexScale() const { return TerrainF32(bytes + 60); }
float S_TERRAIN_HEADER::PatchSize() const { return TerrainF32(bytes + 64); }
float S_TERRAIN_HEADER::DetailFactor() const { return TerrainF32(bytes + 68); }
// Patch levels must lie below this value, and the selection doubles the patch size this many times
// less one to get the root's range.
std::uint16_t S_TERRAIN_HEADER::LevelCount() const { return TerrainLe16(bytes + 76); }

// Accepts both kinds. OnLoaded runs only on a complete terrain, and the caller receives the one
// reference that the loader set.
CTerrain* CTerrain::Load(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                         IMemoryAllocator* scratch) {
    CTerrain* t = LoadTerrainFile(stream, device, allocator, scratch, false);
    if (t != nullptr) t->OnLoaded(device);
    return t;
}

CBlendMapTerrain* CBlendMapTerrain::Load(IInputStream* stream, CDX11GraphicsDevice* device,
                                         IMemoryAllocator* allocator, IMemoryAllocator* scratch) {
    CTerrain* t = LoadTerrainFile(stream, device, allocator, scratch, true);
    if (t != nullptr) t->OnLoaded(device);
    return static_cast<CBlendMapTerrain*>(t);
}

void CTerrain::OnLoaded(CDX11GraphicsDevice* device) {
    // Cover terrains leave here with their depth bias settings untouched.
    if (!IsBlendMapKind()) return;
    std::uint32_t bits = 0x37800080u;  // 1/65535
    switch (device->PresentParameters().depthFormat) {
    case 5: case 19: case 31: case 32: case 74: case 75: case 78: case 79: case 108: case 109:
        // About 0.000209, some fourteen times the default of about 0.0000153.
        bits = 0x395AC000u;  // 3500 x 2^-24: formats with 24 bits of depth
        break;
    default:
        break;
    }
    std::memcpy(&m_depthBias, &bits, 4);
    EnableDepthBias(true);
}

CTerrain::~CTerrain() {
    SetShaderUnchecked(nullptr);
    SetShadowShader(nullptr);
    ReleaseTerrainRef(m_basePack);
    ReleaseTerrainRef(m_chunkResourcePack);
    ReleaseTerrainRef(m_heightField);
    ReleaseTerrainRef(m_declaration);
    ReleaseTerrainRef(m_vertices);
    ReleaseTerrainRef(m_indices);
}

// The base destructor runs after this one and releases the members both kinds share.
CBlendMapTerrain::~CBlendMapTerrain() {
    ReleaseTerrainRef(m_blendMapPack);
    ReleaseTerrainRef(m_chunkTexturePack);
}

void CTerrain::Release() { ReleaseRefLocked(this); }

void CTerrain::Destroy() {
    // The allocator is copied out first because the destructor ends the object that holds it. The
    // arrays share the object's block, so the single Free returns them too.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTerrain();
    allocator->Free(this);
}

}  // namespace fzgl
